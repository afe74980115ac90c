"""The library's log records in Python's logging, where caplog sees them."""

import logging

import pytest

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def test_a_failing_trigger_logs_one_exception_record(kest, caplog):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        engine.trigger(JOIN, "{")
    [record] = [record for record in caplog.records if record.levelno >= logging.WARNING]
    assert record.name == "kest" and record.levelno == logging.ERROR
    assert record.getMessage().startswith("exception: ") and "parse error" in record.getMessage()
    # Where the library wrote it: the family's source file and the qualified method.
    assert record.pathname.endswith("debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.cpp")
    assert record.lineno > 0
    assert record.funcName.startswith("tevra::rtc::")


def test_info_records_and_the_level(kest, caplog):
    caplog.set_level(logging.INFO, logger="kest")
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        engine.trigger("RtcEngineEventHandlerEx_onUserJoined")
        assert any("observer" in record.getMessage() for record in caplog.records)

        caplog.clear()
        kest.set_log_level("error")
        engine.trigger("RtcEngineEventHandlerEx_onUserJoined")
        engine.trigger(JOIN, "{")
    assert [record.levelno for record in caplog.records] == [logging.ERROR]


@pytest.mark.parametrize("level, error", [
    ("verbose", ValueError),
    (7, ValueError),
    (-1, ValueError),
    (2.0, TypeError),
])
def test_bad_levels(kest, level, error):
    with pytest.raises(error, match="log level"):
        kest.set_log_level(level)

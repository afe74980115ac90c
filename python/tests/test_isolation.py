"""The fixture's promise: nothing one test leaves behind reaches the next. The two tests run in file order;
the second checks each kind of state the first one left."""

import logging

import pytest

from kest import FAILED, NO_OBSERVER

API = "RtcEngine_enterChannel"
EVENT = "RtcEngineEventHandler_onJoinChannelSuccess"
first_test = {}


def test_first_leaves_state_behind(kest):
    received = []
    kest.on_event(lambda event, data: received.append(event))
    engine = kest.engine()  # left open on purpose
    assert engine.call("RtcEngine_initialize").code == 0
    kest.mock_code(API, -17)
    kest.mock_result_once(API, '{"result":"once"}')
    kest.mock_code_once(API, -18)
    assert engine.call(API).result == '{"result":"once"}'
    assert engine.trigger(EVENT) == 0
    kest.journal_limit(2)
    kest.set_log_level("off")
    rule = kest.add_rule(API, code=-19)
    kest.set_clock("manual")

    assert received == [EVENT]
    assert kest.pending_once(API) == 1 and kest.journal_size() == 2
    assert kest.rules() == [rule] and kest.clock() == "manual"
    first_test.update(engine=engine, received=received, rule=rule)


def test_second_sees_none_of_it(kest, caplog):
    assert first_test, "runs after test_first_leaves_state_behind, in the same file"
    assert first_test["engine"].closed
    assert kest.journal() == [] and kest.journal_dropped() == 0
    assert kest.pending_once() == 0
    assert kest.rules() == [] and kest.clock() == kest.REAL_CLOCK
    with pytest.raises(ValueError, match="not listed"):
        first_test["rule"].hits  # pylint: disable=pointless-statement

    with kest.engine() as engine:
        # No standing or queued mock, no rule: the stand-in's own code and result.
        assert engine.call(API) == (0, '{"result":0}')
        # The handler initialize registered is gone, and the first test's listener hears nothing.
        assert engine.trigger(EVENT) == NO_OBSERVER
        assert first_test["received"] == [EVENT]
        # Log level and journal limit are back: a failing trigger is logged, and every entry is kept.
        engine.call("RtcEngine_initialize")
        assert engine.trigger(EVENT, "{") == FAILED
    errors = [record.getMessage() for record in caplog.records if record.levelno >= logging.ERROR]
    assert len(errors) == 1 and errors[0].startswith("exception: ")
    assert [entry["name"] for entry in kest.journal()] == [API, EVENT, "RtcEngine_initialize", EVENT]

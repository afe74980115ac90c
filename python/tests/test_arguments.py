"""Triggers with arguments the test chooses, and event signatures."""

import logging

import pytest

from kest import DELIVERED, FAILED

RECORDER_INFO = "MediaRecorderObserver_onRecorderInfoUpdated"


@pytest.fixture
def recorder(kest):
    with kest.engine() as engine:
        assert engine.call("MediaRecorder_registerMediaRecorderObserver").code == 0
        yield engine


def test_chosen_arguments_reach_the_observer_and_the_others_keep_their_fixed_values(recorder, received):
    assert recorder.trigger(RECORDER_INFO, args={"uid": 42, "info": {"fileName": "take-2.mp4"}}) == DELIVERED
    assert received == [(RECORDER_INFO, {"channelId": "10", "uid": 42,
                                         "info": {"fileName": "take-2.mp4", "durationMs": 10, "fileBytes": 10}})]


def test_a_separate_fake_engine_takes_arguments_too(kest, received):
    with kest.fake_engine() as fake:
        fake.call("MediaRecorder_registerMediaRecorderObserver")
        assert fake.trigger(RECORDER_INFO, args={"channelId": None}) == DELIVERED
    assert received[0][1]["channelId"] is None


def test_arguments_the_callback_cannot_take_fail_with_the_reason_logged(recorder, received, caplog):
    assert recorder.trigger(RECORDER_INFO, args={"uid": -1}) == FAILED
    assert received == []
    assert [record.getMessage() for record in caplog.records if record.levelno >= logging.WARNING] == [
        "exception: MediaRecorderObserver_onRecorderInfoUpdated: uid: expected an integer in 0..4294967295, got -1"]


@pytest.mark.parametrize("fire", [
    lambda engine, values: engine.trigger(RECORDER_INFO, values),
    lambda engine, values: engine.trigger(RECORDER_INFO, args=values),
], ids=["second argument", "args="])
def test_a_mapping_is_the_events_arguments(recorder, received, fire):
    assert fire(recorder, {"uid": 42}) == DELIVERED
    assert fire(recorder, {}) == DELIVERED
    assert [data["uid"] for _, data in received] == [42, 10]
    # The plain trigger's JSON text, as it stands: only checked for being well-formed.
    assert recorder.trigger(RECORDER_INFO, '{"uid":42}') == DELIVERED
    assert received[-1][1]["uid"] == 10


DOWNLINK = "RtcEngineEventHandler_onDownlinkNetworkInfoUpdated"
VOLUME = "RtcEngineEventHandlerEx_onAudioVolumeIndication"

# (event, arguments, the error, words its message has): all refused in the package, before the library.
REFUSED_ARGUMENTS = [
    (RECORDER_INFO, {"channelId": "a\0b"}, ValueError, f"{RECORDER_INFO}: channelId: .*NUL"),
    (RECORDER_INFO, {"info": {"fileName": "take\u0000.mp4"}}, ValueError, "info.fileName: .*NUL"),
    (DOWNLINK, {"info": {"entries": [{"userId": "7"}, {"userId": "\0"}]}}, ValueError,
     r"info.entries\[1\].userId: .*NUL"),
    (RECORDER_INFO, {"channel\0Id": "x"}, ValueError, "name must not contain a NUL"),
    (VOLUME, {"speakers": [{"pitchHz": 1.5}, {"pitchHz": float("nan")}]}, ValueError,
     rf"{VOLUME}: speakers\[1\].pitchHz: nan is not a JSON number"),
    (VOLUME, {"totalVolume": float("-inf")}, ValueError, "totalVolume: -inf is not a JSON number"),
    (RECORDER_INFO, {"info": {1: "x"}}, TypeError, "info: keys must be str, not int"),
    (RECORDER_INFO, {"uid": b"7"}, TypeError, "uid: a bytes has no JSON form"),
]


@pytest.mark.parametrize("event, values, error, words", REFUSED_ARGUMENTS)
def test_arguments_with_no_faithful_json_are_refused_naming_the_event_and_path(kest, event, values, error,
                                                                                words):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        engine.call("MediaRecorder_registerMediaRecorderObserver")
        kest.journal_clear()
        for fire in (lambda: engine.trigger(event, values), lambda: engine.trigger(event, values, delay_ms=5)):
            with pytest.raises(error, match=words):
                fire()
        # A call's data is checked the same way.
        with pytest.raises(error, match=words.replace(event, "RtcEngine_enterChannel")):
            engine.call("RtcEngine_enterChannel", values)
    assert kest.journal() == []


@pytest.mark.parametrize("call, error", [
    (lambda engine: engine.trigger(RECORDER_INFO, args=[1]), TypeError),
    (lambda engine: engine.trigger(RECORDER_INFO, "{}", args="{}"), TypeError),
    (lambda engine: engine.trigger(RECORDER_INFO, '{"uid":1}', args={}), TypeError),
])
def test_args_must_be_a_dict_given_alone(recorder, call, error):
    with pytest.raises(error):
        call(recorder)


def test_describe_gives_the_signature_with_fixed_values(kest):
    description = kest.describe(RECORDER_INFO)
    assert (description["family"], description["callback"], description["slot"]) == (
        "MediaRecorderObserver_", "onRecorderInfoUpdated", 1)
    assert [(p["name"], p["type"]) for p in description["parameters"]] == [
        ("channelId", "text"), ("uid", "uint32"), ("info", "RecorderInfo")]
    assert description["parameters"][2]["fields"][0] == {"name": "fileName", "type": "text", "value": "10"}
    with pytest.raises(ValueError, match="no event is named"):
        kest.describe("RtcEngineEventHandler_onNothing")
    with pytest.raises(TypeError):
        kest.describe(7)

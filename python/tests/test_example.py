# A binding layer's retry and its tracking of remote users, checked through the `kest` fixture.
from kest import DELIVERED

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def test_enter_channel_is_retried_after_a_failure(kest):
    received = []
    kest.on_event(lambda event, data: received.append((event, data)))
    with kest.engine() as engine:  # the binding layer under test would make these calls
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        kest.mock_code_once("RtcEngine_enterChannel", -17)  # the first attempt fails
        assert engine.call("RtcEngine_enterChannel", {"channel": "lobby"}).code == -17
        assert engine.call("RtcEngine_enterChannel", {"channel": "lobby"}).code == 0
        assert engine.trigger(JOIN) == DELIVERED

    assert kest.pending_once() == 0  # every one-shot mock was used
    assert [(e["name"], e["data"], e["code"]) for e in kest.journal() if e["kind"] == "call"] == [
        ("RtcEngine_initialize", '{"appId":"demo"}', 0),
        ("RtcEngine_enterChannel", '{"channel":"lobby"}', -17),
        ("RtcEngine_enterChannel", '{"channel":"lobby"}', 0),
    ]
    assert received == [(JOIN, {"channel": "10", "elapsed": 1, "uid": 10})]


def test_remote_users_are_tracked_by_uid(kest):
    received = []
    kest.on_event(lambda event, data: received.append((event, data)))
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        assert [p["name"] for p in kest.describe("RtcEngineEventHandler_onUserOffline")["parameters"]] == [
            "uid", "reason"]
        # The test chooses the arguments; the ones it does not name keep their fixed values.
        assert engine.trigger("RtcEngineEventHandler_onUserJoined", args={"uid": 42}) == DELIVERED
        assert engine.trigger("RtcEngineEventHandler_onUserOffline", args={"uid": 43, "reason": 1}) == DELIVERED

    assert received == [("RtcEngineEventHandler_onUserJoined", {"uid": 42, "elapsed": 1}),
                        ("RtcEngineEventHandler_onUserOffline", {"uid": 43, "reason": 1})]

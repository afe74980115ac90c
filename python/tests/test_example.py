# A binding layer's retry, checked through the `kest` fixture.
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

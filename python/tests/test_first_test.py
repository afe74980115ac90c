# A first test: a call the engine fails once, then a remote user joining with the uid the test chose.
def test_a_failed_call_then_a_remote_user(kest):
    received = []
    kest.on_event(lambda event, data: received.append((event, data)))
    with kest.engine() as engine:  # the binding layer under test would make these calls
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        kest.mock_code_once("RtcEngine_enterChannel", -17)
        assert engine.call("RtcEngine_enterChannel", {"channel": "lobby"}).code == -17
        assert engine.trigger("RtcEngineEventHandler_onUserJoined", {"uid": 42}) == kest.DELIVERED
    assert received == [("RtcEngineEventHandler_onUserJoined", {"uid": 42, "elapsed": 1})]

# A binding layer handed a debug engine makes its own calls; the test fires the engine's callbacks.
from tevra_binding import RtcEngine, RtcEngineEventHandler


class Handler(RtcEngineEventHandler):
    def __init__(self):
        self.joined = []

    def on_user_joined(self, uid, elapsed):
        self.joined.append(uid)


def test_the_binding_hears_a_remote_user(kest):
    handler = Handler()
    with kest.engine() as debug_engine, RtcEngine(debug_engine) as engine:  # or debug_engine.address
        engine.initialize("demo", handler)
        engine.join_channel("lobby", uid=7)
        assert debug_engine.trigger("RtcEngineEventHandler_onUserJoined", {"uid": 42}) == kest.DELIVERED
    assert handler.joined == [42]
    assert [e["name"] for e in kest.journal() if e["kind"] == "call"] == [
        "RtcEngine_initialize", "RtcEngine_registerEventHandler", "RtcEngine_enterChannel"]

# Callbacks on the engine's thread; the constants come from the fixture itself, which shadows the module.
import threading

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def test_events_arrive_later_on_the_engines_thread(kest):
    received = []
    kest.on_event(lambda event, data: received.append((data["uid"], threading.get_ident())))
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        assert engine.trigger(JOIN, {"uid": 1}, delay_ms=200) == kest.QUEUED  # due in 200 ms
        assert engine.trigger(JOIN, {"uid": 2}) == kest.QUEUED  # due now
        assert engine.trigger(JOIN, delay_ms=100) == kest.QUEUED  # the fixed values (uid 10), in 100 ms
        kest.wait_for_deliveries(timeout=5)  # TimeoutError if some are still pending then
    assert [uid for uid, _ in received] == [2, 10, 1]
    assert threading.get_ident() not in {thread for _, thread in received}

# The README's example of callbacks on the engine's thread, as it stands there.
import threading

from kest import DELIVER_ON_ENGINE_THREAD, DELIVERED

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def test_events_arrive_later_on_the_engines_thread(kest):
    received = []
    kest.on_event(lambda event, data: received.append((data["uid"], threading.get_ident())))
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        assert engine.trigger(JOIN, args={"uid": 1}, delay_ms=200) == DELIVERED  # queued, due in 200 ms
        assert engine.trigger(JOIN, args={"uid": 2}) == DELIVERED  # queued, due now
        kest.wait_for_deliveries(timeout=5)  # TimeoutError if some are still pending then
    assert [uid for uid, _ in received] == [2, 1]
    assert threading.get_ident() not in {thread for _, thread in received}

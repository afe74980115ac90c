# A join answered by rules on the engine's thread, and a connection lost 30 s later on a clock the test moves.
import threading

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
LOST = "RtcEngineEventHandler_onConnectionLost"


def test_a_join_is_confirmed_and_the_connection_lost_30_s_later(kest):
    received = []
    kest.on_event(lambda event, data: received.append((event, data, threading.get_ident())))
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    kest.set_clock("manual")  # delays wait for kest.advance(); nothing sleeps
    join = kest.add_rule("RtcEngine_enterChannel", emit=[
        {"event": JOIN, "args": {"channel": "{{data.channel}}", "uid": "{{data.localUid}}"}},
        {"event": LOST, "delay_ms": 30000},
    ])
    with kest.engine() as engine:  # the binding layer under test would make these calls
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        assert engine.call("RtcEngine_enterChannel", {"channel": "lobby", "localUid": 7}).code == 0
        [delivered] = kest.wait_for(kind="delivery", name=JOIN)  # returns as soon as it is journaled
        assert delivered["outcome"] == "delivered" and len(received) == 1
        assert kest.advance(29999) == 0  # not one millisecond early
        assert kest.advance(1) == 1  # delivered, and ended, within the advance

    assert [(event, data) for event, data, _ in received] == [
        (JOIN, {"channel": "lobby", "uid": 7, "elapsed": 1}), (LOST, {})]
    assert threading.get_ident() not in {thread for _, _, thread in received}
    assert (join.hits, join.remaining) == (1, None)

# Values nobody chose fired at the binding layer, and a callback that keeps the engine waiting.
import logging
import time

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def test_the_binding_takes_whatever_its_event_handler_is_given(kest):
    received = []
    kest.on_event(lambda event, data: received.append((event, data)))
    with kest.engine() as engine:  # the binding layer under test would register its handler
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        for event, args in kest.random_events(7, 500, prefix="RtcEngineEventHandler_"):
            assert engine.trigger(event, args) == kest.DELIVERED, (event, args)  # seed 7 finds it again
        # Still sane afterwards: the next join arrives as sent.
        assert engine.trigger(JOIN, {"channel": "lobby", "uid": 7}) == kest.DELIVERED
    assert received[-1] == (JOIN, {"channel": "lobby", "uid": 7, "elapsed": 1})


def test_a_handler_that_blocks_is_reported(kest, caplog):
    kest.set_slow_callback_ms(10)  # the fixture turns it off after the test
    kest.on_event(lambda event, data: time.sleep(0.03))  # a handler that blocks for 30 ms
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        engine.trigger(JOIN)

    [warning] = [record.getMessage() for record in caplog.records if record.levelno == logging.WARNING]
    assert warning.startswith(f"slow callback: {JOIN} ran ")
    [trigger] = kest.triggers(JOIN)
    assert trigger.callback_us >= 30000  # how long the callback ran, in microseconds

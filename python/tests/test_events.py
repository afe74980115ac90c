"""Triggers reaching the binding layer's observers, as the stand-in forwards them to Python."""

import pytest

from kest import (DELIVERED, FAILED, NO_OBSERVER, NOT_HANDLED, UNKNOWN_EVENT, EventListenerError,
                  UnknownEventError)

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
JOIN_ARGUMENTS = {"channel": "10", "elapsed": 1, "uid": 10}


def test_a_trigger_reaches_the_registered_handler_through_the_sink(kest, received):
    with kest.engine() as engine:
        assert engine.trigger(JOIN) == NO_OBSERVER
        assert engine.call("RtcEngine_initialize").code == 0
        assert engine.trigger(JOIN) == DELIVERED
        # A player registered through the created player's id.
        player = engine.call("RtcEngine_createMediaPlayer").json()["result"]
        engine.call("MediaPlayer_registerPlayerSourceObserver", {"playerId": player})
        assert engine.trigger("MediaPlayerSourceObserver_onPositionChanged") == DELIVERED
    assert received[0] == (JOIN, JOIN_ARGUMENTS)
    assert [event for event, _ in received] == [JOIN, "MediaPlayerSourceObserver_onPositionChanged"]


@pytest.mark.parametrize("event, data, code", [
    (JOIN, "{}", DELIVERED),
    (JOIN, "{", FAILED),
    (JOIN, "", FAILED),
    ("MetadataObserver_getMaxMetadataSize", "{}", NO_OBSERVER),
])
def test_trigger_codes(kest, received, event, data, code):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        assert engine.trigger(event, data) == code
    assert len(received) == (1 if code == DELIVERED else 0)


# (a misspelled name, the event it is taken for, what the library answers it with check_name=False)
MISSPELLED = [
    ("RtcEngineEventHandler_onJoinChanelSuccess", JOIN, NOT_HANDLED),
    ("rtcengineeventhandler_onjoinchannelsuccess", JOIN, UNKNOWN_EVENT),
    ("RtcEngineEventHandlr_onUserJoined", "RtcEngineEventHandler_onUserJoined", UNKNOWN_EVENT),
    ("RtcEngineEventHandler_onNoSuchCallback", None, NOT_HANDLED),
    ("NoSuchFamily_onJoinChannelSuccess", None, UNKNOWN_EVENT),
]


@pytest.mark.parametrize("name, closest, code", MISSPELLED)
def test_a_name_no_family_declares_raises_with_the_closest_event(kest, received, name, closest, code):
    with kest.engine() as engine, kest.fake_engine() as fake:
        engine.call("RtcEngine_initialize")
        fake.call("RtcEngine_initialize")
        for fire in (engine.trigger, fake.trigger, lambda name: engine.trigger(name, {"uid": 1}),
                     lambda name: engine.trigger(name, delay_ms=1)):
            with pytest.raises(UnknownEventError) as raised:
                fire(name)
            assert raised.value.suggestion == closest and raised.value.event == name
            assert (f"did you mean {closest!r}?" in str(raised.value)) == (closest is not None)
        with pytest.raises(UnknownEventError, match="did you mean" if closest else "kest.events"):
            kest.describe(name)
        assert kest.journal() == [call for call in kest.journal() if call["kind"] == "call"]
        # A test after the library's answer to such a name says so.
        assert engine.trigger(name, check_name=False) == code
        assert engine.trigger(name, "{", check_name=False) == code
    assert received == []
    assert isinstance(raised.value, ValueError)


def test_reset_unregisters_until_the_binding_layer_registers_again(kest, received):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        assert engine.trigger(JOIN) == DELIVERED
        kest.reset()
        assert engine.trigger(JOIN) == NO_OBSERVER
        engine.call("RtcEngine_registerEventHandler")
        assert engine.trigger(JOIN) == DELIVERED
    assert len(received) == 2


def test_a_separate_fake_engine_keeps_its_own_registrations(kest, received):
    with kest.fake_engine() as fake, kest.engine() as engine:
        assert fake.call("RtcEngine_initialize").code == 0
        assert fake.trigger(JOIN) == DELIVERED
        assert engine.trigger(JOIN) == NO_OBSERVER
    assert received == [(JOIN, JOIN_ARGUMENTS)]


def test_a_listener_that_raises_fails_the_trigger_and_cancel_stops_delivery(kest, received):
    def broken(event, data):
        raise KeyError(event)

    subscription = kest.on_event(broken)
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        with pytest.raises(EventListenerError) as raised:
            engine.trigger(JOIN)
        assert isinstance(raised.value.__cause__, KeyError)
        subscription.cancel()
        assert engine.trigger(JOIN) == DELIVERED
    # The listener before it still got both.
    assert len(received) == 2


def test_the_event_list(kest):
    families = kest.events()
    assert len(families) == 16 and sum(map(len, families.values())) == 205
    assert JOIN in families["RtcEngineEventHandler_"]
    for prefix, events in families.items():
        assert events == sorted(events) and all(event.startswith(prefix) for event in events)

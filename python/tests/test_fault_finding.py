"""Finding the binding layer's faults: events with values nobody chose, callbacks that run too long, calls
the binding makes from inside its callbacks, and what a callback was handed poisoned once it returns."""

import logging
import re
import time

import pytest

from kest import DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD, DELIVERED, random_events

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
SLOW = re.compile(rf"slow callback: {JOIN} ran (\d+) ms")

# What gives each family an observer: these on the engine, then these on the media player it creates.
ENGINE_REGISTRATIONS = [
    "RtcEngine_initialize", "RtcEngine_registerAudioEncodedFrameObserver", "RtcEngine_registerAudioSpectrumObserver",
    "RtcEngine_registerMediaMetadataObserver", "RtcEngine_registerDirectCdnStreamingEventHandler",
    "MediaEngine_registerAudioFrameObserver", "MediaEngine_registerVideoFrameObserver",
    "MediaEngine_registerVideoEncodedFrameObserver", "MediaEngine_registerFaceInfoObserver",
    "MediaRecorder_registerMediaRecorderObserver", "MusicContentCenter_registerEventHandler",
]
PLAYER_REGISTRATIONS = [
    "MediaPlayer_registerPlayerSourceObserver", "MediaPlayer_registerCustomDataProvider",
    "MediaPlayer_registerAudioFrameObserver", "MediaPlayer_registerVideoFrameObserver",
    "MediaPlayer_registerMediaPlayerAudioSpectrumObserver",
]


def every_event(kest, prefix=""):
    return [event for events in kest.events().values() for event in events if event.startswith(prefix)]


def slow_records(caplog):
    return [record for record in caplog.records
            if record.name == "kest" and record.levelno == logging.WARNING and SLOW.fullmatch(record.getMessage())]


@pytest.fixture
def every_family_observed(kest):
    with kest.engine() as engine:
        for api in ENGINE_REGISTRATIONS:
            assert engine.call(api).code == 0, api
        player = engine.call("RtcEngine_createMediaPlayer").json()["result"]
        for api in PLAYER_REGISTRATIONS:
            assert engine.call(api, {"playerId": player}).code == 0, api
        yield engine


# ---- random events ----

def test_a_seed_draws_the_same_pairs_every_time_and_another_seed_other_arguments(kest):
    drawn = list(kest.random_events(7, 60))
    assert list(kest.random_events(7, 60)) == drawn
    # The module's function draws from the same library.
    assert list(random_events(7, 60)) == drawn
    other = list(kest.random_events(8, 60))
    assert [event for event, _ in other] == [event for event, _ in drawn]
    assert [args for _, args in other] != [args for _, args in drawn]
    assert all(isinstance(args, dict) for _, args in drawn)


@pytest.mark.parametrize("prefix", [None, "", "RtcEngineEventHandler", "MetadataObserver_",
                                    "RtcEngineEventHandler_onJoin"])
def test_the_events_go_round_those_the_prefix_names_in_list_order(kest, prefix):
    names = every_event(kest, prefix or "")
    count = 2 * len(names) + 1
    assert [event for event, _ in kest.random_events(3, count, prefix)] == (names * 3)[:count]


def test_count_0_draws_nothing_and_the_limits_are_taken(kest):
    assert list(kest.random_events(1, 0)) == []
    # The last index, 2**31 - 1, is the greatest the library takes; a pair is drawn only when taken.
    event, args = next(kest.random_events(2**32 - 1, 2**31))
    assert event == every_event(kest)[0] and isinstance(args, dict)


@pytest.mark.parametrize("seed, count, prefix, error, words", [
    (-1, 1, None, ValueError, "seed must be within 0..4294967295, got -1"),
    (2**32, 1, None, ValueError, "seed must be within 0..4294967295"),
    (True, 1, None, TypeError, "seed must be an int, not bool"),
    ("7", 1, None, TypeError, "seed must be an int, not str"),
    (1, -1, None, ValueError, "count must be within 0..2147483648, got -1"),
    (1, 2**31 + 1, None, ValueError, "count must be within 0..2147483648"),
    (1, 2.0, None, TypeError, "count must be an int, not float"),
    (1, 1, b"Rtc", TypeError, "prefix must be a str, not bytes"),
    (1, 1, "Rtc\0", ValueError, "prefix must not contain a NUL character"),
    (1, 1, "onJoin", ValueError, r"no event name starts with 'onJoin' \(families: RtcEngineEventHandler_, "),
    # Refused at once, though nothing would be drawn.
    (1, 0, "Nope_", ValueError, r"no event name starts with 'Nope_' .*FaceInfoObserver_\)$"),
])
def test_bad_arguments_are_refused_before_anything_is_drawn(kest, seed, count, prefix, error, words):
    with pytest.raises(error, match=words):
        kest.random_events(seed, count, prefix)


def test_one_round_of_every_event_reaches_the_observers_with_the_values_drawn(kest, every_family_observed,
                                                                              received):
    drawn = list(kest.random_events(11, 205))
    assert sorted(event for event, _ in drawn) == sorted(every_event(kest))
    assert [every_family_observed.trigger(event, args) for event, args in drawn] == [DELIVERED] * 205
    [join_args] = [args for event, args in drawn if event == JOIN]
    assert [data for event, data in received if event == JOIN] == [join_args]
    assert set(join_args) == {"channel", "elapsed", "uid"}


# ---- slow callbacks ----

@pytest.fixture
def slow_join(kest):
    """A listener that takes 30 ms over each join, on an engine whose handler is registered."""
    kest.on_event(lambda event, data: time.sleep(0.03) if event == JOIN else None)
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        yield engine


@pytest.mark.parametrize("mode", [DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD])
def test_a_callback_over_the_threshold_writes_one_warning_and_its_time_is_journaled(kest, slow_join, caplog, mode):
    kest.set_slow_callback_ms(10)
    kest.set_delivery_mode(mode)
    assert slow_join.trigger(JOIN) == DELIVERED
    kest.wait_for_deliveries()
    [record] = slow_records(caplog)
    assert int(SLOW.fullmatch(record.getMessage()).group(1)) >= 30
    [trigger] = kest.triggers(JOIN)
    if mode == DELIVER_ON_CALLER:
        assert trigger.callback_us >= 30000 and kest.deliveries() == []
    else:
        [delivery] = kest.deliveries(JOIN)
        # The callback ran on the delivery thread, not inside the trigger call.
        assert trigger.callback_us is None and delivery.callback_us >= 30000


@pytest.mark.parametrize("threshold", [None, 0, 5000])
def test_no_warning_without_a_threshold_or_under_it(kest, slow_join, caplog, threshold):
    if threshold is not None:
        kest.set_slow_callback_ms(10)
        kest.set_slow_callback_ms(threshold)
    slow_join.trigger(JOIN)
    assert slow_records(caplog) == []
    assert kest.triggers(JOIN)[0].callback_us >= 30000


def test_reset_keeps_the_threshold_and_end_test_turns_it_off(kest, caplog):
    def join_slowly():
        kest.on_event(lambda event, data: time.sleep(0.03))
        with kest.engine() as engine:
            engine.call("RtcEngine_initialize")
            engine.trigger(JOIN)

    kest.set_slow_callback_ms(10)
    kest.reset()
    join_slowly()
    assert len(slow_records(caplog)) == 1
    kest.end_test()
    join_slowly()
    assert len(slow_records(caplog)) == 1


@pytest.mark.parametrize("ms, error, words", [
    (-1, ValueError, r"must be within 0\.\.2147483647, got -1"),
    (2**31, ValueError, "must be within 0..2147483647"),
    (10.0, TypeError, "must be an int, not float"),
    ("10", TypeError, "must be an int, not str"),
    (True, TypeError, "must be an int, not bool"),
])
def test_a_bad_threshold_is_refused(kest, ms, error, words):
    with pytest.raises(error, match=f"slow callback threshold.*{words}"):
        kest.set_slow_callback_ms(ms)


# ---- calls from callbacks ----

@pytest.mark.parametrize("mode", [DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD])
def test_a_call_made_while_handling_an_event_is_marked(kest, mode):
    with kest.engine() as engine:
        kest.on_event(lambda event, data: engine.call("RtcEngine_getVersion"))
        engine.call("RtcEngine_initialize")
        kest.set_delivery_mode(mode)
        engine.trigger(JOIN)
        kest.wait_for_deliveries()
        engine.call("RtcEngine_enterChannel", {"channel": "lobby"})

    [inside] = kest.calls(in_callback=True)
    assert (inside.name, inside.in_callback) == ("RtcEngine_getVersion", True)
    assert [(call.name, call.in_callback) for call in kest.calls(in_callback=False)] == [
        ("RtcEngine_initialize", False), ("RtcEngine_enterChannel", False)]
    assert kest.calls(inCallback=True) == [inside]
    assert kest.wait_for(kind="call", in_callback=True, timeout=1) == [inside.entry]


def test_a_flag_member_is_filtered_either_way_and_takes_only_a_bool(kest, received):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        engine.trigger(JOIN)
        engine.trigger(JOIN, {"uid": 3})
    assert [trigger.data for trigger in kest.triggers(arguments=False)] == [{}]
    assert [trigger.data for trigger in kest.triggers(arguments=True)] == [{"uid": 3}]
    with pytest.raises(TypeError, match="in_callback must be True or False, not 1"):
        kest.calls(in_callback=1)
    with pytest.raises(TypeError, match="in_callback and inCallback name one member"):
        kest.calls(in_callback=True, inCallback=True)
    # The library's filter can only ask for the member to be there: a wait for its absence is refused.
    with pytest.raises(ValueError, match="in_callback=False cannot be waited for"):
        kest.wait_for(kind="call", in_callback=False, timeout=0)


# ---- poisoning ----

# Chosen to be mangled by any copy that is not byte for byte: quotes, a backslash, non-ASCII letters.
CHANNEL = 'the "lobby" \\ Zürich, 北京 ✓'
VOLUME = "RtcEngineEventHandler_onAudioVolumeIndication"
MESSAGE = "RtcEngineEventHandler_onStreamMessage"
# (event, the arguments chosen, what the stand-in forwards): a text, an array of records, a buffer.
CHOSEN_EVENTS = [
    (JOIN, {"channel": CHANNEL, "uid": 4294967295},
     {"channel": CHANNEL, "uid": 4294967295, "elapsed": 1}),
    (VOLUME, {"speakers": [{"userId": 4294967295, "volume": 0, "voiceDetected": 1, "pitchHz": -0.5},
                           {"userId": 7, "volume": 255, "voiceDetected": 0, "pitchHz": 1e300}],
              "totalVolume": -2147483648},
     {"speakers": [{"userId": 4294967295, "volume": 0, "voiceDetected": 1, "pitchHz": -0.5},
                   {"userId": 7, "volume": 255, "voiceDetected": 0, "pitchHz": 1e300}],
      "speakerNumber": 2, "totalVolume": -2147483648}),
    (MESSAGE, {"userId": 4294967295, "data": [0, 0xDD, 255, 34, 92]},
     {"userId": 4294967295, "streamId": 1, "data": {"head": [0, 0xDD, 255, 34, 92], "length": 5}, "length": 5,
      "sentTs": 1}),
]
# More than the 16 deliveries the library keeps poisoned memory for: the oldest are released meanwhile.
ROUNDS = 20


def test_the_fixture_turns_poisoning_on(kest):
    assert kest.poison() is True


@pytest.mark.parametrize("on", [False, True])
def test_set_poison_changes_it_reset_keeps_it_and_end_test_turns_it_off(kest, on):
    kest.set_poison(not on)
    assert kest.poison() is (not on)
    kest.set_poison(on)
    assert kest.poison() is on
    kest.reset()
    assert kest.poison() is on
    kest.end_test()
    assert kest.poison() is False


@pytest.mark.parametrize("value, shown", [
    (1, "1 (int)"),
    (0, "0 (int)"),
    (None, "None (NoneType)"),
    ("False", "'False' (str)"),
    (1.0, "1.0 (float)"),
    ([True], "[True] (list)"),
])
def test_set_poison_takes_only_true_or_false(kest, value, shown):
    with pytest.raises(TypeError, match=re.escape(f"set_poison() takes True or False, not {shown}")):
        kest.set_poison(value)
    # Refused before the library is asked: 0 did not turn it off.
    assert kest.poison() is True


def test_a_refusal_by_the_library_raises_its_reason(kest, monkeypatch):
    set_poison = kest._c.KestSetPoison
    # The library asked for a value it refuses, as a library that took no bool would be.
    monkeypatch.setattr(kest._c, "KestSetPoison", lambda on: set_poison(2))
    with pytest.raises(ValueError, match=r"^poison: 0 \(off\) or 1 \(on\), got 2$"):
        kest.set_poison(False)
    assert kest.poison() is True


@pytest.mark.parametrize("mode", [DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD])
def test_with_poisoning_on_the_chosen_arguments_are_forwarded_exactly(kest, received, mode):
    assert kest.poison() is True
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        kest.set_delivery_mode(mode)
        for _ in range(ROUNDS):
            for event, args, _ in CHOSEN_EVENTS:
                assert engine.trigger(event, args) == DELIVERED, event
        kest.wait_for_deliveries()
    assert received == [(event, forwarded) for event, _, forwarded in CHOSEN_EVENTS] * ROUNDS
    if mode == DELIVER_ON_ENGINE_THREAD:
        assert len(kest.deliveries(outcome="delivered")) == ROUNDS * len(CHOSEN_EVENTS)


POISON_TESTS = """
import kest as package


def test_before_the_fixture():  # kest.load() alone: the library's setting, off unless set
    assert package.load().poison() is False


def test_with_the_fixture(kest):
    assert kest.poison() is {on}


def test_after_the_fixture():
    assert package.load().poison() is False
"""


@pytest.mark.parametrize("options, on", [([], True), (["--kest-no-poison"], False)])
def test_the_fixture_poisons_every_test_unless_the_run_says_no(pytester, run, options, on):
    pytester.makepyfile(test_poison=POISON_TESTS.format(on=on))
    run(*options).assert_outcomes(passed=3)


def test_the_option_is_listed_with_the_harness_options(pytester, run):
    run("--help").stdout.fnmatch_lines(["KestDebugger harness:", "*--kest-no-poison*leave poisoning off*"])

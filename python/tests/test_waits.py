"""The manual clock and waits for journal entries, with the listeners running on the delivery thread
meanwhile."""

import json
import threading

import pytest

from kest import EventListenerError

INIT = "RtcEngine_initialize"
ENTER = "RtcEngine_enterChannel"
QUERY = "RtcEngine_queryHardwareEncoderAvailable"
JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
LOST = "RtcEngineEventHandler_onConnectionLost"


@pytest.fixture
def engine(kest):
    with kest.engine() as engine:
        engine.call(INIT)  # registers the event handler
        yield engine


def test_a_wait_returns_once_a_listener_on_the_delivery_thread_makes_the_call(kest, engine):
    # The binding's reaction to a callback, on the engine's thread, while the test waits for it.
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    kest.add_rule(ENTER, emit=[{"event": JOIN}])
    waited = threading.Event()

    def react(event, data):
        engine.call(QUERY, {"after": event})
        waited.wait(timeout=30)  # nothing more is journaled until the wait has returned
        engine.call(QUERY, {"late": True})

    kest.on_event(react)
    engine.call(ENTER, {"channel": "lobby"})
    [reaction] = kest.wait_for(kind="call", name=QUERY, timeout=30)
    waited.set()
    assert reaction["data"] == '{"after":"%s"}' % JOIN
    kest.wait_for_deliveries(timeout=30)
    assert [entry["data"] for entry in kest.wait_for(name=QUERY, count=2, timeout=0)] == [
        reaction["data"], '{"late":true}']


def test_a_wait_times_out_listing_what_the_journal_holds_of_that_name(kest, engine):
    engine.call(ENTER, {"channel": "lobby"})
    engine.call(QUERY)
    engine.call(ENTER, {"channel": "hall"})
    with pytest.raises(TimeoutError) as timed_out:
        kest.wait_for(kind="call", name=ENTER, data={"channel": "attic"}, timeout=0)
    lines = str(timed_out.value).splitlines()
    assert lines[0] == ('wait_for {"kind":"call","name":"RtcEngine_enterChannel","data":{"channel":"attic"}}: '
                        "0 of 1 matching entries after 0 s; the journal holds 2 entries named "
                        "RtcEngine_enterChannel:")
    assert [line.split(" ", 3)[3] for line in lines[1:]] == [
        'call RtcEngine_enterChannel {"channel":"lobby"} -> 0', 'call RtcEngine_enterChannel {"channel":"hall"} -> 0']
    with pytest.raises(TimeoutError, match="2 of 3 matching entries"):
        kest.wait_for(name=ENTER, count=3, timeout=0)
    # Without a name, the journal's last entries.
    with pytest.raises(TimeoutError, match=f"the journal holds 4 entries:\n  #[0-9]+ call {INIT} "):
        kest.wait_for(kind="delivery", timeout=0.01)


# (the call's data, a data pattern, whether it matches): the package selects the entries the library counted.
MATCHING = [
    ({"uid": 1, "on": True, "ids": [1, 2], "who": {"name": "x"}}, {"uid": 1.0}, True),
    ({"uid": 1}, {"uid": True}, False),
    ({"on": True}, {"on": 1}, False),
    ({"ids": [1, 2]}, {"ids": [1]}, False),
    ({"ids": [1, 2]}, {"ids": [1, 2.0]}, True),
    ({"who": {"name": "x", "age": 3}}, {"who": {"name": "x"}}, True),
    ({"who": None}, {"who": {}}, False),
    ({"uid": "1"}, {"uid": 1}, False),
    ({}, {}, True),
    ([1], {}, False),
]


@pytest.mark.parametrize("data, pattern, matches", MATCHING)
def test_a_waits_entries_are_those_the_library_matched(kest, engine, data, pattern, matches):
    engine.call(ENTER, data)
    # The library's own count, asked directly: 1, or -4 at once.
    counted = kest._c.KestWaitForJournal(json.dumps({"name": ENTER, "data": pattern}).encode(), 1, 0)
    assert counted == (1 if matches else -4)
    if matches:
        [entry] = kest.wait_for(name=ENTER, data=pattern, timeout=0)
        assert entry["kind"] == "call"
    else:
        with pytest.raises(TimeoutError):
            kest.wait_for(name=ENTER, data=pattern, timeout=0)


def test_what_listeners_raise_on_the_delivery_thread_is_raised_by_the_wait(kest, engine):
    lost = threading.Event()

    def listener(event, data):
        if event == JOIN:
            raise KeyError(event)
        lost.set()

    kest.on_event(listener)
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    engine.trigger(JOIN)
    with pytest.raises(EventListenerError) as raised:
        kest.wait_for(kind="delivery", name=JOIN)  # its entry follows the callback
    assert raised.value.errors == (raised.value.__cause__,) and isinstance(raised.value.__cause__, KeyError)
    # When the entry never comes, the timeout names the listener's error and is raised from it.
    engine.trigger(JOIN)
    engine.trigger(LOST)
    assert lost.wait(timeout=30)  # delivered in order: the failed one has ended
    with pytest.raises(TimeoutError, match="a listener raised meanwhile: KeyError") as timed_out:
        kest.wait_for(kind="call", name="RtcEngine_leaveChannel", timeout=0)
    assert isinstance(timed_out.value.__cause__, EventListenerError)
    kest.wait_for_deliveries()  # nothing left over


def test_the_manual_clock_moves_only_when_advanced(kest, engine):
    received = []
    kest.on_event(lambda event, data: received.append(event))
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    assert kest.clock() == kest.REAL_CLOCK
    kest.set_clock(kest.MANUAL_CLOCK)
    assert kest.clock() == "manual"
    engine.trigger(LOST, delay_ms=50)
    engine.trigger(JOIN, delay_ms=20)
    engine.trigger(JOIN, {"uid": 1})  # due now: delivered at once, clock or not
    kest.wait_for(kind="delivery")
    assert (received, kest.pending_deliveries()) == ([JOIN], 2)
    assert kest.advance(19) == 0 and kest.advance(0) == 0
    assert kest.advance(31) == 2
    assert received == [JOIN, JOIN, LOST] and kest.pending_deliveries() == 0


# (what, a call on the test's thread that must raise, the error, words its message has)
REFUSED = [
    ("clock name", lambda kest: kest.set_clock("Manual"), ValueError, "clock must be 'real' or 'manual', got 'Manual'"),
    ("clock index", lambda kest: kest.set_clock(1), TypeError, "clock must be 'real' or 'manual', got 1"),
    ("advance real", lambda kest: kest.advance(10), ValueError,
     r"the clock is 'real': call set_clock\('manual'\) first"),
    ("advance negative", lambda kest: kest.advance(-1), ValueError, "ms must be within 0.."),
    ("advance float", lambda kest: kest.advance(1.5), TypeError, "ms must be an int"),
    ("kind", lambda kest: kest.wait_for(kind="calls"), ValueError, "kind must be one of call, trigger, delivery"),
    ("kind type", lambda kest: kest.wait_for(kind=1), TypeError, "kind must be a str"),
    ("name", lambda kest: kest.wait_for(name=b"x"), TypeError, "name must be a str"),
    ("data text", lambda kest: kest.wait_for(data='{"channel":"lobby"}'), TypeError, "not a JSON text"),
    ("data NaN", lambda kest: kest.wait_for(data={"x": float("nan")}), ValueError, "wait_for: data.x: nan"),
    ("member NUL", lambda kest: kest.wait_for(outcome="a\0"), ValueError, "wait_for: outcome: .*NUL"),
    ("count", lambda kest: kest.wait_for(count=0), ValueError, "count must be within 1.."),
    ("timeout", lambda kest: kest.wait_for(timeout=-1), ValueError, "timeout must be within 0"),
    ("unknown member", lambda kest: kest.wait_for(kind="call", nam="x"), ValueError,
     r"journal filter: no entry has a member 'nam' \(members: seq, kind,"),
]


@pytest.mark.parametrize("bad, error, words", [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_bad_clock_and_wait_arguments_are_refused(kest, bad, error, words):
    with pytest.raises(error, match=words):
        bad(kest)
    assert kest.clock() == kest.REAL_CLOCK


@pytest.mark.parametrize("call", [
    lambda kest: kest.set_clock("manual"),
    lambda kest: kest.advance(1),
    lambda kest: kest.wait_for(kind="call", timeout=0),
], ids=["set_clock", "advance", "wait_for"])
def test_a_listener_on_the_delivery_thread_cannot_wait_for_itself(kest, engine, call):
    kest.set_clock("manual")  # so that only the thread refuses advance()
    raised = []

    def listener(event, data):
        try:
            call(kest)
        except RuntimeError as error:
            raised.append(str(error))

    kest.on_event(listener)
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    engine.trigger(JOIN)
    kest.wait_for_deliveries()
    assert len(raised) == 1 and "called from a callback on the delivery thread" in raised[0]

"""Callbacks on the engine's own thread: in DELIVER_ON_ENGINE_THREAD triggers answer at once and the library's
delivery thread delivers later, in due-time order, to the observer registered by then."""

import ctypes
import threading
import time

import pytest

from kest import (DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD, DELIVERED, FAILED, NO_OBSERVER, QUEUED,
                  UNKNOWN_EVENT, EventListenerError, FakeEngine)

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
# Delivered to two observers, the current player's and the engine's: one trigger, two listener calls.
SPECTRUM = "AudioSpectrumObserver_onLocalAudioSpectrum"
# The uid JOIN carries when the trigger chooses none.
FIXED_UID = 10
# How long a held listener waits at most: a test failing before it lets go must not hang the run.
HOLD_SECONDS = 10
# Threads started one after another, looking for the one glibc gives a stopped thread's id.
THREADS_TRIED = 50
# Far longer than the moment between two triggers, however loaded the machine.
DELAY_MS = 500
# Longer than any test runs: a delivery this far off is still queued when the test ends.
NEVER_MS = 600_000
POLL_SECONDS = 0.01


class Recorder:
    """A listener recording (event, uid, thread) for each event; while held, a delivery waits before that."""

    def __init__(self):
        self.events = []
        self.entered = threading.Event()
        self._open = threading.Event()
        self._open.set()

    def __call__(self, event, data):
        self.entered.set()
        self._open.wait(HOLD_SECONDS)
        self.events.append((event, data.get("uid"), threading.get_ident()))

    def hold(self):
        self._open.clear()

    def let_go(self):
        self._open.set()

    @property
    def uids(self):
        return [uid for _, uid, _ in self.events]


@pytest.fixture
def received(kest):
    recorder = Recorder()
    kest.on_event(recorder)
    yield recorder
    # Before the plugin's reset, which waits for a running delivery.
    recorder.let_go()


def initialized(kest, kind="engine"):
    engine = getattr(kest, kind)()
    assert engine.call("RtcEngine_initialize").code == 0
    return engine


def entries(kest, kind):
    return [entry for entry in kest.journal() if entry["kind"] == kind]


def test_triggers_answer_at_once_and_one_other_thread_delivers_later_in_order(kest, received):
    engine = initialized(kest)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert kest.delivery_mode() == DELIVER_ON_ENGINE_THREAD
    received.hold()
    codes = [engine.trigger(JOIN)] + [engine.trigger(JOIN, args={"uid": uid}) for uid in (1, 2, 3)]
    assert codes == [DELIVERED] * 4
    # What a trigger can decide at once it answers as on the caller, and queues nothing.
    assert engine.trigger("NoSuchFamily_onJoinChannelSuccess", check_name=False) == UNKNOWN_EVENT
    assert engine.trigger(JOIN, "{") == FAILED

    assert received.events == [] and kest.pending_deliveries() == 4
    with pytest.raises(TimeoutError, match="pending"):
        kest.wait_for_deliveries(timeout=0.05)
    received.let_go()
    kest.wait_for_deliveries()

    assert kest.pending_deliveries() == 0
    assert received.uids == [FIXED_UID, 1, 2, 3]
    threads = {thread for _, _, thread in received.events}
    assert len(threads) == 1 and threading.get_ident() not in threads
    queued = [entry["delivery"] for entry in entries(kest, "trigger") if "delivery" in entry]
    deliveries = entries(kest, "delivery")
    assert len(queued) == 4 and [entry["delivery"] for entry in deliveries] == queued
    assert {(entry["outcome"], entry["code"]) for entry in deliveries} == {("delivered", DELIVERED)}


def test_an_observer_unregistered_before_its_delivery_gets_nothing(kest, received):
    engine = initialized(kest)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    received.hold()
    assert engine.trigger(JOIN, args={"uid": 1}) == DELIVERED
    # The first delivery has found its observer and is running; the second is still queued.
    assert received.entered.wait(HOLD_SECONDS)
    assert engine.trigger(JOIN, args={"uid": 2}) == DELIVERED
    assert engine.call("RtcEngine_unregisterEventHandler").code == 0
    received.let_go()
    kest.wait_for_deliveries()

    assert received.uids == [1]
    assert [(entry["outcome"], entry["code"]) for entry in entries(kest, "delivery")] == [
        ("delivered", DELIVERED), ("observerGone", NO_OBSERVER)]


@pytest.mark.parametrize("kind", ["engine", "fake_engine"])
def test_a_delayed_trigger_goes_after_a_later_one_and_fails_on_the_caller(kest, received, kind):
    engine = initialized(kest, kind)
    assert engine.trigger(JOIN, args={"uid": 1}, delay_ms=DELAY_MS) == FAILED
    kest.wait_for_deliveries()
    assert received.events == []

    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert engine.trigger(JOIN, args={"uid": 2}, delay_ms=DELAY_MS) == QUEUED
    assert engine.trigger(JOIN, delay_ms=DELAY_MS) == QUEUED  # the fixed values, delayed
    assert engine.trigger(JOIN, args={"uid": 3}) == QUEUED
    kest.wait_for_deliveries()

    assert received.uids == [3, 2, FIXED_UID]
    assert [(entry["code"], entry.get("delayMs")) for entry in entries(kest, "trigger")] == [
        (FAILED, DELAY_MS), (QUEUED, DELAY_MS), (QUEUED, DELAY_MS), (QUEUED, None)]


def test_going_back_to_the_caller_drops_what_is_queued(kest, received):
    engine = initialized(kest)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert engine.trigger(JOIN, args={"uid": 1}, delay_ms=NEVER_MS) == DELIVERED
    assert kest.pending_deliveries() == 1

    kest.set_delivery_mode(DELIVER_ON_CALLER)
    assert kest.delivery_mode() == DELIVER_ON_CALLER and kest.pending_deliveries() == 0
    [delivery] = entries(kest, "delivery")
    assert (delivery["outcome"], delivery["code"]) == ("dropped", NO_OBSERVER)
    # On the caller again: delivered before the trigger returns, on this thread.
    assert engine.trigger(JOIN) == DELIVERED
    assert received.events == [(JOIN, FIXED_UID, threading.get_ident())]


def test_a_listener_on_the_delivery_thread_can_neither_wait_nor_change_the_mode(kest, received):
    engine = initialized(kest)
    refused = []

    def inside(event, _data):
        for attempt in (kest.wait_for_deliveries, lambda: kest.set_delivery_mode(DELIVER_ON_CALLER)):
            try:
                attempt()
            except RuntimeError as error:
                refused.append(str(error))
        raise KeyError(event)

    kest.on_event(inside)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert engine.trigger(JOIN) == DELIVERED
    deadline = time.monotonic() + HOLD_SECONDS
    while kest.pending_deliveries() and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
    # What the listener raised there is no fault of a call this thread makes meanwhile: it waits for the wait.
    assert engine.call("RtcEngine_enterChannel").code == 0
    with pytest.raises(EventListenerError) as raised:
        kest.wait_for_deliveries()
    assert isinstance(raised.value.__cause__, KeyError)
    kest.wait_for_deliveries()

    assert len(refused) == 2 and all("delivery thread" in message for message in refused)
    assert kest.delivery_mode() == DELIVER_ON_ENGINE_THREAD
    # The listener before it was called, and the library saw no exception.
    assert received.uids == [FIXED_UID]
    assert [entry["outcome"] for entry in entries(kest, "delivery")] == ["delivered"]


def spectrum_engine(kest):
    """An engine whose SPECTRUM trigger calls the listeners twice, on the thread that delivers it."""
    engine = kest.engine()
    player = engine.call("RtcEngine_createMediaPlayer").json()["result"]
    assert engine.call("MediaPlayer_registerMediaPlayerAudioSpectrumObserver", {"playerId": player}).code == 0
    assert engine.call("RtcEngine_registerAudioSpectrumObserver").code == 0
    return engine


@pytest.mark.parametrize("mode", [DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD], ids=["caller", "engine thread"])
def test_every_error_a_trigger_or_a_wait_collects_is_raised(kest, mode):
    engine = spectrum_engine(kest)
    raised_here = []

    def broken(event, _data):
        raised_here.append(KeyError(event, len(raised_here)))
        raise raised_here[-1]

    kest.on_event(broken)
    kest.set_delivery_mode(mode)
    with pytest.raises(EventListenerError, match=r"\(and 1 more\)") as raised:
        # On the caller the trigger raises; on the engine's thread it queues and the wait raises.
        assert engine.trigger(SPECTRUM) == DELIVERED
        kest.wait_for_deliveries()
    assert list(raised.value.errors) == raised_here and len(raised_here) == 2
    assert raised.value.__cause__ is raised_here[0]
    kest.wait_for_deliveries()


def test_a_listeners_error_goes_to_the_trigger_on_its_thread_not_to_another_threads_wait(kest):
    engine = spectrum_engine(kest)
    heard, between, go = [], threading.Event(), threading.Event()

    def listener(event, _data):
        heard.append(event)
        if len(heard) == 1:
            raise KeyError(event)
        # The first error is held now, and the trigger that delivered it has not returned.
        between.set()
        go.wait(HOLD_SECONDS)

    kest.on_event(listener)
    outcome = []

    def fire():
        try:
            outcome.append(engine.trigger(SPECTRUM))
        except EventListenerError as error:
            outcome.append(error)

    thread = threading.Thread(target=fire)
    thread.start()
    try:
        assert between.wait(HOLD_SECONDS)
        # Nothing ran on the delivery thread: this wait has nothing to raise, whatever another thread's
        # trigger holds.
        kest.wait_for_deliveries()
    finally:
        go.set()
        thread.join()
    [error] = outcome
    assert isinstance(error, EventListenerError) and isinstance(error.__cause__, KeyError)
    assert heard == [SPECTRUM, SPECTRUM]


def test_what_a_listener_raised_on_the_delivery_thread_reaches_no_thread_given_its_id(kest):
    engine = initialized(kest)
    ran, delivery_thread = threading.Event(), []

    def broken(event, _data):
        delivery_thread.append(threading.get_ident())
        ran.set()
        raise KeyError(event)

    subscription = kest.on_event(broken)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert engine.trigger(JOIN) == DELIVERED
    assert ran.wait(HOLD_SECONDS)
    # Waits for the running delivery and stops its thread, whose id glibc then gives to a thread started
    # after it.
    kest.set_delivery_mode(DELIVER_ON_CALLER)
    subscription.cancel()
    outcomes = []

    def trigger_if_given_the_id():
        if threading.get_ident() == delivery_thread[0]:
            try:
                outcomes.append(engine.trigger(JOIN))
            except EventListenerError as error:
                outcomes.append(error)

    for _ in range(THREADS_TRIED):
        thread = threading.Thread(target=trigger_if_given_the_id)
        thread.start()
        thread.join()
        if outcomes:
            break
    if not outcomes:
        pytest.skip(f"none of {THREADS_TRIED} threads got the stopped delivery thread's id")
    # That thread's own trigger delivered with no fault; the fault goes to the next wait.
    assert outcomes == [DELIVERED]
    with pytest.raises(EventListenerError) as raised:
        kest.wait_for_deliveries()
    assert isinstance(raised.value.__cause__, KeyError)


# void (*)(T* this): a destructor as its vtable entry holds it
Destructor = ctypes.CFUNCTYPE(None, ctypes.c_void_p)
# int32_t (*)(IApiEngineBase* this, ApiCallParams* params)
CallApi = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_void_p)


class ApiEngineInPython:
    """An API engine over a fake engine whose CallApi runs `before()` and then the stand-in's CallApi: an
    IApiEngineBase made of a vtable of ctypes callbacks and an object that is only the pointer to it. Its
    deleting destructor destroys the stand-in's engine."""

    def __init__(self, library, fake, before):
        create = library.CreateKestApiEngine
        create.restype, create.argtypes = ctypes.c_void_p, [ctypes.c_void_p]
        forward = library.TevraWrapperCallApi
        forward.restype, forward.argtypes = ctypes.c_int32, [ctypes.c_void_p, ctypes.c_void_p]
        destroy = library.TevraWrapperDestroyApiEngine
        destroy.restype, destroy.argtypes = None, [ctypes.c_void_p]
        stand_in = create(fake)

        def call_api(_this, params):
            before()
            return forward(stand_in, params)

        self._functions = [Destructor(lambda _this: None), Destructor(lambda _this: destroy(stand_in)),
                           CallApi(call_api)]
        # The Itanium layout: offset to top, type info, then the entries (the two destructors, CallApi). The
        # stand-in's type info, a class derived from IApiEngineBase, satisfies a sanitizer checking the
        # dynamic type.
        stand_in_vtable = ctypes.c_void_p.from_address(stand_in).value
        type_info = ctypes.c_void_p.from_address(stand_in_vtable - ctypes.sizeof(ctypes.c_void_p)).value
        self._vtable = (ctypes.c_void_p * (2 + len(self._functions)))(
            0, type_info, *[ctypes.cast(function, ctypes.c_void_p) for function in self._functions])
        self._object = ctypes.c_void_p(ctypes.addressof(self._vtable) + 2 * ctypes.sizeof(ctypes.c_void_p))
        self.pointer = ctypes.addressof(self._object)


def test_a_fake_engines_calls_hold_the_lock_the_delivery_threads_lookup_takes(kest):
    # The library's one look at that lock that never waits: a trigger made by a listener on the delivery
    # thread, for an engine with nothing registered, answers NO_OBSERVER when the lock is free, and
    # DELIVERED (queued, the lookup left to its delivery) while another thread holds it.
    engine, bare = initialized(kest), kest.fake_engine()
    entered, gate, probed, probes = threading.Event(), threading.Event(), threading.Event(), []
    gate.set()

    def probe(_event, _data):
        entered.set()
        if gate.wait(HOLD_SECONDS):
            probes.append(bare.trigger(JOIN))
        probed.set()

    kest.on_event(probe)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert engine.trigger(JOIN) == DELIVERED
    kest.wait_for_deliveries()
    assert probes == [NO_OBSERVER]

    for event in (gate, entered, probed):
        event.clear()
    assert engine.trigger(JOIN) == DELIVERED
    # Its observer found, the delivery waits in the listener for the fake engine's call to be under way.
    assert entered.wait(HOLD_SECONDS)

    def probe_inside_the_call():
        gate.set()
        probed.wait(HOLD_SECONDS)

    library = ctypes.CDLL(kest.path)
    library.CreateFakeRtcEngine.restype = ctypes.c_void_p
    fake = library.CreateFakeRtcEngine()
    api = ApiEngineInPython(library, fake, probe_inside_the_call)
    with FakeEngine(kest, fake, api.pointer) as registering:
        assert registering.call("RtcEngine_initialize").code == 0
    kest.wait_for_deliveries()
    assert probes == [NO_OBSERVER, DELIVERED]
    assert [entry["outcome"] for entry in entries(kest, "delivery")][-1] == "observerGone"


# (what, a call that must raise, the error, words its message has)
BAD_ARGUMENTS = [
    ("mode 7", lambda kest, engine: kest.set_delivery_mode(7), ValueError, "DELIVER_ON_CALLER"),
    ("mode True", lambda kest, engine: kest.set_delivery_mode(True), ValueError, "delivery mode"),
    ("mode text", lambda kest, engine: kest.set_delivery_mode("1"), ValueError, "delivery mode"),
    ("timeout", lambda kest, engine: kest.wait_for_deliveries(timeout=-1), ValueError, "timeout"),
    ("timeout tiny", lambda kest, engine: kest.wait_for_deliveries(timeout=-1e-9), ValueError, "timeout"),
    ("timeout NaN", lambda kest, engine: kest.wait_for_deliveries(timeout=float("nan")), ValueError, "timeout"),
    ("timeout huge", lambda kest, engine: kest.wait_for_deliveries(timeout=3e6), ValueError, "timeout"),
    ("timeout text", lambda kest, engine: kest.wait_for_deliveries(timeout="1"), TypeError, "timeout"),
    ("delay", lambda kest, engine: engine.trigger(JOIN, args={}, delay_ms=-1), ValueError, "delay_ms"),
    ("delay float", lambda kest, engine: engine.trigger(JOIN, args={}, delay_ms=1.5), TypeError, "delay_ms"),
    ("delay text", lambda kest, engine: engine.trigger(JOIN, "{}", delay_ms=5), TypeError, "plain trigger"),
]


@pytest.mark.parametrize("bad, error, words", [case[1:] for case in BAD_ARGUMENTS],
                         ids=[case[0] for case in BAD_ARGUMENTS])
def test_bad_arguments_raise_before_the_library(kest, bad, error, words):
    engine = initialized(kest)
    kest.journal_clear()
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    with pytest.raises(error, match=words):
        bad(kest, engine)
    assert kest.delivery_mode() == DELIVER_ON_ENGINE_THREAD
    assert kest.pending_deliveries() == 0 and kest.journal() == []


# The fixture's promise for deliveries: the two tests run in file order.
first_test = {}


def test_first_leaves_a_delivery_queued_on_the_engine_thread(kest, received):
    engine = initialized(kest)
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    assert engine.trigger(JOIN, args={"uid": 1}, delay_ms=NEVER_MS) == DELIVERED
    first_test["received"] = received


def test_second_starts_on_the_caller_with_nothing_queued(kest):
    assert first_test, "runs after test_first_leaves_a_delivery_queued_on_the_engine_thread, in the same file"
    assert kest.delivery_mode() == DELIVER_ON_CALLER and kest.pending_deliveries() == 0
    kest.set_delivery_mode(DELIVER_ON_ENGINE_THREAD)
    kest.wait_for_deliveries(timeout=0)
    assert first_test["received"].events == []

"""The harness: debug engines, mocks, triggers, the journal, the event list and the stand-in's events."""

import atexit
import ctypes
import functools
import json
import logging
import math
import numbers
import os
import threading
import time
from collections.abc import Mapping
from typing import NamedTuple

from . import _arguments, _checks, _library

# Vtable entries under the Itanium C++ ABI, where a virtual destructor takes two entries (the complete
# object destructor, then the deleting one) and every later slot moves one entry up.
# IApiEngineBase: slot 0 the destructor, slot 1 CallApi.
_API_ENGINE_DELETING_DESTRUCTOR = 1  # slot 0
_API_ENGINE_CALL_API = 2  # slot 1
# The fake engine (IRtcEngineEx): slot 0 lookupInterface, slot 1 the destructor.
_FAKE_ENGINE_DELETING_DESTRUCTOR = 2  # slot 1

# The stand-in's result texts, {"result":<value>} and its NUL, always fit in this many bytes.
RESULT_CAPACITY = 64
# What the library keeps until KestJournalSetLimit is called.
DEFAULT_JOURNAL_LIMIT = 10000

# Trigger codes. QUEUED is DELIVERED's value: what a trigger answers in DELIVER_ON_ENGINE_THREAD mode when
# it queued the event, which is delivered later.
DELIVERED = 0
QUEUED = 0
NOT_HANDLED = -1
FAILED = -2
NO_OBSERVER = -7
UNKNOWN_EVENT = -10086

# Delivery modes: callbacks run inside the trigger call, or later on the library's delivery thread.
DELIVER_ON_CALLER = 0
DELIVER_ON_ENGINE_THREAD = 1
DELIVERY_MODES = (DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD)
# What wait_for_deliveries() allows unless told otherwise, in seconds.
DEFAULT_DELIVERY_TIMEOUT = 10.0
# The library's answers to waiting for deliveries, or changing the mode, from the delivery thread itself,
# and to a wait that timed out.
_CALLED_FROM_CALLBACK = -3
_TIMED_OUT = -4

# Clocks, in the library's order (0 real, 1 manual): delays counted in real milliseconds, or in virtual ones
# that only advance() moves.
REAL_CLOCK = "real"
MANUAL_CLOCK = "manual"
CLOCKS = (REAL_CLOCK, MANUAL_CLOCK)
# What wait_for() allows unless told otherwise, in seconds.
DEFAULT_WAIT_TIMEOUT = 5.0
# The journal's entry kinds, which wait_for() may name.
ENTRY_KINDS = ("call", "trigger", "delivery")
# The keys of one of a rule's emits; delay_ms is the library's "delayMs".
EMIT_KEYS = ("event", "args", "delay_ms")
# At most this many entries are listed in a wait's TimeoutError.
_LISTED_ENTRIES = 10

# The library's levels are spdlog's, 0 to 6; records arrive at 0 to 5.
LOG_LEVELS = ("trace", "debug", "info", "warning", "error", "critical", "off")
# Python has no trace level: it goes below DEBUG.
TRACE = 5
_PYTHON_LEVELS = (TRACE, logging.DEBUG, logging.INFO, logging.WARNING, logging.ERROR,
                  logging.CRITICAL)
# spdlog's default logger starts at info; a test that changed the level gets this one back.
_DEFAULT_LOG_LEVEL = LOG_LEVELS.index("info")
# A refusal's record: at this level, its message "exception: " and what is wrong.
_ERROR_LEVEL = LOG_LEVELS.index("error")
_EXCEPTION = "exception: "

logger = logging.getLogger("kest")


class CallResult(NamedTuple):
    """What a call answered: its code and the result text (the buffer up to its first NUL)."""

    code: int
    result: str

    def json(self):
        """The result text parsed as JSON."""
        return json.loads(self.result)


class UnknownEventError(ValueError):
    """No event family declares the name; `suggestion` is the closest event name, or None."""

    def __init__(self, event, suggestion):
        hint = f" (did you mean {suggestion!r}?)" if suggestion else ""
        super().__init__(f"no event is named {event!r}{hint}; kest.events() lists every event")
        self.event = event
        self.suggestion = suggestion


# Further than this many single-letter edits, a name is not taken for a misspelling.
_MAX_SUGGESTION_EDITS = 3


def _edit_distance(source, target, bound):
    """Levenshtein distance where a letter's case counts as no edit; bound + 1 once it exceeds `bound`."""
    if abs(len(source) - len(target)) > bound:
        return bound + 1
    source, target = source.lower(), target.lower()
    previous = list(range(len(target) + 1))
    for i, letter in enumerate(source, 1):
        current = [i]
        for j, other in enumerate(target, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (letter != other)))
        if min(current) > bound:
            return bound + 1
        previous = current
    return previous[-1]


def _closest(name, names):
    """The first of `names` nearest to `name`, within _MAX_SUGGESTION_EDITS edits; None if none is."""
    best, best_distance = None, _MAX_SUGGESTION_EDITS + 1
    for candidate in names:
        distance = _edit_distance(name, candidate, best_distance - 1)
        if distance < best_distance:
            best, best_distance = candidate, distance
    return best


# The second argument of a trigger when none was given.
_NOT_GIVEN = object()


class EventListenerError(RuntimeError):
    """An event listener raised while the library was delivering an event; the original is its cause, and
    `errors` holds every one raised for the same call (or the same wait), in order."""

    errors = ()


def _raise_listener_errors(errors):
    more = f" (and {len(errors) - 1} more)" if len(errors) > 1 else ""
    error = EventListenerError(f"delivering an event to a listener failed: {errors[0]!r}{more}")
    error.errors = tuple(errors)
    raise error from errors[0]


class Subscription:
    """One listener of the stand-in's forwarded events; cancel() removes it."""

    def __init__(self, listeners, callback):
        self._listeners = listeners
        self.callback = callback

    def cancel(self):
        """No delivery starting later calls the listener; one already running may still reach it."""
        try:
            self._listeners.remove(self)
        except ValueError:  # cancelled already, or removed by end_test() on another thread
            pass


class Rule:
    """A rule the library holds, known by its id. `rule` (the rule as the library lists it), `hits` and
    `remaining` (None: no limit; 0: spent) are read from the library each time; once the rule is removed or
    cleared they raise ValueError."""

    def __init__(self, harness, rule_id, api):
        self._harness = harness
        self.id = rule_id
        self.api = api

    @property
    def rule(self):
        return self._listed()["rule"]

    @property
    def hits(self):
        """Calls the rule applied to."""
        return self._listed()["hits"]

    @property
    def remaining(self):
        """Calls it still applies to, or None when it has no `times`."""
        return self._listed()["remaining"]

    def remove(self):
        """The rule no longer applies to any call; ValueError if it is no longer listed."""
        if self._harness._c.KestRemoveRule(self.id) != 0:
            raise ValueError(self._gone())

    def _listed(self):
        for listed in self._harness._rule_listing():
            if listed["id"] == self.id:
                return listed
        raise ValueError(self._gone())

    def _gone(self):
        return (f"rule {self.id} ({self.api}) is not listed: removed, or cleared by clear_rules(), reset() or "
                f"the fixture after a test")

    def __eq__(self, other):
        return isinstance(other, Rule) and other._harness is self._harness and other.id == self.id

    def __hash__(self):
        return hash(self.id)

    def __repr__(self):
        return f"<kest.Rule {self.id} on {self.api}>"


class _ApiEngine:
    """An API engine object of the library: CallApi through each kind's _call_api, destroyed through slot 0."""

    def __init__(self, harness, pointer):
        self._harness = harness
        self._pointer = pointer

    @property
    def closed(self):
        return self._pointer is None

    @property
    def address(self):
        """The API engine's address (an IApiEngineBase*), for the binding layer under test to make its calls
        through instead of its own API engine. The object stays this one's: close() destroys it."""
        return self._open_pointer()

    @property
    def _as_parameter_(self):
        # ctypes passes the engine object itself as a c_void_p argument.
        return ctypes.c_void_p(self._open_pointer())

    def _open_pointer(self):
        if self._pointer is None:
            raise ValueError(f"the {type(self).__name__} is closed")
        return self._pointer

    def call(self, name, data="{}", *, capacity=RESULT_CAPACITY):
        """Runs API `name` with `data` (a JSON text, a dict or list, or None for a null pointer) and
        returns its code and result text. The result buffer has at least `capacity` bytes (for a binding
        library writing longer results) and always room for the longest result mocked so far: a smaller
        one would let the library write past it."""
        encoded_name = _arguments.text(name, "API name")
        record = _library.ApiCallParams(name=encoded_name, data=_arguments.json_text(data, name))
        size = max(_arguments.int32(capacity, "capacity", minimum=1), RESULT_CAPACITY,
                   self._harness._longest_mock + 1)
        pointer = self._open_pointer()
        result = ctypes.create_string_buffer(size)
        record.result = ctypes.cast(result, ctypes.c_void_p)
        code = self._harness._delivering_to_caller(self._call_api, pointer, ctypes.byref(record))
        return CallResult(code, result.value.decode("utf-8", "replace"))

    def trigger(self, event, data=_NOT_GIVEN, /, *, args=None, delay_ms=None, check_name=True):
        """Fires `event` on this engine's fake engine; returns the trigger code (DELIVERED, or QUEUED in
        DELIVER_ON_ENGINE_THREAD mode).

        engine.trigger(event)                      the callback's fixed values
        engine.trigger(event, {"uid": 42})         the arguments chosen by parameter name (or args={...});
                                                   the parameters not named keep their fixed values
        engine.trigger(event, delay_ms=200)        delivered 200 ms later on the delivery thread (with fixed
                                                   values, or with the arguments given); FAILED, nothing
                                                   delivered, in DELIVER_ON_CALLER mode
        engine.trigger(event, '{"uid":1}')         a str: the plain trigger's JSON text, sent as it stands,
                                                   which the library only checks for being well-formed: the
                                                   callback still gets its fixed values (None: a null pointer)

        A name no family declares raises UnknownEventError naming the closest event; with check_name=False
        it goes to the library as it stands, which answers NOT_HANDLED or UNKNOWN_EVENT."""
        encoded_name = _arguments.text(event, "event name")
        if isinstance(data, Mapping):
            if args is not None:
                raise TypeError("the arguments are given twice: as the second argument and as args=")
            data, args = _NOT_GIVEN, data
        if args is not None and not isinstance(args, Mapping):
            raise TypeError(f"args must be a dict of parameter values, not {type(args).__name__}")
        if data is not _NOT_GIVEN and not (data is None or isinstance(data, str)):
            raise TypeError(f"a trigger's second argument is a dict of parameter values or a plain trigger's "
                            f"JSON text (a str), not {type(data).__name__}")
        if data is not _NOT_GIVEN and (args is not None or delay_ms is not None):
            raise TypeError("a JSON text is for the plain trigger, which takes no args= and no delay_ms=: give "
                            "the arguments as a dict")
        if check_name:
            self._harness._check_event(event)
        plain, with_arguments, delayed = self._TRIGGERS
        if args is None and delay_ms is None:
            text = b"{}" if data is _NOT_GIVEN else _arguments.json_text(data, event)
            function, extra = plain, ()
        else:
            text = _arguments.json_value({} if args is None else args, event)
            function, extra = ((with_arguments, ()) if delay_ms is None else
                               (delayed, (_arguments.int32(delay_ms, "delay_ms", minimum=0),)))
        record = _library.ApiCallParams(name=encoded_name, data=text)
        return self._harness._delivering_to_caller(getattr(self._harness._c, function), self._trigger_target(),
                                                   ctypes.byref(record), *extra)

    def close(self):
        """Destroys the object (again: nothing)."""
        if self._pointer is None:
            return
        pointer, self._pointer = self._pointer, None
        self._harness._engines.discard(self)
        self._destroy(pointer)

    def _destroy(self, pointer):
        _library.delete_object(pointer, _API_ENGINE_DELETING_DESTRUCTOR)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class DebugEngine(_ApiEngine):
    """A debug API engine over the process-wide fake engine: its calls are journaled and mocks apply, and its
    CallApi holds the library's registrations lock itself."""

    def __init__(self, harness, pointer):
        super().__init__(harness, pointer)
        self._call_api = _library.virtual_function(pointer, _API_ENGINE_CALL_API, _library.CallApiFunction)

    # The library's triggers for this engine kind: plain, with arguments, with arguments and a delay.
    _TRIGGERS = ("TriggerEventWithFakeApiEngine", "KestTriggerEventWithArguments",
                 "KestTriggerEventWithArgumentsDelayed")

    def _trigger_target(self):
        return self._open_pointer()


class FakeEngine(_ApiEngine):
    """A separate fake engine, driven through the stand-in's own API engine: registrations made by its
    calls reach only its own triggers, its calls are neither journaled nor mocked, its triggers are.
    Each call runs through KestCallApiSerialized, holding the lock a debug engine's CallApi holds: the
    delivery thread looks observers up under it, so a registration never races with a delivery."""

    def __init__(self, harness, fake_pointer, api_pointer):
        super().__init__(harness, api_pointer)
        self._fake = fake_pointer
        self._call_api = harness._c.KestCallApiSerialized

    _TRIGGERS = ("TriggerEventWithFakeRtcEngine", "KestTriggerEventWithArgumentsOnFakeEngine",
                 "KestTriggerEventWithArgumentsOnFakeEngineDelayed")

    def _trigger_target(self):
        self._open_pointer()
        return self._fake

    def _destroy(self, pointer):
        # The API engine borrows the fake engine: it goes first.
        super()._destroy(pointer)
        fake, self._fake = self._fake, None
        _library.delete_object(fake, _FAKE_ENGINE_DELETING_DESTRUCTOR)


class Harness:
    """The loaded harness library and the process-wide state it holds. Get it with kest.load()."""

    def __init__(self, library, path):
        self._c = library
        self.path = path
        self._engines = set()
        self._listeners = []
        # Per thread, the errors list of the package's call running there: what a listener raises on that
        # thread belongs to that call.
        self._calls = threading.local()
        # What listeners raised on a thread with no call of the package running, the delivery thread: for the
        # next wait_for_deliveries(). Thread ids would not do: glibc gives a stopped thread's id to a new one.
        self._delivery_errors = []
        self._delivery_errors_lock = threading.Lock()
        # Result buffers must hold the longest mocked result: the library copies mocks unbounded.
        self._longest_mock = 0
        self._changed_journal_limit = False
        self._changed_log_level = False
        self._changed_slow_callback = False
        self._sink = None
        self._events = None
        # Where the running test's snapshots go (a _checks.SnapshotTest); the fixture sets it.
        self._snapshot_test = None
        # Kept here: the library holds only the function pointer.
        self._log_callback = _library.LogCallback(_forward_log_record)
        self._c.KestSetLogCallback(self._log_callback, None)
        atexit.register(self._detach)

    # ---- engines ----

    def engine(self):
        """A new debug API engine (a context manager; closed at the latest by end_test())."""
        pointer = self._c.CreateDebugApiEngine()
        if not pointer:
            raise RuntimeError("CreateDebugApiEngine returned null")
        return self._track(DebugEngine(self, pointer))

    def fake_engine(self):
        """A new separate fake engine with the stand-in's API engine over it (a context manager). Its calls
        hold the library's registrations lock as a debug engine's do, so they never race with deliveries."""
        create_api_engine = _library.wrapper_function(self._c, "CreateKestApiEngine")
        fake = self._c.CreateFakeRtcEngine()
        api = create_api_engine(fake) if fake else None
        if not api:
            if fake:
                _library.delete_object(fake, _FAKE_ENGINE_DELETING_DESTRUCTOR)
            raise RuntimeError("could not create a fake engine and an API engine over it")
        return self._track(FakeEngine(self, fake, api))

    def _track(self, engine):
        self._engines.add(engine)
        return engine

    # ---- mocks ----

    def mock_result(self, name, result):
        """Later successful calls of `name` copy `result` (a str, with its NUL; or bytes, exactly) to the
        start of their result buffer. Replaces the API's standing mock."""
        self._mock_bytes(self._c.MockApiResult, name, result)

    def mock_code(self, name, code):
        """Later successful calls of `name` report `code`. Replaces the API's standing mock."""
        self._c.MockApiReturnCode(_arguments.text(name, "API name"), _arguments.int32(code, "code"))

    def mock_result_once(self, name, result):
        """Queues a result for the next successful call of `name` (first in, first out)."""
        self._mock_bytes(self._c.KestMockApiResultOnce, name, result)

    def mock_code_once(self, name, code):
        """Queues a code for the next successful call of `name` (first in, first out)."""
        self._c.KestMockApiReturnCodeOnce(_arguments.text(name, "API name"), _arguments.int32(code, "code"))

    def _mock_bytes(self, function, name, result):
        encoded_name = _arguments.text(name, "API name")
        data = _arguments.result_bytes(result)
        self._longest_mock = max(self._longest_mock, len(data))
        function(encoded_name, data, len(data))

    def clear_mocks(self):
        """Removes every mock, standing and queued."""
        self._c.KestClearMocks()

    def clear_mock(self, name):
        """Removes the standing and queued mocks of API `name`."""
        self._c.KestClearMock(_arguments.text(name, "API name"))

    def pending_once(self, name=None):
        """One-shot mocks still queued for `name`, or for every API."""
        return self._c.KestPendingOnceMocks(_arguments.optional_text(name, "API name"))

    # ---- the journal and the event list ----

    def journal(self):
        """Every journaled call and trigger, oldest first, as dicts (see kest_harness.h for the fields)."""
        return self._read_json(self._c.KestJournalJson)["entries"]

    def journal_dropped(self):
        """Entries lost to the journal's limit since the last clear."""
        return self._read_json(self._c.KestJournalJson)["dropped"]

    def journal_size(self):
        return self._c.KestJournalSize()

    def journal_clear(self):
        self._c.KestJournalClear()

    def journal_limit(self, entries):
        """Keeps at most `entries` entries, dropping the oldest; 0 stops recording."""
        self._c.KestJournalSetLimit(_arguments.int32(entries, "journal limit", minimum=0))
        self._changed_journal_limit = True

    def events(self):
        """Every family prefix, in the order the dispatcher tests them, with its event names."""
        families = self._read_json(self._c.KestListEventsJson)["families"]
        return {family["prefix"]: family["events"] for family in families}

    def describe(self, event):
        """The event's signature: its family, callback, slot and parameters in order, each with its name,
        type and fixed value (records with their fields). ValueError for a name that is no event."""
        name = _arguments.text(event, "event name")
        describe = functools.partial(self._c.KestDescribeEventJson, name)
        describe.__name__ = "KestDescribeEventJson"
        if describe(None, 0) < 0:
            raise UnknownEventError(event, _closest(event, self._event_names()))
        return self._read_json(describe)

    def _event_names(self):
        """Every event name (a dict's keys, in dispatch order); read once: the library's list never changes."""
        if self._events is None:
            self._events = dict.fromkeys(event for events in self.events().values() for event in events)
        return self._events

    def _check_event(self, event):
        if event not in self._event_names():
            raise UnknownEventError(event, _closest(event, self._event_names()))

    def random_events(self, seed, count, prefix=None):
        """`count` (event, args) pairs the library draws for `seed` (0..2**32-1), to fire at the binding layer
        with engine.trigger(event, args): the events whose names start with `prefix` (None or "": every event)
        in the event list's order, round and round, each argument drawn at its type's edges or anywhere in its
        range. The same seed, count and prefix give the same pairs on every machine, so a seed that found a
        fault finds it again. The arguments are checked at once (ValueError with the families there are for
        a prefix no event has); the pairs are drawn as they are taken."""
        seed = _arguments.uint32(seed, "seed")
        # The last index, count - 1, is the library's int32.
        count = _arguments.integer(count, "count", 0, _arguments.INT32_MAX + 1)
        encoded_prefix = _arguments.optional_text(prefix, "prefix")
        length, records = _recording_errors(self._c.KestRandomEventJson, seed, 0, encoded_prefix, None, 0)
        if length < 0:
            families = ", ".join(self.events())
            raise ValueError(_refusal(records, f"random events: no event name starts with {prefix!r} "
                                               f"(families: {families})"))
        return self._drawn_events(seed, count, encoded_prefix)

    def _drawn_events(self, seed, count, prefix):
        for index in range(count):
            draw = functools.partial(self._c.KestRandomEventJson, seed, index, prefix)
            draw.__name__ = "KestRandomEventJson"
            drawn = self._read_json(draw)
            yield drawn["event"], drawn["args"]

    def _read_json(self, function, length=None):
        return json.loads(self._read_text(function, length).decode("utf-8"))

    def _read_text(self, function, length=None):
        """The library's text, as its bytes. Asks for the length first (unless given); asks again if the text
        grew in between (another thread recording)."""
        if length is None:
            length = function(None, 0)
        while length >= 0:
            buffer = ctypes.create_string_buffer(length + 1)
            written = function(buffer, len(buffer))
            if 0 <= written <= length:
                return buffer.raw[:written]
            length = written
        raise RuntimeError(f"{function.__name__} answered {length}")

    def _read_filtered(self, function, text):
        """What KestFindJournalJson or KestNearMissJson answers for the filter `text`; ValueError with the
        library's reason for a filter it refuses."""
        read = functools.partial(function, text.encode("utf-8"))
        read.__name__ = function.__name__
        length, records = _recording_errors(read, None, 0)
        if length == FAILED:
            raise ValueError(_refusal(records, f"the library refused the journal filter {text}"))
        return self._read_json(read, length)

    def _find(self, text):
        """The journal entries the filter `text` selects, oldest first, as journal() shows them."""
        return self._read_filtered(self._c.KestFindJournalJson, text)["entries"]

    def _near_misses(self, text):
        return self._read_filtered(self._c.KestNearMissJson, text)["nearMisses"]

    # ---- callbacks on the engine's thread ----

    def set_delivery_mode(self, mode):
        """DELIVER_ON_CALLER (the default): triggers run the callback before they return.
        DELIVER_ON_ENGINE_THREAD: triggers answer at once (0 when the event is queued) and one library thread
        delivers later, finding the observer again then. Back to DELIVER_ON_CALLER drops every delivery not
        yet started and waits for the running one."""
        if isinstance(mode, bool) or not isinstance(mode, numbers.Integral) or mode not in DELIVERY_MODES:
            raise ValueError(f"delivery mode must be DELIVER_ON_CALLER ({DELIVER_ON_CALLER}) or "
                             f"DELIVER_ON_ENGINE_THREAD ({DELIVER_ON_ENGINE_THREAD}), got {mode!r}")
        self._check_delivery_answer("set_delivery_mode()", self._c.KestSetDeliveryMode(int(mode)))

    def delivery_mode(self):
        return self._c.KestDeliveryMode()

    def wait_for_deliveries(self, timeout=DEFAULT_DELIVERY_TIMEOUT):
        """Waits until no delivery is queued or running, for at most `timeout` seconds; TimeoutError if some
        still are. Then raises EventListenerError for what listeners raised on the delivery thread since the last
        wait (what one raises on a caller's thread goes to the call that delivered it)."""
        code = self._c.KestWaitForDeliveries(_arguments.milliseconds(timeout, "timeout"))
        if code == _TIMED_OUT:
            raise TimeoutError(f"deliveries still pending after {timeout} s: {self.pending_deliveries()}")
        self._check_delivery_answer("wait_for_deliveries()", code)
        self._raise_delivery_errors()

    def pending_deliveries(self):
        """Deliveries queued or running now."""
        return self._c.KestPendingDeliveries()

    def _take_delivery_errors(self):
        with self._delivery_errors_lock:
            errors, self._delivery_errors = self._delivery_errors, []
        return errors

    def _raise_delivery_errors(self):
        errors = self._take_delivery_errors()
        if errors:
            _raise_listener_errors(errors)

    # ---- rules ----

    def add_rule(self, api, when=None, code=None, result=None, emit=None, times=None):
        """A rule for the successful calls of API `api` through debug engines, tried newest first; the first
        that matches and is not spent applies, alone:

        when     the call's data, parsed, must match it (a value, not a JSON text): a dict matches an object
                 having its members (each matching; others ignored), a list a list of the same length,
                 anything else an equal value (1 matches 1.0, True does not match 1)
        code     answered instead of the real code (then no mock applies)
        result   a str, copied with its NUL to the result buffer instead of the real result (no mock applies)
        emit     [{"event": NAME, "args": {...}, "delay_ms": N}, ...] ("args" and "delay_ms" optional): the
                 callbacks the call causes, each made as engine.trigger(NAME, args, delay_ms=N) would be
                 right after it; an argument that is exactly "{{data.PATH}}" takes the call's value there
                 ("{{data.channel}}", "{{data.users.0.uid}}")
        times    the rule applies to that many calls, then is spent (still listed, remaining 0)

        At least one of code, result, emit. Returns the Rule. What the package can check raises before the
        library is called (TypeError, ValueError, UnknownEventError for an emit's event); what the library
        refuses raises ValueError with its reason (an argument the event refuses, a template where the event
        has no parameter), and nothing is added."""
        rule = {"api": api}
        _arguments.text(api, "API name")
        if when is not None:
            rule["when"] = _arguments.plain(_not_json_text(when, "when", "the call's data"), api, "when")
        if times is not None:
            rule["times"] = _arguments.int32(times, "times", minimum=1)
        if code is not None:
            rule["code"] = _arguments.int32(code, "code")
        if result is not None:
            if not isinstance(result, str):
                raise TypeError(f"a rule's result must be a str (the text the call answers), not "
                                f"{type(result).__name__}")
            rule["result"] = result
            # Before the rule exists: a call on another thread may use it at once.
            self._longest_mock = max(self._longest_mock, len(_arguments.text(result, "a rule's result")) + 1)
        if emit is not None:
            rule["emit"] = self._emits(emit)
        text = json.dumps(rule, separators=(",", ":"), allow_nan=False).encode("utf-8")
        rule_id, records = _recording_errors(self._c.KestAddRule, text)
        if rule_id < 0:
            raise ValueError(_refusal(records, f"the library refused the rule ({rule_id})"))
        return Rule(self, rule_id, api)

    def _emits(self, emit):
        if isinstance(emit, (str, Mapping)) or not isinstance(emit, (list, tuple)):
            raise TypeError(f"emit must be a list of dicts {{'event': ..., 'args': {{...}}, 'delay_ms': N}}, "
                            f"not {type(emit).__name__}")
        emits = []
        for index, item in enumerate(emit):
            where = f"emit[{index}]"
            if not isinstance(item, Mapping):
                raise TypeError(f"{where} must be a dict {{'event': ..., 'args': {{...}}, 'delay_ms': N}}, not "
                                f"{type(item).__name__}")
            for key in item:
                if key not in EMIT_KEYS:
                    suggestion = _closest(key, EMIT_KEYS) if isinstance(key, str) else None
                    hint = f" (did you mean {suggestion!r}?)" if suggestion else ""
                    raise ValueError(f"{where}: unknown key {key!r}{hint}; the keys are {', '.join(EMIT_KEYS)}")
            if "event" not in item:
                raise ValueError(f"{where} names no 'event'")
            event = item["event"]
            _arguments.text(event, f"{where}: the event name")
            self._check_event(event)
            made = {"event": event}
            args = item.get("args")
            if args is not None:
                if not isinstance(args, Mapping):
                    raise TypeError(f"{where}: args must be a dict of parameter values, not {type(args).__name__}")
                made["args"] = _arguments.plain(args, f"{where}: {event}")
            if item.get("delay_ms") is not None:
                made["delayMs"] = _arguments.int32(item["delay_ms"], f"{where}: delay_ms", minimum=0)
            emits.append(made)
        return emits

    def rules(self):
        """Every rule listed, in the order added (spent ones too)."""
        return [Rule(self, listed["id"], listed["rule"]["api"]) for listed in self._rule_listing()]

    def _rule_listing(self):
        return self._read_json(self._c.KestRulesJson)["rules"]

    def clear_rules(self):
        """Removes every rule (reset() does too)."""
        self._c.KestClearRules()

    # ---- the clock ----

    def set_clock(self, clock):
        """REAL_CLOCK ("real", the default): delays are counted in real milliseconds. MANUAL_CLOCK ("manual"):
        in virtual milliseconds that only advance() moves; a delivery due now still goes out at once. A switch
        keeps what remains of each pending delay. Process-wide; the fixture sets "real" after every test."""
        if not isinstance(clock, str) or clock not in CLOCKS:
            error = ValueError if isinstance(clock, str) else TypeError
            raise error(f"clock must be {REAL_CLOCK!r} or {MANUAL_CLOCK!r}, got {clock!r}")
        self._check_delivery_answer("set_clock()", self._c.KestSetClock(CLOCKS.index(clock)))

    def clock(self):
        return CLOCKS[self._c.KestClock()]

    def advance(self, ms):
        """Moves the manual clock `ms` virtual milliseconds on and delivers, on the delivery thread, every
        delivery due by then in due-time order (those the callbacks queue meanwhile too, when they fall due by
        then); returns once they have all ended, with how many started. Then raises EventListenerError for
        what listeners raised on the delivery thread, as wait_for_deliveries() does."""
        answer = self._c.KestAdvanceClock(_arguments.int32(ms, "ms", minimum=0))
        if answer == FAILED:
            raise ValueError(f"advance() moves the manual clock; the clock is {self.clock()!r}: call "
                             f"set_clock({MANUAL_CLOCK!r}) first")
        if answer == _CALLED_FROM_CALLBACK:
            raise RuntimeError("advance() was called from a callback on the delivery thread, which would wait "
                               "for itself")
        self._raise_delivery_errors()
        return answer

    # ---- waiting for what the binding layer does ----

    def wait_for(self, kind=None, name=None, data=None, count=1, timeout=DEFAULT_WAIT_TIMEOUT, **members):
        """Waits until at least `count` journal entries match, for at most `timeout` seconds, and returns
        every matching entry (as journal() shows them), oldest first. Entries journaled before the wait count.

        kind     "call", "trigger" or "delivery"
        name     the API or event name
        data     matched against the entry's data parsed (a dict matches an object having its members):
                 the value to match, not its JSON text
        members  any other member of an entry, by the journal's name or its Python one: outcome="delivered",
                 rule=1, causedBy=7 (or caused_by=7), code=-2, ...

        The library's delivery thread goes on meanwhile; then, as wait_for_deliveries(), EventListenerError
        for what listeners raised there. TimeoutError lists what the journal holds of `name` (or its last
        entries); it is raised from the EventListenerError when a listener raised meanwhile."""
        if kind is not None:
            if not isinstance(kind, str):
                raise TypeError(f"kind must be a str, not {type(kind).__name__}")
            if kind not in ENTRY_KINDS:
                raise ValueError(f"kind must be one of {', '.join(ENTRY_KINDS)}, got {kind!r}")
        text = _journal_filter("wait_for", kind, name, data, members)
        count = _arguments.int32(count, "count", minimum=1)
        milliseconds = _arguments.milliseconds(timeout, "timeout")
        # The library counts; the entries are read after. Should they be fewer by then (a journal clear in
        # between), the wait goes on for the time left.
        deadline = time.monotonic() + milliseconds / _arguments.MILLISECONDS_PER_SECOND
        while True:
            answer, records = _recording_errors(self._c.KestWaitForJournal, text.encode("utf-8"), count,
                                                milliseconds)
            if answer == FAILED:
                raise ValueError(_refusal(records, f"the library refused the journal filter {text}"))
            if answer == _CALLED_FROM_CALLBACK:
                raise RuntimeError("wait_for() was called from a callback on the delivery thread, which would "
                                   "wait for itself")
            matching = self._find(text)
            if answer == _TIMED_OUT or (len(matching) < count and time.monotonic() >= deadline):
                errors = self._take_delivery_errors()
                shown = self.journal() if name is None else self._find(_journal_filter("wait_for", None, name))
                timed_out = TimeoutError(_timeout_message(text, count, timeout, matching, shown, name,
                                                          errors))
                if errors:
                    try:
                        _raise_listener_errors(errors)
                    except EventListenerError as listener_error:
                        raise timed_out from listener_error
                raise timed_out
            if len(matching) >= count:
                self._raise_delivery_errors()
                return matching
            milliseconds = max(0, math.ceil((deadline - time.monotonic()) * _arguments.MILLISECONDS_PER_SECOND))

    # ---- checking what the binding layer did ----

    def calls(self, name=None, data=None, **members):
        """The calls the library's journal filter selects, oldest first, as kest.CallEntry objects:

        name     the API name
        data     matched against the call's data parsed, as wait_for() matches it (a value, not a JSON text)
        members  any other member, by its Python name or the journal's: code=-17, mock="code", rule=1,
                 real_code=0 (realCode=0), in_callback=True (the calls made from inside a callback; False:
                 the others), ...

        A filter the library refuses (a member no entry has) raises ValueError naming the members there are."""
        return self._entries("call", "calls", name, data, members)

    def triggers(self, name=None, data=None, **members):
        """The triggers selected as calls() selects calls, as kest.TriggerEntry objects (delivery, delay_ms,
        caused_by, rule, arguments)."""
        return self._entries("trigger", "triggers", name, data, members)

    def deliveries(self, name=None, data=None, **members):
        """The ends of queued deliveries selected as calls() selects calls, as kest.DeliveryEntry objects
        (delivery, outcome, caused_by, rule); outcome="delivered" keeps the ones whose callback ran."""
        return self._entries("delivery", "deliveries", name, data, members)

    def _entries(self, kind, what, name, data, members):
        if "kind" in members:
            raise TypeError(f"{what}() selects {kind} entries and takes no kind: wait_for(kind=...) and journal() "
                            f"take every kind")
        unset = []
        text = _journal_filter(what, kind, name, data, members, unset)
        return [_checks.entry_object(entry) for entry in self._find(text)
                if not any(entry.get(member, False) for member in unset)]

    def assert_called(self, name, data=None, times=None):
        """Asserts that API `name` was called with data matching `data` (None: any data), at least once, or
        exactly `times` times; returns the matching calls (kest.CallEntry). The AssertionError shows what was
        expected and the closest entries, one line each, with one line per path where each differs."""
        __tracebackhide__ = True  # pylint: disable=unused-variable
        _arguments.text(name, "name")
        if times is not None:
            times = _arguments.int32(times, "times", minimum=0)
        text = _journal_filter("assert_called", "call", name, data)
        matching = self._find(text)
        if len(matching) == times or (times is None and matching):
            return [_checks.entry_object(entry) for entry in matching]
        near_misses = self._near_misses(text) if len(matching) < (times or 1) else []
        raise AssertionError(_checks.called_message(name, data, times, matching, near_misses))

    def assert_not_called(self, name, data=None):
        """Asserts that no call of API `name` has data matching `data` (None: any data); the AssertionError
        lists the calls that do."""
        __tracebackhide__ = True  # pylint: disable=unused-variable
        _arguments.text(name, "name")
        matching = self._find(_journal_filter("assert_not_called", "call", name, data))
        if matching:
            raise AssertionError(_checks.not_called_message(name, data, matching))

    def assert_called_in_order(self, calls):
        """Asserts that the calls `calls`, each an API name or a (name, data) pair (data None: any data), were
        made in this order, others in between allowed; returns the call each matched (the first after the
        previous one's). The AssertionError says which item was not found after which call, with the entries
        closest to it."""
        __tracebackhide__ = True  # pylint: disable=unused-variable
        items = _order_items(calls)
        filters = [_journal_filter("assert_called_in_order", "call", name, data) for name, data in items]
        found = []
        for text in filters:
            after = found[-1]["seq"] if found else None
            following = [entry for entry in self._find(text) if after is None or entry["seq"] > after]
            if not following:
                raise AssertionError(_checks.in_order_message(items, found, self._near_misses(text)))
            found.append(following[0])
        return [_checks.entry_object(entry) for entry in found]

    def assert_journal_snapshot(self, name=None):
        """Compares the journal, as the library normalises it for a snapshot (numbered from 1, data parsed),
        with the test's snapshot file __kest_snapshots__/<module>/<test>[.<name>].json beside its module: a
        missing one is written (on CI, with CI set or --kest-ci, it fails instead), one that differs fails
        with a unified diff (--kest-update-snapshots rewrites it). `name` tells a test's snapshots apart.
        Only in a test using the kest fixture, which knows the test: RuntimeError elsewhere."""
        __tracebackhide__ = True  # pylint: disable=unused-variable
        if name is not None and not _arguments.text(name, "snapshot name"):
            raise ValueError("a snapshot name must not be empty (None: the test's own snapshot)")
        if self._snapshot_test is None:
            raise RuntimeError("assert_journal_snapshot() is for a test using the kest fixture, which knows the "
                               "test and so where its snapshots go; kest.load() alone knows no test")
        self._snapshot_test.check(name, self._read_text(self._c.KestJournalSnapshotJson))

    def surface(self):
        """What the tests reached since the library was loaded or clear_surface(), kept across reset():
        {"apis": {NAME: {"calls": N, "changed": N}}, "events": {NAME: {"triggered": N, "delivered": N}}},
        every event listed, every API called listed ("changed": a mock or rule answered)."""
        return self._read_json(self._c.KestSurfaceJson)

    def clear_surface(self):
        """Zeroes the counts surface() gives (the plugin does when a run starts)."""
        self._c.KestSurfaceClear()

    @staticmethod
    def _check_delivery_answer(what, code):
        if code == _CALLED_FROM_CALLBACK:
            raise RuntimeError(f"{what} was called from a callback on the delivery thread, which would wait "
                               f"for itself")
        if code != 0:
            raise RuntimeError(f"{what}: the library answered {code}")

    # ---- state ----

    def reset(self):
        """The library's reset: drops queued deliveries, clears the journal, removes every mock and rule,
        clears every registration of the process-wide fake engine. Engines, event listeners, the delivery
        mode, the clock, the slow callback threshold and poisoning stay."""
        self._c.KestReset()

    def end_test(self):
        """Everything a test leaves behind, undone: closes every engine still open, removes every event
        listener, gives back a changed journal limit, log level and slow callback threshold, turns poisoning
        off (the library's default, which the fixture turns on for every test), sets the real clock, then
        reset() (which removes the rules). First the delivery mode goes back to DELIVER_ON_CALLER: queued
        deliveries are dropped before anything they would reach goes."""
        self._c.KestSetDeliveryMode(DELIVER_ON_CALLER)
        self._c.KestSetClock(CLOCKS.index(REAL_CLOCK))
        for engine in list(self._engines):
            engine.close()
        self._listeners.clear()
        with self._delivery_errors_lock:
            self._delivery_errors.clear()
        if self._changed_journal_limit:
            self._c.KestJournalSetLimit(DEFAULT_JOURNAL_LIMIT)
            self._changed_journal_limit = False
        if self._changed_log_level:
            self._c.KestSetLogLevel(_DEFAULT_LOG_LEVEL)
            self._changed_log_level = False
        if self._changed_slow_callback:
            self._c.KestSetSlowCallbackMs(0)
            self._changed_slow_callback = False
        # Off also releases what the library keeps poisoned.
        self._c.KestSetPoison(0)
        self.reset()

    def set_log_level(self, level):
        """Drops the library's records below `level`: a name of LOG_LEVELS or its index."""
        if isinstance(level, str):
            if level not in LOG_LEVELS:
                raise ValueError(f"log level must be one of {', '.join(LOG_LEVELS)}, got {level!r}")
            level = LOG_LEVELS.index(level)
        level = _arguments.int32(level, "log level", minimum=0)
        if self._c.KestSetLogLevel(level) != 0:
            raise ValueError(f"log level must be within 0..{len(LOG_LEVELS) - 1}, got {level}")
        self._changed_log_level = True

    def set_slow_callback_ms(self, ms):
        """A binding layer's callback that runs longer than `ms` milliseconds makes the library write one
        warning, "slow callback: EVENT ran N ms", which the logger "kest" gets as a WARNING record; 0 (the
        default) writes none. reset() keeps the threshold; end_test() sets 0 again."""
        ms = _arguments.int32(ms, "slow callback threshold (ms)", minimum=0)
        if self._c.KestSetSlowCallbackMs(ms) != 0:
            raise ValueError(f"the library refused the slow callback threshold {ms} ms")
        self._changed_slow_callback = True

    def set_poison(self, on):
        """True: once a binding layer's callback returns, every text, buffer, array and record the trigger
        handed it is overwritten with the byte 0xDD (and released 16 poisoned deliveries later), so a binding
        that keeps a pointer past its callback reads 0xDD every run instead of whatever came after. Values
        passed by value are not poisoned. False (the library's default): off, and what is kept is released.
        Only True or False (TypeError otherwise, 0 and 1 included). reset() keeps the setting; end_test()
        turns it off. The fixture turns it on for every test unless pytest runs with --kest-no-poison."""
        if not isinstance(on, bool):
            raise TypeError(f"set_poison() takes True or False, not {on!r} ({type(on).__name__})")
        answer, records = _recording_errors(self._c.KestSetPoison, int(on))
        if answer != 0:
            raise ValueError(_refusal(records, f"the library refused poisoning {on} ({answer})"))

    def poison(self):
        """Whether poisoning is on (see set_poison)."""
        return self._c.KestPoison() == 1

    # ---- the stand-in's forwarded events ----

    def on_event(self, callback):
        """Calls `callback(event, data)` for every event the stand-in's observers forward (data is the
        callback's arguments, parsed), on the thread the callback runs on. A listener that raises makes the
        call or trigger that delivered the event on that thread raise EventListenerError once it returns; on
        the delivery thread, the next wait_for_deliveries(). No other thread's call raises it."""
        if not callable(callback):
            raise TypeError(f"callback must be callable, not {type(callback).__name__}")
        if self._sink is None:
            set_sink = _library.wrapper_function(self._c, "TevraWrapperSetEventSink")
            self._sink = _library.EventSink(self._deliver)
            set_sink(self._sink, None)
        subscription = Subscription(self._listeners, callback)
        self._listeners.append(subscription)
        return subscription

    def _deliver(self, _user, event, data):
        try:
            name = event.decode("utf-8", "replace")
            arguments = json.loads(data.decode("utf-8", "replace"))
            for subscription in list(self._listeners):
                subscription.callback(name, arguments)
        except Exception as error:  # pylint: disable=broad-except
            # Nothing may propagate into the library: held for the call running on this thread, or else
            # (on the delivery thread) for the next wait.
            errors = getattr(self._calls, "errors", None)
            if errors is not None:
                errors.append(error)
            else:
                with self._delivery_errors_lock:
                    self._delivery_errors.append(error)

    def _delivering_to_caller(self, function, *arguments):
        """Runs a library function that may deliver events on this thread; once it returns, raises what the
        listeners raised meanwhile. A call made from a listener collects its own, and the outer call's go on
        after it."""
        outer = getattr(self._calls, "errors", None)
        errors = self._calls.errors = []
        try:
            answer = function(*arguments)
        finally:
            self._calls.errors = outer
        if errors:
            _raise_listener_errors(errors)
        return answer

    def _detach(self):
        # At interpreter exit the callbacks' Python objects go away before the library does. The delivery
        # thread stops first: it logs and calls the sink, and must find neither gone.
        self._c.KestSetDeliveryMode(DELIVER_ON_CALLER)
        self._c.KestSetLogCallback(_library.LogCallback(), None)
        if self._sink is not None:
            _library.wrapper_function(self._c, "TevraWrapperSetEventSink")(_library.EventSink(), None)


def _order_items(calls):
    """assert_called_in_order's items as (name, data) pairs: a name alone is (name, None)."""
    if isinstance(calls, (str, bytes, Mapping)) or not isinstance(calls, (list, tuple)):
        raise TypeError(f"the calls in order must be a list of API names or (name, data) pairs, not "
                        f"{type(calls).__name__}")
    if not calls:
        raise ValueError("the calls in order must name at least one call")
    items = []
    for index, item in enumerate(calls):
        if isinstance(item, str):
            item = (item, None)
        if not isinstance(item, (list, tuple)) or len(item) != 2:
            raise TypeError(f"item {index + 1} of the calls in order must be an API name or a (name, data) pair, "
                            f"not {item!r}")
        _arguments.text(item[0], f"item {index + 1}: the API name")
        items.append(tuple(item))
    return items


# Per thread, while the package runs a library function whose refusal it raises: the error records written
# on that thread meanwhile.
_refusals = threading.local()


def _recording_errors(function, *arguments):
    """Runs `function`; returns its answer and the error records it wrote on this thread."""
    outer = getattr(_refusals, "records", None)
    records = _refusals.records = []
    try:
        answer = function(*arguments)
    finally:
        _refusals.records = outer
    return answer, records


def _refusal(records, otherwise):
    """What the library's records say is wrong ("exception: " left out); `otherwise` when it wrote none (a
    log level above errors)."""
    reasons = [record[len(_EXCEPTION):] if record.startswith(_EXCEPTION) else record for record in records]
    return "; ".join(reasons) or otherwise


def _not_json_text(pattern, what, matched):
    """A pattern matched against data parsed as JSON; a text given there would be the JSON text of what it
    should match, and would match nothing the binding sends."""
    if isinstance(pattern, (str, bytes, bytearray)):
        raise TypeError(f"{what} is matched against {matched} parsed: give the value it must match (a dict, "
                        f"list, number, ...), not a JSON text")
    return pattern


def _journal_filter(what, kind, name, data=None, members=None, unset=None):
    """The library's journal filter as JSON text: `data` matched against an entry's data parsed, `members` by
    the journal's names or the entry objects' (real_code for realCode). `what` names the caller in errors.

    A member the journal writes only when true (inCallback, arguments) takes True or False. The library's
    filter can only ask for one to be there: a False one is left out of the filter and added to `unset`,
    for the caller to keep the entries that lack it; a caller giving no `unset` refuses it."""
    pattern = {} if kind is None else {"kind": kind}
    if name is not None:
        _arguments.text(name, "name")
        pattern["name"] = name
    if data is not None:
        pattern["data"] = _arguments.plain(_not_json_text(data, "data", "the entry's data"), what, "data")
    given = {}
    for member, value in (members or {}).items():
        named = _checks.JOURNAL_NAMES.get(member, member)
        if named in given:
            raise TypeError(f"{what}: {given[named]} and {member} name one member, {named}: give it once")
        given[named] = member
        if named in _checks.FLAGS:
            if not isinstance(value, bool):
                raise TypeError(f"{what}: {member} must be True or False, not {value!r}")
            if not value:
                if unset is None:
                    raise ValueError(f"{what}: {member}=False cannot be waited for: the journal writes {named} "
                                     f"only when true; wait for the entry by name and data and check it")
                unset.append(named)
                continue
        pattern[named] = _arguments.plain(value, what, member)
    return json.dumps(pattern, separators=(",", ":"), allow_nan=False)


def _timeout_message(text, count, timeout, matching, shown, name, errors):
    """`shown`: the entries named `name`, or the whole journal when no name was given."""
    held = f"the journal holds {len(shown)} entr{'y' if len(shown) == 1 else 'ies'}"
    if name is not None:
        held += f" named {name}"
    lines = [f"wait_for {text}: {len(matching)} of {count} matching entries after {timeout} s; {held}"
             + (":" if shown else "")]
    if len(shown) > _LISTED_ENTRIES:
        lines.append(f"  ... {len(shown) - _LISTED_ENTRIES} earlier")
    lines += [_checks.entry_line(entry) for entry in shown[-_LISTED_ENTRIES:]]
    if errors:
        lines.append(f"a listener raised meanwhile: {errors[0]!r}")
    return "\n".join(lines)


def _forward_log_record(_user, level, message, file, line, function):
    records = getattr(_refusals, "records", None)
    if records is not None and level >= _ERROR_LEVEL:
        records.append(_decode(message))
    python_level = _PYTHON_LEVELS[min(max(level, 0), len(_PYTHON_LEVELS) - 1)]
    if not logger.isEnabledFor(python_level):
        return
    # The message arrives formatted; with no arguments logging never applies % to it.
    record = logger.makeRecord(logger.name, python_level, _decode(file), line, _decode(message), None, None,
                               func=_decode(function))
    logger.handle(record)


def _decode(text):
    return "" if text is None else text.decode("utf-8", "replace")


_loaded = None
_loading = threading.Lock()


def load(path=None):
    """The harness, loading libKestHarness.so on first use: from `path`, else $KEST_HARNESS_LIBRARY, else
    the checkout's build tree (build/default/debug), $KEST_PREFIX/lib, the usual prefixes, and the
    dynamic linker's path. Later calls return the same harness; one naming another file fail, since
    two copies would each hold their own process-wide state."""
    global _loaded  # pylint: disable=global-statement
    with _loading:
        if _loaded is not None:
            if path is not None and not _same_file(path, _loaded.path):
                raise RuntimeError(f"the harness library is already loaded from {_loaded.path}; "
                                   f"a process can hold only one")
            return _loaded
        _loaded = Harness(*_library.open_library(path))
        return _loaded


def random_events(seed, count, prefix=None):
    """Harness.random_events on the harness load() gives: `count` (event, args) pairs drawn for `seed`, of the
    events whose names start with `prefix` (None: every event)."""
    return load().random_events(seed, count, prefix)


def _same_file(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False

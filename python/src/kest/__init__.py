"""KestDebugger's harness for Python: libKestHarness.so over ctypes, and a pytest plugin.

    import kest
    harness = kest.load()                      # or the `kest` fixture under pytest
    with harness.engine() as engine:
        harness.mock_code_once("RtcEngine_enterChannel", -17)
        assert engine.call("RtcEngine_enterChannel", {"channel": "lobby"}).code == -17
    harness.assert_called("RtcEngine_enterChannel", {"channel": "lobby"}, times=1)
"""

from ._harness import (CLOCKS, DEFAULT_DELIVERY_TIMEOUT, DEFAULT_JOURNAL_LIMIT, DEFAULT_WAIT_TIMEOUT,
                       DELIVER_ON_CALLER, DELIVER_ON_ENGINE_THREAD, DELIVERED, DELIVERY_MODES, EMIT_KEYS,
                       ENTRY_KINDS, FAILED, LOG_LEVELS, MANUAL_CLOCK, NO_OBSERVER, NOT_HANDLED, QUEUED,
                       REAL_CLOCK, RESULT_CAPACITY, UNKNOWN_EVENT, CallResult, DebugEngine, EventListenerError,
                       FakeEngine, Harness, Rule, Subscription, UnknownEventError, load, logger, random_events)
from ._checks import CallEntry, DeliveryEntry, JournalEntry, TriggerEntry
from ._library import LIBRARY_ENV, LIBRARY_NAME, PREFIX_ENV, LibraryNotFoundError

# What a test names as kest.NAME: the fixture, also called `kest`, shadows this module inside a test, so the
# harness object carries them too.
_SHARED_WITH_THE_FIXTURE = (
    "CLOCKS", "DEFAULT_DELIVERY_TIMEOUT", "DEFAULT_JOURNAL_LIMIT", "DEFAULT_WAIT_TIMEOUT", "DELIVER_ON_CALLER",
    "DELIVER_ON_ENGINE_THREAD", "DELIVERED", "DELIVERY_MODES", "EMIT_KEYS", "ENTRY_KINDS", "FAILED",
    "LIBRARY_ENV", "LIBRARY_NAME", "LOG_LEVELS", "MANUAL_CLOCK", "NO_OBSERVER", "NOT_HANDLED", "PREFIX_ENV",
    "QUEUED", "REAL_CLOCK", "RESULT_CAPACITY", "UNKNOWN_EVENT", "CallEntry", "CallResult", "DeliveryEntry",
    "EventListenerError", "JournalEntry", "LibraryNotFoundError", "Rule", "TriggerEntry", "UnknownEventError",
)
for _name in _SHARED_WITH_THE_FIXTURE:
    setattr(Harness, _name, globals()[_name])
del _name

__all__ = [
    *_SHARED_WITH_THE_FIXTURE, "DebugEngine", "FakeEngine", "Harness", "Subscription", "load", "logger",
    "random_events",
]
__version__ = "0.1.0"

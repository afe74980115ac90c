"""The binding layer under test, made over the API engine KestDebugger hands it."""

import threading

import pytest

from tevra_binding import RtcEngine, RtcEngineEventHandler


class RecordingHandler(RtcEngineEventHandler):
    """What an application's handler would do, recorded: each callback with its arguments and thread."""

    def __init__(self):
        self.calls = []

    def _record(self, callback, **arguments):
        self.calls.append((callback, arguments, threading.get_ident()))

    def on_join_channel_success(self, channel, uid, elapsed):
        self._record("on_join_channel_success", channel=channel, uid=uid, elapsed=elapsed)

    def on_user_joined(self, uid, elapsed):
        self._record("on_user_joined", uid=uid, elapsed=elapsed)

    def on_user_offline(self, uid, reason):
        self._record("on_user_offline", uid=uid, reason=reason)

    def on_connection_lost(self):
        self._record("on_connection_lost")

    def received(self):
        return [(callback, arguments) for callback, arguments, _ in self.calls]


@pytest.fixture
def handler():
    return RecordingHandler()


@pytest.fixture
def debug_engine(kest):
    """The API engine the binding is handed: its calls are journaled and mocks apply to them; the test fires
    the engine's callbacks through it."""
    with kest.engine() as engine:
        yield engine


@pytest.fixture
def rtc(debug_engine, handler):
    """The binding under test, initialized over the debug engine."""
    with RtcEngine(debug_engine) as engine:
        engine.initialize("demo", handler)
        yield engine

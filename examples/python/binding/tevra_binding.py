"""A minimal binding layer for the tevra SDK, written as such layers are: a Python engine class whose methods
send JSON calls through the binding library's API engine, and an event handler object whose methods the layer
calls for the engine's callbacks, which the binding library forwards as an event name and a JSON text.

It drives whatever API engine it is given: in production the one the binding library makes over the native
engine, in tests a KestDebugger debug engine (`RtcEngine(kest.engine())`).

    class Handler(RtcEngineEventHandler):
        def on_user_joined(self, uid, elapsed):
            print("joined", uid)

    engine = RtcEngine(api_engine)
    engine.initialize("my-app", Handler())
    engine.join_channel("lobby", uid=7)
"""

import ctypes
import json
import logging
import re

# The binding library: its C surface is wrapper/tevra_rtc_wrapper.h. Loaded by name, so that a process that
# already loaded it (as the harness library's dependency) gets that same copy, with its one event sink.
BINDING_LIBRARY = "libTevraRtcWrapper.so"
# Its result texts, {"result":<value>} and a NUL, always fit in this many bytes.
RESULT_CAPACITY = 64
# The callbacks this layer hands to its event handler: the engine event handler's.
ENGINE_EVENTS = "RtcEngineEventHandler_"

logger = logging.getLogger("tevra_binding")


class ApiCallParams(ctypes.Structure):
    """One call: API name, JSON parameters, result buffer (the header's struct ApiCallParams)."""

    _fields_ = [
        ("name", ctypes.c_char_p),
        ("data", ctypes.c_char_p),
        ("reserved1", ctypes.c_uint64),
        ("result", ctypes.c_void_p),
        ("buffers", ctypes.c_void_p),
        ("reserved2", ctypes.c_uint64),
        ("bufferCount", ctypes.c_uint32),
    ]


# void (*)(void* user, const char* event, const char* json)
EventSink = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p)


class TevraError(RuntimeError):
    """A call the engine answered with a negative code."""

    def __init__(self, api, code):
        super().__init__(f"{api} failed with code {code}")
        self.api = api
        self.code = code


class RtcEngineEventHandler:
    """The engine's callbacks; override those you need. They run on the thread the engine calls back on."""

    def on_join_channel_success(self, channel, uid, elapsed):
        pass

    def on_user_joined(self, uid, elapsed):
        pass

    def on_user_offline(self, uid, reason):
        pass

    def on_error(self, err, msg):
        pass

    def on_connection_lost(self):
        pass


def _snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


class RtcEngine:
    """The engine as the application sees it, over `api_engine` (an IApiEngineBase*: an int, or an object
    ctypes passes as a pointer, such as a KestDebugger debug engine)."""

    def __init__(self, api_engine, library=BINDING_LIBRARY):
        self._api_engine = api_engine
        self._library = ctypes.CDLL(library)
        self._library.TevraWrapperCallApi.argtypes = [ctypes.c_void_p, ctypes.POINTER(ApiCallParams)]
        self._library.TevraWrapperCallApi.restype = ctypes.c_int32
        self._library.TevraWrapperSetEventSink.argtypes = [EventSink, ctypes.c_void_p]
        self._library.TevraWrapperSetEventSink.restype = None
        self._handler = None
        # Kept here: the library holds only the function pointer.
        self._sink = EventSink(self._on_event)

    def initialize(self, app_id, handler):
        """Initializes the engine; `handler` (an RtcEngineEventHandler) receives its callbacks from now on."""
        self._handler = handler
        self._library.TevraWrapperSetEventSink(self._sink, None)
        return self._call("RtcEngine_initialize", {"appId": app_id})

    def join_channel(self, channel, uid=0, token=None):
        """Asks to join `channel` as `uid` (0: the engine picks one); on_join_channel_success confirms."""
        if not channel:
            raise ValueError("a channel name is required")
        self._call("RtcEngine_registerEventHandler")
        return self._call("RtcEngine_enterChannel", {"channel": channel, "localUid": uid, "token": token})

    def leave_channel(self):
        """Stops the engine's callbacks to the handler. (The stand-in binding library has no leave call of
        its own: leaving is unregistering the event handler the join registered.)"""
        return self._call("RtcEngine_unregisterEventHandler")

    def release(self):
        """No callback reaches the handler once this returns."""
        self._library.TevraWrapperSetEventSink(EventSink(), None)
        self._handler = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.release()

    def _call(self, api, parameters=None):
        result = ctypes.create_string_buffer(RESULT_CAPACITY)
        params = ApiCallParams(name=api.encode(), data=json.dumps(parameters or {}).encode(),
                               result=ctypes.cast(result, ctypes.c_void_p))
        code = self._library.TevraWrapperCallApi(self._api_engine, ctypes.byref(params))
        if code < 0:
            raise TevraError(api, code)
        return code

    def _on_event(self, _user, event, data):
        # Called by the binding library, on the engine's thread: nothing may propagate into it.
        try:
            name = event.decode()
            handler = self._handler
            if handler is None or not name.startswith(ENGINE_EVENTS):
                return
            method = getattr(handler, _snake(name[len(ENGINE_EVENTS):]), None)
            if method is not None:
                method(**{_snake(key): value for key, value in json.loads(data).items()})
        except Exception as error:  # pylint: disable=broad-except
            logger.error("exception: %s", error)

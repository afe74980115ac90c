#!/usr/bin/env python3
"""Drives KestDebugger from Python with nothing but ctypes, as a binding layer's harness would.

It loads the stand-in binding library and the debugger, sets the stand-in's event sink, creates a debug
API engine, records two mocks, makes API calls through the stand-in's C helper, fires events and prints
everything that arrives:

    python3 examples/python/kest_ffi_example.py [--debugger PATH] [--wrapper PATH]

The paths default to the default preset's build (build/default). Right after scripts/demo, which builds
the harness library but not libKestDebugger.so, the debugger defaults to libKestHarness.so: it has the same
six exports, behaving the same. `cmake --build --preset default --target KestDebugger` builds the other.
"""

import argparse
import ctypes
import json
import pathlib
import sys

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
# The first that is built, when --debugger is not given.
DEFAULT_DEBUGGERS = (REPOSITORY / "build/default/debug/libKestDebugger.so",
                     REPOSITORY / "build/default/debug/libKestHarness.so")
DEFAULT_WRAPPER = REPOSITORY / "build/default/wrapper/libTevraRtcWrapper.so"
BUILD_COMMAND = "cmake --preset default && cmake --build --preset default --target KestDebugger TevraRtcWrapper"

# The stand-in's result texts ({"result":<value>} and its NUL) always fit in this many bytes.
RESULT_CAPACITY = 64


class ApiCallParams(ctypes.Structure):
    """The call record: its layout is fixed (name at 0, data at 8, result at 24, bufferCount at 48)."""

    _fields_ = [
        ("name", ctypes.c_char_p),
        ("data", ctypes.c_char_p),
        ("reserved1", ctypes.c_uint64),
        ("result", ctypes.c_void_p),
        ("buffers", ctypes.c_void_p),
        ("reserved2", ctypes.c_uint64),
        ("bufferCount", ctypes.c_uint32),
    ]


assert ApiCallParams.result.offset == 24 and ApiCallParams.bufferCount.offset == 48

# void (*)(void* user, const char* event, const char* json)
EventSink = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p)


def load(debugger_path, wrapper_path):
    # The binding library first and global, so that the debugger's dependency on it resolves to this copy.
    wrapper = ctypes.CDLL(str(wrapper_path), mode=ctypes.RTLD_GLOBAL)
    debugger = ctypes.CDLL(str(debugger_path))

    wrapper.TevraWrapperSetEventSink.argtypes = [EventSink, ctypes.c_void_p]
    wrapper.TevraWrapperSetEventSink.restype = None
    wrapper.TevraWrapperCallApi.argtypes = [ctypes.c_void_p, ctypes.POINTER(ApiCallParams)]
    wrapper.TevraWrapperCallApi.restype = ctypes.c_int32
    wrapper.TevraWrapperDestroyApiEngine.argtypes = [ctypes.c_void_p]
    wrapper.TevraWrapperDestroyApiEngine.restype = None

    debugger.CreateDebugApiEngine.argtypes = []
    debugger.CreateDebugApiEngine.restype = ctypes.c_void_p
    debugger.MockApiResult.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
    debugger.MockApiResult.restype = None
    debugger.MockApiReturnCode.argtypes = [ctypes.c_char_p, ctypes.c_int32]
    debugger.MockApiReturnCode.restype = None
    debugger.TriggerEventWithFakeApiEngine.argtypes = [ctypes.c_void_p, ctypes.POINTER(ApiCallParams)]
    debugger.TriggerEventWithFakeApiEngine.restype = ctypes.c_int32
    return debugger, wrapper


class Harness:
    def __init__(self, debugger, wrapper):
        self.debugger = debugger
        self.wrapper = wrapper
        # Kept on the object: the C side holds only the function pointer.
        self.sink = EventSink(self.receive)
        wrapper.TevraWrapperSetEventSink(self.sink, None)
        self.engine = debugger.CreateDebugApiEngine()

    def close(self):
        self.wrapper.TevraWrapperDestroyApiEngine(self.engine)
        self.wrapper.TevraWrapperSetEventSink(EventSink(), None)

    @staticmethod
    def receive(_user, event, data):
        print(f"  event {event.decode()} {json.dumps(json.loads(data))}")

    def call(self, api, parameters=None, capacity=RESULT_CAPACITY):
        result = ctypes.create_string_buffer(capacity)
        params = ApiCallParams(name=api.encode(), data=json.dumps(parameters or {}).encode(),
                               result=ctypes.cast(result, ctypes.c_void_p))
        code = self.wrapper.TevraWrapperCallApi(self.engine, ctypes.byref(params))
        print(f"call {api} -> {code} {result.value.decode() or '(no result)'}")
        return code, result.value.decode()

    def mock_result(self, api, text):
        # With its NUL, so that the caller reads exactly this text.
        data = text.encode() + b"\0"
        self.debugger.MockApiResult(api.encode(), data, len(data))
        print(f"mock {api} result {text}")

    def mock_code(self, api, code):
        self.debugger.MockApiReturnCode(api.encode(), code)
        print(f"mock {api} code {code}")

    def trigger(self, event, data="{}"):
        params = ApiCallParams(name=event.encode(), data=data.encode())
        print(f"trigger {event} {data}")
        code = self.debugger.TriggerEventWithFakeApiEngine(self.engine, ctypes.byref(params))
        print(f"  -> {code}")
        return code


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--debugger", help="path of libKestDebugger.so (default: the first built of "
                        + ", ".join(str(path) for path in DEFAULT_DEBUGGERS) + ")")
    parser.add_argument("--wrapper", default=DEFAULT_WRAPPER, help="path of libTevraRtcWrapper.so")
    arguments = parser.parse_args()
    if arguments.debugger is None:
        arguments.debugger = next((path for path in DEFAULT_DEBUGGERS if path.is_file()), DEFAULT_DEBUGGERS[0])
    for library in (arguments.debugger, arguments.wrapper):
        if not pathlib.Path(library).is_file():
            parser.error(f"{library} is not built: {BUILD_COMMAND}")
    # Line by line, so that our lines and the library's log records keep their order in a pipe.
    sys.stdout.reconfigure(line_buffering=True)

    harness = Harness(*load(arguments.debugger, arguments.wrapper))
    try:
        # Registrations: the engine event handler (through initialize), a metadata observer, a player's
        # source observer. Each stores one of the stand-in's forwarders in the fake engine.
        harness.call("RtcEngine_initialize", {"appId": "ffi-example"})
        harness.call("RtcEngine_registerMediaMetadataObserver")
        _, created = harness.call("RtcEngine_createMediaPlayer")
        harness.call("MediaPlayer_registerPlayerSourceObserver", {"playerId": json.loads(created)["result"]})

        # Mocks: the real call runs first, then the mocked result text or code replaces its own.
        harness.mock_result("RtcEngine_queryHardwareEncoderAvailable", '{"result":"mocked"}')
        harness.call("RtcEngine_queryHardwareEncoderAvailable")
        harness.mock_code("RtcEngine_enterChannel", -17)
        harness.call("RtcEngine_enterChannel", {"channel": "lobby", "localUid": 7})

        # Events: delivered (0) with fixed fake arguments, nothing registered (-7), malformed JSON (-2).
        harness.trigger("RtcEngineEventHandler_onJoinChannelSuccess")
        harness.trigger("MetadataObserver_getMaxMetadataSize")
        harness.trigger("MediaPlayerSourceObserver_onPlayerSourceStateChanged")
        harness.trigger("VideoFrameObserver_onCaptureVideoFrame")
        harness.trigger("RtcEngineEventHandler_onJoinChannelSuccess", "{")
    finally:
        harness.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Finding libKestHarness.so and declaring the C functions the package calls."""

import ctypes
import os
import pathlib
import sys
import sysconfig

LIBRARY_NAME = "libKestHarness.so"
# Names the library file itself; when set, it is the only place tried.
LIBRARY_ENV = "KEST_HARNESS_LIBRARY"
# An install prefix searched before the usual ones.
PREFIX_ENV = "KEST_PREFIX"
STANDARD_PREFIXES = ("/usr/local", "/usr")
BUILD_TREE = pathlib.PurePosixPath("build/default/debug")

# This file is <checkout>/python/src/kest/_library.py when the package is used from a checkout.
_CHECKOUT_PARENT = 3
# A file only a KestDebugger checkout has, to tell it from wherever pip put the package.
_CHECKOUT_MARK = pathlib.PurePosixPath("debug/kest_harness.h")


class ApiCallParams(ctypes.Structure):
    """The call record; offsets are fixed by the C header (name 0, data 8, result 24, bufferCount 48)."""

    _fields_ = [
        ("name", ctypes.c_char_p),
        ("data", ctypes.c_char_p),
        ("reserved1", ctypes.c_uint64),
        ("result", ctypes.c_void_p),
        ("buffers", ctypes.c_void_p),
        ("reserved2", ctypes.c_uint64),
        ("bufferCount", ctypes.c_uint32),
    ]


assert ApiCallParams.data.offset == 8 and ApiCallParams.result.offset == 24
assert ApiCallParams.bufferCount.offset == 48

# void (*)(void* user, int32_t level, const char* message, const char* file, int32_t line,
#          const char* function)
LogCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_char_p,
                               ctypes.c_int32, ctypes.c_char_p)
# void (*)(void* user, const char* event, const char* json)
EventSink = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p)
# int32_t (*)(IApiEngineBase* this, ApiCallParams* params): CallApi as its vtable entry holds it
CallApiFunction = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.POINTER(ApiCallParams))
# void (*)(T* this): a deleting destructor as its vtable entry holds it
_DeletingDestructor = ctypes.CFUNCTYPE(None, ctypes.c_void_p)

_i32 = ctypes.c_int32
_text = ctypes.c_char_p
_pointer = ctypes.c_void_p
_record = ctypes.POINTER(ApiCallParams)

# name: (result type, argument types)
_HARNESS_FUNCTIONS = {
    "CreateDebugApiEngine": (_pointer, []),
    "CreateFakeRtcEngine": (_pointer, []),
    "MockApiResult": (None, [_text, _pointer, _i32]),
    "MockApiReturnCode": (None, [_text, _i32]),
    "TriggerEventWithFakeApiEngine": (_i32, [_pointer, _record]),
    "TriggerEventWithFakeRtcEngine": (_i32, [_pointer, _record]),
    "KestJournalJson": (_i32, [_pointer, _i32]),
    "KestJournalSize": (_i32, []),
    "KestJournalClear": (None, []),
    "KestJournalSetLimit": (_i32, [_i32]),
    "KestClearMocks": (None, []),
    "KestClearMock": (None, [_text]),
    "KestMockApiResultOnce": (None, [_text, _pointer, _i32]),
    "KestMockApiReturnCodeOnce": (None, [_text, _i32]),
    "KestPendingOnceMocks": (_i32, [_text]),
    "KestResetFakeEngine": (None, []),
    "KestReset": (None, []),
    "KestListEventsJson": (_i32, [_pointer, _i32]),
    "KestSetLogLevel": (_i32, [_i32]),
    "KestSetLogCallback": (_i32, [LogCallback, _pointer]),
    "KestTriggerEventWithArguments": (_i32, [_pointer, _record]),
    "KestTriggerEventWithArgumentsOnFakeEngine": (_i32, [_pointer, _record]),
    "KestDescribeEventJson": (_i32, [_text, _pointer, _i32]),
    "KestSetDeliveryMode": (_i32, [_i32]),
    "KestDeliveryMode": (_i32, []),
    "KestWaitForDeliveries": (_i32, [_i32]),
    "KestPendingDeliveries": (_i32, []),
    "KestTriggerEventWithArgumentsDelayed": (_i32, [_pointer, _record, _i32]),
    "KestTriggerEventWithArgumentsOnFakeEngineDelayed": (_i32, [_pointer, _record, _i32]),
    "KestCallApiSerialized": (_i32, [_pointer, _record]),
    "KestAddRule": (_i32, [_text]),
    "KestRemoveRule": (_i32, [_i32]),
    "KestClearRules": (None, []),
    "KestRulesJson": (_i32, [_pointer, _i32]),
    "KestSetClock": (_i32, [_i32]),
    "KestClock": (_i32, []),
    "KestAdvanceClock": (_i32, [_i32]),
    "KestWaitForJournal": (_i32, [_text, _i32, _i32]),
    "KestFindJournalJson": (_i32, [_text, _pointer, _i32]),
    "KestNearMissJson": (_i32, [_text, _pointer, _i32]),
    "KestJournalSnapshotJson": (_i32, [_pointer, _i32]),
    "KestSurfaceJson": (_i32, [_pointer, _i32]),
    "KestSurfaceClear": (None, []),
    "KestRandomEventJson": (_i32, [ctypes.c_uint32, _i32, _text, _pointer, _i32]),
    "KestSetSlowCallbackMs": (_i32, [_i32]),
    "KestSetPoison": (_i32, [_i32]),
    "KestPoison": (_i32, []),
}

# The stand-in binding library's, reached through the harness library's handle (the stand-in is one of
# its dependencies). A real binding library may lack them: they are looked up when first used.
_WRAPPER_FUNCTIONS = {
    "TevraWrapperSetEventSink": (None, [EventSink, _pointer]),
    "CreateKestApiEngine": (_pointer, [_pointer]),
}


class LibraryNotFoundError(OSError):
    """No harness library could be loaded; `tried` holds (place, path, why) for every place looked at."""

    def __init__(self, tried):
        self.tried = list(tried)
        lines = [f"{LIBRARY_NAME} could not be loaded; looked in:"]
        lines += [f"  {place}: {path} ({why})" for place, path, why in self.tried]
        lines.append(f"Build it (cmake --build --preset default --target KestHarness) or name the file "
                     f"with {LIBRARY_ENV}.")
        super().__init__("\n".join(lines))


def _checkout():
    root = pathlib.Path(__file__).resolve().parents[_CHECKOUT_PARENT]
    return root if (root / _CHECKOUT_MARK).is_file() else None


def _installed_from():
    """The checkout an installed package was built from (python/setup.py records it), or None."""
    try:
        from ._installed_from import CHECKOUT  # pylint: disable=import-outside-toplevel
    except ImportError:
        return None
    return CHECKOUT


def _library_dirs(prefix):
    dirs = [pathlib.Path(prefix) / "lib"]
    multiarch = sysconfig.get_config_var("MULTIARCH")
    if multiarch:
        dirs.append(pathlib.Path(prefix) / "lib" / multiarch)
    return dirs


def candidates(path=None, environ=None, checkout=None, installed_from=None):
    """The places searched, in order, as (place, path) pairs. An explicit path, or else the environment
    variable, is the only place: a wrong one must fail rather than quietly load another copy. `checkout` is
    the one the package is used from, `installed_from` the one it was installed from."""
    environ = os.environ if environ is None else environ
    if path is not None:
        return [("explicit path", os.fspath(path))]
    if environ.get(LIBRARY_ENV):
        return [(LIBRARY_ENV, environ[LIBRARY_ENV])]
    found = []
    if checkout is not None:
        found.append(("build tree", str(pathlib.Path(checkout) / BUILD_TREE / LIBRARY_NAME)))
    if installed_from is not None:
        found.append(("build tree of the checkout installed from",
                      str(pathlib.Path(installed_from) / BUILD_TREE / LIBRARY_NAME)))
    prefixes = ([environ[PREFIX_ENV]] if environ.get(PREFIX_ENV) else []) + [sys.prefix, *STANDARD_PREFIXES]
    for prefix in dict.fromkeys(prefixes):
        found += [(f"prefix {prefix}", str(d / LIBRARY_NAME)) for d in _library_dirs(prefix)]
    # Last, by name: LD_LIBRARY_PATH, the runpath and the linker cache.
    found.append(("dynamic linker search path", LIBRARY_NAME))
    return found


def open_library(path=None, environ=None):
    """Loads the first harness library found and declares its functions; returns (CDLL, path)."""
    tried = []
    for place, where in candidates(path, environ, _checkout(), _installed_from()):
        if os.sep in where and not os.path.isfile(where):
            tried.append((place, where, "no such file"))
            continue
        try:
            library = ctypes.CDLL(where)
        except OSError as error:
            tried.append((place, where, str(error)))
            continue
        missing = [name for name in _HARNESS_FUNCTIONS if not hasattr(library, name)]
        if missing:
            tried.append((place, where, "not the harness library: it lacks " + ", ".join(missing)))
            continue
        for name, (result, arguments) in _HARNESS_FUNCTIONS.items():
            _declare(getattr(library, name), result, arguments)
        return library, where
    raise LibraryNotFoundError(tried)


def wrapper_function(library, name):
    """A stand-in function by name, declared; AttributeError names what is missing."""
    try:
        function = getattr(library, name)
    except AttributeError:
        raise AttributeError(f"the binding library the harness library loaded has no {name}: the stand-in "
                             f"libTevraRtcWrapper.so provides it") from None
    result, arguments = _WRAPPER_FUNCTIONS[name]
    return _declare(function, result, arguments)


def _declare(function, result, arguments):
    function.restype = result
    function.argtypes = arguments
    return function


def virtual_function(pointer, entry, prototype):
    """Vtable entry `entry` of the C++ object at `pointer`, callable with the object first."""
    vtable = ctypes.cast(pointer, ctypes.POINTER(ctypes.c_void_p))[0]
    return prototype(ctypes.cast(vtable, ctypes.POINTER(ctypes.c_void_p))[entry])


def delete_object(pointer, entry):
    """Destroys and frees the C++ object at `pointer` through its deleting destructor at vtable `entry`."""
    virtual_function(pointer, entry, _DeletingDestructor)(pointer)

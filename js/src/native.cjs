// The C surface of libKestHarness.so (debug/kest_harness.h, debug/kest_debugger.h) and of the binding
// library it links (wrapper/tevra_rtc_wrapper.h), declared for koffi. Nothing here checks arguments: the
// Harness does, before anything reaches these functions. Each function also has koffi's `.async` form,
// which runs it on a worker thread.
'use strict';

const koffi = require('koffi');

const POINTER_SIZE = 8;

// The call record; its layout is fixed by the C headers and checked below.
const ApiCallParams = koffi.struct({
  name: 'const char *',
  data: 'const char *',
  reserved1: 'uint64_t',
  result: 'void *',
  buffers: 'void *',
  reserved2: 'uint64_t',
  bufferCount: 'uint32_t',
});

const EXPECTED_OFFSETS = {
  name: 0,
  data: 8,
  reserved1: 16,
  result: 24,
  buffers: 32,
  reserved2: 40,
  bufferCount: 48,
};
for (const [member, offset] of Object.entries(EXPECTED_OFFSETS)) {
  if (koffi.offsetof(ApiCallParams, member) !== offset) {
    throw new Error(`ApiCallParams.${member} is not at offset ${offset} on this platform`);
  }
}

const ParamsPointer = koffi.pointer(ApiCallParams);

// IApiEngineBase, reached by vtable index as a binding layer compiled against other headers would. Under
// the Itanium C++ ABI the virtual destructor (slot 0) takes two entries, complete then deleting, so every
// later slot sits one entry higher than its number.
const DESTRUCTOR_SLOT = 0;
const CALL_API_SLOT = 1;
const DELETING_DESTRUCTOR_ENTRY = 1;
const vtableEntry = (slot) => (slot > DESTRUCTOR_SLOT ? slot + 1 : slot);

const CallApiFunction = koffi.proto('int32_t', ['void *', ParamsPointer]); // slot 1
const DeletingDestructor = koffi.proto('void', ['void *']); // slot 0, deleting entry

function vtableFunction(object, entry) {
  const vtable = koffi.decode(object, 'void *');
  return koffi.decode(vtable, entry * POINTER_SIZE, 'void *');
}

function callApi(engine, params) {
  return koffi.call(vtableFunction(engine, vtableEntry(CALL_API_SLOT)), CallApiFunction, engine, params);
}

function destroyEngine(engine) {
  koffi.call(vtableFunction(engine, DELETING_DESTRUCTOR_ENTRY), DeletingDestructor, engine);
}

// void (*)(void* user, int32_t level, const char* message, const char* file, int32_t line,
//          const char* function)
const LogCallback = koffi.pointer(
  koffi.proto('void', ['void *', 'int32_t', 'const char *', 'const char *', 'int32_t', 'const char *']),
);
// void (*)(void* user, const char* event, const char* json)
const EventSink = koffi.pointer(koffi.proto('void', ['void *', 'const char *', 'const char *']));

const HARNESS_FUNCTIONS = {
  CreateDebugApiEngine: ['void *', []],
  MockApiResult: ['void', ['const char *', 'void *', 'int32_t']],
  MockApiReturnCode: ['void', ['const char *', 'int32_t']],
  TriggerEventWithFakeApiEngine: ['int32_t', ['void *', ParamsPointer]],
  KestTriggerEventWithArguments: ['int32_t', ['void *', ParamsPointer]],
  KestDescribeEventJson: ['int32_t', ['const char *', 'void *', 'int32_t']],
  KestJournalJson: ['int32_t', ['void *', 'int32_t']],
  KestJournalClear: ['void', []],
  KestJournalSetLimit: ['int32_t', ['int32_t']],
  KestClearMocks: ['void', []],
  KestClearMock: ['void', ['const char *']],
  KestMockApiResultOnce: ['void', ['const char *', 'void *', 'int32_t']],
  KestMockApiReturnCodeOnce: ['void', ['const char *', 'int32_t']],
  KestPendingOnceMocks: ['int32_t', ['const char *']],
  KestResetFakeEngine: ['void', []],
  KestReset: ['void', []],
  KestListEventsJson: ['int32_t', ['void *', 'int32_t']],
  KestSetLogLevel: ['int32_t', ['int32_t']],
  KestSetLogCallback: ['int32_t', [LogCallback, 'void *']],
  KestSetDeliveryMode: ['int32_t', ['int32_t']],
  KestDeliveryMode: ['int32_t', []],
  KestWaitForDeliveries: ['int32_t', ['int32_t']],
  KestPendingDeliveries: ['int32_t', []],
  KestTriggerEventWithArgumentsDelayed: ['int32_t', ['void *', ParamsPointer, 'int32_t']],
  KestPrepareForExit: ['void', []],
  KestAddRule: ['int32_t', ['const char *']],
  KestRemoveRule: ['int32_t', ['int32_t']],
  KestClearRules: ['void', []],
  KestRulesJson: ['int32_t', ['void *', 'int32_t']],
  KestSetClock: ['int32_t', ['int32_t']],
  KestClock: ['int32_t', []],
  KestAdvanceClock: ['int32_t', ['int32_t']],
  KestWaitForJournal: ['int32_t', ['const char *', 'int32_t', 'int32_t']],
  KestFindJournalJson: ['int32_t', ['const char *', 'void *', 'int32_t']],
  KestNearMissJson: ['int32_t', ['const char *', 'void *', 'int32_t']],
  KestJournalSnapshotJson: ['int32_t', ['void *', 'int32_t']],
  KestSurfaceJson: ['int32_t', ['void *', 'int32_t']],
  KestSurfaceClear: ['void', []],
  KestRandomEventJson: ['int32_t', ['uint32_t', 'int32_t', 'const char *', 'void *', 'int32_t']],
  KestSetSlowCallbackMs: ['int32_t', ['int32_t']],
  KestSetPoison: ['int32_t', ['int32_t']],
  KestPoison: ['int32_t', []],
};

/**
 * Binds every harness function of the library at `file`. A library that loads but lacks one of them (the
 * plain libKestDebugger.so, say) is refused here rather than at the first call.
 */
function bindLibrary(file) {
  let library;
  try {
    library = koffi.load(file);
  } catch (cause) {
    throw libraryError(`cannot load ${file}: ${cause.message}`, 'KEST_HARNESS_LOAD_FAILED', cause);
  }
  const functions = {};
  try {
    for (const [name, [result, parameters]] of Object.entries(HARNESS_FUNCTIONS)) {
      functions[name] = library.func(name, result, parameters);
    }
  } catch (cause) {
    const message = `${file} is not the harness library: ${cause.message}`;
    throw libraryError(message, 'KEST_HARNESS_LOAD_FAILED', cause);
  }
  // The stand-in's sink, looked up through the harness library's handle so that it is the copy the debug
  // engines call into. A real binding library has none: asked for only when a listener is added.
  let setEventSink;
  functions.TevraWrapperSetEventSink = (sink, user) => {
    if (setEventSink === undefined) {
      try {
        setEventSink = library.func('TevraWrapperSetEventSink', 'void', [EventSink, 'void *']);
      } catch (cause) {
        throw libraryError(
          `the binding library linked by ${file} has no event sink (TevraWrapperSetEventSink)`,
          'KEST_NO_EVENT_SINK',
          cause,
        );
      }
    }
    setEventSink(sink, user);
  };
  return functions;
}

function libraryError(message, code, cause) {
  const error = new Error(message, { cause });
  error.code = code;
  return error;
}

module.exports = { ApiCallParams, EventSink, LogCallback, bindLibrary, callApi, destroyEngine };

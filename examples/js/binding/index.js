'use strict';
// A minimal binding layer of the tevra SDK for Node.js, written as such layers are: a class that is an
// EventEmitter, whose methods are API calls made through an API engine (IApiEngineBase*) with the binding
// library's TevraWrapperCallApi, and whose events are what the binding library's observers forward to its
// event sink (TevraWrapperSetEventSink), both declared in wrapper/tevra_rtc_wrapper.h.
//
// It takes the API engine to call through as a constructor argument: in production the one the binding
// library creates over the SDK's engine, in tests a debug engine of the harness (`engine.pointer`).
const { EventEmitter } = require('node:events');
const koffi = require('koffi');

// What the library's result texts fit in, with room for a longer mocked result.
const RESULT_CAPACITY = 1024;
// The engine event handler's events, emitted by their callback's name: RtcEngineEventHandler_onUserJoined
// is 'userJoined'.
const HANDLER_PREFIX = 'RtcEngineEventHandler_on';

// Named, as koffi resolves a pointer type by its referent's name, and may give an anonymous struct and a
// function type made after it the same one.
const ApiCallParams = koffi.struct('TevraApiCallParams', {
  name: 'const char *',
  data: 'const char *',
  reserved1: 'uint64_t',
  result: 'void *',
  buffers: 'void *',
  reserved2: 'uint64_t',
  bufferCount: 'uint32_t',
});
const EventSink = koffi.pointer(koffi.proto('TevraEventSink', 'void', ['void *', 'const char *', 'const char *']));

const libraries = new Map();

// The binding library's C surface, loaded once per path. The default is found as the dynamic loader finds
// it (LD_LIBRARY_PATH, the cache); TEVRA_WRAPPER_LIBRARY names a file instead.
function bindingLibrary(file = process.env.TEVRA_WRAPPER_LIBRARY || 'libTevraRtcWrapper.so') {
  let functions = libraries.get(file);
  if (functions === undefined) {
    const library = koffi.load(file);
    functions = {
      callApi: library.func('TevraWrapperCallApi', 'int32_t', ['void *', koffi.pointer(ApiCallParams)]),
      setEventSink: library.func('TevraWrapperSetEventSink', 'void', [EventSink, 'void *']),
    };
    libraries.set(file, functions);
  }
  return functions;
}

/** A failure the SDK reported: `code` is its (negative) code. */
class RtcError extends Error {
  constructor(api, code) {
    super(`${api} failed with ${code}`);
    this.name = 'RtcError';
    this.api = api;
    this.code = code;
  }
}

/**
 * The engine. Events: every callback of the engine's event handler, by name without its "on"
 * ('joinChannelSuccess', 'userJoined', 'userOffline', ...), with the callback's arguments as one object.
 * They are emitted on the event loop whichever thread the SDK calls back on. The event sink is
 * process-wide: one engine of this class receives events at a time, the last one initialized.
 */
class RtcEngine extends EventEmitter {
  #apiEngine;
  #library;
  #sink = null;

  /** `apiEngine`: the IApiEngineBase* to call through, a koffi pointer. `library`: the binding library's
   * path (default: TEVRA_WRAPPER_LIBRARY, else libTevraRtcWrapper.so as the loader finds it). */
  constructor({ apiEngine, library } = {}) {
    super();
    if (apiEngine === undefined || apiEngine === null) {
      throw new TypeError('apiEngine is required: the API engine (IApiEngineBase*) to call through');
    }
    this.#apiEngine = apiEngine;
    this.#library = bindingLibrary(library);
  }

  /** Initializes the engine for `appId`; from then on its events are emitted. */
  initialize({ appId }) {
    this.#listen();
    return this.#call('RtcEngine_initialize', { appId });
  }

  /** Joins `channel` as `uid` (0: the SDK picks one); 'joinChannelSuccess' follows. */
  joinChannel(channel, { token = '', uid = 0 } = {}) {
    return this.#call('RtcEngine_enterChannel', { token, channel, localUid: uid });
  }

  /** Leaves the channel: the engine's callbacks stop. (The stand-in binding library has no leave call of
   * its own; unregistering the engine's event handler is what stops its callbacks.) */
  leaveChannel() {
    return this.#call('RtcEngine_unregisterEventHandler', {});
  }

  /** Stops receiving events. Resolves once the sink is gone; a callback in flight on another thread is
   * waited for off the event loop, which that callback needs in order to end. */
  async release() {
    const sink = this.#sink;
    if (sink === null) return;
    this.#sink = null;
    await new Promise((resolve, reject) => {
      this.#library.setEventSink.async(null, null, (error) => (error ? reject(error) : resolve()));
    });
    koffi.unregister(sink);
  }

  // One API call: the result text's `result` value, or an RtcError for a failed call or a negative result.
  #call(api, params) {
    const result = koffi.alloc('uint8_t', RESULT_CAPACITY);
    try {
      const bytes = new Uint8Array(koffi.view(result, RESULT_CAPACITY));
      bytes.fill(0);
      const call = { name: api, data: JSON.stringify(params), result, buffers: null, bufferCount: 0 };
      const code = this.#library.callApi(this.#apiEngine, call);
      if (code < 0) throw new RtcError(api, code);
      const end = bytes.indexOf(0);
      const text = Buffer.from(bytes.buffer, 0, end === -1 ? bytes.length : end).toString('utf8');
      const value = text === '' ? undefined : JSON.parse(text).result;
      if (typeof value === 'number' && value < 0) throw new RtcError(api, value);
      return value;
    } finally {
      koffi.free(result);
    }
  }

  #listen() {
    if (this.#sink !== null) return;
    // koffi runs a call made on another thread on this thread's event loop, the caller waiting meanwhile.
    this.#sink = koffi.register((_user, event, json) => this.#forward(event, json), EventSink);
    this.#library.setEventSink(this.#sink, null);
  }

  #forward(event, json) {
    if (this.#sink === null || !event.startsWith(HANDLER_PREFIX)) return;
    const callback = event.slice(HANDLER_PREFIX.length);
    const name = callback[0].toLowerCase() + callback.slice(1);
    try {
      this.emit(name, JSON.parse(json));
    } catch (error) {
      // Never into the SDK's thread: the listener's error is the event loop's, as any listener's is.
      process.nextTick(() => {
        throw error;
      });
    }
  }
}

module.exports = { RtcEngine, RtcError };

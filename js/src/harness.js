// The harness over one loaded libKestHarness.so: debug engines, mocks, the journal, the event list, log
// records and the stand-in's forwarded events, with every argument checked before it reaches C.
import fs from 'node:fs';
import koffi from 'koffi';

import { describeValue, findHarnessLibrary } from './locate.js';
import { ApiCallParams, EventSink, LogCallback, bindLibrary, callApi, destroyEngine } from './native.js';

/** Trigger codes (debug/kest_debugger.h). */
export const TriggerCode = Object.freeze({
  DELIVERED: 0,
  NOT_HANDLED: -1,
  FAILED: -2,
  NO_OBSERVER: -7,
  UNKNOWN_EVENT: -10086,
});

/** Log levels, spdlog's numbering. */
export const LogLevel = Object.freeze({
  trace: 0,
  debug: 1,
  info: 2,
  warning: 3,
  error: 4,
  critical: 5,
  off: 6,
});
const LEVEL_NAMES = Object.keys(LogLevel);

// The stand-in's result texts always fit; a longer mocked result widens the buffer for that API.
const RESULT_CAPACITY = 64;
const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;
const KEST_BAD_ARGUMENT = -2;
const EMPTY_DATA = '{}';

const disposeSymbol = Symbol.dispose ?? Symbol.for('nodejs.dispose');

function requireText(value, what) {
  if (typeof value !== 'string') throw new TypeError(`${what} must be a string, got ${describeValue(value)}`);
  // C would stop reading at the NUL and act on a shorter text than the caller wrote.
  if (value.includes('\0')) throw new TypeError(`${what} must not contain a NUL character`);
  return value;
}

// The JSON text sent with a call or a trigger: a string as it stands (so that a malformed text can be sent
// on purpose), an object or array as its JSON text, nothing as "{}".
function dataText(data) {
  if (data === undefined) return EMPTY_DATA;
  if (typeof data === 'string') return requireText(data, 'data');
  if (data !== null && typeof data === 'object') return requireText(JSON.stringify(data), 'data');
  throw new TypeError(`data must be a string or an object, got ${describeValue(data)}`);
}

// The arguments' JSON text of `{args: {...}}`, the one object of a trigger that is not a data text.
function argumentsOf(data) {
  if (data === null || typeof data !== 'object' || Array.isArray(data)) return undefined;
  const keys = Object.keys(data);
  if (keys.length !== 1 || keys[0] !== 'args') return undefined;
  const { args } = data;
  if (args === null || typeof args !== 'object' || Array.isArray(args)) {
    throw new TypeError(`args must be an object of parameter values, got ${describeValue(args)}`);
  }
  return requireText(JSON.stringify(args), 'args');
}

function requireInt32(value, what) {
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new TypeError(`${what} must be an integer, got ${describeValue(value)}`);
  }
  if (value < INT32_MIN || value > INT32_MAX) {
    throw new RangeError(`${what} ${value} is outside the int32 range`);
  }
  return value;
}

// A mocked result: a text is sent with its NUL so that the caller reads back exactly that text; bytes are
// sent as they are.
function mockBytes(result) {
  if (typeof result === 'string') return Buffer.from(`${result}\0`, 'utf8');
  if (result instanceof Uint8Array) return Buffer.from(result.buffer, result.byteOffset, result.byteLength);
  throw new TypeError(`result must be a string or a Uint8Array, got ${describeValue(result)}`);
}

/**
 * A set of listeners behind one koffi callback that C holds while the set is not empty. Letting go of it is
 * put off while a C call runs: the call may be inside that very callback, and the library must not swap
 * its log sinks, nor koffi free the trampoline, under a running callback.
 */
class ListenerSet {
  #listeners = new Set();
  #registered = null;
  #releasePending = false;
  #type;
  #install;
  #dispatch;
  #inNativeCall;

  constructor(type, install, dispatch, inNativeCall) {
    this.#type = type;
    this.#install = install;
    this.#dispatch = dispatch;
    this.#inNativeCall = inNativeCall;
  }

  add(listener, what) {
    if (typeof listener !== 'function') {
      throw new TypeError(`${what} must be a function, got ${describeValue(listener)}`);
    }
    if (this.#registered === null) {
      const dispatch = (...args) => this.#dispatch([...this.#listeners], ...args);
      const registered = koffi.register(dispatch, this.#type);
      try {
        this.#install(registered);
      } catch (error) {
        koffi.unregister(registered);
        throw error;
      }
      this.#registered = registered;
    }
    const entry = (...args) => listener(...args);
    this.#listeners.add(entry);
    return () => this.#remove(entry);
  }

  clear() {
    this.#listeners.clear();
    this.#release();
  }

  /** Called once no C call runs any more. */
  settle() {
    if (this.#releasePending && this.#listeners.size === 0) this.#release();
    this.#releasePending = false;
  }

  #remove(entry) {
    if (this.#listeners.delete(entry) && this.#listeners.size === 0) this.#release();
  }

  // C lets go of the function pointer before koffi frees the trampoline behind it.
  #release() {
    if (this.#registered === null) return;
    if (this.#inNativeCall()) {
      this.#releasePending = true;
      return;
    }
    this.#install(null);
    koffi.unregister(this.#registered);
    this.#registered = null;
  }
}

/** One debug API engine (CreateDebugApiEngine). Close it, or use `using`, when done. */
export class DebugEngine {
  #harness;
  #pointer;

  constructor(harness, pointer) {
    this.#harness = harness;
    this.#pointer = pointer;
  }

  get closed() {
    return this.#pointer === null;
  }

  /** One API call through the engine's CallApi (slot 1): `{code, result}`, result the text written. */
  call(name, data) {
    const params = { name: requireText(name, 'name'), data: dataText(data), buffers: null, bufferCount: 0 };
    const engine = this.#engine();
    // One spare byte past the capacity stays NUL, so the text read back always ends.
    const size = this.#harness._resultCapacity(params.name) + 1;
    return this.#harness._native(() => {
      const result = koffi.alloc('uint8_t', size);
      try {
        const bytes = new Uint8Array(koffi.view(result, size));
        bytes.fill(0);
        const code = callApi(engine, { ...params, result });
        const end = bytes.indexOf(0);
        return { code, result: Buffer.from(bytes.buffer, 0, end).toString('utf8') };
      } finally {
        koffi.free(result);
      }
    });
  }

  /** Fires `event` on the fake engine behind this engine: a trigger code (TriggerCode). `data` is the JSON
   * text (or an object sent as its text); `{args: {...}}` instead fires the event with those callback
   * arguments (see Harness.describe), the parameters not named keeping their fixed values. */
  trigger(event, data) {
    const name = requireText(event, 'event');
    const args = argumentsOf(data);
    const params = { name, data: args === undefined ? dataText(data) : args, result: null };
    const engine = this.#engine();
    const c = this.#harness._c;
    return this.#harness._native(() =>
      args === undefined
        ? c.TriggerEventWithFakeApiEngine(engine, params)
        : c.KestTriggerEventWithArguments(engine, params),
    );
  }

  /** Destroys the engine (slot 0). Neither the fake engine nor anything registered on it goes. */
  close() {
    if (this.#pointer === null) return;
    const pointer = this.#pointer;
    this.#pointer = null;
    this.#harness._forget(this);
    destroyEngine(pointer);
  }

  [disposeSymbol]() {
    this.close();
  }

  #engine() {
    if (this.#pointer === null) throw new Error('this debug engine is closed');
    return this.#pointer;
  }
}

/** The harness library loaded once per process and path; get it with loadHarness(). */
export class Harness {
  #engines = new Set();
  #longestMock = new Map();
  #callbackErrors = [];
  #nativeDepth = 0;
  #logListeners;
  #eventListeners;

  constructor(file, c) {
    /** The library's path. */
    this.path = file;
    this._c = c;
    this.#logListeners = new ListenerSet(
      LogCallback,
      (callback) => c.KestSetLogCallback(callback, null),
      (listeners, _user, level, message, file, line, fn) => {
        const record = { level, levelName: LEVEL_NAMES[level], message, file, line, function: fn };
        this.#deliver(listeners, record);
      },
      () => this.#nativeDepth > 0,
    );
    this.#eventListeners = new ListenerSet(
      EventSink,
      (sink) => c.TevraWrapperSetEventSink(sink, null),
      (listeners, _user, event, json) => this.#deliver(listeners, { event, data: parseJson(json), json }),
      () => this.#nativeDepth > 0,
    );
  }

  /** A new debug API engine over the process-wide fake engine. */
  createEngine() {
    const engine = new DebugEngine(this, this._native(() => this._c.CreateDebugApiEngine()));
    this.#engines.add(engine);
    return engine;
  }

  /** Later successful calls of `name` get this result: a text (read back exactly) or raw bytes. */
  mockResult(name, result) {
    this.#mockResultWith(this._c.MockApiResult, name, result);
  }

  /** Later successful calls of `name` answer `code`. */
  mockCode(name, code) {
    this.#mockCodeWith(this._c.MockApiReturnCode, name, code);
  }

  /** The next successful call of `name` gets this result; one-shot mocks queue, first in first out. */
  mockResultOnce(name, result) {
    this.#mockResultWith(this._c.KestMockApiResultOnce, name, result);
  }

  /** The next successful call of `name` answers `code`. */
  mockCodeOnce(name, code) {
    this.#mockCodeWith(this._c.KestMockApiReturnCodeOnce, name, code);
  }

  /** Removes every mock, standing and one-shot. */
  clearMocks() {
    this._native(() => this._c.KestClearMocks());
  }

  /** Removes the standing and one-shot mocks of `name`. */
  clearMock(name) {
    requireText(name, 'name');
    this._native(() => this._c.KestClearMock(name));
  }

  /** One-shot mocks still queued for `name`, or for every API without one. */
  pendingOnce(name) {
    if (name !== undefined) requireText(name, 'name');
    return this._native(() => this._c.KestPendingOnceMocks(name ?? null));
  }

  /** `{dropped, entries}`: every call and trigger since the last clear, oldest first, as plain objects. */
  journal() {
    return JSON.parse(this.#text(this._c.KestJournalJson));
  }

  clearJournal() {
    this._native(() => this._c.KestJournalClear());
  }

  /** Keeps at most `entries` journal entries, dropping the oldest; 0 stops recording. */
  setJournalLimit(entries) {
    requireInt32(entries, 'entries');
    if (entries < 0) throw new RangeError(`entries must not be negative, got ${entries}`);
    this._native(() => this._c.KestJournalSetLimit(entries));
  }

  /** The event's signature: `{event, family, callback, slot, parameters: [{name, type, value, ...}]}`,
   * records with their `fields`. A RangeError for a name that is no event. */
  describe(event) {
    const name = requireText(event, 'event');
    const describe = (out, capacity) => this._c.KestDescribeEventJson(name, out, capacity);
    if (this._native(() => describe(null, 0)) < 0) throw new RangeError(`no event is named ${JSON.stringify(name)}`);
    return JSON.parse(this.#text(describe));
  }

  /** Every event family in dispatch order: `[{prefix, events: [...]}, ...]`. */
  events() {
    return JSON.parse(this.#text(this._c.KestListEventsJson)).families;
  }

  /** Clears every registration on the fake engine; mocks and the journal stay. */
  resetFakeEngine() {
    this._native(() => this._c.KestResetFakeEngine());
  }

  /** After each test: clears the journal, the mocks and the fake engine's registrations, and removes every
   * log and event listener. Engines stay open. */
  reset() {
    this.#logListeners.clear();
    this.#eventListeners.clear();
    this._native(() => this._c.KestReset());
  }

  /** Routes the library's log records to `listener({level, levelName, message, file, line, function})`
   * instead of standard output, until the returned function is called. */
  onLog(listener) {
    return this.#logListeners.add(listener, 'listener');
  }

  /** Drops records below `level` (a number 0..6 or a LogLevel name). */
  setLogLevel(level) {
    if (typeof level === 'string' && !Object.hasOwn(LogLevel, level)) {
      throw new RangeError(`unknown log level ${JSON.stringify(level)}`);
    }
    const number = typeof level === 'string' ? LogLevel[level] : level;
    requireInt32(number, 'level');
    if (this._native(() => this._c.KestSetLogLevel(number)) === KEST_BAD_ARGUMENT) {
      throw new RangeError(`log level ${number} is outside 0..6`);
    }
  }

  /** Receives every event the stand-in binding library forwards, as `listener({event, data, json})`,
   * inside the trigger that caused it, until the returned function is called. */
  onEvent(listener) {
    return this.#eventListeners.add(listener, 'listener');
  }

  /** Closes every engine still open and removes every listener. The library stays loaded. */
  close() {
    for (const engine of [...this.#engines]) engine.close();
    this.#logListeners.clear();
    this.#eventListeners.clear();
  }

  [disposeSymbol]() {
    this.close();
  }

  // Runs one C call; an error a listener threw inside it is thrown once C has returned.
  _native(run) {
    this.#nativeDepth += 1;
    let value;
    try {
      value = run();
    } finally {
      this.#nativeDepth -= 1;
      if (this.#nativeDepth === 0) {
        this.#logListeners.settle();
        this.#eventListeners.settle();
      }
    }
    const errors = this.#callbackErrors.splice(0);
    if (errors.length === 1) throw errors[0];
    if (errors.length > 1) throw new AggregateError(errors, 'listeners threw during one call');
    return value;
  }

  _resultCapacity(name) {
    return Math.max(RESULT_CAPACITY, this.#longestMock.get(name) ?? 0);
  }

  _forget(engine) {
    this.#engines.delete(engine);
  }

  #deliver(listeners, record) {
    for (const listener of listeners) {
      try {
        listener(record);
      } catch (error) {
        this.#callbackErrors.push(error);
      }
    }
  }

  #mockResultWith(record, name, result) {
    requireText(name, 'name');
    const bytes = mockBytes(result);
    if (bytes.length > INT32_MAX) throw new RangeError('result is too long');
    // The library copies a mocked result unbounded: every later call of `name` must offer room for it.
    this.#longestMock.set(name, Math.max(this.#longestMock.get(name) ?? 0, bytes.length));
    this._native(() => record(name, bytes, bytes.length));
  }

  #mockCodeWith(record, name, code) {
    requireText(name, 'name');
    requireInt32(code, 'code');
    this._native(() => record(name, code));
  }

  // A snprintf-style text output: asks for the length, then reads; again if it grew in between.
  #text(write) {
    for (;;) {
      const length = this._native(() => write(null, 0));
      if (length < 0) throw new Error(`the harness library answered ${length}`);
      const buffer = Buffer.alloc(length + 1);
      const written = this._native(() => write(buffer, buffer.length));
      if (written <= length) return buffer.toString('utf8', 0, written);
    }
  }
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

const loaded = new Map();

/**
 * The harness over libKestHarness.so, found at `path`, else at KEST_HARNESS_LIBRARY, else under
 * KEST_PREFIX/lib, in the build tree beside this package (../build/default/debug) or under /usr/local/lib
 * and /usr/lib. One per library per process: the library's state is process-wide anyway.
 */
export function loadHarness(options = {}) {
  const file = fs.realpathSync(findHarnessLibrary(options));
  let harness = loaded.get(file);
  if (harness === undefined) {
    harness = new Harness(file, bindLibrary(file));
    loaded.set(file, harness);
  }
  return harness;
}

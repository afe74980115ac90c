// The harness over one loaded libKestHarness.so: debug engines, mocks, the journal and the checks over it, the
// event list, log records and the stand-in's forwarded events, with every argument checked before it reaches C.
'use strict';

const fs = require('node:fs');
const { isMainThread } = require('node:worker_threads');
const koffi = require('koffi');

const journalChecks = require('./journal.cjs');
const { describeValue, firstCandidate } = require('./locate.cjs');
const { Rule, ruleText, waitRequest, waitTimedOut } = require('./rules.cjs');
const { drawnEvent } = require('./random.cjs');
const { checkSnapshot } = require('./snapshots.cjs');
const { EventSink, LogCallback, bindLibrary, callApi, destroyEngine } = require('./native.cjs');
const {
  EMPTY_DATA,
  INT32_MAX,
  argumentsText,
  dataText,
  exactArguments,
  isPlainObject,
  parseJson,
  refuseExtraArguments,
  refuseUnknownNames,
  requireAtLeast,
  requireInt32,
  requireText,
  requireUint32,
} = require('./values.cjs');

/** Trigger codes (debug/kest_debugger.h). */
const TriggerCode = Object.freeze({
  DELIVERED: 0,
  QUEUED: 0,
  NOT_HANDLED: -1,
  FAILED: -2,
  NO_OBSERVER: -7,
  UNKNOWN_EVENT: -10086,
});

/** Delivery modes (KestSetDeliveryMode). */
const DeliveryMode = Object.freeze({
  ON_CALLER: 0,
  ON_ENGINE_THREAD: 1,
});

/** Log levels, spdlog's numbering. */
const LogLevel = Object.freeze({
  trace: 0,
  debug: 1,
  info: 2,
  warning: 3,
  error: 4,
  critical: 5,
  off: 6,
});
const LEVEL_NAMES = Object.keys(LogLevel);

// The clocks delays are counted on (KestSetClock), by name.
const CLOCKS = Object.freeze({ real: 0, manual: 1 });
const CLOCK_NAMES = Object.keys(CLOCKS);

// The stand-in's result texts always fit; a longer mocked result widens the buffer for that API.
const RESULT_CAPACITY = 64;
const KEST_BAD_ARGUMENT = -2;
const KEST_TIMED_OUT = -4;
const KEST_DONE = 0;
const DEFAULT_WAIT_MS = 5000;
// The options a trigger's second argument may name; an object naming none of them is the arguments.
const TRIGGER_OPTIONS = ['args', 'delayMs', 'allowUnknown'];
const TRIGGER_OPTION_NAMES = 'args, delayMs and allowUnknown';
// Further than this many single-letter edits (letter case aside), a name is not taken for a misspelling.
const MAX_SUGGESTION_EDITS = 3;

const disposeSymbol = Symbol.dispose ?? Symbol.for('nodejs.dispose');

/**
 * What a trigger's second argument asks for: `{text}` for the plain trigger, whose JSON text is only
 * checked for well-formedness (every argument keeps its fixed value), or `{args, delayMs}` for the argument
 * trigger, delayed when delayMs is set; `allowUnknown` either way.
 *   - nothing: the fixed values;
 *   - a string: that JSON text, as it stands;
 *   - a drawn event's arguments (randomEvents): the arguments, whatever their names;
 *   - an object naming any of the options: those options, and nothing else;
 *   - any other plain object: the arguments, as under `args`.
 */
function triggerRequest(event, second) {
  if (second === undefined) return { text: EMPTY_DATA, allowUnknown: false };
  if (typeof second === 'string') return { text: requireText(second, 'data'), allowUnknown: false };
  if (exactArguments.has(second)) return { args: argumentsText(second, 'args'), allowUnknown: false };
  const what = `${event}: the trigger's second argument`;
  if (!isPlainObject(second)) {
    throw new TypeError(
      `${what} must be the arguments (an object), the options {${TRIGGER_OPTIONS.join(', ')}} or a JSON text, ` +
        `got ${describeValue(second)}`,
    );
  }
  const names = Object.keys(second);
  if (!names.some((name) => TRIGGER_OPTIONS.includes(name))) {
    return { args: argumentsText(second, 'args'), allowUnknown: false };
  }
  const unknown = names.filter((name) => !TRIGGER_OPTIONS.includes(name));
  if (unknown.length > 0) {
    const listed = unknown.map((name) => JSON.stringify(name)).join(', ');
    throw new TypeError(
      `${what} names the options and also ${listed}: the options are ${TRIGGER_OPTION_NAMES} ` +
        `(the event's arguments go under args, or are the whole object when it names no option)`,
    );
  }
  const { args, delayMs, allowUnknown = false } = second;
  if (typeof allowUnknown !== 'boolean') {
    throw new TypeError(`allowUnknown must be true or false, got ${describeValue(allowUnknown)}`);
  }
  if (delayMs !== undefined) requireAtLeast(delayMs, 0, 'delayMs');
  // A delayed trigger is always an argument trigger; with nothing chosen every argument is fixed.
  if (args === undefined && delayMs === undefined) return { text: EMPTY_DATA, allowUnknown };
  const text = args === undefined ? EMPTY_DATA : argumentsText(args, 'args');
  return { args: text, delayMs, allowUnknown };
}

// Case-insensitive edit distance: a wrong letter case counts as no edit.
function editDistance(from, to) {
  const a = from.toLowerCase();
  const b = to.toLowerCase();
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i += 1) {
    const current = [i];
    for (let j = 1; j <= b.length; j += 1) {
      const substitution = previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1);
      current[j] = Math.min(previous[j] + 1, current[j - 1] + 1, substitution);
    }
    previous = current;
  }
  return previous[b.length];
}

// The known name nearest to `name`, the first in dispatch order of those as near, or undefined when none
// is within MAX_SUGGESTION_EDITS.
function closestName(names, name) {
  let best;
  let bestDistance = MAX_SUGGESTION_EDITS + 1;
  for (const known of names) {
    const distance = editDistance(name, known);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = known;
    }
  }
  return best;
}


// A mocked result: a text is sent with its NUL so that the caller reads back exactly that text (one holding a
// NUL is refused: it would read back cut short there); bytes are sent as they are.
function mockBytes(result) {
  if (typeof result === 'string') return Buffer.from(`${requireText(result, 'result')}\0`, 'utf8');
  if (result instanceof Uint8Array) return Buffer.from(result.buffer, result.byteOffset, result.byteLength);
  throw new TypeError(`result must be a string or a Uint8Array, got ${describeValue(result)}`);
}

/**
 * A set of listeners behind one koffi callback that C holds while the set is not empty. C lets go of it, and
 * koffi frees the trampoline, only once nothing can be calling it: no C call runs on this thread (it may be
 * inside that very callback) and no delivery is queued or running on the library's delivery thread (whose
 * callback waits for this thread, so that letting go, which waits for it in turn, would never return). Until
 * then the callback stays with no listeners, and settle() tries again.
 */
class ListenerSet {
  #listeners = new Set();
  #registered = null;
  #type;
  #install;
  #dispatch;
  #checkInstall;
  #canRelease;

  constructor({ type, install, dispatch, checkInstall, canRelease }) {
    this.#type = type;
    this.#install = install;
    this.#dispatch = dispatch;
    this.#checkInstall = checkInstall;
    this.#canRelease = canRelease;
  }

  // `unchecked`: for a caller that has checked itself that C may call the callback now and lets go of it
  // before anything else can.
  add(listener, what, unchecked = false) {
    if (typeof listener !== 'function') {
      throw new TypeError(`${what} must be a function, got ${describeValue(listener)}`);
    }
    if (this.#registered === null) {
      if (!unchecked) this.#checkInstall(what);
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

  /** Whether C holds the callback. */
  get installed() {
    return this.#registered !== null;
  }

  clear() {
    this.#listeners.clear();
    this.#release();
  }

  /** Lets go of the callback if it has no listeners and that is safe now. */
  settle() {
    if (this.#listeners.size === 0) this.#release();
  }

  #remove(entry) {
    if (this.#listeners.delete(entry) && this.#listeners.size === 0) this.#release();
  }

  // C lets go of the function pointer before koffi frees the trampoline behind it.
  #release() {
    if (this.#registered === null || !this.#canRelease()) return;
    this.#install(null);
    koffi.unregister(this.#registered);
    this.#registered = null;
  }
}

/** One debug API engine (CreateDebugApiEngine). Close it, or use `using`, when done. */
class DebugEngine {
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

  /**
   * Fires `event` on the fake engine behind this engine: a trigger code (TriggerCode). The second argument
   * is the callback's arguments, by parameter name (see Harness.describe; those not named keep their fixed
   * values), or the options `{args, delayMs, allowUnknown}` (an object naming any of them), or a JSON text
   * for the plain trigger, which only checks that it is well-formed. A drawn event's arguments (randomEvents),
   * as the second argument or under `args`, are sent as the library wrote them. `delayMs` delivers that much
   * later, in delivery mode 1 only. A name that is no event throws a RangeError naming the nearest one,
   * unless `allowUnknown` sends it anyway (NOT_HANDLED or UNKNOWN_EVENT).
   */
  trigger(event, second) {
    const name = requireText(event, 'event');
    const request = triggerRequest(name, second);
    if (!request.allowUnknown) this.#harness._requireEvent(name, '{allowUnknown: true} sends it anyway');
    const params = { name, data: request.text ?? request.args, result: null };
    const engine = this.#engine();
    const c = this.#harness._c;
    return this.#harness._native(() => {
      if (request.text !== undefined) return c.TriggerEventWithFakeApiEngine(engine, params);
      if (request.delayMs === undefined) return c.KestTriggerEventWithArguments(engine, params);
      return c.KestTriggerEventWithArgumentsDelayed(engine, params, request.delayMs);
    });
  }

  /** The engine itself, an IApiEngineBase*, as a koffi pointer: what the binding layer under test takes
   * instead of the API engine it would create. Valid until close(). */
  get pointer() {
    return this.#engine();
  }

  /** The engine's address, a BigInt, for a binding reached through another FFI. */
  get address() {
    return koffi.address(this.#engine());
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
class Harness {
  #engines = new Set();
  #eventNames;
  // The slow-callback threshold this package set, which reset() sets back to 0.
  #slowCallbackMs = 0;
  // Poisoning as loadHarness chose it, which reset() sets again.
  #poison;
  #longestMock = new Map();
  #callbackErrors = [];
  #deliveryErrors = [];
  #nativeDepth = 0;
  #logListeners;
  #eventListeners;
  // The calls that wait on a worker thread run one after another, in the order they were made.
  #steps = Promise.resolve();
  #stepsRunning = 0;

  constructor(file, c, poison) {
    /** The library's path. */
    this.path = file;
    this._c = c;
    this.#poison = poison;
    const canRelease = () => this.#nativeDepth === 0 && this.#deliveriesIdle();
    this.#logListeners = new ListenerSet({
      type: LogCallback,
      install: (callback) => c.KestSetLogCallback(callback, null),
      dispatch: (listeners, _user, level, message, file, line, fn) => {
        const record = { level, levelName: LEVEL_NAMES[level], message, file, line, function: fn };
        this.#deliver(listeners, record);
      },
      checkInstall: (what) => {
        if (c.KestDeliveryMode() !== DeliveryMode.ON_CALLER || !this.#deliveriesIdle()) {
          throw logListenersInThreadedMode(`${what}: log listeners cannot be added in delivery mode 1`);
        }
      },
      canRelease,
    });
    this.#eventListeners = new ListenerSet({
      type: EventSink,
      // Replaces no sink of ours (the set holds at most one), so it has nothing to wait for.
      install: (sink) => c.TevraWrapperSetEventSink(sink, null),
      dispatch: (listeners, _user, event, json) => {
        this.#deliver(listeners, { event, data: parseJson(json), json });
      },
      checkInstall: () => {},
      canRelease,
    });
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
    requireAtLeast(entries, 0, 'entries');
    this._native(() => this._c.KestJournalSetLimit(entries));
  }

  /** The event's signature: `{event, family, callback, slot, parameters: [{name, type, value, ...}]}`,
   * records with their `fields`. A RangeError naming the nearest event for a name that is none. */
  describe(event) {
    const name = requireText(event, 'event');
    this._requireEvent(name);
    const describe = (out, capacity) => this._c.KestDescribeEventJson(name, out, capacity);
    return JSON.parse(this.#text(describe));
  }

  /** Every event family in dispatch order: `[{prefix, events: [...]}, ...]`. */
  events() {
    return JSON.parse(this.#text(this._c.KestListEventsJson)).families;
  }

  /**
   * The events `seed` draws, `count` of them, going round the events whose names start with `prefix` (every
   * event without one) in the order events() lists them: each `{index, event, args}`, frozen, `args` giving
   * every settable parameter a drawn value (KestRandomEventJson). The same arguments give the same events
   * everywhere. Integers beyond Number.MAX_SAFE_INTEGER are BigInts; a trigger given `args` itself (or
   * `{args, delayMs}`) sends the text the library wrote, so every value arrives exactly as drawn. Arguments
   * are checked when called; the events are drawn as they are iterated.
   */
  randomEvents(seed, count, prefix, ...extra) {
    refuseExtraArguments(extra, 'randomEvents', '(seed, count, prefix)');
    requireUint32(seed, 'seed');
    requireAtLeast(count, 0, 'count');
    if (prefix !== undefined && prefix !== null) {
      requireText(prefix, 'prefix');
      this.#requirePrefix(prefix);
    }
    return this.#draw(seed, count, prefix ?? null);
  }

  /**
   * A binding callback that runs longer than `ms` milliseconds writes one warning record, "slow callback:
   * EVENT ran N ms" (see onLog); 0 writes none. Kept by the library across resets; reset() sets it back to 0.
   */
  setSlowCallbackMs(ms, ...extra) {
    refuseExtraArguments(extra, 'setSlowCallbackMs', '(ms)');
    requireAtLeast(ms, 0, 'ms');
    expectDone(this._native(() => this._c.KestSetSlowCallbackMs(ms)), 'KestSetSlowCallbackMs');
    this.#slowCallbackMs = ms;
  }

  /**
   * Poisoning on (true) or off (false). While it is on, once a binding callback returns, every text, buffer,
   * array and record the trigger handed it is overwritten with the byte 0xDD and kept so until 16 later
   * poisoned deliveries have ended: a binding that reads one after its callback has returned reads 0xDD
   * bytes every time. Values passed by value are not poisoned. Turning it off releases what is kept. The
   * library keeps it across its own reset; reset() sets it back to what loadHarness chose (on, unless
   * `{poison: false}`).
   */
  setPoison(on, ...extra) {
    refuseExtraArguments(extra, 'setPoison', '(on)');
    if (typeof on !== 'boolean') throw new TypeError(`setPoison takes true or false, got ${describeValue(on)}`);
    expectDone(this._native(() => this._c.KestSetPoison(on ? 1 : 0)), 'KestSetPoison');
  }

  /** Whether poisoning is on now (KestPoison). */
  poison() {
    return this._native(() => this._c.KestPoison()) === 1;
  }

  // A later loadHarness of this library in this process: it gets this harness only if it asks for the
  // poisoning this one was loaded with, which reset() sets again after every test.
  _requirePoison(poison) {
    if (poison === this.#poison) return;
    const error = new Error(
      `loadHarness({poison: ${poison}}): ${this.path} is loaded in this process with poison: ${this.#poison}, ` +
        'and poisoning is process-wide (reset() sets it back to that after every test): load it with ' +
        `poison: ${this.#poison}, or call setPoison(${poison}) in the tests that want it ${poison ? 'on' : 'off'}`,
    );
    error.code = 'KEST_POISON_MISMATCH';
    throw error;
  }

  // Throws a RangeError for a name that is no event, naming the nearest one (code KEST_UNKNOWN_EVENT).
  _requireEvent(name, hint) {
    // The events are those the library was built with: listed once.
    this.#eventNames ??= this.events().flatMap((family) => family.events);
    if (this.#eventNames.includes(name)) return;
    const nearest = closestName(this.#eventNames, name);
    let message = `no event is named ${JSON.stringify(name)}`;
    if (nearest !== undefined) message += ` (did you mean ${JSON.stringify(nearest)}?)`;
    message += '; events() lists every event';
    if (hint !== undefined) message += `, and ${hint}`;
    const error = new RangeError(message);
    error.code = 'KEST_UNKNOWN_EVENT';
    error.suggestion = nearest;
    throw error;
  }

  /** Clears every registration on the fake engine; mocks and the journal stay. */
  resetFakeEngine() {
    this._native(() => this._c.KestResetFakeEngine());
  }

  /** After each test: sets delivery mode 0 (dropping every delivery not yet made), the real clock, no
   * slow-callback threshold and poisoning as loadHarness chose it (on unless `{poison: false}`), clears the
   * journal, the mocks, the rules and the fake engine's registrations, and removes every log and event
   * listener. Engines stay open.
   * In mode 0 it is done when this returns; from mode 1 once the promise resolves. */
  reset() {
    this.#logListeners.clear();
    this.#eventListeners.clear();
    this.#deliveryErrors.length = 0;
    const c = this._c;
    // KestReset clears the rules too; the clock, the slow-callback threshold and poisoning it leaves.
    const resetAll = () => {
      this._native(() => c.KestReset());
      expectDone(this._native(() => c.KestSetClock(CLOCKS.real)), 'KestSetClock');
      if (this.#slowCallbackMs !== 0) this.setSlowCallbackMs(0);
      this.setPoison(this.#poison);
    };
    if (this.#stepsRunning === 0 && c.KestDeliveryMode() === DeliveryMode.ON_CALLER) {
      resetAll();
      return Promise.resolve();
    }
    return this.#inOrder(async () => {
      // On a worker thread: it waits for the running delivery, whose callback needs this thread.
      expectDone(await callAsync(c.KestSetDeliveryMode, DeliveryMode.ON_CALLER), 'KestSetDeliveryMode');
      resetAll();
      this.#deliveryErrors.length = 0;
    });
  }

  /** Mode 1 (DeliveryMode.ON_ENGINE_THREAD): triggers answer at once and the library's delivery thread runs
   * the callbacks later; mode 0 runs them inside the trigger. Leaving mode 1 drops every delivery not yet
   * made and waits for the running one. Await it: it settles once the mode is set. */
  setDeliveryMode(mode) {
    requireInt32(mode, 'mode');
    if (mode !== DeliveryMode.ON_CALLER && mode !== DeliveryMode.ON_ENGINE_THREAD) {
      throw new RangeError(`mode must be 0 (ON_CALLER) or 1 (ON_ENGINE_THREAD), got ${mode}`);
    }
    const c = this._c;
    const refuseLogListeners = () => {
      if (mode === DeliveryMode.ON_ENGINE_THREAD && this.#logListeners.installed) {
        throw logListenersInThreadedMode('log listeners must be removed before setting delivery mode 1');
      }
    };
    refuseLogListeners();
    // Only leaving mode 1 waits for anything.
    const waits = mode === DeliveryMode.ON_CALLER && c.KestDeliveryMode() !== DeliveryMode.ON_CALLER;
    if (this.#stepsRunning === 0 && !waits) {
      expectDone(this._native(() => c.KestSetDeliveryMode(mode)), 'KestSetDeliveryMode');
      return Promise.resolve();
    }
    return this.#inOrder(async () => {
      refuseLogListeners();
      expectDone(await callAsync(c.KestSetDeliveryMode, mode), 'KestSetDeliveryMode');
    });
  }

  /** The delivery mode now: a DeliveryMode. */
  deliveryMode() {
    return this._native(() => this._c.KestDeliveryMode());
  }

  /** Deliveries queued or running now. */
  pendingDeliveries() {
    return this._native(() => this._c.KestPendingDeliveries());
  }

  /** Settles once no delivery is queued or running: every listener of theirs has run by then. Rejects with
   * an Error whose code is 'KEST_TIMED_OUT' when some still are after `timeoutMs` milliseconds, and with
   * what listeners threw during deliveries since the last wait. */
  waitForDeliveries(timeoutMs = DEFAULT_WAIT_MS) {
    requireAtLeast(timeoutMs, 0, 'timeoutMs');
    const c = this._c;
    return this.#inOrder(async () => {
      const code = await callAsync(c.KestWaitForDeliveries, timeoutMs);
      if (code === KEST_TIMED_OUT) {
        const pending = c.KestPendingDeliveries();
        const error = new Error(`${pending} deliveries still pending after ${timeoutMs} ms`);
        error.code = 'KEST_TIMED_OUT';
        throw error;
      }
      expectDone(code, 'KestWaitForDeliveries');
      throwListenerErrors(this.#deliveryErrors.splice(0), 'listeners threw during deliveries');
    });
  }

  /**
   * Adds a rule for the calls of `api`: `{api, when, times, code, result, emit}` (see the README's Rules).
   * The newest rule that matches a call and is not spent applies, alone. Returns a Rule. Throws a TypeError or
   * RangeError for options the package refuses (an unknown option names those that exist; a name that is no
   * event names the nearest one), and an Error with code 'KEST_RULE_REFUSED' and the library's record for a
   * rule the library refuses (an argument the event refuses, a template where the event has no parameter).
   */
  addRule(options) {
    const text = ruleText(options, (event) => this._requireEvent(event));
    const { api, result } = options;
    const { value: id, records } = this.#withRecords(() => this._c.KestAddRule(text));
    if (id < 0) throw ruleRefused(id, records);
    // The library copies a rule's result unbounded, as a mocked one: later calls must offer room for it.
    if (result !== undefined) this.#widenResult(api, Buffer.byteLength(result) + 1);
    return new Rule(this, id);
  }

  /** Every rule listed, in the order added: `[{id, rule, hits, remaining}]` (remaining null without times). */
  rules() {
    return JSON.parse(this.#text(this._c.KestRulesJson)).rules;
  }

  /** Removes every rule. */
  clearRules() {
    this._native(() => this._c.KestClearRules());
  }

  _removeRule(id) {
    return this._native(() => this._c.KestRemoveRule(id)) === KEST_DONE;
  }

  /** Counts delays on the real clock, or on the manual one that only advance() moves. Settles once set (at
   * once, unless a reset, mode change, wait or advance is still running: then after it). */
  setClock(clock) {
    if (typeof clock !== 'string' || !Object.hasOwn(CLOCKS, clock)) {
      const error = typeof clock === 'string' ? RangeError : TypeError;
      throw new error(`clock must be 'real' or 'manual', got ${describeValue(clock)}`);
    }
    const set = () => expectDone(this._native(() => this._c.KestSetClock(CLOCKS[clock])), 'KestSetClock');
    if (this.#stepsRunning === 0) {
      set();
      return Promise.resolve();
    }
    return this.#inOrder(async () => set());
  }

  /** The clock now: 'real' or 'manual'. */
  clock() {
    return CLOCK_NAMES[this._native(() => this._c.KestClock())];
  }

  /**
   * Moves the manual clock `ms` virtual milliseconds on, delivering on the delivery thread every delivery due
   * by then (those their callbacks queue too, when due by then), in due-time order. Resolves to how many
   * deliveries started, once they have all ended and their listeners have run; rejects under the real clock
   * (code 'KEST_REAL_CLOCK') and with what listeners threw during deliveries since the last wait.
   */
  advance(ms) {
    requireAtLeast(ms, 0, 'ms');
    const c = this._c;
    if (this.#stepsRunning === 0 && c.KestClock() !== CLOCKS.manual) throw realClock();
    return this.#inOrder(async () => {
      // On a worker thread: the deliveries' callbacks need this thread.
      const started = await callAsync(c.KestAdvanceClock, ms);
      if (started === KEST_BAD_ARGUMENT) throw realClock();
      if (started < 0) throw new Error(`KestAdvanceClock answered ${started}`);
      throwListenerErrors(this.#deliveryErrors.splice(0), 'listeners threw during deliveries');
      return started;
    });
  }

  /**
   * Resolves, as soon as `count` journal entries match, to the entries that match then. Every option but
   * `count` (1) and `timeoutMs` (5000) is a member of the entries to match (kind, name, data, outcome, ...), as
   * KestWaitForJournal matches them: `data` against the entry's data parsed as JSON. Runs beside the other
   * waits (an advance made meanwhile may bring what it waits for). Rejects at the timeout with an Error (code
   * 'KEST_TIMED_OUT') that shows what the journal holds of that name, and with what listeners threw during
   * deliveries since the last wait.
   */
  waitFor(options) {
    const request = waitRequest(options);
    const c = this._c;
    return (async () => {
      const found = await callAsync(c.KestWaitForJournal, JSON.stringify(request.filter), request.count,
        request.timeoutMs);
      if (found === KEST_TIMED_OUT) throw waitTimedOut(request, (filter) => this._findJournal(filter));
      if (found < 0) throw new Error(`KestWaitForJournal answered ${found}`);
      throwListenerErrors(this.#deliveryErrors.splice(0), 'listeners threw during deliveries');
      return this._findJournal(request.filter);
    })();
  }

  /**
   * The calls the journal holds, oldest first, that match `filter`: any members of a call entry (name, data,
   * code, realCode, mock, rule, engine, seq, ...), `data` being the value the call's data, parsed, must match
   * (not a JSON text). Each as a plain object: the entry's members, `data` parsed (the text when it is not
   * JSON), and `entry`, the entry as the journal holds it. The library selects them (KestFindJournalJson).
   */
  calls(filter) {
    return this.#select('call', 'calls', filter);
  }

  /** The triggers the journal holds that match `filter`, as calls() gives the calls. */
  triggers(filter) {
    return this.#select('trigger', 'triggers', filter);
  }

  /** The ends of deliveries (delivery mode 1) the journal holds that match `filter`, as calls() gives the calls. */
  deliveries(filter) {
    return this.#select('delivery', 'deliveries', filter);
  }

  /**
   * Throws an AssertionError unless a call of `name` whose data matches `data` (when given: the value its
   * parsed data must match) is journaled, exactly `times` of them with `{times}`. The message shows the calls
   * closest to the one expected with every path where each differs (KestNearMissJson), or those that matched.
   */
  assertCalled(name, data, options, ...extra) {
    refuseExtraArguments(extra, 'assertCalled', '(name, data, {times})');
    journalChecks.assertCalled(this, name, data, options);
  }

  /** Throws an AssertionError listing the calls of `name` matching `data` (when given), if any is journaled. */
  assertNotCalled(name, data, ...extra) {
    refuseExtraArguments(extra, 'assertNotCalled', '(name, data)');
    journalChecks.assertNotCalled(this, name, data);
  }

  /**
   * Throws an AssertionError unless the journaled calls hold `calls` in this order, others between them
   * allowed: each item a name or [name, data], matched by the first call after the one the item before
   * matched. The message names the item not found, the call it was looked for after, and the closest calls.
   */
  assertCalledInOrder(calls, ...extra) {
    refuseExtraArguments(extra, 'assertCalledInOrder', '([[name, data], name, ...])');
    journalChecks.assertCalledInOrder(this, calls);
  }

  /**
   * Compares the journal, as KestJournalSnapshotJson writes it (numbered from 1, so the same calls give the
   * same bytes), with the snapshot file of node:test context `t` and snapshot `name` (for a test with several):
   * __kest_snapshots__/<test file name>/<t.fullName>[.<name>].json beside the test file (t.filePath when the
   * context has one, else the file that called this, from the stack). A missing file is written, unless the
   * environment sets CI; KEST_UPDATE_SNAPSHOTS=1 rewrites one that differs; otherwise a difference throws an
   * AssertionError with a unified diff.
   */
  assertJournalSnapshot(t, name, ...extra) {
    refuseExtraArguments(extra, 'assertJournalSnapshot', '(t, name)');
    checkSnapshot(t, name, () => this.#text(this._c.KestJournalSnapshotJson));
  }

  /** What the tests reached since the library was loaded or clearSurface(), kept across reset():
   * `{apis: {NAME: {calls, changed}}, events: {NAME: {triggered, delivered}}}`, every event listed. */
  surface() {
    return JSON.parse(this.#text(this._c.KestSurfaceJson));
  }

  /** Zeroes the counts surface() gives. */
  clearSurface() {
    this._native(() => this._c.KestSurfaceClear());
  }

  /** Routes the library's log records to `listener({level, levelName, message, file, line, function})`
   * instead of standard output, until the returned function is called. Refused in delivery mode 1. */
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

  /** Receives every event the stand-in binding library forwards, as `listener({event, data, json})`, until
   * the returned function is called: inside the trigger that caused it in mode 0; in mode 1 on the event
   * loop while the library's delivery thread waits for it. */
  onEvent(listener) {
    return this.#eventListeners.add(listener, 'listener');
  }

  /** Closes every engine still open and removes every listener. The library and the delivery mode stay. */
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
      this.#settle();
    }
    throwListenerErrors(this.#callbackErrors.splice(0), 'listeners threw during one call');
    return value;
  }

  // The journal entries `filter` selects, oldest first, as the journal holds them.
  _findJournal(filter) {
    return this.#filtered(this._c.KestFindJournalJson, filter).entries;
  }

  // The entries closest to `filter`, closest first: [{entry, differences: [{path, expected, actual}]}].
  _nearMisses(filter) {
    return this.#filtered(this._c.KestNearMissJson, filter).nearMisses;
  }

  _resultCapacity(name) {
    return Math.max(RESULT_CAPACITY, this.#longestMock.get(name) ?? 0);
  }

  _forget(engine) {
    this.#engines.delete(engine);
  }

  // Inside a C call of this thread (mode 0), what a listener throws is the call's to throw; otherwise
  // (a delivery in mode 1) the next waitForDeliveries' to reject with.
  #deliver(listeners, record) {
    const errors = this.#nativeDepth > 0 ? this.#callbackErrors : this.#deliveryErrors;
    for (const listener of listeners) {
      try {
        listener(record);
      } catch (error) {
        errors.push(error);
      }
    }
  }

  // Only triggers made on this thread queue deliveries: none pending means the delivery thread neither calls
  // a callback nor logs until this thread triggers again.
  #deliveriesIdle() {
    return this._c.KestPendingDeliveries() === 0;
  }

  // Throws a RangeError, worded as the library words it, for a prefix no event name starts with.
  #requirePrefix(prefix) {
    const families = this.events();
    if (families.some(({ events }) => events.some((name) => name.startsWith(prefix)))) return;
    const listed = families.map((family) => family.prefix).join(', ');
    throw new RangeError(`random events: no event name starts with '${prefix}' (families: ${listed})`);
  }

  *#draw(seed, count, prefix) {
    for (let index = 0; index < count; index += 1) {
      const write = (out, capacity) => this._c.KestRandomEventJson(seed, index, prefix, out, capacity);
      yield drawnEvent(this.#text(write), index);
    }
  }

  #settle() {
    if (this.#nativeDepth > 0) return;
    this.#logListeners.settle();
    this.#eventListeners.settle();
  }

  #inOrder(step) {
    this.#stepsRunning += 1;
    const done = this.#steps.then(step).finally(() => {
      this.#stepsRunning -= 1;
      this.#settle();
    });
    this.#steps = done.catch(() => {});
    return done;
  }

  #mockResultWith(record, name, result) {
    requireText(name, 'name');
    const bytes = mockBytes(result);
    if (bytes.length > INT32_MAX) throw new RangeError('result is too long');
    // The library copies a mocked result unbounded: every later call of `name` must offer room for it.
    this.#widenResult(name, bytes.length);
    this._native(() => record(name, bytes, bytes.length));
  }

  #widenResult(name, length) {
    this.#longestMock.set(name, Math.max(this.#longestMock.get(name) ?? 0, length));
  }

  // Runs one C call and keeps the log records it writes, when the log callback may be installed for it: in
  // mode 0 always, in mode 1 only while no delivery is pending (the delivery thread would log meanwhile, and
  // the library's sinks may not be swapped while another thread logs). `records` is undefined otherwise.
  #withRecords(run) {
    const canCatch = this.#logListeners.installed || (this.#stepsRunning === 0 && this.#deliveriesIdle());
    if (!canCatch) return { value: this._native(run), records: undefined };
    const records = [];
    const off = this.#logListeners.add((record) => records.push(record), 'listener', true);
    try {
      return { value: this._native(run), records };
    } finally {
      off();
    }
  }

  #select(kind, what, filter) {
    return this._findJournal(journalChecks.kindFilter(kind, what, filter)).map(journalChecks.entryView);
  }

  #filtered(write, filter) {
    const text = JSON.stringify(filter);
    return JSON.parse(this.#text((out, capacity) => write(text, out, capacity)));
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

function callAsync(fn, ...args) {
  return new Promise((resolve, reject) => {
    fn.async(...args, (error, value) => (error ? reject(error) : resolve(value)));
  });
}

// The library calls the log callback under its sink's lock: a record logged on the delivery thread would hold
// the lock while its listener waits for this thread, and a record logged here would wait for the lock. Its
// log sinks are also swapped unguarded, which must not happen while the delivery thread may log.
function logListenersInThreadedMode(message) {
  const reason = 'a record logged on the delivery thread and one logged here would wait for each other';
  const error = new Error(`${message}: ${reason}`);
  error.code = 'KEST_LOG_LISTENERS_IN_MODE_1';
  return error;
}

function realClock() {
  const error = new Error("advance needs the manual clock: setClock('manual') first");
  error.code = 'KEST_REAL_CLOCK';
  return error;
}

// A rule KestAddRule refused: its record's text, or why there is none.
function ruleRefused(code, records) {
  const prefix = 'exception: ';
  const record = records?.findLast((each) => each.message.startsWith(prefix));
  const why = records === undefined
    ? 'its record went to the library\'s log: none is caught while deliveries are pending in delivery mode 1'
    : 'its record was below the log level';
  const error = new Error(record === undefined
    ? `KestAddRule refused the rule (${code}); ${why}`
    : record.message.slice(prefix.length));
  error.code = 'KEST_RULE_REFUSED';
  error.record = record?.message;
  return error;
}

function expectDone(code, what) {
  if (code !== KEST_DONE) throw new Error(`${what} answered ${code}`);
}

function throwListenerErrors(errors, message) {
  if (errors.length === 1) throw errors[0];
  if (errors.length > 1) throw new AggregateError(errors, message);
}


const loaded = new Map();

// The libraries whose exit hook is added, for the whole process: another copy of this package may load the
// same library.
const EXIT_HOOKS = Symbol.for('kest-harness.exitHooks');
// The poisoning each library was loaded with, for the whole process likewise: the first load sets it, and a
// later one, by any copy of this package, must ask for the same.
const LOADED_POISON = Symbol.for('kest-harness.poison');
const LOAD_OPTIONS = ['path', 'env', 'poison'];

/**
 * At exit (process.exit(), an uncaught exception, the end of the script) a delivery may be waiting in a
 * callback for this event loop, which will never turn again, and the library's exit would wait for it forever.
 * KestPrepareForExit drops what is queued and lets the exit leave the running delivery behind, and so do the
 * mode changes, waits and resets of any other exit hook: this one goes first. The thread left behind may still
 * return into the library (koffi lets it go when the script ends by itself): the library keeps itself loaded.
 * Only on the main thread: a worker's 'exit' ends the worker, not the process, which goes on using the library.
 */
function prepareForExit(file, c) {
  if (!isMainThread) return;
  const hooked = (globalThis[EXIT_HOOKS] ??= new Set());
  if (hooked.has(file)) return;
  hooked.add(file);
  process.prependOnceListener('exit', () => c.KestPrepareForExit());
}

/**
 * The harness over libKestHarness.so, found at `path`, else at KEST_HARNESS_LIBRARY, else under
 * KEST_PREFIX/lib, in the build tree beside this package (../build/default/debug) or under /usr/local/lib
 * and /usr/lib. One per library per process: the library's state is process-wide anyway.
 * The first load turns poisoning on (see setPoison), or leaves it off with `{poison: false}`; reset() sets
 * that choice again after every test. A later load of the same library must ask for the same poisoning
 * (default true): another throws an Error with code 'KEST_POISON_MISMATCH' rather than hand back a harness
 * that does not do what it asked.
 */
function loadHarness(options = {}) {
  if (options === null || typeof options !== 'object') {
    throw new TypeError(`options must be an object such as {path} or {poison}, got ${describeValue(options)}`);
  }
  refuseUnknownNames(options, LOAD_OPTIONS, 'loadHarness');
  const { poison = true } = options;
  if (typeof poison !== 'boolean') {
    throw new TypeError(`loadHarness: poison must be true or false, got ${describeValue(poison)}`);
  }
  const file = fs.realpathSync(firstCandidate(options));
  let harness = loaded.get(file);
  if (harness === undefined) {
    const c = bindLibrary(file);
    const chosen = (globalThis[LOADED_POISON] ??= new Map());
    if (chosen.has(file)) {
      // Another copy of this package loaded it first.
      harness = new Harness(file, c, chosen.get(file));
    } else {
      harness = new Harness(file, c, poison);
      harness.setPoison(poison);
      chosen.set(file, poison);
    }
    loaded.set(file, harness);
    prepareForExit(file, c);
    warnOfAnotherKoffi();
  }
  harness._requirePoison(poison);
  return harness;
}

/**
 * koffi does not call a callback registered with one copy of it (a binding layer's event handler, say)
 * from inside a call made with another copy: a trigger in delivery mode 0 then reaches nothing and still
 * answers 0. A project that has its own koffi, when this package is linked rather than installed, has two.
 */
function warnOfAnotherKoffi() {
  let theirs;
  try {
    theirs = fs.realpathSync(require.resolve('koffi', { paths: [process.cwd()] }));
  } catch {
    return;
  }
  const ours = fs.realpathSync(require.resolve('koffi'));
  if (theirs === ours) return;
  process.emitWarning(
    `this project's koffi (${theirs}) is another copy than kest-harness's (${ours}): koffi does not call ` +
      'a callback registered with one copy inside a call made with the other, so a binding layer loaded with ' +
      "the project's copy receives no callback of a trigger in delivery mode 0. Install kest-harness with " +
      '`npm install --save-dev --install-links /path/to/KestDebugger/js`, so that both share one koffi.',
    { code: 'KEST_ANOTHER_KOFFI' },
  );
}

module.exports = { DebugEngine, DeliveryMode, Harness, LogLevel, Rule, TriggerCode, loadHarness };

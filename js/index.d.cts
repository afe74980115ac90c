// Types of kest-harness, KestDebugger's harness for binding layers tested on Node.js, for require().

/** Where to find libKestHarness.so. */
export interface LoadOptions {
  /** The library itself; when given, the only place looked. */
  path?: string;
  /** Where KEST_HARNESS_LIBRARY and KEST_PREFIX are read from (default: process.env). */
  env?: Record<string, string | undefined>;
}

/** What loadHarness takes: where to find the library, and how the tests run on it. Any other option is a
 * TypeError naming those that exist. */
export interface HarnessOptions extends LoadOptions {
  /** Poisoning for every test (see `Harness.setPoison`), which `reset()` sets again after each: on (true, the
   * default) or off (false). A later loadHarness of the same library in the process must ask for the same, or
   * throws a PoisonMismatchError. */
  poison?: boolean;
}

/** A loadHarness asking for other poisoning than the library was loaded with in this process. */
export interface PoisonMismatchError extends Error {
  code: 'KEST_POISON_MISMATCH';
}

/** A missing library: `code` is 'KEST_HARNESS_NOT_FOUND' and `searched` every place looked, in order. */
export interface HarnessNotFoundError extends Error {
  code: 'KEST_HARNESS_NOT_FOUND';
  searched: string[];
}

/** What a call through a debug engine answered. */
export interface CallResult {
  /** The binding library's code, or the mocked one. */
  code: number;
  /** The text written into the result buffer, up to its NUL ('' when nothing was written). */
  result: string;
}

/** The JSON text of a call: a string as it stands, an object or array as its JSON text (a value JSON would
 * change, such as NaN or a Map, is a TypeError; an undefined member is left out). */
export type CallData = string | object;

/** A parameter of an event's callback, or a field of a record. */
export interface ParameterDescription {
  name: string;
  /** int8..int64, uint8..uint64, float, double, bool, text, buffer, array, or a record's name. */
  type: string;
  /** The fixed value the trigger passes when the test does not choose one. */
  value?: unknown;
  /** A record's fields. */
  fields?: ParameterDescription[];
  /** An array's element record, and the parameter or field that holds its count. */
  element?: string;
  countName?: string;
  /** A buffer's length parameter. */
  lengthName?: string;
  /** False for what the trigger sets itself. */
  settable?: false;
}

export interface EventDescription {
  event: string;
  family: string;
  /** Null for an event whose observer has no callback. */
  callback: string | null;
  slot: number | null;
  parameters: ParameterDescription[];
}

/** One entry of the journal: a call through a debug engine, a trigger, or the end of a trigger's delivery
 * in delivery mode 1. */
export interface JournalEntry {
  seq: number;
  kind: 'call' | 'trigger' | 'delivery';
  /** The debug engine's id (1, 2, ... in creation order). */
  engine?: number;
  /** For a trigger on a separate fake engine, that engine's id. */
  fakeEngine?: number;
  name: string | null;
  data: string | null;
  code: number;
  /** Calls only: what the binding library answered before any mock. */
  realCode?: number;
  /** Calls only: the mock that applied ('rule' when a rule's code or result replaced the real ones). */
  mock?: 'none' | 'result' | 'code' | 'resultOnce' | 'codeOnce' | 'rule';
  /** Calls only. */
  bufferCount?: number;
  /** Argument triggers. */
  arguments?: true;
  /** Triggers queued in delivery mode 1, and their delivery's entry: the delivery's number. */
  delivery?: number;
  /** Delayed triggers. */
  delayMs?: number;
  /** Deliveries only: how it ended, with code 0, -7 (nothing registered then), -2 and -7 respectively. */
  outcome?: 'delivered' | 'observerGone' | 'raised' | 'dropped';
  /** A call a rule applied to, and the triggers (and their deliveries) a rule emitted: the rule's id. */
  rule?: number;
  /** The triggers (and their deliveries) a rule emitted: the seq of the call that caused them. */
  causedBy?: number;
  /** Calls only: made by the binding from inside one of its callbacks. */
  inCallback?: true;
  /** Triggers whose callback ran inside the trigger (delivery mode 0), and deliveries whose callback ran: how
   * long it ran, in microseconds. Journal snapshots leave it out. */
  callbackUs?: number;
}

export interface Journal {
  /** Entries lost to the limit since the last clear. */
  dropped: number;
  entries: JournalEntry[];
}

export interface EventFamily {
  prefix: string;
  /** Full event names, sorted. */
  events: string[];
}

export type LogLevelName = 'trace' | 'debug' | 'info' | 'warning' | 'error' | 'critical' | 'off';

export interface LogRecord {
  level: number;
  levelName: LogLevelName;
  message: string;
  /** The source file that logged, as the library's build recorded it. */
  file: string;
  line: number;
  /** The qualified function that logged. */
  function: string;
}

/** One event the stand-in binding library forwarded. */
export interface ForwardedEvent {
  event: string;
  /** The callback's arguments, parsed. */
  data: unknown;
  /** The JSON text the binding library produced. */
  json: string;
}

/** Removes the listener it was returned for. */
export type Unsubscribe = () => void;

/** A callback's arguments, by parameter name as `Harness.describe` shows them: records are objects of
 * fields, arrays are arrays, a buffer is a string or an array of bytes (or a Uint8Array). Those not named
 * keep their fixed values. */
export type TriggerArguments = Record<string, unknown>;

/** A trigger's options, an object naming at least one of them and nothing else. */
export interface TriggerOptions {
  /** The callback's arguments. */
  args?: TriggerArguments;
  /** Delivery mode 1 only (in mode 0 the trigger answers -2): delivers that many milliseconds later, after
   * any delivery due earlier. With no `args` every argument keeps its fixed value. */
  delayMs?: number;
  /** Sends a name that is no event on purpose, for NOT_HANDLED (-1, a known family) or UNKNOWN_EVENT
   * (-10086) instead of the RangeError. */
  allowUnknown?: boolean;
}

/** One event `Harness.randomEvents` drew, frozen. */
export interface RandomEvent {
  /** Its place in the sequence, from 0. */
  readonly index: number;
  readonly event: string;
  /** Every settable parameter's drawn value, by name, frozen at every depth; integers beyond
   * Number.MAX_SAFE_INTEGER are bigints. `trigger(event, args)` and `trigger(event, {args, delayMs})` send
   * the text the library wrote, so every value arrives exactly as drawn; a copy of it is a plain object
   * again, and one holding a bigint is a TypeError. A rule's `emit` refuses it (a TypeError). */
  readonly args: Readonly<TriggerArguments>;
}

/** A name that is no event: `suggestion` is the nearest known name, if any is near. */
export interface UnknownEventError extends RangeError {
  code: 'KEST_UNKNOWN_EVENT';
  suggestion: string | undefined;
}

/** A timed-out waitForDeliveries. */
export interface DeliveriesTimedOutError extends Error {
  code: 'KEST_TIMED_OUT';
}

/** A callback a call causes: made as `trigger(event, {args, delayMs})` would make it on the same engine right
 * after the call (delayed ones in delivery mode 1 only; in mode 0 they answer FAILED). */
export interface RuleEmit {
  event: string;
  /** As a trigger's arguments; a string that is exactly '{{data.PATH}}' (member names and array indexes
   * separated by dots) becomes the value at that path of the call's data, with its JSON type. */
  args?: TriggerArguments;
  delayMs?: number;
}

/** What addRule takes: at least one of `code`, `result` and `emit`. */
export interface RuleOptions {
  /** The API whose calls the rule answers, matched exactly. */
  api: string;
  /** The call's data, parsed, must match it: an object matches an object having every member it names, each
   * matching; an array an array of its length, element by element; anything else an equal value. */
  when?: DataPattern;
  /** The rule applies to that many calls (at least 1), then is spent. */
  times?: number;
  /** Answered instead of the real code. */
  code?: number;
  /** Written into the result buffer instead of the real result. */
  result?: string;
  /** Callbacks the call causes, in order. */
  emit?: RuleEmit[];
}

/** A rule as the library lists it. */
export interface RuleListing {
  id: number;
  /** The rule as given. */
  rule: { api: string; when?: unknown; times?: number; code?: number; result?: string; emit?: RuleEmit[] };
  hits: number;
  /** Null for a rule without `times`. */
  remaining: number | null;
}

/** A rule the library refused: `message` is its record's text. */
export interface RuleRefusedError extends Error {
  code: 'KEST_RULE_REFUSED';
  /** The record, or undefined when none was seen: below the log level, or written while deliveries were
   * pending in delivery mode 1, when records go to the library's log. */
  record: string | undefined;
}

/** A rule removed, or cleared by clearRules() or reset(), read from. */
export interface RuleGoneError extends Error {
  code: 'KEST_RULE_GONE';
}

/** A rule addRule added. `hits`, `remaining` and `rule` are read from the library when asked; they throw a
 * RuleGoneError once it is no longer listed. */
export declare class Rule {
  private constructor();
  readonly id: number;
  /** The calls it applied to. */
  readonly hits: number;
  /** The calls it still applies to (0 once spent), or null without `times`. */
  readonly remaining: number | null;
  readonly rule: RuleListing['rule'];
  /** Removes it: true, or false when it was no longer listed. */
  remove(): boolean;
}

export type ClockName = 'real' | 'manual';

/** A value an entry's data, parsed as JSON, must match: an object matches an object having every member it
 * names, each matching; an array an array of its length, element by element; anything else an equal value.
 * Not a JSON text: a string here is refused (a TypeError). */
export type DataPattern =
  | number
  | boolean
  | null
  | readonly unknown[]
  | Uint8Array
  | { readonly [member: string]: unknown };

/** What waitFor takes: the members the entries must match (each as in the journal, `data` matched against
 * the entry's data parsed as JSON), how many, and for how long. */
export interface WaitOptions extends Partial<Omit<JournalEntry, 'data'>> {
  data?: DataPattern;
  /** At least 1 (default 1). */
  count?: number;
  /** Default 5000. */
  timeoutMs?: number;
}

/** A timed-out waitFor: `entries` is what the journal holds of the name waited for (of the kind, without a
 * name; every entry without either). */
export interface WaitTimedOutError extends Error {
  code: 'KEST_TIMED_OUT';
  entries: JournalEntry[];
}

/** What calls() takes: members of a call entry, each matched as the library matches journal filters (`data`
 * against the call's data parsed as JSON). Any other member is a TypeError naming those that exist. */
export interface CallFilter {
  seq?: number;
  engine?: number;
  name?: string | null;
  data?: DataPattern;
  code?: number;
  realCode?: number;
  mock?: JournalEntry['mock'];
  bufferCount?: number;
  rule?: number;
  inCallback?: true;
}

/** What triggers() takes: members of a trigger entry, matched as for calls(). */
export interface TriggerFilter {
  seq?: number;
  engine?: number;
  fakeEngine?: number;
  name?: string | null;
  data?: DataPattern;
  code?: number;
  arguments?: true;
  delivery?: number;
  delayMs?: number;
  causedBy?: number;
  rule?: number;
  callbackUs?: number;
}

/** What deliveries() takes: members of a delivery entry, matched as for calls(). */
export interface DeliveryFilter extends TriggerFilter {
  outcome?: JournalEntry['outcome'];
}

/** An entry calls(), triggers() or deliveries() found: its members, `data` parsed (the text itself when it is
 * not JSON; null stays null), and `entry`, the entry as the journal holds it. */
export type FoundEntry = Omit<JournalEntry, 'data'> & {
  data: unknown;
  entry: JournalEntry;
};

/** One call assertCalledInOrder expects: a name, or a name and the value its data must match. */
export type ExpectedCall = string | readonly [name: string] | readonly [name: string, data: DataPattern];

/** What assertJournalSnapshot takes of a node:test context: `t` itself, or an object of your own. */
export interface SnapshotContext {
  /** The test's name with those of its suites, ' > ' between (Node.js 20.16 or later gives it). */
  readonly fullName: string;
  /** The test file, beside which the snapshots are kept (Node.js 22 gives it); without it, the file that
   * called assertJournalSnapshot, from the stack. */
  readonly filePath?: string;
}

/** What the tests reached since the library was loaded or clearSurface(), kept across reset(). */
export interface Surface {
  /** Every API called: how often, and how often a mock's or a rule's code or result answered it. */
  apis: Record<string, { calls: number; changed: number }>;
  /** Every event of the library (0 when never triggered): triggered by any trigger, and delivered when its
   * callback ran and returned. */
  events: Record<string, { triggered: number; delivered: number }>;
}

/** An advance under the real clock. */
export interface RealClockError extends Error {
  code: 'KEST_REAL_CLOCK';
}

export declare const TriggerCode: Readonly<{
  DELIVERED: 0;
  /** In delivery mode 1: checked and queued for the delivery thread. */
  QUEUED: 0;
  NOT_HANDLED: -1;
  FAILED: -2;
  NO_OBSERVER: -7;
  UNKNOWN_EVENT: -10086;
}>;

export declare const LogLevel: Readonly<Record<LogLevelName, number>>;

/** Where callbacks run: inside the trigger (0, the default), or later on the library's delivery thread
 * (1). */
export declare const DeliveryMode: Readonly<{
  ON_CALLER: 0;
  ON_ENGINE_THREAD: 1;
}>;

/** A debug API engine over the process-wide fake engine. */
export declare class DebugEngine implements Disposable {
  private constructor();
  readonly closed: boolean;
  /** One API call through the engine's CallApi (slot 1). `data` defaults to '{}'. */
  call(name: string, data?: CallData): CallResult;
  /** Fires `event` on the fake engine behind this engine; a TriggerCode.
   * - `trigger(event)`: every argument has its fixed value.
   * - `trigger(event, {uid: 42})`: an object that names no option is the callback's arguments.
   * - `trigger(event, {args, delayMs, allowUnknown})`: an object naming any option holds options only (any
   *   other name is a TypeError listing the options).
   * - `trigger(event, '{...}')`: a JSON text, sent to the plain trigger, which only checks that it is
   *   well-formed (the arguments keep their fixed values).
   * - `trigger(event, drawn.args)`: a drawn event's arguments (`Harness.randomEvents`), sent exactly as the
   *   library drew them, whatever their names.
   * A name that is no event throws an UnknownEventError naming the nearest one, unless `allowUnknown`. A text
   * holding a NUL, at any depth, is a TypeError. In delivery mode 1 the answer comes at once (QUEUED, or the
   * code of what could be checked then). */
  trigger(event: string, data?: TriggerArguments | TriggerOptions | string): number;
  /** The engine (an IApiEngineBase*) as a koffi pointer, for the binding layer under test to take instead of
   * the API engine it would create (koffi 3 pointers are BigInts: the same value as `address`); valid until
   * close(). Throws once closed. */
  readonly pointer: unknown;
  /** The engine's address as a BigInt, for another FFI; valid until close(). Throws once closed. */
  readonly address: bigint;
  /** Destroys the engine; registrations on the fake engine stay. A second call does nothing. */
  close(): void;
  [Symbol.dispose](): void;
}

/** The harness over one loaded libKestHarness.so. Every function throws TypeError or RangeError for a bad
 * argument before anything reaches the library (synchronously, the async ones too), and rethrows what a
 * listener threw during the call.
 *
 * In delivery mode 1 a callback on the library's delivery thread waits until its listener has run on the
 * event loop, so whatever waits for deliveries here runs on a worker thread and answers with a promise:
 * `setDeliveryMode`, `waitForDeliveries`, `reset`, `advance` and `waitFor` (and `setClock`, to keep its place
 * among them). Listeners removed while deliveries are pending stop receiving at once; the library lets go of
 * their callback once none is pending. */
export declare class Harness implements Disposable {
  private constructor();
  /** The library's real path. */
  readonly path: string;
  createEngine(): DebugEngine;
  /** Later successful calls of `name` get this result: a text (read back exactly; one holding a NUL is a
   * TypeError) or raw bytes. */
  mockResult(name: string, result: string | Uint8Array): void;
  /** Later successful calls of `name` answer `code`. */
  mockCode(name: string, code: number): void;
  /** Queues a one-shot result for the next successful call of `name`. */
  mockResultOnce(name: string, result: string | Uint8Array): void;
  /** Queues a one-shot code for the next successful call of `name`. */
  mockCodeOnce(name: string, code: number): void;
  clearMocks(): void;
  clearMock(name: string): void;
  /** One-shot mocks still queued for `name`, or for every API. */
  pendingOnce(name?: string): number;
  journal(): Journal;
  clearJournal(): void;
  /** Keeps at most `entries` entries (10000 until set); 0 stops recording. */
  setJournalLimit(entries: number): void;
  events(): EventFamily[];
  /** The event's signature; an UnknownEventError (a RangeError) naming the nearest event for a name that is
   * none. */
  describe(event: string): EventDescription;
  /** `count` events drawn by `seed` (0..2**32-1), going round those whose names start with `prefix` (every
   * event when undefined, null or '') in the order `events()` lists them: the same arguments draw the same
   * events everywhere. The arguments are checked at once (a prefix no event name starts with is a RangeError
   * listing the families); the events are drawn as the generator is iterated. */
  randomEvents(seed: number, count: number, prefix?: string | null): Generator<RandomEvent, void, undefined>;
  /** From now on a binding callback that runs longer than `ms` milliseconds writes one warning record, "slow
   * callback: EVENT ran N ms" (see `onLog`); 0 (the default) writes none. `reset()` sets it back to 0. */
  setSlowCallbackMs(ms: number): void;
  /** Poisoning on (true) or off (false); anything but a boolean is a TypeError. While it is on, once a binding
   * callback returns, every text, buffer, array and record the trigger handed it is overwritten with the byte
   * 0xDD and kept so until 16 later poisoned deliveries have ended, so that a binding reading one after its
   * callback reads 0xDD bytes every time (an int32 field -572662307; a text keeps its length and terminator;
   * pointer fields keep their value). Values passed by value are not poisoned. Off releases what is kept.
   * loadHarness turns it on unless `{poison: false}`, and `reset()` sets that choice again. */
  setPoison(on: boolean): void;
  /** Whether poisoning is on now. */
  poison(): boolean;
  /** Drops every registration on the fake engine; mocks and the journal stay. */
  resetFakeEngine(): void;
  /** Sets delivery mode 0 (dropping what was not yet delivered), the real clock, no slow-callback threshold
   * and poisoning as loadHarness chose it (on unless `{poison: false}`), clears the journal, the mocks, the
   * rules and the fake engine's registrations, and removes every listener. Done on return in mode 0; from
   * mode 1 once the promise resolves: return or await it in `afterEach`. */
  reset(): Promise<void>;
  /** Adds a rule: the newest rule of the call's API that matches its data and is not spent applies, alone;
   * with `code` or `result` no mock applies. Options the package refuses throw a TypeError or RangeError (an
   * unknown option names those that exist; an event that is none is an UnknownEventError); a rule the library
   * refuses, a RuleRefusedError. */
  addRule(options: RuleOptions): Rule;
  /** Every rule listed, in the order added. */
  rules(): RuleListing[];
  clearRules(): void;
  /** Counts delays on the real clock (the default), or on the manual one that only `advance` moves (a
   * delivery due now still goes at once). Settles once set: at once, unless a call that returns a promise is
   * still running, then after it. Anything but 'real' and 'manual' is refused. */
  setClock(clock: ClockName): Promise<void>;
  clock(): ClockName;
  /** Moves the manual clock `ms` on and delivers, on the delivery thread, every delivery due by then (those
   * their callbacks queue too, when due by then), in due-time order. Resolves to how many started, once all
   * have ended and their listeners have run; rejects with a RealClockError under the real clock, and with
   * what listeners threw during deliveries since the last wait. Runs in order with `setDeliveryMode`,
   * `setClock`, `waitForDeliveries` and `reset`. */
  advance(ms: number): Promise<number>;
  /** Resolves, as soon as `count` journal entries match, to the entries that match then, without blocking
   * the event loop (it runs beside the other calls that return promises, so an advance made meanwhile may
   * bring what it waits for). Rejects with a WaitTimedOutError at `timeoutMs`, and with what listeners threw
   * during deliveries since the last wait. */
  waitFor(options: WaitOptions): Promise<JournalEntry[]>;
  /** The calls the journal holds, oldest first, that match `filter` (every call without one), as the library
   * selects them (KestFindJournalJson). */
  calls(filter?: CallFilter): FoundEntry[];
  /** The triggers the journal holds that match `filter`, as `calls` gives the calls. */
  triggers(filter?: TriggerFilter): FoundEntry[];
  /** The ends of deliveries (delivery mode 1) the journal holds that match `filter`, as `calls` gives the
   * calls. */
  deliveries(filter?: DeliveryFilter): FoundEntry[];
  /** Throws an AssertionError (node:assert) unless a call of `name` matching `data` (when given) is journaled,
   * exactly `times` of them with `{times}` (at least 1). The message shows the closest calls, each with every
   * path where it differs (expected and actual), or the calls that matched. */
  assertCalled(name: string, data?: DataPattern, options?: { times?: number }): void;
  /** Throws an AssertionError listing the calls of `name` matching `data` (when given), if any is journaled. */
  assertNotCalled(name: string, data?: DataPattern): void;
  /** Throws an AssertionError unless the journaled calls hold `calls` in this order, other calls between them
   * allowed. The message names the item not found, the call it was looked for after, and the closest calls. */
  assertCalledInOrder(calls: readonly ExpectedCall[]): void;
  /** Compares the journal, numbered from 1 so that the same calls give the same bytes, with the test's
   * snapshot file, __kest_snapshots__/<test file name>/<t.fullName>[.<name>].json beside the test file. A
   * missing file is written (an AssertionError instead when CI is set); KEST_UPDATE_SNAPSHOTS=1 rewrites one
   * that differs; otherwise a difference is an AssertionError with a unified diff. Each file is checked once
   * per process: a test with several snapshots names them. */
  assertJournalSnapshot(t: SnapshotContext, name?: string): void;
  /** The APIs and events the tests reached since the library was loaded or `clearSurface()`. */
  surface(): Surface;
  clearSurface(): void;
  /** 0 or 1 (DeliveryMode); settles once set. Leaving mode 1 drops every delivery not yet made and waits
   * for the running one. Calls of this, `waitForDeliveries` and `reset` run in the order they were made.
   * Mode 1 is refused while log listeners are added (code 'KEST_LOG_LISTENERS_IN_MODE_1'; see onLog). */
  setDeliveryMode(mode: 0 | 1): Promise<void>;
  deliveryMode(): 0 | 1;
  /** Deliveries queued or running now. */
  pendingDeliveries(): number;
  /** Settles once no delivery is queued or running, every listener of theirs having run; resolves at once
   * in mode 0. Rejects with a DeliveriesTimedOutError after `timeoutMs` (default 5000), and otherwise with
   * what listeners threw during deliveries since the last wait (an AggregateError for several). */
  waitForDeliveries(timeoutMs?: number): Promise<void>;
  /** Routes the library's log records to `listener` instead of standard output. Refused in delivery mode 1
   * (an Error with code 'KEST_LOG_LISTENERS_IN_MODE_1'): the library calls it under a lock, so a record
   * logged on the delivery thread and one logged here would wait for each other. */
  onLog(listener: (record: LogRecord) => void): Unsubscribe;
  setLogLevel(level: number | LogLevelName): void;
  /** Receives every event the stand-in binding library forwards: inside the trigger that caused it in mode
   * 0, on the event loop in mode 1. */
  onEvent(listener: (event: ForwardedEvent) => void): Unsubscribe;
  /** Closes every open engine and removes every listener; the library and the delivery mode stay. */
  close(): void;
  [Symbol.dispose](): void;
}

/** The harness over libKestHarness.so, one per library per process. The first load turns poisoning on, or
 * leaves it off with `{poison: false}`; a later load of the same library asking for other poisoning throws a
 * PoisonMismatchError. On the main thread the first load of a library adds an 'exit' listener, ahead of the
 * others, that tells the library not to wait at exit for a delivery whose listener can no longer run (the
 * library then stays loaded until the process ends): the process ends on process.exit(), an uncaught
 * exception or the end of the script, whatever is pending. */
export declare function loadHarness(options?: HarnessOptions): Harness;

/** The library's path, or a HarnessNotFoundError naming every place looked. */
export declare function findHarnessLibrary(options?: LoadOptions): string;

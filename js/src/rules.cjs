// Rules (answers and callbacks chosen by the call) and journal waits: what the caller's options become before
// they reach KestAddRule and KestWaitForJournal, the rule objects addRule returns, and the matching that picks
// out the entries a wait resolves to.
'use strict';

const { describeValue } = require('./locate.cjs');
const { argumentsValue, isPlainObject, jsonValue, parseJson, requireAtLeast, requireInt32, requireText } =
  require('./values.cjs');

const RULE_OPTIONS = ['api', 'when', 'times', 'code', 'result', 'emit'];
const EMIT_OPTIONS = ['event', 'args', 'delayMs'];
const WAIT_OPTIONS = ['count', 'timeoutMs'];
// Every member a journal entry may have: what a wait's filter may name.
const ENTRY_MEMBERS = [
  'seq', 'kind', 'engine', 'fakeEngine', 'name', 'data', 'code', 'arguments', 'delivery', 'delayMs', 'outcome',
  'causedBy', 'rule', 'realCode', 'mock', 'bufferCount',
];
// The entries a timed-out wait shows at most, the newest.
const SHOWN_ENTRIES = 10;

function nameList(names) {
  return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

// Refuses an options object naming anything but `known`, saying which names exist.
function refuseUnknownNames(options, known, what, existing = `the options are ${nameList(known)}`) {
  const unknown = Object.keys(options).filter((name) => !known.includes(name));
  if (unknown.length === 0) return;
  const listed = unknown.map((name) => JSON.stringify(name)).join(', ');
  throw new TypeError(`${what}: unknown option${unknown.length > 1 ? 's' : ''} ${listed}; ${existing}`);
}

function requireOptions(options, what, shape) {
  if (!isPlainObject(options)) throw new TypeError(`${what} takes the options ${shape}, got ${describeValue(options)}`);
}

function emitValue(item, where, requireEvent) {
  if (!isPlainObject(item)) {
    throw new TypeError(`${where} must be an object {${EMIT_OPTIONS.join(', ')}}, got ${describeValue(item)}`);
  }
  refuseUnknownNames(item, EMIT_OPTIONS, where);
  const { event, args, delayMs } = item;
  const emit = { event: requireText(event, `${where}.event`) };
  requireEvent(emit.event);
  if (args !== undefined) emit.args = argumentsValue(args, `${where}.args`);
  if (delayMs !== undefined) emit.delayMs = requireAtLeast(delayMs, 0, `${where}.delayMs`);
  return emit;
}

/**
 * The JSON text of the rule `options` ask for, every value checked as a trigger's arguments are (a member
 * left undefined is no member); `requireEvent(name)` throws for a name that is no event.
 */
function ruleText(options, requireEvent) {
  requireOptions(options, 'addRule', `{${RULE_OPTIONS.join(', ')}}`);
  refuseUnknownNames(options, RULE_OPTIONS, 'addRule');
  const { api, when, times, code, result, emit } = options;
  if (api === undefined) throw new TypeError('addRule needs api, the name of the API whose calls the rule answers');
  const rule = { api: requireText(api, 'api') };
  if (when !== undefined) rule.when = jsonValue(when, 'when', true);
  if (times !== undefined) rule.times = requireAtLeast(times, 1, 'times');
  if (code !== undefined) rule.code = requireInt32(code, 'code');
  if (result !== undefined) rule.result = requireText(result, 'result');
  if (emit !== undefined) {
    if (!Array.isArray(emit) || emit.length === 0) {
      throw new TypeError(`emit must be a non-empty array of {${EMIT_OPTIONS.join(', ')}}, got ${describeValue(emit)}`);
    }
    rule.emit = Array.from(emit, (item, i) => emitValue(item, `emit[${i}]`, requireEvent));
  }
  if (code === undefined && result === undefined && emit === undefined) {
    throw new TypeError('addRule needs at least one of code, result and emit: what the rule answers or causes');
  }
  return JSON.stringify(rule);
}

/** What waitFor's options ask for: the filter (every member but count and timeoutMs), the count, the timeout. */
function waitRequest(options) {
  requireOptions(options, 'waitFor', '{kind, name, data, ..., count, timeoutMs}');
  const existing = `the options are ${nameList(WAIT_OPTIONS)}, and the members of a journal entry: ` +
    nameList(ENTRY_MEMBERS);
  refuseUnknownNames(options, [...WAIT_OPTIONS, ...ENTRY_MEMBERS], 'waitFor', existing);
  const { count = 1, timeoutMs = 5000, ...members } = options;
  requireAtLeast(count, 1, 'count');
  requireAtLeast(timeoutMs, 0, 'timeoutMs');
  const filter = {};
  for (const [name, value] of Object.entries(members)) {
    if (value !== undefined) filter[name] = jsonValue(value, name, true);
  }
  return { filter, count, timeoutMs };
}

// The library's matching: an object pattern matches an object having every member it names, each matching;
// an array pattern an array of its length, element by element; anything else an equal value.
function jsonMatches(pattern, value) {
  if (Array.isArray(pattern)) {
    return Array.isArray(value) && value.length === pattern.length && pattern.every((p, i) => jsonMatches(p, value[i]));
  }
  if (pattern !== null && typeof pattern === 'object') {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
    return Object.entries(pattern).every(([name, p]) => Object.hasOwn(value, name) && jsonMatches(p, value[name]));
  }
  return pattern === value;
}

/** Whether journal entry `entry` matches `filter` as KestWaitForJournal matches it: `data` against the entry's
 * data parsed as JSON. */
function entryMatches(filter, entry) {
  const { data, ...members } = filter;
  if (!jsonMatches(members, entry)) return false;
  if (!Object.hasOwn(filter, 'data')) return true;
  if (entry.data === null) return data === null;
  const parsed = parseJson(entry.data);
  return parsed !== undefined && jsonMatches(data, parsed);
}

/** The Error a wait rejects with at its timeout: what the journal holds of the name waited for (of the kind,
 * without a name), the newest last. */
function waitTimedOut({ filter, count, timeoutMs }, entries) {
  const matched = entries.filter((entry) => entryMatches(filter, entry)).length;
  let related = entries;
  let of = '';
  if (typeof filter.name === 'string') {
    related = entries.filter((entry) => entry.name === filter.name);
    of = ` named ${JSON.stringify(filter.name)}`;
  } else if (typeof filter.kind === 'string') {
    related = entries.filter((entry) => entry.kind === filter.kind);
    of = ` of kind ${JSON.stringify(filter.kind)}`;
  }
  let message = `waitFor: ${matched} of ${count} journal entries matching ${JSON.stringify(filter)} after ` +
    `${timeoutMs} ms; the journal holds ${related.length} entr${related.length === 1 ? 'y' : 'ies'}${of}`;
  if (related.length > SHOWN_ENTRIES) message += `, the newest ${SHOWN_ENTRIES}`;
  for (const entry of related.slice(-SHOWN_ENTRIES)) message += `\n  ${JSON.stringify(entry)}`;
  const error = new Error(message);
  error.code = 'KEST_TIMED_OUT';
  error.entries = related;
  return error;
}

/** A rule as addRule added it: its id, and what the library lists of it, read when asked. */
class Rule {
  #harness;

  constructor(harness, id) {
    this.#harness = harness;
    this.id = id;
  }

  /** The calls it applied to. */
  get hits() {
    return this.#listing().hits;
  }

  /** The calls it still applies to (0 once spent), or null for a rule without times. */
  get remaining() {
    return this.#listing().remaining;
  }

  /** The rule as the library holds it. */
  get rule() {
    return this.#listing().rule;
  }

  /** Removes the rule: true, or false when it was no longer listed. */
  remove() {
    return this.#harness._removeRule(this.id);
  }

  #listing() {
    const listed = this.#harness.rules().find((rule) => rule.id === this.id);
    if (listed !== undefined) return listed;
    const error = new Error(`rule ${this.id} is no longer listed: removed, or cleared by clearRules() or reset()`);
    error.code = 'KEST_RULE_GONE';
    throw error;
  }
}

module.exports = { Rule, entryMatches, ruleText, waitRequest, waitTimedOut };

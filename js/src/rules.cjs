// Rules (answers and callbacks chosen by the call) and journal waits: what the caller's options become before
// they reach KestAddRule and KestWaitForJournal, the rule objects addRule returns, and what a wait that timed
// out shows of the journal.
'use strict';

const { ENTRY_MEMBERS, filterOf } = require('./journal.cjs');
const { describeValue } = require('./locate.cjs');
const {
  argumentsValue,
  isPlainObject,
  nameList,
  patternValue,
  refuseUnknownNames,
  requireAtLeast,
  requireInt32,
  requireOptions,
  requireText,
} = require('./values.cjs');

const RULE_OPTIONS = ['api', 'when', 'times', 'code', 'result', 'emit'];
const EMIT_OPTIONS = ['event', 'args', 'delayMs'];
const WAIT_OPTIONS = ['count', 'timeoutMs'];
// The entries a timed-out wait shows at most, the newest.
const SHOWN_ENTRIES = 10;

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
  if (when !== undefined) rule.when = patternValue(when, 'when');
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
  return { filter: filterOf(members), count, timeoutMs };
}

/** The Error a wait rejects with at its timeout: what the journal holds of the name waited for (of the kind,
 * without a name), the newest last. `find(filter)` answers the entries a filter selects. */
function waitTimedOut({ filter, count, timeoutMs }, find) {
  const matched = find(filter).length;
  let related = {};
  let of = '';
  if (typeof filter.name === 'string') {
    related = { name: filter.name };
    of = ` named ${JSON.stringify(filter.name)}`;
  } else if (typeof filter.kind === 'string') {
    related = { kind: filter.kind };
    of = ` of kind ${JSON.stringify(filter.kind)}`;
  }
  const entries = find(related);
  let message = `waitFor: ${matched} of ${count} journal entries matching ${JSON.stringify(filter)} after ` +
    `${timeoutMs} ms; the journal holds ${entries.length} entr${entries.length === 1 ? 'y' : 'ies'}${of}`;
  if (entries.length > SHOWN_ENTRIES) message += `, the newest ${SHOWN_ENTRIES}`;
  for (const entry of entries.slice(-SHOWN_ENTRIES)) message += `\n  ${JSON.stringify(entry)}`;
  const error = new Error(message);
  error.code = 'KEST_TIMED_OUT';
  error.entries = entries;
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

module.exports = { Rule, ruleText, waitRequest, waitTimedOut };

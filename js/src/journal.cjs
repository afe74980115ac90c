// Checking what the binding layer did: the journal filters the caller's options become, the entries
// KestFindJournalJson selects with them shown as plain objects, and the assertions over them. The library
// selects entries and says where the closest ones differ (KestNearMissJson); this file builds filters and
// words what the library answers.
'use strict';

const { AssertionError } = require('node:assert');

const { describeValue } = require('./locate.cjs');
const {
  jsonValue,
  nameList,
  parseJson,
  patternValue,
  refuseUnknownNames,
  requireAtLeast,
  requireOptions,
  requireText,
} = require('./values.cjs');

// Every member a journal entry may have: what a filter may name.
const ENTRY_MEMBERS = [
  'seq', 'kind', 'engine', 'fakeEngine', 'name', 'data', 'code', 'arguments', 'delivery', 'delayMs', 'outcome',
  'causedBy', 'rule', 'realCode', 'mock', 'bufferCount', 'inCallback', 'callbackUs',
];
// The members an entry of each kind may have, but its kind: what calls(), triggers() and deliveries() take.
// `inCallback`: a call made from inside a callback; `callbackUs`: how long the callback a trigger (mode 0) or a
// delivery (mode 1) ran took.
const KIND_MEMBERS = {
  call: ['seq', 'engine', 'name', 'data', 'code', 'realCode', 'mock', 'bufferCount', 'rule', 'inCallback'],
  trigger: ['seq', 'engine', 'fakeEngine', 'name', 'data', 'code', 'arguments', 'delivery', 'delayMs', 'causedBy',
    'rule', 'callbackUs'],
  delivery: ['seq', 'engine', 'fakeEngine', 'name', 'data', 'code', 'arguments', 'delivery', 'delayMs', 'outcome',
    'causedBy', 'rule', 'callbackUs'],
};
// A value longer than this, as JSON, is shown cut short in a failure message.
const SHOWN_LENGTH = 80;

/** The filter `members` ask for, as KestFindJournalJson and KestWaitForJournal take it: each member checked as a
 * JSON value (`data` as the value the entry's parsed data must match); a member left undefined is no member. */
function filterOf(members) {
  const filter = {};
  for (const [name, value] of Object.entries(members)) {
    if (value === undefined) continue;
    filter[name] = name === 'data' ? patternValue(value, name) : jsonValue(value, name, true);
  }
  return filter;
}

/** The filter of `calls(options)` (and triggers, deliveries): the options name members of an entry of `kind`. */
function kindFilter(kind, what, options = {}) {
  const known = KIND_MEMBERS[kind];
  requireOptions(options, what, `{${known.join(', ')}} (the members the ${kind} entries must match)`);
  refuseUnknownNames(options, known, what, `a ${kind} entry has ${nameList(known)}`);
  return { kind, ...filterOf(options) };
}

/** A journal entry as calls() and the others give it: its members, `data` parsed (the text itself when it is
 * not JSON; null stays null), and the entry as the journal holds it. */
function entryView(entry) {
  return { ...entry, data: parsedData(entry.data), entry };
}

function parsedData(text) {
  if (text === null) return null;
  const parsed = parseJson(text);
  return parsed === undefined ? text : parsed;
}

// ---- The assertions ----

/** One call the caller expects: the filter, and how a message names it. */
function expectedCall(name, data, where) {
  requireText(name, `${where}name`);
  const filter = { kind: 'call', name };
  let shown = name;
  if (data !== undefined) {
    filter.data = patternValue(data, `${where}data`);
    shown += ` with data ${shortJson(filter.data)}`;
  }
  return { filter, shown };
}

function assertCalled(harness, name, data, options = {}) {
  const expected = expectedCall(name, data, '');
  requireOptions(options, 'assertCalled', '{times}');
  refuseUnknownNames(options, ['times'], 'assertCalled');
  const { times } = options;
  if (times !== undefined && requireAtLeast(times, 0, 'times') === 0) {
    throw new RangeError('times must be at least 1, got 0: assertNotCalled checks that no call matched');
  }
  const found = harness._findJournal(expected.filter);
  if (found.length === 0) {
    const many = times === undefined ? 'a call' : `${callCount(times)}`;
    fail(`expected ${many} of ${expected.shown}, but none matched${closest(harness, expected.filter)}`);
  }
  if (times !== undefined && found.length !== times) {
    fail(`expected ${callCount(times)} of ${expected.shown}, but ${found.length} matched:${entryLines(found)}`);
  }
}

function assertNotCalled(harness, name, data) {
  const expected = expectedCall(name, data, '');
  const found = harness._findJournal(expected.filter);
  if (found.length > 0) fail(`expected no call of ${expected.shown}, but ${found.length} matched:${entryLines(found)}`);
}

/** Each expected call in turn must match a call after the one the previous matched (the first such). */
function assertCalledInOrder(harness, expectedCalls) {
  if (!Array.isArray(expectedCalls) || expectedCalls.length === 0) {
    throw new TypeError('assertCalledInOrder takes a non-empty array of calls, each a name or [name, data], got ' +
      `${Array.isArray(expectedCalls) ? 'an empty array' : describeValue(expectedCalls)}`);
  }
  const items = Array.from(expectedCalls, (item, i) => orderItem(item, `calls[${i}]`));
  const listing = items.map(({ shown }, i) => `\n  ${i + 1}. ${shown}`).join('');
  let previous;
  items.forEach((item, i) => {
    const found = harness._findJournal(item.filter);
    const next = found.find((entry) => previous === undefined || entry.seq > previous.seq);
    if (next !== undefined) {
      previous = next;
      return;
    }
    let message = `expected these calls in this order:${listing}\nbut no call matched item ${i + 1}`;
    if (previous !== undefined) message += ` after ${entryLine(previous)}, which matched item ${i}`;
    if (found.length > 0) message += `; calls matching item ${i + 1} came only before:${entryLines(found)}`;
    const misses = harness._nearMisses(item.filter).filter(({ differences }) => differences.length > 0);
    if (misses.length > 0) message += `\nthe closest to item ${i + 1}:${nearMissLines(misses)}`;
    fail(message);
  });
}

function orderItem(item, where) {
  if (typeof item === 'string') return expectedCall(item, undefined, `${where}: `);
  if (!Array.isArray(item) || item.length < 1 || item.length > 2) {
    throw new TypeError(`${where} must be a name or [name, data], got ` +
      `${Array.isArray(item) ? `an array of ${item.length}` : describeValue(item)}`);
  }
  return expectedCall(item[0], item[1], `${where}: `);
}

// ---- Wording ----

function fail(message) {
  throw new AssertionError({ message });
}

function callCount(times) {
  return `${times} call${times === 1 ? '' : 's'}`;
}

// What the library's near misses to `filter` show, or that there is nothing to show.
function closest(harness, filter) {
  const misses = harness._nearMisses(filter);
  if (misses.length === 0) return '; the journal holds no entries';
  return `; the closest:${nearMissLines(misses)}`;
}

function nearMissLines(misses) {
  return misses.map(({ entry, differences }) => `\n  ${entryLine(entry)}${differences.map(differenceLine).join('')}`)
    .join('');
}

function differenceLine({ path, expected, actual }) {
  const got = actual === undefined ? 'missing' : `got ${shortJson(actual)}`;
  return `\n    ${path}: expected ${expected === undefined ? 'nothing' : shortJson(expected)}, ${got}`;
}

function entryLines(entries) {
  return entries.map((entry) => `\n  ${entryLine(entry)}`).join('');
}

// "call #12 RtcEngine_enterChannel {"channel":"hall"} answered 0"
function entryLine(entry) {
  const outcome = entry.outcome === undefined ? '' : ` (${entry.outcome})`;
  const data = shortJson(parsedData(entry.data));
  return `${entry.kind} #${entry.seq} ${entry.name} ${data} answered ${entry.code}${outcome}`;
}

function shortJson(value) {
  const text = JSON.stringify(value);
  if (text.length <= SHOWN_LENGTH) return text;
  return `${text.slice(0, SHOWN_LENGTH - 20)}... (${text.length} characters)`;
}

module.exports = {
  ENTRY_MEMBERS,
  assertCalled,
  assertCalledInOrder,
  assertNotCalled,
  entryView,
  filterOf,
  kindFilter,
};

// The checks every value of the package's callers goes through before it reaches C: texts C would cut short
// at a NUL, integers C would wrap, and values JSON would silently change.
'use strict';

const { describeValue } = require('./locate.cjs');

const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;
const UINT32_MAX = 2 ** 32 - 1;
const EMPTY_DATA = '{}';

// The arguments of drawn events (randomEvents), each with the JSON text the library wrote for it: only that
// text carries every value exactly (integers past 2**53, -0), so a trigger sends it as it stands. The objects
// are frozen, so that the text always says what the object shows.
const exactArguments = new WeakMap();

function requireText(value, what) {
  if (typeof value !== 'string') throw new TypeError(`${what} must be a string, got ${describeValue(value)}`);
  // C would stop reading at the NUL and act on a shorter text than the caller wrote.
  if (value.includes('\0')) throw new TypeError(`${what} must not contain a NUL character`);
  return value;
}

function isPlainObject(value) {
  if (value === null || typeof value !== 'object') return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/**
 * The JSON value of `value`, refusing what JSON.stringify would silently change: a number JSON cannot carry
 * (NaN, the infinities), a function, symbol or BigInt, an object that is neither plain nor an array (a Map
 * would become {}), a hole or undefined in an array (null), a cycle. A Uint8Array is its bytes' array.
 * `chosen` is for a trigger's arguments, where a value left out gets its fixed value and a text reaches C:
 * an undefined member is refused there too (elsewhere it is left out, as JSON.stringify does), and so is a
 * text or name holding a NUL, at any depth.
 */
function jsonValue(value, where, chosen, seen = new Set()) {
  switch (typeof value) {
    case 'string':
      if (chosen && value.includes('\0')) throw new TypeError(`${where} must not contain a NUL character`);
      return value;
    case 'boolean':
      return value;
    case 'number':
      if (!Number.isFinite(value)) throw new TypeError(`${where} is ${value}, which JSON cannot carry`);
      return value;
    case 'object':
      break;
    default:
      throw new TypeError(`${where} is ${describeValue(value)}, which JSON cannot carry`);
  }
  if (value === null) return null;
  if (value instanceof Uint8Array) return Array.from(value);
  if (seen.has(value)) throw new TypeError(`${where} refers back to an object that holds it`);
  const isArray = Array.isArray(value);
  if (!isArray && !isPlainObject(value)) {
    const kind = value.constructor?.name ? `a ${value.constructor.name}` : 'an object';
    throw new TypeError(`${where} is ${kind}, not a plain object, an array or a Uint8Array`);
  }
  seen.add(value);
  try {
    if (isArray) return Array.from(value, (item, i) => jsonValue(item, `${where}[${i}]`, chosen, seen));
    const members = {};
    for (const [name, item] of Object.entries(value)) {
      if (item === undefined && !chosen) continue;
      if (chosen && name.includes('\0')) {
        throw new TypeError(`${where} has a member name with a NUL character: ${JSON.stringify(name)}`);
      }
      members[name] = jsonValue(item, `${where}.${name}`, chosen, seen);
    }
    return members;
  } finally {
    seen.delete(value);
  }
}

// The JSON text sent with a call: a string as it stands (so that a malformed text can be sent on purpose),
// an object or array as its JSON text, nothing as "{}".
function dataText(data) {
  if (data === undefined) return EMPTY_DATA;
  if (typeof data === 'string') return requireText(data, 'data');
  if (data !== null && typeof data === 'object') return JSON.stringify(jsonValue(data, 'data', false));
  throw new TypeError(`data must be a string or an object, got ${describeValue(data)}`);
}

// A callback's arguments, by parameter name: a trigger's, or an emit's in a rule.
function argumentsValue(args, where) {
  if (exactArguments.has(args)) {
    // Built into a larger JSON text, a drawn value would lose what JSON.stringify cannot write (a BigInt, -0).
    throw new TypeError(`${where} are a drawn event's arguments, which only a trigger sends exactly as drawn`);
  }
  if (!isPlainObject(args)) {
    throw new TypeError(`${where} must be an object of parameter values, got ${describeValue(args)}`);
  }
  return jsonValue(args, where, true);
}

function argumentsText(args, where) {
  return exactArguments.get(args) ?? JSON.stringify(argumentsValue(args, where));
}

// A count or duration that must be an int32 of at least `least`.
function requireAtLeast(value, least, what) {
  if (requireInt32(value, what) < least) {
    const expected = least === 0 ? 'must not be negative' : `must be at least ${least}`;
    throw new RangeError(`${what} ${expected}, got ${value}`);
  }
  return value;
}

function requireUint32(value, what) {
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new TypeError(`${what} must be an integer, got ${describeValue(value)}`);
  }
  if (value < 0 || value > UINT32_MAX) throw new RangeError(`${what} ${value} is outside 0..${UINT32_MAX}`);
  return value;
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

/**
 * A pattern matched against data parsed as JSON (a filter's `data`, a rule's `when`): the value it must match.
 * A string there would be the JSON text of that value and would match nothing the binding sends: refused.
 */
function patternValue(value, where) {
  if (typeof value === 'string') {
    throw new TypeError(`${where} is matched against the data parsed as JSON: give the value it must match (an ` +
      `object, array, number, ...), not a JSON text; got ${describeValue(value)}`);
  }
  return jsonValue(value, where, true);
}

function nameList(names) {
  return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

function requireOptions(options, what, shape) {
  if (!isPlainObject(options)) throw new TypeError(`${what} takes the options ${shape}, got ${describeValue(options)}`);
}

// Refuses an options object naming anything but `known`, saying which names exist.
function refuseUnknownNames(options, known, what, existing = `the options are ${nameList(known)}`) {
  const unknown = Object.keys(options).filter((name) => !known.includes(name));
  if (unknown.length === 0) return;
  const listed = unknown.map((name) => JSON.stringify(name)).join(', ');
  throw new TypeError(`${what}: unknown option${unknown.length > 1 ? 's' : ''} ${listed}; ${existing}`);
}

// Refuses arguments past those a function takes, which it would otherwise leave unread.
function refuseExtraArguments(extra, what, takes) {
  if (extra.length > 0) {
    throw new TypeError(`${what} takes ${takes}; ${extra.length} more argument${extra.length > 1 ? 's' : ''} given`);
  }
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

module.exports = {
  EMPTY_DATA,
  INT32_MAX,
  argumentsText,
  argumentsValue,
  dataText,
  exactArguments,
  isPlainObject,
  jsonValue,
  nameList,
  parseJson,
  patternValue,
  refuseExtraArguments,
  refuseUnknownNames,
  requireAtLeast,
  requireInt32,
  requireOptions,
  requireText,
  requireUint32,
};

// Drawn events: the text KestRandomEventJson writes, {"args":{...},"event":NAME}, read without losing a
// value. JSON.parse would round an integer past 2**53 (a uint64 at its edge) to another one, so integers
// beyond Number.MAX_SAFE_INTEGER become BigInts; the arguments keep the exact text the library wrote, which
// is what a trigger sends.
'use strict';

const { exactArguments } = require('./values.cjs');

const NUMBER = /-?(?:0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/y;
const WHITESPACE = ' \t\n\r';

/** Reads one JSON text: `{value, spans}`, spans giving the [start, end) of each top-level member's value. */
function parseExact(text) {
  let at = 0;
  const spans = new Map();

  const fail = (what) => {
    throw new Error(`the harness library wrote a drawn event that is not JSON: ${what} at offset ${at}`);
  };
  const skipSpace = () => {
    while (at < text.length && WHITESPACE.includes(text[at])) at += 1;
  };
  const expect = (character) => {
    skipSpace();
    if (text[at] !== character) fail(`expected ${JSON.stringify(character)}`);
    at += 1;
  };

  function string() {
    const start = at;
    at += 1;
    while (at < text.length && text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
    if (at >= text.length) fail('an unterminated string');
    at += 1;
    return JSON.parse(text.slice(start, at));
  }

  function number() {
    NUMBER.lastIndex = at;
    const match = NUMBER.exec(text);
    if (match === null) fail('an unexpected character');
    at = NUMBER.lastIndex;
    const [token, fraction, exponent] = match;
    const value = Number(token);
    if (fraction === undefined && exponent === undefined && !Number.isSafeInteger(value)) return BigInt(token);
    return value;
  }

  function literal() {
    for (const [word, value] of [['true', true], ['false', false], ['null', null]]) {
      if (text.startsWith(word, at)) {
        at += word.length;
        return value;
      }
    }
    return number();
  }

  function members(depth) {
    const object = {};
    skipSpace();
    if (text[at] === '}') {
      at += 1;
      return object;
    }
    for (;;) {
      skipSpace();
      if (text[at] !== '"') fail('expected a member name');
      const name = string();
      expect(':');
      skipSpace();
      const start = at;
      // defineProperty: a member named __proto__ is a member like any other.
      Object.defineProperty(object, name, { value: value(depth + 1), enumerable: true, writable: true,
        configurable: true });
      if (depth === 0) spans.set(name, [start, at]);
      skipSpace();
      if (text[at] === '}') {
        at += 1;
        return object;
      }
      expect(',');
    }
  }

  function elements(depth) {
    const array = [];
    skipSpace();
    if (text[at] === ']') {
      at += 1;
      return array;
    }
    for (;;) {
      array.push(value(depth + 1));
      skipSpace();
      if (text[at] === ']') {
        at += 1;
        return array;
      }
      expect(',');
    }
  }

  function value(depth) {
    skipSpace();
    switch (text[at]) {
      case '{':
        at += 1;
        return members(depth);
      case '[':
        at += 1;
        return elements(depth);
      case '"':
        return string();
      default:
        return literal();
    }
  }

  const parsed = value(0);
  skipSpace();
  if (at !== text.length) fail('text after the value');
  return { value: parsed, spans };
}

function deepFreeze(value) {
  if (value !== null && typeof value === 'object') {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

/** The drawn event `text` is, `index` its place in the sequence: `{index, event, args}`, all frozen, `args`
 * sent by a trigger as the library wrote it. */
function drawnEvent(text, index) {
  const { value, spans } = parseExact(text);
  const { event, args } = value ?? {};
  if (typeof event !== 'string' || args === null || typeof args !== 'object' || Array.isArray(args)) {
    throw new Error(`the harness library wrote a drawn event without an event name and arguments: ${text}`);
  }
  const [start, end] = spans.get('args');
  exactArguments.set(deepFreeze(args), text.slice(start, end));
  return Object.freeze({ index, event, args });
}

module.exports = { drawnEvent, parseExact };

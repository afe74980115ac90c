// Where the harness library is looked for, in order.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const LIBRARY_FILE = 'libKestHarness.so';

const PACKAGE_DIR = path.resolve(__dirname, '..');
const SYSTEM_LIBRARY_DIRS = ['/usr/local/lib', '/usr/lib'];

/**
 * The places to look. An explicit path, or else KEST_HARNESS_LIBRARY, is the only candidate: a library
 * named on purpose that is missing must be an error, not a silent fall-back to some other build.
 */
function libraryCandidates(options = {}) {
  if (options === null || typeof options !== 'object') {
    throw new TypeError(`options must be an object such as {path}, got ${describeValue(options)}`);
  }
  const { path: explicit, env = process.env } = options;
  if (env === null || typeof env !== 'object') {
    throw new TypeError(`env must be an object, got ${describeValue(env)}`);
  }
  if (explicit !== undefined) {
    if (typeof explicit !== 'string' || explicit === '') {
      throw new TypeError(`path must be a non-empty string, got ${describeValue(explicit)}`);
    }
    return [path.resolve(explicit)];
  }
  if (env.KEST_HARNESS_LIBRARY) return [path.resolve(env.KEST_HARNESS_LIBRARY)];
  const candidates = [];
  if (env.KEST_PREFIX) candidates.push(path.resolve(env.KEST_PREFIX, 'lib', LIBRARY_FILE));
  candidates.push(path.resolve(PACKAGE_DIR, '..', 'build', 'default', 'debug', LIBRARY_FILE));
  for (const dir of SYSTEM_LIBRARY_DIRS) candidates.push(path.join(dir, LIBRARY_FILE));
  return candidates;
}

const FIND_OPTIONS = ['path', 'env'];

/**
 * The first candidate that exists as a file; throws an Error naming every place looked at otherwise. Takes
 * {path, env}: any other option is refused, as a name it would otherwise not act on.
 */
function findHarnessLibrary(options = {}) {
  if (options !== null && typeof options === 'object') {
    const unknown = Object.keys(options).filter((name) => !FIND_OPTIONS.includes(name));
    if (unknown.length > 0) {
      const listed = unknown.map((name) => JSON.stringify(name)).join(', ');
      throw new TypeError(
        `findHarnessLibrary: unknown option${unknown.length > 1 ? 's' : ''} ${listed}; the options are path and env`,
      );
    }
  }
  return firstCandidate(options);
}

// findHarnessLibrary's search, for callers that took their own options apart already.
function firstCandidate(options) {
  const candidates = libraryCandidates(options);
  const found = candidates.find((candidate) => fs.statSync(candidate, { throwIfNoEntry: false })?.isFile());
  if (found !== undefined) return found;
  const error = new Error(
    `${LIBRARY_FILE} not found; looked in:\n${candidates.map((c) => `  ${c}`).join('\n')}\n` +
      'Build the KestHarness target, set KEST_HARNESS_LIBRARY or KEST_PREFIX, or pass {path}.',
  );
  error.code = 'KEST_HARNESS_NOT_FOUND';
  error.searched = candidates;
  throw error;
}

function describeValue(value) {
  if (value === null || value === undefined) return String(value);
  if (typeof value === 'string') return `string ${JSON.stringify(value)}`;
  if (typeof value === 'object') return Array.isArray(value) ? 'an array' : 'an object';
  return `${typeof value} ${String(value)}`;
}

module.exports = { LIBRARY_FILE, describeValue, findHarnessLibrary, firstCandidate, libraryCandidates };

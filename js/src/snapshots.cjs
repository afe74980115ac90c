// Journal snapshots: the file a test keeps of its journal beside the test file, and the journal now compared
// with it. The file holds exactly the bytes KestJournalSnapshotJson answers: one format for every package.
'use strict';

const { AssertionError } = require('node:assert');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath } = require('node:url');

const { describeValue } = require('./locate.cjs');
const { requireText } = require('./values.cjs');

const SNAPSHOT_DIR = '__kest_snapshots__';
const PACKAGE_DIR = path.resolve(__dirname, '..');
// The package's own files, skipped when the stack is searched for the test's file.
const PACKAGE_SOURCES = path.join(PACKAGE_DIR, 'src') + path.sep;
const PACKAGE_ENTRIES = ['index.cjs', 'index.js'].map((file) => path.join(PACKAGE_DIR, file));
// Past this many characters a name is cut and a hash of the whole name added: a file name holds 255 bytes.
const LONGEST_NAME = 100;
const HASH_LENGTH = 12;
const CONTEXT_LINES = 3;
// Past this many line pairs the changed middle of two texts is shown removed then added, not aligned.
const LONGEST_ALIGNMENT = 4_000_000;

// The snapshot files this process has checked, each with the test and name that checked it.
const checked = new Map();

/**
 * The snapshot file of test context `t` and snapshot `name` (optional): beside the test's file,
 * __kest_snapshots__/<the file's name>/<t.fullName>[.<name>].json, both names kept to letters, digits, '_'
 * and '-'. The test's file is t.filePath when the context has one (Node.js 22), else the file that called
 * the package, from the stack.
 */
function snapshotFile(t, name) {
  if (t === null || typeof t !== 'object') {
    throw new TypeError(`assertJournalSnapshot takes the test's context (the t of test('...', (t) => ...)), got ` +
      describeValue(t));
  }
  if (typeof t.fullName !== 'string') {
    throw new TypeError("assertJournalSnapshot: the test context has no fullName, which names the test's " +
      'snapshot (Node.js 20.16 or later gives it; a context of your own can carry one)');
  }
  const testName = fileName(t.fullName, 'the test\'s full name');
  const suffix = name === undefined ? '' : `.${fileName(requireText(name, 'name'), 'the snapshot name')}`;
  const testFile = t.filePath === undefined ? callerFile() : requireText(t.filePath, 'the context\'s filePath');
  const label = JSON.stringify(t.fullName) + (name === undefined ? '' : `, name ${JSON.stringify(name)}`);
  return {
    file: path.join(path.dirname(testFile), SNAPSHOT_DIR, path.basename(testFile), `${testName}${suffix}.json`),
    label,
  };
}

// A name kept to letters, digits, '_' and '-' (each run of other characters one '_'), cut when long.
function fileName(name, what) {
  const kept = name.replace(/[^\p{L}\p{N}_-]+/gu, '_').replace(/^_+|_+$/g, '');
  if (kept === '') {
    throw new RangeError(`${what} ${JSON.stringify(name)} has no letter or digit to name a snapshot file with`);
  }
  if (kept.length <= LONGEST_NAME) return kept;
  const hash = crypto.createHash('sha256').update(name).digest('hex').slice(0, HASH_LENGTH);
  return `${kept.slice(0, LONGEST_NAME - HASH_LENGTH - 1)}-${hash}`;
}

// The first file on the stack that is not the package's own.
function callerFile() {
  const { prepareStackTrace, stackTraceLimit } = Error;
  let sites;
  try {
    Error.prepareStackTrace = (_, callSites) => callSites;
    Error.stackTraceLimit = 50;
    const holder = {};
    Error.captureStackTrace(holder, callerFile);
    sites = holder.stack;
  } finally {
    Error.prepareStackTrace = prepareStackTrace;
    Error.stackTraceLimit = stackTraceLimit;
  }
  for (const site of sites) {
    let file = site.getFileName();
    if (file === undefined || file === null || file.startsWith('node:')) continue;
    if (file.startsWith('file:')) file = fileURLToPath(file);
    if (!file.startsWith(PACKAGE_SOURCES) && !PACKAGE_ENTRIES.includes(file)) return file;
  }
  throw new Error("assertJournalSnapshot cannot tell which file the test is in: no caller's file is on the " +
    'stack; pass a context with the test file as its filePath');
}

/**
 * Compares `text`, the journal now, with the snapshot file of `t` and `name`: passes when they are the same
 * bytes, writes a missing file (unless CI is set), rewrites a differing one when KEST_UPDATE_SNAPSHOTS=1, and
 * otherwise throws an AssertionError with a unified diff. `readSnapshot()` gives the text.
 */
function checkSnapshot(t, name, readSnapshot, env = process.env) {
  const { file, label } = snapshotFile(t, name);
  const update = updateRequested(env);
  const earlier = checked.get(file);
  if (earlier !== undefined) {
    throw new Error(`assertJournalSnapshot: the snapshot file ${file} was checked already in this process, for ` +
      `${earlier}: give each snapshot of one test a name of its own`);
  }
  checked.set(file, label);
  const text = readSnapshot();
  const stored = readIfExists(file);
  if (stored === undefined) {
    if (env.CI) {
      throw new AssertionError({
        message: `journal snapshot ${file} does not exist, and CI is set: a new snapshot is written only outside ` +
          'CI; run the test there and keep the file with the test',
      });
    }
    write(file, text);
    return;
  }
  if (stored.equals(Buffer.from(text, 'utf8'))) return;
  if (update) {
    write(file, text);
    return;
  }
  throw new AssertionError({
    message: `journal snapshot ${file} differs from the journal now (KEST_UPDATE_SNAPSHOTS=1 rewrites it):\n` +
      unifiedDiff(stored.toString('utf8'), text, `${file} (stored)`, 'the journal now'),
  });
}

function updateRequested(env) {
  const value = env.KEST_UPDATE_SNAPSHOTS;
  if (value === undefined || value === '' || value === '0') return false;
  if (value === '1') return true;
  throw new RangeError(`KEST_UPDATE_SNAPSHOTS must be 1 (rewrite the snapshots that differ) or 0, got ` +
    JSON.stringify(value));
}

function readIfExists(file) {
  try {
    return fs.readFileSync(file);
  } catch (error) {
    if (error.code === 'ENOENT') return undefined;
    throw error;
  }
}

// Written whole or not at all: a test run stopped halfway leaves no cut file behind.
function write(file, text) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const temporary = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(temporary, text);
  fs.renameSync(temporary, file);
}

// ---- A line diff ----

/** The unified diff (three lines of context) that turns text `from` into text `to`. */
function unifiedDiff(from, to, fromName, toName) {
  const operations = lineOperations(lines(from), lines(to));
  const hunks = [];
  let hunk;
  operations.forEach((operation, i) => {
    if (operation.kind === ' ') return;
    const start = Math.max(0, i - CONTEXT_LINES);
    if (hunk === undefined || start > hunk.end) {
      hunk = { start, end: i + 1 };
      hunks.push(hunk);
    }
    hunk.end = Math.min(operations.length, i + 1 + CONTEXT_LINES);
  });
  let diff = `--- ${fromName}\n+++ ${toName}`;
  for (const { start, end } of hunks) {
    const shown = operations.slice(start, end);
    const removed = shown.filter(({ kind }) => kind !== '+').length;
    const added = shown.filter(({ kind }) => kind !== '-').length;
    const fromLine = operations.slice(0, start).filter(({ kind }) => kind !== '+').length;
    const toLine = operations.slice(0, start).filter(({ kind }) => kind !== '-').length;
    diff += `\n@@ -${range(fromLine, removed)} +${range(toLine, added)} @@`;
    for (const { kind, line } of shown) diff += `\n${kind}${line}`;
  }
  return diff;
}

function lines(text) {
  const all = text.split('\n');
  if (all.at(-1) === '') all.pop();
  return all;
}

// A hunk's range: its first line counted from 1 and its length (an empty range starts at the line before).
function range(before, length) {
  return `${length === 0 ? before : before + 1},${length}`;
}

// Kept (' '), removed ('-') and added ('+') lines, in order: the common start and end kept, the middle
// aligned on a longest common subsequence.
function lineOperations(a, b) {
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head += 1;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) {
    tail += 1;
  }
  const keep = (line) => ({ kind: ' ', line });
  const middle = alignedMiddle(a.slice(head, a.length - tail), b.slice(head, b.length - tail));
  return [...a.slice(0, head).map(keep), ...middle, ...a.slice(a.length - tail).map(keep)];
}

function alignedMiddle(a, b) {
  const removed = (line) => ({ kind: '-', line });
  const added = (line) => ({ kind: '+', line });
  if (a.length * b.length > LONGEST_ALIGNMENT) return [...a.map(removed), ...b.map(added)];
  // common[i * width + j]: the longest common subsequence of a[i..] and b[j..].
  const width = b.length + 1;
  const common = new Uint32Array((a.length + 1) * width);
  for (let i = a.length - 1; i >= 0; i -= 1) {
    for (let j = b.length - 1; j >= 0; j -= 1) {
      common[i * width + j] = a[i] === b[j]
        ? common[(i + 1) * width + j + 1] + 1
        : Math.max(common[(i + 1) * width + j], common[i * width + j + 1]);
    }
  }
  const operations = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    if (a[i] === b[j]) {
      operations.push({ kind: ' ', line: a[i] });
      i += 1;
      j += 1;
    } else if (common[(i + 1) * width + j] >= common[i * width + j + 1]) {
      operations.push(removed(a[i]));
      i += 1;
    } else {
      operations.push(added(b[j]));
      j += 1;
    }
  }
  return [...operations, ...a.slice(i).map(removed), ...b.slice(j).map(added)];
}

module.exports = { checkSnapshot, unifiedDiff };

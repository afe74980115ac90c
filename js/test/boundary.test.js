// What the package refuses before anything reaches C, and how it reports a library it cannot find or load.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { findHarnessLibrary, loadHarness } from '../index.js';

const kest = loadHarness();
const engine = kest.createEngine();
const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const QUERY = 'RtcEngine_queryHardwareEncoderAvailable';
const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';
const INFO = 'MediaRecorderObserver_onRecorderInfoUpdated';

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kest-js-'));
after(() => {
  engine.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});
afterEach(() => kest.reset());

test('bad arguments throw before anything reaches the library', () => {
  const cases = [
    ['call: a number as name', () => engine.call(42), TypeError],
    ['call: null as name', () => engine.call(null, {}), TypeError],
    ['call: a name with a NUL', () => engine.call(`${QUERY}\0tail`), TypeError],
    ['call: a number as data', () => engine.call(QUERY, 5), TypeError],
    ['call: null as data', () => engine.call(QUERY, null), TypeError],
    ['call: data with a BigInt', () => engine.call(QUERY, { n: 1n }), TypeError],
    ['call: a data text with a NUL', () => engine.call(QUERY, '{}\0'), TypeError],
    ['trigger: no event', () => engine.trigger(undefined), TypeError],
    ['trigger: a symbol as event', () => engine.trigger(Symbol('event')), TypeError],
    ['mockResult: a number as name', () => kest.mockResult(1, 'text'), TypeError],
    ['mockResult: an object as result', () => kest.mockResult(QUERY, { result: 1 }), TypeError],
    ['mockResultOnce: no result', () => kest.mockResultOnce(QUERY), TypeError],
    ['mockResult: a text with a NUL', () => kest.mockResult(QUERY, 'a\0b'), TypeError],
    ['mockResultOnce: a text with a NUL', () => kest.mockResultOnce(QUERY, '{"result":1}\0'), TypeError],
    ['trigger: a data text with a NUL', () => engine.trigger(JOINED, '{}\0'), TypeError],
    ['trigger: an argument text with a NUL', () => engine.trigger(JOINED, { channel: 'a\0b' }), TypeError],
    ['trigger: a NUL in a record', () => engine.trigger(INFO, { args: { info: { fileName: '\0' } } }), TypeError],
    ['trigger: a NUL in an array', () => engine.trigger(INFO, { list: [{ name: 'x\0' }] }), TypeError],
    ['trigger: a NUL in a member name', () => engine.trigger(INFO, { info: { 'file\0Name': 'x' } }), TypeError],
    ['call: data with NaN', () => engine.call(QUERY, { n: Number.NaN }), TypeError],
    ['call: data with a Map', () => engine.call(QUERY, { m: new Map() }), TypeError],
    ['mockCode: a fraction', () => kest.mockCode(QUERY, 1.5), TypeError],
    ['mockCode: a numeric string', () => kest.mockCode(QUERY, '1'), TypeError],
    ['mockCodeOnce: past int32', () => kest.mockCodeOnce(QUERY, 2 ** 31), RangeError],
    ['clearMock: no name', () => kest.clearMock(), TypeError],
    ['pendingOnce: a number', () => kest.pendingOnce(3), TypeError],
    ['setJournalLimit: negative', () => kest.setJournalLimit(-1), RangeError],
    ['setJournalLimit: a string', () => kest.setJournalLimit('10'), TypeError],
    ['setLogLevel: an unknown name', () => kest.setLogLevel('verbose'), RangeError],
    ['setLogLevel: an inherited name', () => kest.setLogLevel('constructor'), RangeError],
    ['setLogLevel: past off', () => kest.setLogLevel(7), RangeError],
    ['onEvent: a string', () => kest.onEvent('listener'), TypeError],
    ['onLog: null', () => kest.onLog(null), TypeError],
    ['loadHarness: a bare path', () => loadHarness(kest.path), TypeError],
    ['loadHarness: a string as env', () => loadHarness({ env: 'KEST_PREFIX=/' }), TypeError],
  ];
  for (const [what, run, errorType] of cases) assert.throws(run, errorType, what);

  // Had anything reached C, the journal would hold the call or a mock would change this one.
  assert.deepEqual(kest.journal().entries, []);
  assert.equal(kest.pendingOnce(), 0);
  assert.deepEqual(engine.call(QUERY), { code: 0, result: '{"result":1}' });
  assert.equal(kest.journal().entries.length, 1);
});

test('an explicit path or KEST_HARNESS_LIBRARY that names nothing is the only place looked', () => {
  const missing = path.join(scratch, 'nowhere', 'libKestHarness.so');
  const byEnvironment = { env: { KEST_HARNESS_LIBRARY: missing, KEST_PREFIX: scratch } };
  for (const options of [{ path: missing }, byEnvironment]) {
    assert.throws(
      () => loadHarness(options),
      (error) => {
        assert.equal(error.code, 'KEST_HARNESS_NOT_FOUND');
        assert.deepEqual(error.searched, [missing]);
        assert.match(error.message, /not found; looked in:\n {2}.*nowhere\/libKestHarness\.so\n/);
        return true;
      },
    );
  }
  assert.throws(() => findHarnessLibrary({ path: '' }), TypeError);
  assert.throws(() => findHarnessLibrary({ poison: false }), {
    name: 'TypeError',
    message: 'findHarnessLibrary: unknown option "poison"; the options are path and env',
  });
});

test('without either, every place looked appears in the error', async (t) => {
  for (const system of ['/usr/local/lib/libKestHarness.so', '/usr/lib/libKestHarness.so']) {
    if (fs.existsSync(system)) return t.skip(`${system} is installed`);
  }
  // A copy of the package with no build tree beside it, as when installed from a registry.
  const copy = path.join(scratch, 'installed', 'kest-harness');
  fs.mkdirSync(copy, { recursive: true });
  for (const entry of ['index.js', 'index.cjs', 'src', 'package.json']) {
    fs.cpSync(path.join(PACKAGE_DIR, entry), path.join(copy, entry), { recursive: true });
  }
  fs.symlinkSync(path.join(PACKAGE_DIR, 'node_modules'), path.join(copy, 'node_modules'));
  const installed = await import(pathToFileURL(path.join(copy, 'index.js')).href);

  const prefix = path.join(scratch, 'prefix');
  const expected = [
    path.join(prefix, 'lib', 'libKestHarness.so'),
    path.join(scratch, 'installed', 'build', 'default', 'debug', 'libKestHarness.so'),
    '/usr/local/lib/libKestHarness.so',
    '/usr/lib/libKestHarness.so',
  ];
  assert.throws(
    () => installed.loadHarness({ env: { KEST_PREFIX: prefix } }),
    (error) => {
      assert.deepEqual(error.searched, expected);
      for (const place of expected) assert.ok(error.message.includes(`  ${place}\n`), place);
      return true;
    },
  );

  // Once the prefix holds the library, it is found there; the same library gives the same harness.
  fs.mkdirSync(path.dirname(expected[0]), { recursive: true });
  fs.symlinkSync(kest.path, expected[0]);
  assert.equal(installed.findHarnessLibrary({ env: { KEST_PREFIX: prefix } }), expected[0]);
  assert.equal(loadHarness({ env: { KEST_PREFIX: prefix } }), kest);
});

test('a file that is not the harness library is refused with the reason', (t) => {
  const text = path.join(scratch, 'libKestHarness.so');
  fs.writeFileSync(text, 'not a shared library\n');
  assert.throws(() => loadHarness({ path: text }), (error) => {
    assert.equal(error.code, 'KEST_HARNESS_LOAD_FAILED');
    assert.match(error.message, /^cannot load .*libKestHarness\.so: /);
    return true;
  });

  // The stand-in binding library loads, but lacks the harness functions.
  const wrapper = path.join(path.dirname(kest.path), '..', 'wrapper', 'libTevraRtcWrapper.so');
  if (!fs.existsSync(wrapper)) return t.skip('no build tree beside the harness library');
  assert.throws(() => loadHarness({ path: wrapper }), /is not the harness library/);
});

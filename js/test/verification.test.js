// Checking what the binding layer did: the entries the library selects, the assertions and what their
// failures say, journal snapshots kept beside the test file, and the surface the tests reached.
import assert, { AssertionError } from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { afterEach, beforeEach, describe, test } from 'node:test';

import { DeliveryMode, TriggerCode, loadHarness } from '../index.js';
import native from '../src/native.cjs';
import snapshots from '../src/snapshots.cjs';
import { PACKAGE_DIR, scratchWithPackage, typeCheck } from '../test_support/projects.js';

const kest = loadHarness();

const INIT = 'RtcEngine_initialize';
const ENTER = 'RtcEngine_enterChannel';
const LEAVE = 'RtcEngine_leaveChannel';
const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';

const scratch = scratchWithPackage('kest-js-verification-');

let engine;
beforeEach(() => {
  engine = kest.createEngine();
});
afterEach(() => {
  engine.close();
  return kest.reset();
});

describe('calls, triggers and deliveries', () => {
  test('each gives the entries of its kind the filter selects, data parsed and the entry as journaled', () => {
    engine.call(INIT, { appId: 'demo' });
    kest.mockCodeOnce(ENTER, -17);
    engine.call(ENTER, { channel: 'lobby', localUid: 1 });
    engine.call(ENTER, 'not json');
    const noData = { name: ENTER, data: null, result: null, buffers: null, bufferCount: 0 };
    native.callApi(engine.pointer, noData);
    engine.trigger(JOINED, { uid: 42 });

    const enters = kest.calls({ name: ENTER });
    assert.deepEqual(enters.map(({ data, code, mock }) => [data, code, mock]), [
      [{ channel: 'lobby', localUid: 1 }, -17, 'codeOnce'],
      ['not json', -2, 'none'],
      [null, -2, 'none'], // the stand-in refuses a call without data
    ]);
    const [lobby] = enters;
    assert.deepEqual(lobby.entry, kest.journal().entries[1]);
    assert.equal(lobby.entry.data, '{"channel":"lobby","localUid":1}');
    assert.deepEqual([lobby.seq, lobby.name, lobby.realCode, lobby.engine], [lobby.entry.seq, ENTER, 0, 1]);

    // Matched as the library matches: data by the members named, any other member by value.
    const selected = (filter) => kest.calls(filter).map(({ seq }) => seq);
    assert.deepEqual(selected({ data: { channel: 'lobby' } }), [lobby.seq]);
    assert.deepEqual(selected({ data: null }), [enters[2].seq]);
    assert.deepEqual(selected({ code: -17 }), [lobby.seq]);
    assert.deepEqual(selected({ name: ENTER, data: { channel: 'hall' } }), []);
    assert.deepEqual(selected(), [enters[0].seq - 1, ...enters.map(({ seq }) => seq)]);
    assert.deepEqual(kest.triggers().map(({ name, data, code }) => [name, data, code]),
      [[JOINED, { uid: 42 }, TriggerCode.DELIVERED]]);
    assert.deepEqual(kest.triggers({ data: { uid: 43 } }), []);
    assert.deepEqual(kest.deliveries(), []);
  });

  test('deliveries are the ends of deliveries on the engine thread', async () => {
    engine.call(INIT, { appId: 'demo' });
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    engine.trigger(JOINED, { uid: 7 });
    await kest.waitForDeliveries(5000);
    const [delivered] = kest.deliveries({ outcome: 'delivered' });
    assert.deepEqual([delivered.name, delivered.data, delivered.code], [JOINED, { uid: 7 }, 0]);
    assert.equal(delivered.delivery, kest.triggers()[0].delivery);
  });

  test('filters and assertions the package refuses throw before anything reaches the library', () => {
    const cases = [
      ['calls: a name', () => kest.calls(ENTER), TypeError, /calls takes the options \{seq, engine, name, data, /],
      ['calls: a kind', () => kest.calls({ kind: 'trigger' }), TypeError, new RegExp('^calls: unknown option "kind"; ' +
        'a call entry has seq, engine, name, data, code, realCode, mock, bufferCount, rule and inCallback$')],
      ['triggers: a call member', () => kest.triggers({ mock: 'none' }), TypeError,
        /triggers: unknown option "mock"; a trigger entry has .*causedBy, rule and callbackUs$/],
      ['deliveries: a misspelled member', () => kest.deliveries({ outcomes: 'delivered' }), TypeError,
        /deliveries: unknown option "outcomes"; a delivery entry has .*outcome/],
      ['calls: a JSON text as data', () => kest.calls({ data: '{"channel":"lobby"}' }), TypeError,
        /data is matched against the data parsed as JSON: give the value it must match .*not a JSON text; got string/],
      ['calls: NaN in data', () => kest.calls({ data: { uid: Number.NaN } }), TypeError, /data\.uid is NaN/],
      ['calls: undefined in data', () => kest.calls({ data: { uid: undefined } }), TypeError, /data\.uid is undefined/],
      ['assertCalled: no name', () => kest.assertCalled(), TypeError, /name must be a string, got undefined$/],
      ['assertCalled: a JSON text', () => kest.assertCalled(ENTER, '{}'), TypeError, /not a JSON text/],
      ['assertCalled: an unknown option', () => kest.assertCalled(ENTER, {}, { count: 2 }), TypeError,
        /assertCalled: unknown option "count"; the options are times/],
      ['assertCalled: options not an object', () => kest.assertCalled(ENTER, {}, 2), TypeError,
        /assertCalled takes the options \{times\}, got number 2/],
      ['assertCalled: times 0', () => kest.assertCalled(ENTER, {}, { times: 0 }), RangeError,
        /times must be at least 1, got 0: assertNotCalled checks that no call matched/],
      ['assertCalled: a fractional times', () => kest.assertCalled(ENTER, {}, { times: 1.5 }), TypeError,
        /times must be an integer/],
      ['assertCalled: a fourth argument', () => kest.assertCalled(ENTER, {}, { times: 1 }, 'x'), TypeError,
        /assertCalled takes \(name, data, \{times\}\); 1 more argument given/],
      ['assertNotCalled: options', () => kest.assertNotCalled(ENTER, {}, { times: 1 }), TypeError,
        /assertNotCalled takes \(name, data\); 1 more argument given/],
      ['assertCalledInOrder: no calls', () => kest.assertCalledInOrder([]), TypeError,
        /takes a non-empty array of calls, each a name or \[name, data\], got an empty array/],
      ['assertCalledInOrder: names as arguments', () => kest.assertCalledInOrder(INIT, ENTER), TypeError,
        /assertCalledInOrder takes \(\[\[name, data\], name, \.\.\.\]\); 1 more argument given/],
      ['assertCalledInOrder: a name alone', () => kest.assertCalledInOrder(INIT), TypeError,
        /got string "RtcEngine_initialize"/],
      ['assertCalledInOrder: three in an item', () => kest.assertCalledInOrder([[ENTER, {}, 1]]), TypeError,
        /calls\[0\] must be a name or \[name, data\], got an array of 3/],
      ['assertCalledInOrder: an object item', () => kest.assertCalledInOrder([INIT, { name: ENTER }]), TypeError,
        /calls\[1\] must be a name or \[name, data\], got an object/],
      ['assertCalledInOrder: a number as name', () => kest.assertCalledInOrder([[5]]), TypeError,
        /calls\[0\]: name must be a string, got number 5/],
      ['assertCalledInOrder: a JSON text', () => kest.assertCalledInOrder([[ENTER, '{}']]), TypeError,
        /calls\[0\]: data is matched against the data parsed as JSON/],
    ];
    for (const [what, run, type, message] of cases) {
      assert.throws(run, (error) => {
        assert.ok(error instanceof type, `${what}: ${error}`);
        assert.match(error.message, message, what);
        return true;
      }, what);
    }
  });
});

describe('assertions', () => {
  test('pass when the calls were made: data by the members named, times, order with other calls between', () => {
    engine.call(INIT, { appId: 'demo' });
    engine.call(ENTER, { channel: 'hall', localUid: 7 });
    engine.call(LEAVE);
    engine.call(ENTER, { channel: 'lobby', localUid: 7 });
    kest.assertCalled(ENTER);
    kest.assertCalled(ENTER, { localUid: 7 }, { times: 2 });
    kest.assertCalled(ENTER, { channel: 'lobby' }, { times: 1 });
    kest.assertNotCalled(ENTER, { channel: 'attic' });
    kest.assertNotCalled('RtcEngine_release');
    kest.assertCalledInOrder([INIT, [ENTER, { channel: 'hall' }], [ENTER]]);
    kest.assertCalledInOrder([[LEAVE], ENTER]);
  });

  test('a failure says what was expected and where the closest calls differ', () => {
    engine.call(INIT, { appId: 'demo' });
    engine.call(ENTER, { channel: 'hall', localUid: 7 });
    engine.call(LEAVE);
    const [init, hall, leave] = kest.journal().entries.map(({ seq }) => seq);
    const initLine = `call #${init} ${INIT} {"appId":"demo"} answered 0`;
    const hallLine = `call #${hall} ${ENTER} {"channel":"hall","localUid":7} answered 0`;
    const leaveLine = `call #${leave} ${LEAVE} {} answered -4`;
    const long = 'y'.repeat(100);

    const cases = [
      ['a wrong parameter', () => kest.assertCalled(ENTER, { channel: 'lobby' }),
        `expected a call of ${ENTER} with data {"channel":"lobby"}, but none matched; the closest:
  ${hallLine}
    data.channel: expected "lobby", got "hall"
  ${leaveLine}
    name: expected "${ENTER}", got "${LEAVE}"
    data.channel: expected "lobby", missing
  ${initLine}
    name: expected "${ENTER}", got "${INIT}"
    data.channel: expected "lobby", missing`],
      ['a parameter the call lacks, and a misspelled name', () => kest.assertCalled('RtcEngine_enterChanel', {
        channel: 'hall', token: 'abc',
      }),
      `expected a call of RtcEngine_enterChanel with data {"channel":"hall","token":"abc"}, but none matched; the closest:
  ${hallLine}
    name: expected "RtcEngine_enterChanel", got "${ENTER}"
    data.token: expected "abc", missing
  ${leaveLine}
    name: expected "RtcEngine_enterChanel", got "${LEAVE}"
    data.channel: expected "hall", missing
    data.token: expected "abc", missing
  ${initLine}
    name: expected "RtcEngine_enterChanel", got "${INIT}"
    data.channel: expected "hall", missing
    data.token: expected "abc", missing`],
      ['long values shortened', () => kest.assertCalled(INIT, { appId: long }),
        `expected a call of ${INIT} with data {"appId":"${'y'.repeat(50)}... (112 characters), but none matched; the closest:
  ${initLine}
    data.appId: expected "${'y'.repeat(59)}... (102 characters), got "demo"
  ${hallLine}
    name: expected "${INIT}", got "${ENTER}"
    data.appId: expected "${'y'.repeat(59)}... (102 characters), missing
  ${leaveLine}
    name: expected "${INIT}", got "${LEAVE}"
    data.appId: expected "${'y'.repeat(59)}... (102 characters), missing`],
      ['too few times', () => kest.assertCalled(ENTER, { localUid: 7 }, { times: 2 }),
        `expected 2 calls of ${ENTER} with data {"localUid":7}, but 1 matched:\n  ${hallLine}`],
      ['called when it should not be', () => kest.assertNotCalled(ENTER, { channel: 'hall' }),
        `expected no call of ${ENTER} with data {"channel":"hall"}, but 1 matched:\n  ${hallLine}`],
      ['out of order', () => kest.assertCalledInOrder([ENTER, INIT]),
        `expected these calls in this order:
  1. ${ENTER}
  2. ${INIT}
but no call matched item 2 after ${hallLine}, which matched item 1; calls matching item 2 came only before:
  ${initLine}
the closest to item 2:
  ${hallLine}
    name: expected "${INIT}", got "${ENTER}"
  ${leaveLine}
    name: expected "${INIT}", got "${LEAVE}"`],
      ['in order, but a wrong parameter', () => kest.assertCalledInOrder([INIT, [ENTER, { channel: 'lobby' }], LEAVE]),
        `expected these calls in this order:
  1. ${INIT}
  2. ${ENTER} with data {"channel":"lobby"}
  3. ${LEAVE}
but no call matched item 2 after ${initLine}, which matched item 1
the closest to item 2:
  ${hallLine}
    data.channel: expected "lobby", got "hall"
  ${leaveLine}
    name: expected "${ENTER}", got "${LEAVE}"
    data.channel: expected "lobby", missing
  ${initLine}
    name: expected "${ENTER}", got "${INIT}"
    data.channel: expected "lobby", missing`],
      ['the first item never called', () => kest.assertCalledInOrder(['RtcEngine_release', INIT]),
        `expected these calls in this order:
  1. RtcEngine_release
  2. ${INIT}
but no call matched item 1
the closest to item 1:
  ${initLine}
    name: expected "RtcEngine_release", got "${INIT}"
  ${leaveLine}
    name: expected "RtcEngine_release", got "${LEAVE}"
  ${hallLine}
    name: expected "RtcEngine_release", got "${ENTER}"`],
    ];
    for (const [what, run, message] of cases) {
      assert.throws(run, (error) => {
        assert.ok(error instanceof AssertionError, `${what}: ${error}`);
        assert.equal(error.message, message, what);
        return true;
      }, what);
    }

    kest.clearJournal();
    assert.throws(() => kest.assertCalled(INIT, undefined, { times: 1 }), {
      name: 'AssertionError',
      message: `expected 1 call of ${INIT}, but none matched; the journal holds no entries`,
    });
  });
});

test('the declarations type-check the checks, and refuse what the package refuses', () => {
  typeCheck(scratch, 'verification.mts');
});

test('surface() counts the calls and events the tests reached, across resets, until clearSurface()', async () => {
  kest.clearSurface();
  engine.call(INIT, { appId: 'demo' });
  kest.mockCodeOnce(ENTER, -17);
  engine.call(ENTER, { channel: 'lobby' });
  engine.call(ENTER, { channel: 'hall' });
  assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
  kest.resetFakeEngine();
  assert.equal(engine.trigger(JOINED), TriggerCode.NO_OBSERVER);
  await kest.reset();

  const { apis, events } = kest.surface();
  assert.deepEqual(apis, { [ENTER]: { calls: 2, changed: 1 }, [INIT]: { calls: 1, changed: 0 } });
  assert.deepEqual(events[JOINED], { triggered: 2, delivered: 1 });
  const everyEvent = kest.events().flatMap((family) => family.events).sort();
  assert.deepEqual(Object.keys(events).sort(), everyEvent);
  const reached = Object.entries(events).filter(([, { triggered }]) => triggered > 0).map(([name]) => name);
  assert.deepEqual(reached, [JOINED]);

  kest.clearSurface();
  const cleared = kest.surface();
  assert.deepEqual(cleared.apis, {});
  assert.deepEqual(cleared.events[JOINED], { triggered: 0, delivered: 0 });
});

describe('journal snapshots', () => {
  // A binding's test file: a join whose channel the environment chooses, the same join after other calls,
  // and a snapshot of its own name. What an assertion throws goes to FAILURES too, one JSON line each.
  const TEST_FILE = `import fs from 'node:fs';
import { afterEach, describe, test } from 'node:test';
import { loadHarness } from 'kest-harness';

const kest = loadHarness();
afterEach(() => kest.reset());

function snapshot(t, name) {
  try {
    kest.assertJournalSnapshot(t, name);
  } catch (error) {
    const failure = { test: t.fullName, name: error.name, message: error.message };
    fs.appendFileSync(process.env.FAILURES, JSON.stringify(failure) + '\\n');
    throw error;
  }
}

function join(engine) {
  engine.call('${INIT}', { appId: 'demo' });
  engine.call('${ENTER}', { channel: process.env.CHANNEL, localUid: 42 });
}

test('a join', (t) => {
  join(kest.createEngine());
  snapshot(t);
});

describe('a suite', () => {
  test('the same join after other calls?', (t) => {
    const other = kest.createEngine();
    other.call('${LEAVE}');
    kest.clearJournal();
    join(kest.createEngine());
    snapshot(t);
    other.call('${LEAVE}');
    snapshot(t, 'and a leave');
  });
});
`;
  const project = path.join(scratch, 'binding');
  const testFile = path.join(project, 'join.test.mjs');
  const snapshotDir = path.join(project, '__kest_snapshots__', 'join.test.mjs');
  const joinFile = path.join(snapshotDir, 'a_join.json');
  fs.mkdirSync(project);
  fs.writeFileSync(testFile, TEST_FILE);
  fs.symlinkSync(path.join(scratch, 'node_modules'), path.join(project, 'node_modules'));

  function runTests(env) {
    const failures = path.join(scratch, 'failures.jsonl');
    fs.rmSync(failures, { force: true });
    // Without the runner's own marker, which would make the inner runner report to this one, and without the
    // snapshot settings of the environment this suite runs in.
    const { NODE_TEST_CONTEXT, CI, KEST_UPDATE_SNAPSHOTS, ...inherited } = process.env;
    const run = spawnSync(process.execPath, ['--test', testFile], {
      cwd: project, env: { ...inherited, FAILURES: failures, ...env }, encoding: 'utf8',
    });
    const text = fs.existsSync(failures) ? fs.readFileSync(failures, 'utf8') : '';
    return { status: run.status, output: `${run.stdout}${run.stderr}`, failures: text.split('\n').filter(Boolean)
      .map((line) => JSON.parse(line)) };
  }

  function snapshotFiles() {
    return fs.existsSync(snapshotDir) ? fs.readdirSync(snapshotDir).sort() : [];
  }

  // The journal of the join, as KestJournalSnapshotJson writes it.
  const joinSnapshot = (channel) => `{
  "entries": [
    {
      "seq": 1,
      "kind": "call",
      "engine": 1,
      "name": "${INIT}",
      "data": {
        "appId": "demo"
      },
      "code": 0,
      "realCode": 0,
      "mock": "none",
      "bufferCount": 0
    },
    {
      "seq": 2,
      "kind": "call",
      "engine": 1,
      "name": "${ENTER}",
      "data": {
        "channel": "${channel}",
        "localUid": 42
      },
      "code": 0,
      "realCode": 0,
      "mock": "none",
      "bufferCount": 0
    }
  ]
}
`;

  test('CI refuses to write a new snapshot', () => {
    const run = runTests({ CHANNEL: 'lobby', CI: 'true' });
    assert.equal(run.status, 1, run.output);
    assert.equal(run.failures.length, 2, run.output);
    assert.deepEqual(run.failures[0], {
      test: 'a join',
      name: 'AssertionError',
      message: `journal snapshot ${joinFile} does not exist, and CI is set: a new snapshot is written only ` +
        'outside CI; run the test there and keep the file with the test',
    });
    assert.deepEqual(snapshotFiles(), []);
  });

  test('written on the first run, kept on the next, a diff once the journal differs, rewritten on request', () => {
    const first = runTests({ CHANNEL: 'lobby' });
    assert.equal(first.status, 0, first.output);
    assert.deepEqual(snapshotFiles(), [
      'a_join.json', 'a_suite_the_same_join_after_other_calls.and_a_leave.json',
      'a_suite_the_same_join_after_other_calls.json',
    ]);
    const stored = fs.readFileSync(joinFile, 'utf8');
    assert.equal(stored, joinSnapshot('lobby'));
    // The same calls after others: the same bytes.
    assert.equal(fs.readFileSync(path.join(snapshotDir, 'a_suite_the_same_join_after_other_calls.json'), 'utf8'),
      stored);

    const second = runTests({ CHANNEL: 'lobby' });
    assert.equal(second.status, 0, second.output);

    const changed = runTests({ CHANNEL: 'hall' });
    assert.equal(changed.status, 1, changed.output);
    assert.deepEqual(changed.failures.map(({ test: name }) => name),
      ['a join', 'a suite > the same join after other calls?']);
    assert.equal(changed.failures[0].message, `journal snapshot ${joinFile} differs from the journal now ` +
      `(KEST_UPDATE_SNAPSHOTS=1 rewrites it):
--- ${joinFile} (stored)
+++ the journal now
@@ -19,7 +19,7 @@
       "engine": 1,
       "name": "${ENTER}",
       "data": {
-        "channel": "lobby",
+        "channel": "hall",
         "localUid": 42
       },
       "code": 0,`);
    assert.equal(fs.readFileSync(joinFile, 'utf8'), stored, 'a failing check leaves the file');

    const updated = runTests({ CHANNEL: 'hall', KEST_UPDATE_SNAPSHOTS: '1' });
    assert.equal(updated.status, 0, updated.output);
    assert.equal(fs.readFileSync(joinFile, 'utf8'), joinSnapshot('hall'));
    const again = runTests({ CHANNEL: 'hall' });
    assert.equal(again.status, 0, again.output);

    const misspelled = runTests({ CHANNEL: 'hall', KEST_UPDATE_SNAPSHOTS: 'yes' });
    assert.equal(misspelled.status, 1, misspelled.output);
    assert.match(misspelled.failures[0].message,
      /^KEST_UPDATE_SNAPSHOTS must be 1 \(rewrite the snapshots that differ\) or 0, got "yes"$/);
  });

  test('a context of the test\'s own: its filePath, long names cut, a second check of one file refused', (t) => {
    // New snapshots are written here: without the settings of the environment this suite runs in.
    const settings = { CI: process.env.CI, KEST_UPDATE_SNAPSHOTS: process.env.KEST_UPDATE_SNAPSHOTS };
    t.after(() => {
      for (const [name, value] of Object.entries(settings)) if (value !== undefined) process.env[name] = value;
    });
    for (const name of Object.keys(settings)) delete process.env[name];
    const dir = path.join(scratch, 'contexts');
    const filePath = path.join(dir, 'binding.test.js');
    const base = path.join(dir, '__kest_snapshots__', 'binding.test.js');
    const longName = `${'a long name '.repeat(20)}`;
    kest.assertJournalSnapshot({ fullName: `${longName}one`, filePath });
    kest.assertJournalSnapshot({ fullName: `${longName}two`, filePath });
    const written = fs.readdirSync(base);
    assert.equal(written.length, 2, 'names that differ only past the cut keep files of their own');
    for (const file of written) assert.match(file, /^a_long_name_a_long_name_[\p{L}_]+-[0-9a-f]{12}\.json$/u);
    assert.ok(written.every((file) => file.length <= 105), written.join());

    const context = { name: 'join', fullName: 'suite > join', filePath };
    kest.assertJournalSnapshot(context, 'first');
    assert.throws(() => kest.assertJournalSnapshot({ ...context }, 'first'), {
      message: `assertJournalSnapshot: the snapshot file ${path.join(base, 'suite_join.first.json')} was checked ` +
        'already in this process, for "suite > join", name "first": give each snapshot of one test a name of its own',
    });

    const refused = [
      [undefined, undefined, TypeError,
        /^assertJournalSnapshot takes the test's context \(the t of test\('\.\.\.', \(t\) => \.\.\.\)\), got undefined$/],
      [{ name: 'join', filePath }, undefined, TypeError, /the test context has no fullName/],
      [{ fullName: '?!', filePath }, undefined, RangeError,
        /the test's full name "\?!" has no letter or digit to name a snapshot file with/],
      [{ fullName: 'join', filePath }, '...', RangeError, /the snapshot name "\.\.\." has no letter or digit/],
      [{ fullName: 'join', filePath }, 5, TypeError, /name must be a string, got number 5/],
      [{ fullName: 'join', filePath: 5 }, undefined, TypeError, /the context's filePath must be a string/],
    ];
    for (const [given, name, type, message] of refused) {
      assert.throws(() => kest.assertJournalSnapshot(given, name), { name: type.name, message }, String(message));
    }
    assert.throws(() => kest.assertJournalSnapshot(context, 'second', 'third'),
      { name: 'TypeError', message: /assertJournalSnapshot takes \(t, name\); 1 more argument given/ });
    assert.deepEqual(fs.readdirSync(base).sort(), [...written, 'suite_join.first.json'].sort());
  });

  test('the diff shows each change with three lines of context, in hunks of its own when far apart', () => {
    const text = (...lines) => `${lines.join('\n')}\n`;
    const numbers = Array.from({ length: 12 }, (_, i) => `${i + 1}`);
    const cases = [
      ['the first line changed', text('a', 'b', 'c', 'd', 'e'), text('A', 'b', 'c', 'd', 'e'),
        '@@ -1,4 +1,4 @@\n-a\n+A\n b\n c\n d'],
      ['a line added at the end', text('a', 'b', 'c', 'd', 'e'), text('a', 'b', 'c', 'd', 'e', 'f'),
        '@@ -3,3 +3,4 @@\n c\n d\n e\n+f'],
      ['everything removed', text('a', 'b'), '', '@@ -1,2 +0,0 @@\n-a\n-b'],
      ['two changes far apart', text(...numbers), text('0', ...numbers.slice(1, 11), '13'),
        '@@ -1,4 +1,4 @@\n-1\n+0\n 2\n 3\n 4\n@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n+13'],
      ['a line moved', text('a', 'b', 'c', 'd'), text('b', 'c', 'd', 'a'),
        '@@ -1,4 +1,4 @@\n-a\n b\n c\n d\n+a'],
    ];
    for (const [what, from, to, hunks] of cases) {
      assert.equal(snapshots.unifiedDiff(from, to, 'stored', 'now'), `--- stored\n+++ now\n${hunks}`, what);
    }
  });
});

// The harness over the stand-in binding library, as a binding layer's suite uses it: one debug engine per
// test and a reset after each.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import koffi from 'koffi';

import { LogLevel, TriggerCode, loadHarness } from '../index.js';
import native from '../src/native.cjs';

const { ApiCallParams } = native;

const kest = loadHarness();
const disposeSymbol = Symbol.dispose ?? Symbol.for('nodejs.dispose');

// A plain call the stand-in answers with {"result":1}, and an event the engine's handler receives.
const QUERY = 'RtcEngine_queryHardwareEncoderAvailable';
const QUERY_REAL = { code: 0, result: '{"result":1}' };
const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';
const JOINED_DATA = { channel: '10', elapsed: 1, uid: 10 };
const JOURNAL_DEFAULT_LIMIT = 10000;

let engine;
beforeEach(() => {
  engine = kest.createEngine();
});
afterEach(() => {
  engine.close();
  kest.reset();
});

describe('isolation between tests', () => {
  const firstTestEvents = [];

  test('a test leaves mocks, journal entries and registrations behind', () => {
    kest.onEvent((event) => firstTestEvents.push(event));
    engine.call('RtcEngine_initialize', { appId: 'first' });
    kest.mockResult(QUERY, '{"result":"mocked"}');
    kest.mockCodeOnce('RtcEngine_enterChannel', -17);
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.equal(firstTestEvents.length, 1);
    assert.equal(kest.pendingOnce(), 1);
    assert.equal(kest.journal().entries.length, 2);
  });

  test('the next test sees none of it after the afterEach reset', () => {
    assert.deepEqual(kest.journal(), { dropped: 0, entries: [] });
    assert.equal(kest.pendingOnce(), 0);
    assert.deepEqual(engine.call(QUERY), QUERY_REAL);
    const entered = engine.call('RtcEngine_enterChannel', { channel: 'lobby' });
    assert.deepEqual(entered, { code: 0, result: '{"result":0}' });
    // The fake engine forgot the handler, and the first test's listener is gone.
    assert.equal(engine.trigger(JOINED), TriggerCode.NO_OBSERVER);
    const received = [];
    kest.onEvent((event) => received.push(event.event));
    engine.call('RtcEngine_initialize', { appId: 'second' });
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.deepEqual(received, [JOINED]);
    assert.equal(firstTestEvents.length, 1);
  });
});

describe('mocks', () => {
  test('one-shot mocks apply in order before the standing mock, and a failing call takes none', () => {
    kest.mockResult(QUERY, '{"result":"standing"}');
    kest.mockResultOnce(QUERY, '{"result":"first"}');
    kest.mockCodeOnce(QUERY, -17);
    kest.mockResultOnce(QUERY, '{"result":"third"}');
    kest.mockCodeOnce('RtcEngine_enterChannel', 5);
    assert.equal(kest.pendingOnce(QUERY), 3);
    assert.equal(kest.pendingOnce(), 4);

    assert.deepEqual(engine.call(QUERY, '{'), { code: -2, result: '' });
    assert.equal(kest.pendingOnce(QUERY), 3);

    const results = [1, 2, 3, 4, 5].map(() => engine.call(QUERY));
    assert.deepEqual(results, [
      { code: 0, result: '{"result":"first"}' },
      { code: -17, result: '{"result":1}' },
      { code: 0, result: '{"result":"third"}' },
      { code: 0, result: '{"result":"standing"}' },
      { code: 0, result: '{"result":"standing"}' },
    ]);
    assert.equal(kest.pendingOnce(QUERY), 0);
    assert.equal(kest.pendingOnce(), 1);
  });

  test('clearMock removes one API\'s mocks, clearMocks every API\'s', () => {
    kest.mockCode(QUERY, 3);
    kest.mockResultOnce(QUERY, 'once');
    kest.mockCode('RtcEngine_enterChannel', 4);
    kest.mockCodeOnce('RtcEngine_enterChannel', 6);
    kest.clearMock(QUERY);
    assert.deepEqual(engine.call(QUERY), QUERY_REAL);
    assert.equal(kest.pendingOnce(), 1);
    assert.equal(engine.call('RtcEngine_enterChannel').code, 6);
    assert.equal(engine.call('RtcEngine_enterChannel').code, 4);
    kest.clearMocks();
    assert.equal(engine.call('RtcEngine_enterChannel').code, 0);
  });

  test('a mocked code replaces a success only; a negative real code passes unchanged', () => {
    kest.mockCode('RtcEngine_noSuchApi', 0);
    kest.mockCode(QUERY, -17);
    assert.deepEqual(engine.call('RtcEngine_noSuchApi'), { code: -4, result: '' });
    assert.deepEqual(engine.call(QUERY), { code: -17, result: '{"result":1}' });
  });

  test('mocked bytes overwrite the start of the real result, with no terminator added', () => {
    kest.mockResult(QUERY, new Uint8Array([0x41, 0x42]));
    assert.deepEqual(engine.call(QUERY), { code: 0, result: 'ABresult":1}' });
  });

  test('a result longer than the stand-in\'s buffer comes back whole, text in UTF-8', () => {
    const long = JSON.stringify({ result: 'é'.repeat(700) });
    kest.mockResult(QUERY, long);
    kest.mockResultOnce('RtcEngine_enterChannel', `${long}!`);
    assert.deepEqual(engine.call(QUERY), { code: 0, result: long });
    assert.deepEqual(engine.call('RtcEngine_enterChannel'), { code: 0, result: `${long}!` });
  });
});

describe('triggers and forwarded events', () => {
  test('an event fired through the debug engine reaches the stand-in\'s sink', () => {
    const received = [];
    const off = kest.onEvent((event) => received.push(event));
    engine.call('RtcEngine_initialize', { appId: 'events' });
    const playerId = JSON.parse(engine.call('RtcEngine_createMediaPlayer').result).result;
    engine.call('MediaPlayer_registerPlayerSourceObserver', { playerId });

    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.equal(engine.trigger('MediaPlayerSourceObserver_onCompleted', {}), TriggerCode.DELIVERED);
    assert.deepEqual(received, [
      { event: JOINED, data: JOINED_DATA, json: JSON.stringify(JOINED_DATA) },
      { event: 'MediaPlayerSourceObserver_onCompleted', data: {}, json: '{}' },
    ]);

    off();
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.equal(received.length, 2);
  });

  test('each trigger code, and the error record of a malformed text', () => {
    const records = [];
    kest.onLog((record) => records.push(record));
    engine.call('RtcEngine_initialize');
    const cases = [
      [JOINED, '{}', TriggerCode.DELIVERED],
      ['RtcEngineEventHandler_onNoSuchCallback', { allowUnknown: true }, TriggerCode.NOT_HANDLED],
      [JOINED, '{', TriggerCode.FAILED],
      ['MetadataObserver_getMaxMetadataSize', '{}', TriggerCode.NO_OBSERVER],
      ['NoSuchFamily_onSomething', { allowUnknown: true }, TriggerCode.UNKNOWN_EVENT],
    ];
    for (const [event, data, code] of cases) assert.equal(engine.trigger(event, data), code, event);

    const errors = records.filter((record) => record.level === LogLevel.error);
    assert.equal(errors.length, 1);
    assert.equal(errors[0].levelName, 'error');
    assert.match(errors[0].message, /^exception: .*parse error/);
    assert.ok(errors[0].file.endsWith('debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.cpp'));
    assert.ok(errors[0].line > 0);
    assert.match(errors[0].function, /^tevra::rtc::TriggerIRtcEngineEventHandlerEvent::/);
  });

  test('records below the log level are dropped', () => {
    const records = [];
    kest.onLog((record) => records.push(record));
    engine.call('RtcEngine_initialize');
    try {
      kest.setLogLevel('critical');
      assert.equal(engine.trigger(JOINED, '{'), TriggerCode.FAILED);
      assert.deepEqual(records, []);
      kest.setLogLevel(LogLevel.trace);
      assert.equal(engine.trigger(JOINED, '{'), TriggerCode.FAILED);
      assert.equal(records.length, 1);
    } finally {
      kest.setLogLevel('info');
    }
  });

  test('an error thrown by a listener surfaces from the trigger, after the event was delivered', () => {
    engine.call('RtcEngine_initialize');
    kest.onEvent(() => assert.fail('listener failed'));
    assert.throws(() => engine.trigger(JOINED), /listener failed/);
    const [entry] = kest.journal().entries.filter((e) => e.kind === 'trigger');
    assert.equal(entry.code, TriggerCode.DELIVERED);
  });

  test('a listener may remove itself from inside its own callback', () => {
    engine.call('RtcEngine_initialize');
    const events = [];
    const offEvent = kest.onEvent((event) => {
      events.push(event.event);
      offEvent();
    });
    const records = [];
    const offLog = kest.onLog((record) => {
      records.push(record.message);
      offLog();
    });
    assert.equal(engine.trigger(JOINED, '{'), TriggerCode.FAILED);
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.deepEqual(events, [JOINED]);
    assert.equal(records.length, 1);

    // Both routes still work for listeners added afterwards.
    const later = [];
    kest.onLog((record) => later.push(record.level));
    kest.onEvent((event) => later.push(event.event));
    assert.equal(engine.trigger(JOINED, '{'), TriggerCode.FAILED);
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.deepEqual(later, [LogLevel.error, JOINED]);
  });

  test('every listed event is known to the dispatcher', () => {
    // Keeps the extended family's info records out of the test output.
    kest.onLog(() => {});
    const families = kest.events();
    assert.equal(families.length, 16);
    assert.equal(families.flatMap((family) => family.events).length, 205);
    assert.equal(families[0].prefix, 'RtcEngineEventHandler_');
    const metadata = families.find((family) => family.prefix === 'MetadataObserver_');
    assert.ok(metadata.events.includes('MetadataObserver_getMaxMetadataSize'));
    for (const { prefix, events } of families) {
      assert.deepEqual([...events].sort(), events, prefix);
      // Nothing is registered: a known name answers NO_OBSERVER, never NOT_HANDLED or UNKNOWN_EVENT.
      for (const event of events) {
        assert.ok(event.startsWith(prefix), event);
        assert.equal(engine.trigger(event), TriggerCode.NO_OBSERVER, event);
      }
    }
  });
});

describe('the journal', () => {
  test('records a mix of calls and triggers as plain objects, oldest first', () => {
    kest.mockCode('RtcEngine_enterChannel', -17);
    engine.call('RtcEngine_initialize', { appId: 'journal' });
    engine.call('RtcEngine_enterChannel', { channel: 'lobby' });
    kest.mockResultOnce(QUERY, '{"result":0}');
    engine.call(QUERY);
    engine.trigger(JOINED, '{"x":1}');
    engine.call('RtcEngine_noSuchApi', '{');

    const { dropped, entries } = kest.journal();
    assert.equal(dropped, 0);
    const call = (name, data, code, realCode, mock) => {
      return { kind: 'call', name, data, code, realCode, mock, bufferCount: 0 };
    };
    // How long a callback ran: on the one trigger whose callback ran, in whole microseconds.
    assert.deepEqual(entries.map((entry) => Number.isInteger(entry.callbackUs) && entry.callbackUs >= 0),
      [false, false, false, true, false]);
    assert.deepEqual(
      entries.map(({ seq, engine: id, callbackUs, ...rest }) => rest),
      [
        call('RtcEngine_initialize', '{"appId":"journal"}', 0, 0, 'none'),
        call('RtcEngine_enterChannel', '{"channel":"lobby"}', -17, 0, 'code'),
        call(QUERY, '{}', 0, 0, 'resultOnce'),
        { kind: 'trigger', name: JOINED, data: '{"x":1}', code: TriggerCode.DELIVERED },
        call('RtcEngine_noSuchApi', '{', -4, -4, 'none'),
      ],
    );
    assert.ok(entries.every((entry, i) => i === 0 || entry.seq > entries[i - 1].seq));
    assert.equal(new Set(entries.map((entry) => entry.engine)).size, 1);
    assert.ok(entries[0].engine > 0);
  });

  test('keeps the newest entries up to its limit and counts what it dropped', () => {
    try {
      kest.setJournalLimit(2);
      for (const appId of ['a', 'b', 'c', 'd']) engine.call('RtcEngine_initialize', { appId });
      const { dropped, entries } = kest.journal();
      assert.equal(dropped, 2);
      assert.deepEqual(entries.map((entry) => entry.data), ['{"appId":"c"}', '{"appId":"d"}']);
      kest.clearJournal();
      assert.deepEqual(kest.journal(), { dropped: 0, entries: [] });
      kest.setJournalLimit(0);
      engine.call(QUERY);
      assert.deepEqual(kest.journal().entries, []);
    } finally {
      kest.setJournalLimit(JOURNAL_DEFAULT_LIMIT);
    }
  });
});

describe('engines', () => {
  test('registrations outlive the engine that made them; resetFakeEngine drops them but keeps mocks', () => {
    const first = kest.createEngine();
    first.call('RtcEngine_initialize');
    first[disposeSymbol]();
    assert.equal(first.closed, true);
    first.close();
    assert.throws(() => first.call(QUERY), /closed/);
    assert.throws(() => first.trigger(JOINED), /closed/);

    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    kest.mockCode(QUERY, 9);
    kest.resetFakeEngine();
    assert.equal(engine.trigger(JOINED), TriggerCode.NO_OBSERVER);
    assert.equal(engine.call(QUERY).code, 9);
    // Two engines, two ids in the journal.
    assert.equal(new Set(kest.journal().entries.map((entry) => entry.engine)).size, 2);
  });

  test('the engine itself, for the binding layer under test: a koffi pointer and its address', () => {
    // What a binding reaches through its own handle on the binding library, which the harness library links.
    const parameters = ['void *', koffi.pointer(ApiCallParams)];
    const callApi = koffi.load(kest.path).func('TevraWrapperCallApi', 'int32_t', parameters);
    const params = { name: QUERY, data: '{}', result: null, buffers: null, bufferCount: 0 };
    const other = kest.createEngine();
    try {
      assert.equal(callApi(other.pointer, params), 0);
      assert.equal(callApi(engine.pointer, params), 0);
      const ids = kest.journal().entries.map((entry) => entry.engine);
      assert.equal(ids.length, 2);
      assert.notEqual(ids[0], ids[1]);
      engine.call(QUERY);
      assert.equal(kest.journal().entries.at(-1).engine, ids[1]);

      assert.equal(typeof engine.address, 'bigint');
      assert.equal(engine.address, koffi.address(engine.pointer));
      assert.notEqual(engine.address, other.address);
      assert.notEqual(engine.address, 0n);
    } finally {
      other.close();
    }
    assert.throws(() => other.pointer, /closed/);
    assert.throws(() => other.address, /closed/);
  });

  test('closing the harness closes its open engines and removes every listener', () => {
    const received = [];
    kest.onEvent((event) => received.push(event));
    kest.onLog((record) => received.push(record));
    const other = kest.createEngine();
    other.call('RtcEngine_initialize');
    kest[disposeSymbol]();
    assert.equal(engine.closed, true);
    assert.equal(other.closed, true);

    const after = kest.createEngine();
    try {
      assert.equal(after.trigger(JOINED), TriggerCode.DELIVERED);
      assert.equal(after.trigger(JOINED, '{'), TriggerCode.FAILED);
      assert.deepEqual(received, []);
    } finally {
      after.close();
    }
  });
});

describe('triggers with chosen arguments', () => {
  const INFO = 'MediaRecorderObserver_onRecorderInfoUpdated';

  test('the chosen values arrive through the sink, the others keep their fixed values', () => {
    const received = [];
    kest.onEvent(({ event, data }) => received.push([event, data]));
    engine.call('MediaRecorder_registerMediaRecorderObserver');
    assert.equal(engine.trigger(INFO, { args: { uid: 42, info: { fileName: 'take-2.mp4' } } }),
      TriggerCode.DELIVERED);
    assert.equal(engine.trigger(INFO, { args: { uid: -1 } }), TriggerCode.FAILED);
    assert.deepEqual(received, [
      [INFO, { channelId: '10', uid: 42, info: { fileName: 'take-2.mp4', durationMs: 10, fileBytes: 10 } }],
    ]);
    assert.equal(kest.journal().entries.at(-1).arguments, true);
    assert.throws(() => engine.trigger(INFO, { args: [1] }), TypeError);
  });

  test('an object is the arguments, an object naming an option holds options only, a text stays a text', () => {
    const USER_JOINED = 'RtcEngineEventHandler_onUserJoined';
    const received = [];
    kest.onEvent(({ data }) => received.push(data));
    engine.call('RtcEngine_initialize');
    const delivered = [
      [{ uid: 42 }, { uid: 42, elapsed: 1 }, true],
      [{ args: { uid: 43, elapsed: 5 } }, { uid: 43, elapsed: 5 }, true],
      [{ args: { uid: 44 }, allowUnknown: false }, { uid: 44, elapsed: 1 }, true],
      [{}, { uid: 10, elapsed: 1 }, true],
      // The plain trigger only checks the text: every argument keeps its fixed value.
      ['{"uid":45}', { uid: 10, elapsed: 1 }, undefined],
    ];
    for (const [second, data, argumentTrigger] of delivered) {
      received.length = 0;
      assert.equal(engine.trigger(USER_JOINED, second), TriggerCode.DELIVERED, JSON.stringify(second));
      assert.deepEqual(received, [data], JSON.stringify(second));
      assert.equal(kest.journal().entries.at(-1).arguments, argumentTrigger, JSON.stringify(second));
    }

    const options = /the options are args, delayMs and allowUnknown/;
    const cycle = { uid: 1 };
    cycle.self = cycle;
    const refused = [
      ['a misspelled option', { args: { uid: 42 }, delay: 5 }, options],
      ['arguments beside an option', { uid: 42, delayMs: 5 }, options],
      ['an array', [42], /must be the arguments/],
      ['null', null, /must be the arguments/],
      ['a number', 42, /must be the arguments/],
      ['a Map', new Map([['uid', 42]]), /must be the arguments/],
      ['allowUnknown as text', { allowUnknown: 'yes' }, /allowUnknown must be true or false/],
      ['NaN', { uid: Number.NaN }, /args\.uid is NaN/],
      ['an infinity', { args: { uid: Infinity } }, /args\.uid is Infinity/],
      ['undefined', { uid: undefined }, /args\.uid is undefined/],
      ['a BigInt', { uid: 42n }, /args\.uid is bigint 42/],
      ['a Map inside', { info: new Map() }, /args\.info is a Map/],
      ['a hole', { list: [1, , 2] }, /args\.list\[1\] is undefined/], // eslint-disable-line no-sparse-arrays
      ['a cycle', cycle, /args\.self refers back/],
    ];
    for (const [what, second, message] of refused) {
      assert.throws(() => engine.trigger(USER_JOINED, second), { name: 'TypeError', message }, what);
    }
    assert.equal(kest.journal().entries.filter((entry) => entry.kind === 'trigger').length, delivered.length);
  });

  test('a name that is no event throws with the nearest one; allowUnknown sends it anyway', () => {
    engine.call('RtcEngine_initialize');
    const cases = [
      ['RtcEngineEventHandler_onJoinChanelSuccess', JOINED],
      ['rtcengineeventhandler_onjoinchannelsuccess', JOINED],
      ['MediaRecorderObserver_onRecorderInfoUpdate', INFO],
      ['NoSuchFamily_onSomething', undefined],
    ];
    for (const [name, nearest] of cases) {
      for (const run of [() => engine.trigger(name, { uid: 1 }), () => kest.describe(name)]) {
        assert.throws(run, (error) => {
          assert.ok(error instanceof RangeError, name);
          assert.equal(error.code, 'KEST_UNKNOWN_EVENT');
          assert.equal(error.suggestion, nearest, name);
          const named = `no event is named "${name}"`;
          const hint = nearest === undefined ? '; events() lists every event' : ` (did you mean "${nearest}"?)`;
          assert.ok(error.message.startsWith(`${named}${hint}`), error.message);
          return true;
        });
      }
    }
    assert.deepEqual(kest.journal().entries.filter((entry) => entry.kind === 'trigger'), []);
    const unknown = { allowUnknown: true };
    assert.equal(engine.trigger('RtcEngineEventHandler_onNoSuchCallback', unknown), TriggerCode.NOT_HANDLED);
    assert.equal(engine.trigger('NoSuchFamily_onSomething', unknown), TriggerCode.UNKNOWN_EVENT);
  });

  test('describe gives the signature with the fixed values', () => {
    const description = kest.describe(INFO);
    assert.equal(description.callback, 'onRecorderInfoUpdated');
    assert.equal(description.slot, 1);
    assert.deepEqual(description.parameters.map(({ name, type }) => [name, type]),
      [['channelId', 'text'], ['uid', 'uint32'], ['info', 'RecorderInfo']]);
    assert.deepEqual(description.parameters[1], { name: 'uid', type: 'uint32', value: 10 });
    assert.throws(() => kest.describe('RtcEngineEventHandler_onNothing'), RangeError);
    assert.throws(() => kest.describe(7), TypeError);
  });
});

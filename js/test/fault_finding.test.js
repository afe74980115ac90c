// Finding faults in a binding layer: events drawn with values at their types' edges and fired through the
// stand-in, callbacks that block the engine's thread, and calls made from inside callbacks.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { DeliveryMode, LogLevel, TriggerCode, loadHarness } from '../index.js';
import { PACKAGE_DIR, scratchWithPackage, typeCheck } from '../test_support/projects.js';

const kest = loadHarness();

const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';
const USER_JOINED = 'RtcEngineEventHandler_onUserJoined';
const QUERY = 'RtcEngine_queryHardwareEncoderAvailable';
const SLOW_MS = 10;
const BLOCK_MS = 30;

const scratch = scratchWithPackage('kest-js-fault-finding-');

let engine;
beforeEach(() => {
  engine = kest.createEngine();
});
afterEach(() => {
  engine.close();
  return kest.reset();
});

// The stand-in's observer of every family, registered as a binding layer would register them.
function registerEveryObserver() {
  const register = (name, data) => assert.equal(engine.call(name, data).code, 0, name);
  register('RtcEngine_initialize', { appId: 'fault-finding' });
  const playerId = JSON.parse(engine.call('RtcEngine_createMediaPlayer').result).result;
  for (const name of [
    'RtcEngine_registerAudioEncodedFrameObserver', 'RtcEngine_registerAudioSpectrumObserver',
    'RtcEngine_registerMediaMetadataObserver', 'RtcEngine_registerDirectCdnStreamingEventHandler',
    'MediaEngine_registerAudioFrameObserver', 'MediaEngine_registerVideoFrameObserver',
    'MediaEngine_registerVideoEncodedFrameObserver', 'MediaEngine_registerFaceInfoObserver',
    'MediaRecorder_registerMediaRecorderObserver', 'MusicContentCenter_initialize',
    'MusicContentCenter_registerEventHandler',
  ]) {
    register(name);
  }
  for (const name of [
    'MediaPlayer_registerPlayerSourceObserver', 'MediaPlayer_registerCustomDataProvider',
    'MediaPlayer_registerAudioFrameObserver', 'MediaPlayer_registerVideoFrameObserver',
    'MediaPlayer_registerMediaPlayerAudioSpectrumObserver',
  ]) {
    register(name, { playerId });
  }
}

function everyEvent() {
  return kest.events().flatMap((family) => family.events);
}

// Blocks this thread without letting the event loop turn.
function sleepHere(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(Int32Array.BYTES_PER_ELEMENT)), 0, 0, ms);
}

describe('randomEvents', () => {
  test('the same seed and prefix draw the same events; another seed draws others', () => {
    const draw = (seed, prefix) => [...kest.randomEvents(seed, 40, prefix)];
    const first = draw(11);
    assert.equal(first.length, 40);
    assert.deepEqual(draw(11), first);
    assert.deepEqual(draw(11, ''), first);
    assert.deepEqual(draw(11, null), first);
    assert.notDeepEqual(draw(12).map(({ args }) => args), first.map(({ args }) => args));
    assert.deepEqual(first.map(({ index }) => index), [...first.keys()]);
    // A longer sequence begins with the shorter one.
    assert.deepEqual([...kest.randomEvents(11, 10)], first.slice(0, 10));
  });

  test('the sequence goes round the events a prefix selects, in the order events() lists them', () => {
    const cases = [
      ['MediaPlayerSourceObserver_'],
      ['RtcEngineEventHandler_onUser'],
      [JOINED],
      [undefined],
    ];
    for (const [prefix] of cases) {
      const selected = everyEvent().filter((name) => name.startsWith(prefix ?? ''));
      const drawn = [...kest.randomEvents(3, selected.length * 2 + 1, prefix)].map(({ event }) => event);
      assert.deepEqual(drawn, [...selected, ...selected, selected[0]], String(prefix));
    }
  });

  test('count 0 draws nothing, and the arguments are checked still', () => {
    assert.deepEqual([...kest.randomEvents(0, 0)], []);
    assert.deepEqual([...kest.randomEvents(2 ** 32 - 1, 0, 'MetadataObserver_')], []);
    assert.throws(() => kest.randomEvents(0, 0, 'NoSuchFamily_'), RangeError);
  });

  test('bad arguments are refused when called, before any event is drawn', () => {
    const cases = [
      ['a negative seed', [-1, 1], RangeError, /seed -1 is outside 0\.\.4294967295/],
      ['a seed past uint32', [2 ** 32, 1], RangeError, /seed 4294967296 is outside/],
      ['a fractional seed', [1.5, 1], TypeError, /seed must be an integer/],
      ['a seed as text', ['1', 1], TypeError, /seed must be an integer/],
      ['a BigInt seed', [1n, 1], TypeError, /seed must be an integer/],
      ['no seed', [], TypeError, /seed must be an integer/],
      ['a negative count', [1, -1], RangeError, /count must not be negative/],
      ['a count past int32', [1, 2 ** 31], RangeError, /count 2147483648 is outside the int32 range/],
      ['NaN as count', [1, Number.NaN], TypeError, /count must be an integer/],
      ['no count', [1], TypeError, /count must be an integer/],
      ['a prefix as number', [1, 1, 5], TypeError, /prefix must be a string/],
      ['a prefix as object', [1, 1, {}], TypeError, /prefix must be a string/],
      ['a prefix with a NUL', [1, 1, 'Rtc\0'], TypeError, /prefix must not contain a NUL/],
      ['a fourth argument', [1, 1, 'Rtc', {}], TypeError, /randomEvents takes \(seed, count, prefix\)/],
    ];
    for (const [what, args, name, message] of cases) {
      // Not iterated: a generator that checks only once iterated would pass here.
      assert.throws(() => kest.randomEvents(...args), { name: name.name, message }, what);
    }
  });

  test('a prefix no event name starts with is refused with the families, as the library words it', () => {
    const records = [];
    kest.onLog((record) => records.push(record));
    assert.equal(kest._c.KestRandomEventJson(0, 0, 'rtcengine', null, 0), -2);
    assert.equal(records.length, 1);
    const libraryMessage = records[0].message.replace(/^exception: /, '');
    assert.throws(() => kest.randomEvents(0, 5, 'rtcengine'), { name: 'RangeError', message: libraryMessage });
    for (const { prefix } of kest.events()) assert.ok(libraryMessage.includes(prefix), prefix);
    // Refused by the package: the library wrote no second record.
    assert.equal(records.length, 1);
  });

  test('one full round fires every event through the stand-in with the drawn values', () => {
    registerEveryObserver();
    const forwarded = [];
    kest.onEvent((event) => forwarded.push(event));
    const drawn = [...kest.randomEvents(1, everyEvent().length)];
    assert.deepEqual(drawn.map(({ event }) => event), everyEvent());

    for (const { event, args } of drawn) {
      forwarded.length = 0;
      assert.equal(engine.trigger(event, args), TriggerCode.DELIVERED, event);
      if (event === JOINED) {
        assert.equal(forwarded.length, 1);
        const { uid, channel } = forwarded[0].data;
        assert.deepEqual({ uid, channel }, { uid: args.uid, channel: args.channel });
      }
      // What JSON.parse would round arrives with every digit.
      for (const [name, value] of Object.entries(args)) {
        if (typeof value !== 'bigint') continue;
        assert.ok(forwarded.some(({ json }) => json.includes(`"${name}":${value}`)), `${event}.${name}`);
      }
    }
    const triggers = kest.triggers({ arguments: true, code: TriggerCode.DELIVERED });
    assert.equal(triggers.length, drawn.length);
  });

  test('integers past 2**53 are BigInts, sent with every digit through both argument-trigger forms', () => {
    engine.call('RtcEngine_initialize');
    const forwarded = [];
    kest.onEvent(({ json }) => forwarded.push(json));
    const prefix = 'RtcEngineEventHandler_onStreamMessage';
    const unsafe = [...kest.randomEvents(2, 60, prefix)]
      .filter(({ args }) => typeof args.sentTs === 'bigint' && !Number.isSafeInteger(Number(args.sentTs)));
    assert.ok(unsafe.length > 0, 'seed 2 draws no sentTs beyond 2**53');
    for (const { event, args } of unsafe) {
      forwarded.length = 0;
      assert.equal(engine.trigger(event, args), TriggerCode.DELIVERED);
      assert.equal(engine.trigger(event, { args }), TriggerCode.DELIVERED);
      assert.deepEqual(forwarded.map((json) => json.match(/"sentTs":(\d+)/)[1]), [`${args.sentTs}`, `${args.sentTs}`]);
    }
  });

  test('drawn arguments are frozen, and what cannot carry them exactly refuses them', () => {
    const [{ event, args }] = kest.randomEvents(1, 1, 'RtcEngineEventHandler_onStreamMessage');
    assert.equal(typeof args.sentTs, 'bigint');
    assert.throws(() => {
      args.sentTs = 1;
    }, TypeError);
    assert.throws(() => engine.trigger(event, { ...args }), { name: 'TypeError', message: /args\.sentTs is bigint/ });
    assert.throws(() => kest.addRule({ api: QUERY, emit: [{ event, args }] }),
      { name: 'TypeError', message: /emit\[0\]\.args are a drawn event's arguments/ });
    assert.deepEqual(kest.triggers(), []);
    assert.deepEqual(kest.rules(), []);
  });
});

describe('slow callbacks', () => {
  // Triggers the join once with a listener that blocks for BLOCK_MS: the warnings written and the trigger's
  // entry.
  function blockingJoin() {
    engine.call('RtcEngine_initialize');
    const warnings = [];
    kest.onLog((record) => {
      if (record.message.startsWith('slow callback')) warnings.push(record);
    });
    kest.onEvent(({ event }) => {
      if (event === JOINED) sleepHere(BLOCK_MS);
    });
    assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);
    assert.equal(engine.trigger(USER_JOINED), TriggerCode.DELIVERED);
    const [entry] = kest.triggers({ name: JOINED });
    return { warnings, entry };
  }

  test('a callback longer than the threshold writes one warning, with how long it ran', () => {
    kest.setSlowCallbackMs(SLOW_MS);
    const { warnings, entry } = blockingJoin();
    assert.equal(warnings.length, 1);
    const [{ level, levelName, message }] = warnings;
    assert.deepEqual([level, levelName], [LogLevel.warning, 'warning']);
    const match = message.match(/^slow callback: RtcEngineEventHandler_onJoinChannelSuccess ran (\d+) ms$/);
    assert.ok(match, message);
    assert.ok(Number(match[1]) >= BLOCK_MS, message);
    assert.ok(entry.callbackUs >= BLOCK_MS * 1000, `callbackUs ${entry.callbackUs}`);
    // The quick one took less than the threshold.
    const [quick] = kest.triggers({ name: USER_JOINED });
    assert.ok(quick.callbackUs < SLOW_MS * 1000, `callbackUs ${quick.callbackUs}`);
  });

  test('without a threshold nothing is written, and the entry still says how long the callback ran', () => {
    const { warnings, entry } = blockingJoin();
    assert.deepEqual(warnings, []);
    assert.ok(entry.callbackUs >= BLOCK_MS * 1000, `callbackUs ${entry.callbackUs}`);
  });

  test('reset() takes the threshold back, though the library keeps it across its own reset', async () => {
    kest.setSlowCallbackMs(SLOW_MS);
    kest.setSlowCallbackMs(0);
    assert.deepEqual(blockingJoin().warnings, []);
    await kest.reset();

    kest.setSlowCallbackMs(SLOW_MS);
    await kest.reset();
    assert.deepEqual(blockingJoin().warnings, []);
  });

  test('a delivery on the engine thread has how long its callback ran', async () => {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    engine.call('RtcEngine_initialize');
    kest.onEvent(() => sleepHere(BLOCK_MS));
    assert.equal(engine.trigger(JOINED), TriggerCode.QUEUED);
    await kest.waitForDeliveries();
    const [delivery] = kest.deliveries({ name: JOINED, outcome: 'delivered' });
    assert.ok(delivery.callbackUs >= BLOCK_MS * 1000, `callbackUs ${delivery.callbackUs}`);
    // The trigger answered before the callback ran.
    assert.equal(kest.triggers({ name: JOINED })[0].callbackUs, undefined);
  });

  test('bad thresholds are refused', () => {
    const cases = [
      [-1, RangeError, /ms must not be negative, got -1/],
      [2 ** 31, RangeError, /ms 2147483648 is outside the int32 range/],
      [1.5, TypeError, /ms must be an integer/],
      ['10', TypeError, /ms must be an integer/],
      [undefined, TypeError, /ms must be an integer/],
    ];
    for (const [ms, name, message] of cases) {
      assert.throws(() => kest.setSlowCallbackMs(ms), { name: name.name, message }, String(ms));
    }
    assert.throws(() => kest.setSlowCallbackMs(10, 20), /setSlowCallbackMs takes \(ms\)/);
  });
});

test('a call made from inside a callback is marked inCallback, an ordinary call is not', () => {
  engine.call('RtcEngine_initialize');
  kest.onEvent(({ event }) => {
    if (event === JOINED) engine.call(QUERY, { from: 'listener' });
  });
  engine.call(QUERY, { from: 'test' });
  assert.equal(engine.trigger(JOINED), TriggerCode.DELIVERED);

  const byOrigin = kest.calls({ name: QUERY }).map(({ data, inCallback }) => [data.from, inCallback]);
  assert.deepEqual(byOrigin, [['test', undefined], ['listener', true]]);
  assert.deepEqual(kest.calls({ inCallback: true }).map(({ data }) => data), [{ from: 'listener' }]);
  assert.equal(kest.journal().entries.filter((entry) => entry.inCallback).length, 1);
  assert.throws(() => kest.triggers({ inCallback: true }), /a trigger entry has .*callbackUs/);
});

test('the declarations type-check random events, slow callbacks, poisoning and the new entry members', () => {
  typeCheck(scratch, 'fault_finding.mts');
});

describe('poisoning', () => {
  test('is on after loadHarness(), and reset() sets it back whichever way a test turned it', async () => {
    const cases = [
      ['in delivery mode 0', DeliveryMode.ON_CALLER],
      ['from delivery mode 1', DeliveryMode.ON_ENGINE_THREAD],
    ];
    for (const [what, mode] of cases) {
      assert.equal(kest.poison(), true, what);
      await kest.setDeliveryMode(mode);
      kest.setPoison(false);
      assert.equal(kest.poison(), false, what);
      // The library's own reset keeps the setting: reset() is what sets it back.
      kest._c.KestReset();
      assert.equal(kest.poison(), false, what);
      await kest.reset();
      assert.equal(kest.poison(), true, what);
    }
    kest.setPoison(true);
    assert.equal(kest.poison(), true);
  });

  test('a later loadHarness gets this harness only when it asks for the same poisoning', () => {
    for (const options of [undefined, {}, { poison: true }, { poison: undefined }, { path: kest.path, poison: true }]) {
      assert.equal(loadHarness(options), kest, JSON.stringify(options));
    }
    kest.setPoison(false);
    // What the tests turned off stays off: a later load does not reach into the test.
    assert.equal(loadHarness(), kest);
    assert.equal(kest.poison(), false);
    assert.throws(() => loadHarness({ poison: false }), (error) => {
      assert.equal(error.code, 'KEST_POISON_MISMATCH');
      assert.ok(error.message.includes(`${kest.path} is loaded in this process with poison: true`), error.message);
      assert.match(error.message, /call setPoison\(false\) in the tests that want it off/);
      return true;
    });
  });

  test('in a new process loadHarness() turns it on, {poison: false} leaves it off, and reset() keeps to that',
    () => {
      const cases = [
        ['', true],
        ['{ poison: true }', true],
        ['{ poison: false }', false],
      ];
      const { NODE_TEST_CONTEXT, ...env } = process.env;
      for (const [options, poison] of cases) {
        const script = `
          import { loadHarness } from ${JSON.stringify(pathToFileURL(path.join(PACKAGE_DIR, 'index.js')).href)};
          const kest = loadHarness(${options});
          const seen = { loaded: kest.poison() };
          kest.setPoison(!seen.loaded);
          seen.set = kest.poison();
          await kest.reset();
          seen.afterReset = kest.poison();
          try {
            loadHarness({ poison: !seen.loaded });
            seen.otherLoad = 'loaded';
          } catch (error) {
            seen.otherLoad = error.code;
          }
          seen.sameLoad = loadHarness(${options}) === kest;
          console.log(JSON.stringify(seen));
        `;
        const run = spawnSync(process.execPath, ['--input-type=module', '--eval', script], { env, encoding: 'utf8' });
        assert.equal(run.status, 0, `${run.stdout}${run.stderr}`);
        assert.deepEqual(JSON.parse(run.stdout), {
          loaded: poison, set: !poison, afterReset: poison, otherLoad: 'KEST_POISON_MISMATCH', sameLoad: true,
        }, `loadHarness(${options})`);
      }
    });

  test('bad values are refused, naming what was given, and change nothing', () => {
    const cases = [
      ['setPoison(1)', () => kest.setPoison(1), TypeError, /^setPoison takes true or false, got number 1$/],
      ['setPoison(0)', () => kest.setPoison(0), TypeError, /^setPoison takes true or false, got number 0$/],
      ["setPoison('false')", () => kest.setPoison('false'), TypeError, /got string "false"$/],
      ['setPoison()', () => kest.setPoison(), TypeError, /got undefined$/],
      ['setPoison(null)', () => kest.setPoison(null), TypeError, /got null$/],
      ['setPoison(a Boolean object)', () => kest.setPoison(new Boolean(false)), TypeError, /got an object$/],
      ['setPoison: a second argument', () => kest.setPoison(false, true), TypeError,
        /^setPoison takes \(on\); 1 more argument given$/],
      ['loadHarness: poison 0', () => loadHarness({ poison: 0 }), TypeError,
        /^loadHarness: poison must be true or false, got number 0$/],
      ['loadHarness: poison as text', () => loadHarness({ poison: 'off' }), TypeError, /got string "off"$/],
      ['loadHarness: poison null', () => loadHarness({ poison: null }), TypeError, /got null$/],
      ['loadHarness: a misspelt option', () => loadHarness({ poisoned: false }), TypeError,
        /^loadHarness: unknown option "poisoned"; the options are path, env and poison$/],
    ];
    for (const [what, run, name, message] of cases) {
      assert.throws(run, { name: name.name, message }, what);
      assert.equal(kest.poison(), true, what);
    }
  });

  test("the library's refusal is thrown, not ignored", () => {
    const { KestSetPoison } = kest._c;
    kest._c.KestSetPoison = () => -2;
    try {
      assert.throws(() => kest.setPoison(false), { name: 'Error', message: 'KestSetPoison answered -2' });
    } finally {
      kest._c.KestSetPoison = KestSetPoison;
    }
    assert.equal(kest.poison(), true);
  });

  test('chosen arguments are forwarded exactly as chosen in both delivery modes', async () => {
    const channel = 'say "hi" \\ to Zoë, 東京 and 🦊';
    const uid = 4294967295;
    // More triggers than the library keeps poisoned, so that some are released meanwhile.
    const rounds = 20;
    for (const mode of [DeliveryMode.ON_CALLER, DeliveryMode.ON_ENGINE_THREAD]) {
      await kest.setDeliveryMode(mode);
      assert.equal(kest.poison(), true);
      engine.call('RtcEngine_initialize');
      const forwarded = [];
      kest.onEvent(({ event, data }) => forwarded.push({ event, data }));
      const expected = [];
      for (let round = 0; round < rounds; round += 1) {
        const args = { channel: `${channel} #${round}`, uid: uid - round, elapsed: -1 - round };
        assert.equal(engine.trigger(JOINED, args), TriggerCode.DELIVERED, `mode ${mode}, round ${round}`);
        expected.push({ event: JOINED, data: args });
      }
      await kest.waitForDeliveries();
      assert.deepEqual(forwarded, expected, `mode ${mode}`);
      await kest.reset();
    }
  });
});

// Rules answering and calling back by the call's data, the manual clock, and waits for the journal.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';

import { DeliveryMode, Rule, TriggerCode, loadHarness } from '../index.js';

const kest = loadHarness();

const ENTER = 'RtcEngine_enterChannel';
const QUERY = 'RtcEngine_queryHardwareEncoderAvailable';
const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';
const LOST = 'RtcEngineEventHandler_onConnectionLost';
const ENTER_RESULT = '{"result":0}';
const RECONNECT_MS = 30000;
// Far enough ahead that no test reaches it on the real clock.
const NEVER_DUE_MS = 60000;

let engine;
let received;
beforeEach(() => {
  engine = kest.createEngine();
  engine.call('RtcEngine_initialize');
  received = [];
  kest.onEvent(({ event, data }) => received.push({ event, data }));
});
afterEach(async () => {
  engine.close();
  await kest.reset();
});

describe('rules', () => {
  test('a parameter-matched rule, a one-shot rule and one-shot mocks on one API apply in their order', () => {
    kest.mockResult(ENTER, '{"standing":1}');
    kest.mockCodeOnce(ENTER, 7);
    const lobby = kest.addRule({ api: ENTER, when: { channel: 'lobby' }, code: -5 });
    const once = kest.addRule({
      api: ENTER, when: { channel: 'lobby', localUid: 1 }, result: '{"result":3}', times: 1,
    });
    const hall = kest.addRule({ api: ENTER, when: { channel: 'hall' }, emit: [{ event: LOST }] });
    assert.ok(lobby instanceof Rule);
    assert.deepEqual([once.remaining, lobby.remaining], [1, null]);

    const calls = [
      // data, code, result, the journal's mock, the rule that applied
      [{ channel: 'lobby', localUid: 1 }, 0, '{"result":3}', 'rule', once.id],
      [{ channel: 'lobby', localUid: 1 }, -5, ENTER_RESULT, 'rule', lobby.id], // the newer one is spent
      [{ channel: 'hall' }, 7, ENTER_RESULT, 'codeOnce', hall.id], // it only emits: the mocks apply
      [{ channel: 'hall' }, 0, '{"standing":1}', 'result', hall.id],
      [{ channel: 'attic' }, 0, '{"standing":1}', 'result', undefined],
      ['not json', -2, '', 'none', undefined], // a failed real call gets nothing
    ];
    for (const [data, code, result, mock, rule] of calls) {
      const what = JSON.stringify(data);
      assert.deepEqual(engine.call(ENTER, data), { code, result }, what);
      const call = kest.journal().entries.findLast((entry) => entry.kind === 'call');
      assert.deepEqual([call.mock, call.rule], [mock, rule], what);
    }
    assert.equal(kest.pendingOnce(ENTER), 0);
    assert.deepEqual(received.map(({ event }) => event), [LOST, LOST]);
    assert.deepEqual([lobby.hits, once.hits, once.remaining, hall.hits], [1, 1, 0, 2]);
    assert.deepEqual(kest.rules().map(({ id, rule }) => [id, rule.when]),
      [[lobby.id, { channel: 'lobby' }], [once.id, { channel: 'lobby', localUid: 1 }], [hall.id, { channel: 'hall' }]]);

    assert.equal(once.remove(), true);
    assert.equal(once.remove(), false);
    assert.throws(() => once.hits, { code: 'KEST_RULE_GONE' });
    assert.deepEqual(kest.rules().map(({ id }) => id), [lobby.id, hall.id]);
    kest.clearRules();
    assert.deepEqual(kest.rules(), []);
    assert.throws(() => lobby.remaining, { code: 'KEST_RULE_GONE' });
    assert.ok(kest.addRule({ api: ENTER, code: 1 }).id > hall.id, 'ids are never reused');
  });

  test('an emit carries the values of the call that caused it to the listener', () => {
    const join = kest.addRule({
      api: ENTER,
      emit: [
        { event: JOINED, args: { channel: '{{data.channel}}', uid: '{{data.localUid}}' } },
        { event: LOST },
        // The call lacks this path: this emit alone is refused.
        { event: JOINED, args: { channel: '{{data.token.0}}' } },
      ],
    });
    const records = [];
    kest.onLog(({ message }) => records.push(message));
    assert.equal(engine.call(ENTER, { channel: 'lobby', localUid: 42 }).code, 0);
    assert.deepEqual(received, [
      { event: JOINED, data: { channel: 'lobby', uid: 42, elapsed: 1 } },
      { event: LOST, data: {} },
    ]);
    assert.deepEqual(records, [`exception: rule ${join.id}: emit '${JOINED}': the call's data has no 'token.0' ` +
      "for the template '{{data.token.0}}'"]);

    const [call, ...triggers] = kest.journal().entries.slice(-4);
    assert.deepEqual([call.kind, call.rule, call.mock], ['call', join.id, 'none']);
    assert.deepEqual(triggers.map(({ kind, name, code, causedBy, rule }) => [kind, name, code, causedBy, rule]), [
      ['trigger', JOINED, TriggerCode.DELIVERED, call.seq, join.id],
      ['trigger', LOST, TriggerCode.DELIVERED, call.seq, join.id],
      ['trigger', JOINED, TriggerCode.FAILED, call.seq, join.id],
    ]);
  });

  test('a rule result longer than the call buffer the package offers is read back whole', () => {
    const long = JSON.stringify({ result: 'x'.repeat(300) });
    kest.addRule({ api: QUERY, result: long });
    assert.deepEqual(engine.call(QUERY), { code: 0, result: long });
  });

  test('options the package refuses throw before anything reaches the library', () => {
    const emit = (item) => ({ api: ENTER, emit: [item] });
    const cases = [
      ['no options', undefined, TypeError, /addRule takes the options \{api, when, times, code, result, emit\}/],
      ['an unknown option', { api: ENTER, code: 1, delay: 5 },
        TypeError, /unknown option "delay"; the options are api, when, times, code, result and emit/],
      ['no api', { code: 1 }, TypeError, /addRule needs api/],
      ['nothing to answer', { api: ENTER, when: {} }, TypeError, /at least one of code, result and emit/],
      ['a NUL in the api', { api: `${ENTER}\0`, code: 1 }, TypeError, /api must not contain a NUL/],
      ['a fractional code', { api: ENTER, code: 1.5 }, TypeError, /code must be an integer/],
      ['a code past int32', { api: ENTER, code: 2 ** 31 }, RangeError, /outside the int32 range/],
      ['times 0', { api: ENTER, code: 1, times: 0 }, RangeError, /times must be at least 1, got 0/],
      ['a result of bytes', { api: ENTER, result: new Uint8Array(1) }, TypeError, /result must be a string/],
      ['a NUL in the result', { api: ENTER, result: 'a\0b' }, TypeError, /result must not contain a NUL/],
      ['NaN in when', { api: ENTER, code: 1, when: { uid: Number.NaN } }, TypeError, /when\.uid is NaN/],
      ['undefined in when', { api: ENTER, code: 1, when: { uid: undefined } }, TypeError, /when\.uid is undefined/],
      ['a Map as when', { api: ENTER, code: 1, when: new Map() }, TypeError, /when is a Map/],
      ['a JSON text as when', { api: ENTER, code: 1, when: '{"channel":"lobby"}' },
        TypeError, /when is matched against the data parsed as JSON: give the value it must match/],
      ['an empty emit', { api: ENTER, emit: [] }, TypeError, /emit must be a non-empty array/],
      ['an emit of a name', emit(LOST), TypeError, /emit\[0\] must be an object \{event, args, delayMs\}/],
      ['an unknown emit option', emit({ event: LOST, after: 5 }),
        TypeError, /emit\[0\]: unknown option "after"; the options are event, args and delayMs/],
      ['a misspelled event', emit({ event: 'RtcEngineEventHandler_onJoinChanelSuccess' }),
        RangeError, new RegExp(`did you mean "${JOINED}"`)],
      ['args as an array', emit({ event: JOINED, args: [1] }), TypeError, /emit\[0\]\.args must be an object/],
      ['a NUL in args', emit({ event: JOINED, args: { channel: 'a\0' } }), TypeError, /must not contain a NUL/],
      ['a negative delay', emit({ event: LOST, delayMs: -1 }), RangeError, /emit\[0\]\.delayMs must not be negative/],
    ];
    for (const [what, options, type, message] of cases) {
      assert.throws(() => kest.addRule(options), (error) => {
        assert.ok(error instanceof type, `${what}: ${error}`);
        assert.match(error.message, message, what);
        return true;
      }, what);
    }
    assert.deepEqual(kest.rules(), []);
  });

  test('a rule the library refuses throws its record, and changes nothing', async () => {
    kest.addRule({ api: ENTER, code: 1 });
    const before = kest.rules();
    const refused = [
      [{ api: ENTER, emit: [{ event: JOINED, args: { uid: -1 } }] },
        `rule: 'emit[0]': ${JOINED}: uid: expected an integer in 0..4294967295, got -1`],
      [{ api: ENTER, emit: [{ event: JOINED, args: { user: '{{data.localUid}}' } }] },
        `rule: emit '${JOINED}': the template '{{data.localUid}}' stands at 'args.user', which names no ` +
          'parameter or field of the event'],
    ];
    for (const [options, message] of refused) {
      const record = `exception: ${message}`;
      assert.throws(() => kest.addRule(options), { code: 'KEST_RULE_REFUSED', message, record });
      assert.deepEqual(kest.rules(), before);
    }
    // In mode 1 with a delivery pending the record cannot be caught: the refusal says where it went.
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    engine.trigger(LOST, { delayMs: NEVER_DUE_MS });
    kest.setLogLevel('critical');
    try {
      assert.throws(() => kest.addRule(refused[0][0]),
        { code: 'KEST_RULE_REFUSED', message: /none is caught while deliveries are pending/, record: undefined });
    } finally {
      kest.setLogLevel('info');
    }
    assert.deepEqual(kest.rules(), before);
  });
});

describe('the manual clock', () => {
  test('a join answered at once, and its connection lost 30 s of virtual time later, not 1 ms before', async () => {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    await kest.setClock('manual');
    assert.equal(kest.clock(), 'manual');
    kest.addRule({
      api: ENTER,
      emit: [
        { event: LOST, delayMs: RECONNECT_MS },
        { event: JOINED, args: { channel: '{{data.channel}}', uid: '{{data.localUid}}' } },
      ],
    });
    assert.equal(engine.call(ENTER, { channel: 'lobby', localUid: 42 }).code, 0);
    // The undelayed emit goes at once, as on the real clock.
    await kest.waitFor({ kind: 'delivery', name: JOINED });
    assert.deepEqual(received, [{ event: JOINED, data: { channel: 'lobby', uid: 42, elapsed: 1 } }]);

    assert.equal(await kest.advance(RECONNECT_MS - 1), 0);
    assert.equal(kest.pendingDeliveries(), 1);
    assert.equal(received.length, 1);
    assert.equal(await kest.advance(1), 1);
    assert.deepEqual(received.map(({ event }) => event), [JOINED, LOST]);
    assert.equal(kest.pendingDeliveries(), 0);
    const lost = kest.journal().entries.filter((entry) => entry.name === LOST);
    assert.deepEqual(lost.map(({ kind, delayMs, outcome }) => [kind, delayMs, outcome]),
      [['trigger', RECONNECT_MS, undefined], ['delivery', undefined, 'delivered']]);
  });

  test('what a listener throws during an advance rejects it', async () => {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    await kest.setClock('manual');
    kest.onEvent(() => assert.fail('listener failed'));
    engine.trigger(LOST, { delayMs: 10 });
    await assert.rejects(kest.advance(10), /listener failed/);
    assert.equal(received.length, 1);
  });

  test('bad clocks and advances are refused; under the real clock an advance is', async () => {
    const cases = [
      [() => kest.setClock('virtual'), RangeError],
      [() => kest.setClock(1), TypeError],
      [() => kest.setClock(), TypeError],
      [() => kest.setClock('constructor'), RangeError],
      [() => kest.advance(-1), RangeError],
      [() => kest.advance(0.5), TypeError],
      [() => kest.advance('10'), TypeError],
    ];
    for (const [run, type] of cases) assert.throws(run, type, String(run));
    assert.throws(() => kest.advance(10), { code: 'KEST_REAL_CLOCK' });
    assert.equal(kest.clock(), 'real');
  });
});

describe('waitFor', () => {
  test('resolves once a delivery on the engine thread is journaled, while the event loop runs', async () => {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    engine.trigger(LOST, { delayMs: NEVER_DUE_MS });
    engine.trigger(JOINED, { args: { uid: 7 }, delayMs: 50 });
    // The delivery's listener runs on this event loop: a wait that blocked it would never see the entry.
    const entries = await kest.waitFor({ kind: 'delivery', name: JOINED, data: { uid: 7 }, timeoutMs: 10000 });
    assert.deepEqual(entries.map(({ kind, name, outcome }) => [kind, name, outcome]),
      [['delivery', JOINED, 'delivered']]);
    assert.deepEqual(received, [{ event: JOINED, data: { channel: '10', uid: 7, elapsed: 1 } }]);
    assert.equal(kest.pendingDeliveries(), 1, 'it did not wait for the other delivery');
  });

  test('counts the entries held already, resolves to those that match, and times out at its timeout', async () => {
    engine.call(ENTER, { channel: 'lobby', localUid: 1 });
    engine.call(ENTER, { channel: 'hall', localUid: 2 });
    const both = await kest.waitFor({ kind: 'call', name: ENTER, count: 2, timeoutMs: 0 });
    assert.deepEqual(both.map(({ data }) => JSON.parse(data).channel), ['lobby', 'hall']);
    const hall = await kest.waitFor({ name: ENTER, data: { channel: 'hall' }, timeoutMs: 0 });
    assert.deepEqual(hall, [both[1]]);

    const timeoutMs = 50;
    const started = performance.now();
    const waited = kest.waitFor({ kind: 'call', name: ENTER, data: { channel: 'attic' }, timeoutMs });
    await assert.rejects(waited, (error) => {
      assert.equal(error.code, 'KEST_TIMED_OUT');
      assert.deepEqual(error.entries, both);
      const holds = 'the journal holds 2 entries named "RtcEngine_enterChannel"\n  {"seq"';
      assert.ok(error.message.startsWith('waitFor: 0 of 1 journal entries matching {"kind":"call"'), error.message);
      assert.ok(error.message.includes(`after 50 ms; ${holds}`), error.message);
      assert.ok(error.message.includes('\\"channel\\":\\"hall\\"'), error.message);
      return true;
    });
    assert.ok(performance.now() - started >= timeoutMs - 1, 'not before its timeout');
    await assert.rejects(kest.waitFor({ name: ENTER, count: 3, timeoutMs: 0 }), { code: 'KEST_TIMED_OUT' });
  });

  test('bad options throw before anything reaches the library', () => {
    const cases = [
      [undefined, TypeError, /waitFor takes the options/],
      [{ kind: 'call', timeout: 5 }, TypeError,
        /unknown option "timeout"; the options are count and timeoutMs, and the members of a journal entry: seq, /],
      [{ kind: 'call', count: 0 }, RangeError, /count must be at least 1/],
      [{ kind: 'call', timeoutMs: -1 }, RangeError, /timeoutMs must not be negative/],
      [{ kind: 'call', timeoutMs: 2 ** 31 }, RangeError, /int32/],
      [{ data: { uid: Number.NaN } }, TypeError, /data\.uid is NaN/],
      [{ data: '{"uid":1}' }, TypeError, /data is matched against the data parsed as JSON: .*not a JSON text/],
      [{ name: `${ENTER}\0` }, TypeError, /name must not contain a NUL/],
    ];
    for (const [options, type, message] of cases) {
      assert.throws(() => kest.waitFor(options), { name: type.name, message }, JSON.stringify(options));
    }
  });
});

describe('every test starts clean', () => {
  test('a test leaves rules, the manual clock and a delivery waiting for it', async () => {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    await kest.setClock('manual');
    kest.addRule({ api: ENTER, emit: [{ event: LOST, delayMs: 10 }] });
    engine.call(ENTER, { channel: 'lobby' });
    assert.equal(kest.pendingDeliveries(), 1);
  });

  test('the next finds no rule, the real clock and nothing pending', () => {
    assert.deepEqual(kest.rules(), []);
    assert.equal(kest.clock(), 'real');
    assert.equal(kest.pendingDeliveries(), 0);
    assert.equal(engine.call(ENTER, { channel: 'lobby' }).code, 0);
    assert.deepEqual(received, []);
    assert.equal(kest.journal().entries.at(-1).rule, undefined);
  });
});

// Delivery mode 1: triggers answer at once and the library's delivery thread runs the callbacks later, each
// waiting for its listener to run on this thread's event loop.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';

import { DeliveryMode, TriggerCode, loadHarness } from '../index.js';

const kest = loadHarness();

const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';
const USER_JOINED = 'RtcEngineEventHandler_onUserJoined';
const RECORDER_INFO = 'MediaRecorderObserver_onRecorderInfoUpdated';
// Far enough ahead that no test reaches it.
const NEVER_DUE_MS = 60000;
// Far enough from an undelayed trigger made just after it.
const LATER_MS = 300;
const SHORT_WAIT_MS = 20;
// Long enough for the delivery thread to reach the sink while this thread does not yield.
const SINK_REACHED_MS = 50;

let engine;
let received;
beforeEach(() => {
  engine = kest.createEngine();
  received = [];
});
afterEach(async () => {
  engine.close();
  await kest.reset();
});

async function threadedWithHandler() {
  await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
  engine.call('RtcEngine_initialize');
  kest.onEvent(({ event, data }) => received.push(event === USER_JOINED ? data.uid : event));
}

// Blocks this thread without letting the event loop turn.
function sleepHere(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(Int32Array.BYTES_PER_ELEMENT)), 0, 0, ms);
}

function journalOf(kind) {
  return kest.journal().entries.filter((entry) => entry.kind === kind);
}

describe('delivery on the engine thread', () => {
  test('triggers answer at once; the events arrive in trigger order once waited for', async () => {
    await threadedWithHandler();
    assert.equal(kest.deliveryMode(), DeliveryMode.ON_ENGINE_THREAD);
    for (const uid of [1, 2, 3]) {
      assert.equal(engine.trigger(USER_JOINED, { args: { uid } }), TriggerCode.QUEUED);
    }
    assert.equal(engine.trigger(JOINED), TriggerCode.QUEUED);
    // Listeners run on this thread's event loop, which has not turned since the first trigger.
    assert.deepEqual(received, []);

    await kest.waitForDeliveries();
    assert.deepEqual(received, [1, 2, 3, JOINED]);
    assert.equal(kest.pendingDeliveries(), 0);
    const numbers = journalOf('trigger').map((entry) => entry.delivery);
    const deliveries = journalOf('delivery');
    assert.deepEqual(deliveries.map(({ delivery, outcome, code }) => [delivery, outcome, code]),
      numbers.map((number) => [number, 'delivered', 0]));
  });

  test('what can be decided at once is answered at once and queues nothing', async () => {
    await threadedWithHandler();
    const cases = [
      ['NoSuchFamily_onSomething', { allowUnknown: true }, TriggerCode.UNKNOWN_EVENT],
      ['MetadataObserver_getMaxMetadataSize', undefined, TriggerCode.NO_OBSERVER],
      [USER_JOINED, { args: { uid: -1 } }, TriggerCode.FAILED],
      [JOINED, '{', TriggerCode.FAILED],
    ];
    // Keeps the refusals' error records out of the test output.
    kest.setLogLevel('critical');
    try {
      for (const [event, data, code] of cases) assert.equal(engine.trigger(event, data), code, event);
    } finally {
      kest.setLogLevel('info');
    }
    assert.equal(kest.pendingDeliveries(), 0);
    await kest.waitForDeliveries();
    assert.deepEqual(received, []);
    assert.deepEqual(journalOf('delivery'), []);
  });

  test('an observer unregistered before its delivery gets nothing, journaled as observerGone', async () => {
    await threadedWithHandler();
    engine.call('MediaRecorder_registerMediaRecorderObserver');
    // The recorder's event holds the delivery thread in the sink until this thread yields, so the handler's
    // event is looked up only after the unregister below, whatever the timing.
    assert.equal(engine.trigger(RECORDER_INFO), TriggerCode.QUEUED);
    assert.equal(engine.trigger(JOINED), TriggerCode.QUEUED);
    assert.equal(engine.call('RtcEngine_unregisterEventHandler').code, 0);

    await kest.waitForDeliveries();
    assert.deepEqual(received, [RECORDER_INFO]);
    const gone = journalOf('delivery').find((entry) => entry.name === JOINED);
    assert.equal(gone.outcome, 'observerGone');
    assert.equal(gone.code, TriggerCode.NO_OBSERVER);
  });

  test('a delayed trigger arrives after an undelayed one made later', async () => {
    await threadedWithHandler();
    assert.equal(engine.trigger(USER_JOINED, { args: { uid: 1 }, delayMs: LATER_MS }), TriggerCode.QUEUED);
    assert.equal(engine.trigger(USER_JOINED, { args: { uid: 2 } }), TriggerCode.QUEUED);
    assert.equal(engine.trigger(JOINED, { delayMs: 0 }), TriggerCode.QUEUED);
    await kest.waitForDeliveries();
    assert.deepEqual(received, [2, JOINED, 1]);
    assert.deepEqual(journalOf('trigger').map((entry) => entry.delayMs), [LATER_MS, undefined, 0]);
  });

  test('in mode 0 a delay is refused with FAILED and nothing arrives', async () => {
    engine.call('RtcEngine_initialize');
    kest.onEvent((event) => received.push(event));
    assert.equal(engine.trigger(JOINED, { delayMs: 0 }), TriggerCode.FAILED);
    assert.equal(engine.trigger(USER_JOINED, { args: { uid: 5 }, delayMs: 10 }), TriggerCode.FAILED);
    await kest.waitForDeliveries();
    assert.deepEqual(received, []);
    assert.deepEqual(journalOf('trigger').map(({ name, code }) => [name, code]),
      [[JOINED, TriggerCode.FAILED], [USER_JOINED, TriggerCode.FAILED]]);
    // Without a delay the same trigger is delivered inside the call, as always.
    assert.equal(engine.trigger(USER_JOINED, { args: { uid: 5 } }), TriggerCode.DELIVERED);
    assert.equal(received.length, 1);
  });

  test('a delivery not yet due: the wait times out, and leaving mode 1 drops it', async () => {
    await threadedWithHandler();
    assert.equal(engine.trigger(JOINED, { delayMs: NEVER_DUE_MS }), TriggerCode.QUEUED);
    await assert.rejects(kest.waitForDeliveries(SHORT_WAIT_MS), { code: 'KEST_TIMED_OUT' });
    assert.equal(kest.pendingDeliveries(), 1);

    await kest.setDeliveryMode(DeliveryMode.ON_CALLER);
    assert.equal(kest.pendingDeliveries(), 0);
    assert.deepEqual(journalOf('delivery').map(({ outcome }) => outcome), ['dropped']);
    assert.deepEqual(received, []);
  });

  test('what a listener throws during a delivery rejects the next wait, once', async () => {
    await threadedWithHandler();
    kest.onEvent(() => assert.fail('listener failed'));
    assert.equal(engine.trigger(JOINED), TriggerCode.QUEUED);
    await assert.rejects(kest.waitForDeliveries(), /listener failed/);
    assert.deepEqual(received, [JOINED]);
    await kest.waitForDeliveries();
  });

  test('a listener may remove itself during a delivery; listeners added later receive', async () => {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    engine.call('RtcEngine_initialize');
    const off = kest.onEvent(({ event }) => {
      received.push(`first ${event}`);
      off();
    });
    engine.trigger(JOINED);
    engine.trigger(JOINED);
    await kest.waitForDeliveries();
    assert.deepEqual(received, [`first ${JOINED}`]);

    kest.onEvent(({ event }) => received.push(`second ${event}`));
    engine.trigger(JOINED);
    await kest.waitForDeliveries();
    assert.deepEqual(received, [`first ${JOINED}`, `second ${JOINED}`]);
  });

  test('log listeners and mode 1 exclude each other', async () => {
    const refused = { code: 'KEST_LOG_LISTENERS_IN_MODE_1' };
    const off = kest.onLog(() => {});
    assert.throws(() => kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD), refused);
    assert.equal(kest.deliveryMode(), DeliveryMode.ON_CALLER);
    off();
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    assert.throws(() => kest.onLog(() => {}), refused);
  });

  test('reset leaves mode 1 while a delivery waits in the sink for this thread', async () => {
    await threadedWithHandler();
    engine.trigger(JOINED, { delayMs: NEVER_DUE_MS });
    engine.trigger(JOINED);
    sleepHere(SINK_REACHED_MS);
    await kest.reset();
    assert.equal(kest.deliveryMode(), DeliveryMode.ON_CALLER);
    assert.equal(kest.pendingDeliveries(), 0);
    assert.deepEqual(kest.journal().entries, []);
    // The listener went with the reset, before the delivery's callback could reach it.
    assert.deepEqual(received, []);
  });

  test('bad arguments throw before anything reaches the library', () => {
    const cases = [
      ['setDeliveryMode: 2', () => kest.setDeliveryMode(2), RangeError],
      ['setDeliveryMode: -1', () => kest.setDeliveryMode(-1), RangeError],
      ['setDeliveryMode: a string', () => kest.setDeliveryMode('1'), TypeError],
      ['setDeliveryMode: nothing', () => kest.setDeliveryMode(), TypeError],
      ['waitForDeliveries: negative', () => kest.waitForDeliveries(-1), RangeError],
      ['waitForDeliveries: past int32', () => kest.waitForDeliveries(2 ** 31), RangeError],
      ['waitForDeliveries: a fraction', () => kest.waitForDeliveries(0.5), TypeError],
      ['trigger: a negative delay', () => engine.trigger(JOINED, { delayMs: -1 }), RangeError],
      ['trigger: a delay past int32', () => engine.trigger(JOINED, { delayMs: 2 ** 31 }), RangeError],
      ['trigger: a delay as text', () => engine.trigger(JOINED, { delayMs: '5' }), TypeError],
      ['trigger: null args, a delay', () => engine.trigger(JOINED, { args: null, delayMs: 5 }), TypeError],
    ];
    for (const [what, run, errorType] of cases) assert.throws(run, errorType, what);
    assert.equal(kest.deliveryMode(), DeliveryMode.ON_CALLER);
    assert.deepEqual(kest.journal().entries, []);
  });
});

describe('every test starts clean', () => {
  test('a test leaves mode 1 with deliveries queued and a listener', async () => {
    await threadedWithHandler();
    engine.trigger(JOINED, { delayMs: NEVER_DUE_MS });
    engine.trigger(JOINED);
    assert.equal(kest.pendingDeliveries(), 2);
  });

  test('the next test finds mode 0, nothing queued and nothing registered', () => {
    assert.equal(kest.deliveryMode(), DeliveryMode.ON_CALLER);
    assert.equal(kest.pendingDeliveries(), 0);
    assert.deepEqual(kest.journal().entries, []);
    assert.equal(engine.trigger(JOINED), TriggerCode.NO_OBSERVER);
    assert.deepEqual(received, []);
  });
});

'use strict';
// The binding layer's tests: the binding is given a debug engine of the harness instead of the API engine it
// would create, and the harness is used from the outside only: mocks, triggers with chosen arguments, the
// journal, and deliveries on the engine's own thread.
const assert = require('node:assert/strict');
const { isMainThread } = require('node:worker_threads');
const { afterEach, beforeEach, test } = require('node:test');
const { DeliveryMode, TriggerCode, loadHarness } = require('kest-harness');

const { RtcEngine, RtcError } = require('..');

const kest = loadHarness();
const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';
const USER_JOINED = 'RtcEngineEventHandler_onUserJoined';
const USER_OFFLINE = 'RtcEngineEventHandler_onUserOffline';

let debugEngine;
let rtc;
beforeEach(() => {
  debugEngine = kest.createEngine();
  rtc = new RtcEngine({ apiEngine: debugEngine.pointer });
});
afterEach(async () => {
  // Back to mode 0 first, dropping what was not delivered: then nothing is in flight to the binding's sink.
  await kest.reset();
  await rtc.release();
  debugEngine.close();
});

const calls = () => kest.journal().entries.filter((entry) => entry.kind === 'call');

test('the binding makes the calls the SDK expects, through the engine it was given', () => {
  rtc.initialize({ appId: 'demo' });
  rtc.joinChannel('lobby', { uid: 7 });
  rtc.leaveChannel();
  assert.deepEqual(calls().map(({ name, data }) => [name, JSON.parse(data)]), [
    ['RtcEngine_initialize', { appId: 'demo' }],
    ['RtcEngine_enterChannel', { token: '', channel: 'lobby', localUid: 7 }],
    ['RtcEngine_unregisterEventHandler', {}],
  ]);
});

test('a failure the SDK reports is thrown as an RtcError with its code', () => {
  rtc.initialize({ appId: 'demo' });
  kest.mockCodeOnce('RtcEngine_enterChannel', -17);
  kest.mockResultOnce('RtcEngine_enterChannel', '{"result":-102}');
  for (const code of [-17, -102]) {
    assert.throws(() => rtc.joinChannel('lobby'), (error) => error instanceof RtcError && error.code === code);
  }
  assert.equal(rtc.joinChannel('lobby'), 0);
  assert.deepEqual(calls().map(({ mock }) => mock), ['none', 'codeOnce', 'resultOnce', 'none']);
});

test('events reach the listeners with the arguments the test chose', () => {
  const seen = [];
  rtc.on('joinChannelSuccess', (data) => seen.push(['joinChannelSuccess', data]));
  rtc.on('userJoined', (data) => seen.push(['userJoined', data]));
  rtc.on('userOffline', (data) => seen.push(['userOffline', data]));
  rtc.initialize({ appId: 'demo' });
  rtc.joinChannel('lobby', { uid: 7 });

  assert.equal(debugEngine.trigger(JOINED, { channel: 'lobby', uid: 7 }), TriggerCode.DELIVERED);
  assert.equal(debugEngine.trigger(USER_JOINED, { uid: 42, elapsed: 30 }), TriggerCode.DELIVERED);
  assert.equal(debugEngine.trigger(USER_OFFLINE, { uid: 42, reason: 1 }), TriggerCode.DELIVERED);
  assert.deepEqual(seen, [
    ['joinChannelSuccess', { channel: 'lobby', uid: 7, elapsed: 1 }],
    ['userJoined', { uid: 42, elapsed: 30 }],
    ['userOffline', { uid: 42, reason: 1 }],
  ]);
});

test('after leaveChannel the engine calls the binding no more', () => {
  const seen = [];
  rtc.on('userJoined', (data) => seen.push(data.uid));
  rtc.initialize({ appId: 'demo' });
  assert.equal(debugEngine.trigger(USER_JOINED, { uid: 1 }), TriggerCode.DELIVERED);
  rtc.leaveChannel();
  assert.equal(debugEngine.trigger(USER_JOINED, { uid: 2 }), TriggerCode.NO_OBSERVER);
  assert.deepEqual(seen, [1]);
});

test('callbacks on the engine\'s own thread reach the listeners on the event loop, in order of due time', async () => {
  await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
  const seen = [];
  rtc.on('userJoined', ({ uid }) => seen.push({ uid, onMainThread: isMainThread }));
  rtc.initialize({ appId: 'demo' });

  assert.equal(debugEngine.trigger(USER_JOINED, { args: { uid: 1 }, delayMs: 50 }), TriggerCode.QUEUED);
  assert.equal(debugEngine.trigger(USER_JOINED, { uid: 2 }), TriggerCode.QUEUED);
  assert.deepEqual(seen, []);
  await kest.waitForDeliveries(5000);
  assert.deepEqual(seen, [{ uid: 2, onMainThread: true }, { uid: 1, onMainThread: true }]);
  const deliveries = kest.journal().entries.filter((entry) => entry.kind === 'delivery');
  assert.deepEqual(deliveries.map(({ outcome }) => outcome), ['delivered', 'delivered']);
});

test('a callback due after leaveChannel never reaches the binding', async () => {
  await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
  const seen = [];
  rtc.on('userJoined', ({ uid }) => seen.push(uid));
  rtc.initialize({ appId: 'demo' });
  assert.equal(debugEngine.trigger(USER_JOINED, { args: { uid: 3 }, delayMs: 200 }), TriggerCode.QUEUED);
  rtc.leaveChannel();
  await kest.waitForDeliveries(5000);
  assert.deepEqual(seen, []);
  const [delivery] = kest.journal().entries.filter((entry) => entry.kind === 'delivery');
  assert.equal(delivery.outcome, 'observerGone');
});

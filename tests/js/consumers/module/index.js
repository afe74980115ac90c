// An ES module project importing the package by name; require() in the same process gets the same harness.
import { createRequire } from 'node:module';
import { TriggerCode, loadHarness } from 'kest-harness';

const kest = loadHarness();
const sameHarness = createRequire(import.meta.url)('kest-harness').loadHarness() === kest;
const engine = kest.createEngine();
const received = [];
kest.onEvent(({ data }) => received.push(data));
const call = engine.call('RtcEngine_initialize', { appId: 'module' });
const code = engine.trigger('RtcEngineEventHandler_onUserJoined', { uid: 42 });
console.log(JSON.stringify({ call: call.code, delivered: code === TriggerCode.DELIVERED, received, sameHarness }));
engine.close();
await kest.reset();

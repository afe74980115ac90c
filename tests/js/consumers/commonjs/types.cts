// Type-checked only: the declarations require() resolves to.
import kest = require('kest-harness');

const harness: kest.Harness = kest.loadHarness({ path: '/nowhere/libKestHarness.so' });
const engine: kest.DebugEngine = harness.createEngine();
const code: number = engine.trigger('RtcEngineEventHandler_onUserJoined', { uid: 42 }) + kest.TriggerCode.QUEUED;
const delayed: number = engine.trigger('RtcEngineEventHandler_onUserJoined', { args: { uid: 1 }, delayMs: 5 });
const address: bigint = engine.address;
// @ts-expect-error: an event name is a string
engine.trigger(42);
export { address, code, delayed };

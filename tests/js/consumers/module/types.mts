// Type-checked only: the declarations import resolves to.
import { type DebugEngine, type UnknownEventError, DeliveryMode, loadHarness } from 'kest-harness';

const engine: DebugEngine = loadHarness().createEngine();
const code: number = engine.trigger('RtcEngineEventHandler_onUserJoined', { uid: 42 });
const mode: Promise<void> = loadHarness().setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
const address: bigint = engine.address;
let unknown: UnknownEventError | undefined;
// @ts-expect-error: a result is a string or bytes
loadHarness().mockResult('RtcEngine_initialize', 42);
export { address, code, mode, unknown };

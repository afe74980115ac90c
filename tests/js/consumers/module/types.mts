// Type-checked only: the declarations import resolves to.
import { type DebugEngine, type Rule, type UnknownEventError, DeliveryMode, loadHarness } from 'kest-harness';

const engine: DebugEngine = loadHarness().createEngine();
const code: number = engine.trigger('RtcEngineEventHandler_onUserJoined', { uid: 42 });
const mode: Promise<void> = loadHarness().setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
const address: bigint = engine.address;
let unknown: UnknownEventError | undefined;
// @ts-expect-error: a result is a string or bytes
loadHarness().mockResult('RtcEngine_initialize', 42);
const rule: Rule = loadHarness().addRule({ api: 'RtcEngine_enterChannel', code: -17, times: 1 });
const hits: number = rule.hits;
const clock: 'real' | 'manual' = loadHarness().clock();
// @ts-expect-error: waitFor names no option of that name
loadHarness().waitFor({ kind: 'call', timeout: 5 });
export { address, clock, code, hits, mode, unknown };

// Type-checked only: the declarations require() resolves to.
import kest = require('kest-harness');

const harness: kest.Harness = kest.loadHarness({ path: '/nowhere/libKestHarness.so' });
const engine: kest.DebugEngine = harness.createEngine();
const code: number = engine.trigger('RtcEngineEventHandler_onUserJoined', { uid: 42 }) + kest.TriggerCode.QUEUED;
const delayed: number = engine.trigger('RtcEngineEventHandler_onUserJoined', { args: { uid: 1 }, delayMs: 5 });
const address: bigint = engine.address;
// @ts-expect-error: an event name is a string
engine.trigger(42);
const rule: kest.Rule = harness.addRule({
  api: 'RtcEngine_enterChannel',
  when: { channel: 'lobby' },
  emit: [{ event: 'RtcEngineEventHandler_onJoinChannelSuccess', args: { uid: '{{data.localUid}}' }, delayMs: 5 }],
});
const remaining: number | null = rule.remaining;
const advanced: Promise<number> = harness.advance(30000);
const found: Promise<kest.JournalEntry[]> = harness.waitFor({ kind: 'delivery', outcome: 'delivered', count: 2 });
// @ts-expect-error: the clock is 'real' or 'manual'
harness.setClock(1);
// @ts-expect-error: a rule names its API
harness.addRule({ code: 1 });
export { address, advanced, code, delayed, found, remaining };

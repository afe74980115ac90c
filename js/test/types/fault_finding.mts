// Type-checked only (fault_finding.test.js): drawn events, slow callbacks, poisoning and the entry members
// they add.
import {
  type FoundEntry,
  type HarnessOptions,
  type JournalEntry,
  type PoisonMismatchError,
  type RandomEvent,
  findHarnessLibrary,
  loadHarness,
} from 'kest-harness';

const kest = loadHarness();
const engine = kest.createEngine();
for (const drawn of kest.randomEvents(7, 205)) {
  const index: number = drawn.index;
  engine.trigger(drawn.event, drawn.args);
  engine.trigger(drawn.event, { args: drawn.args, delayMs: index });
}
const round: RandomEvent[] = [...kest.randomEvents(2 ** 32 - 1, 10, 'RtcEngineEventHandler_')];
kest.randomEvents(0, 0, null);
kest.setSlowCallbackMs(10);
kest.setPoison(false);
const poisoned: boolean = kest.poison();
const unpoisoned: HarnessOptions = { path: kest.path, poison: false };
loadHarness(unpoisoned);
loadHarness({ poison: true, env: {} });
const mismatch = (error: PoisonMismatchError): 'KEST_POISON_MISMATCH' => error.code;
const nested: FoundEntry[] = kest.calls({ inCallback: true });
const timed: number | undefined = kest.triggers({ name: 'RtcEngineEventHandler_onJoinChannelSuccess' })[0].callbackUs;
kest.deliveries({ callbackUs: 0, outcome: 'delivered' });
const entry: JournalEntry = kest.journal().entries[0];
const marked: true | undefined = entry.inCallback;
kest.waitFor({ kind: 'call', inCallback: true });
// @ts-expect-error: the seed is a number
kest.randomEvents('7', 1);
// @ts-expect-error: the count is needed
kest.randomEvents(7);
// @ts-expect-error: the prefix is a text
kest.randomEvents(7, 1, /Rtc/);
// @ts-expect-error: drawn arguments are frozen
round[0].args.uid = 1;
// @ts-expect-error: the threshold is in milliseconds, a number
kest.setSlowCallbackMs('10');
// @ts-expect-error: poisoning is on or off, a boolean
kest.setPoison(1);
// @ts-expect-error: the setting is read, not passed
kest.poison(true);
// @ts-expect-error: the option is a boolean
loadHarness({ poison: 'off' });
// @ts-expect-error: finding the library takes no poisoning
findHarnessLibrary({ poison: false });
// @ts-expect-error: a call entry has no callbackUs
kest.calls({ callbackUs: 0 });
// @ts-expect-error: a trigger entry has no inCallback
kest.triggers({ inCallback: true });
export { marked, mismatch, nested, poisoned, timed };

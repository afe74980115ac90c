// Type-checked only (verification.test.js): the declarations of the checks over the journal.
import { type FoundEntry, type Surface, loadHarness } from 'kest-harness';

const kest = loadHarness();
const calls: FoundEntry[] = kest.calls({ name: 'RtcEngine_enterChannel', data: { channel: 'lobby' }, code: 0 });
const entryData: string | null = calls[0].entry.data;
const parsed: unknown = calls[0].data;
const delivered: FoundEntry[] = kest.deliveries({ outcome: 'delivered' });
kest.triggers();
kest.assertCalled('RtcEngine_enterChannel', { channel: 'lobby' }, { times: 2 });
kest.assertNotCalled('RtcEngine_leaveChannel');
kest.assertCalledInOrder([
  'RtcEngine_initialize', ['RtcEngine_enterChannel', { channel: 'lobby' }], ['RtcEngine_leaveChannel'],
]);
kest.assertJournalSnapshot({ fullName: 'suite > test' }, 'after the join');
const surface: Surface = kest.surface();
const joins: number = surface.apis.RtcEngine_enterChannel.calls +
  surface.events.RtcEngineEventHandler_onUserJoined.delivered;
kest.clearSurface();
// @ts-expect-error: data is the value to match, not its JSON text
kest.assertCalled('RtcEngine_enterChannel', '{"channel":"lobby"}');
// @ts-expect-error: calls() selects calls: it takes no kind
kest.calls({ kind: 'trigger' });
// @ts-expect-error: a trigger entry has no mock
kest.triggers({ mock: 'none' });
// @ts-expect-error: assertCalled counts with times
kest.assertCalled('RtcEngine_enterChannel', {}, { count: 2 });
// @ts-expect-error: an item is a name or [name, data]
kest.assertCalledInOrder([['RtcEngine_enterChannel', {}, 1]]);
// @ts-expect-error: a snapshot is named by the test's full name
kest.assertJournalSnapshot({ name: 'test' });
export { delivered, entryData, joins, parsed };

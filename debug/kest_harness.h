/* KestDebugger's harness library, libKestHarness.so: the six exports of kest_debugger.h with the same
 * behaviour, plus what a test harness needs around them: a journal of every call and trigger, mocks that
 * end, one-shot mocks, a fake engine reset between tests, the event list, and the library's log records
 * routed where the harness wants them. C only, for C, C++ and FFI callers.
 *
 * A harness loads either libKestDebugger.so or libKestHarness.so, never both: each holds its own
 * process-wide fake engine, mock table and (here) journal.
 *
 * Conventions, as for the six: integer codes (0 or a count for success, negative for failure), no
 * exception ever crosses this boundary, and text outputs are snprintf-style: a function taking
 * (out, capacity) writes at most `capacity` bytes, NUL included, and returns the length of the whole text
 * without its NUL, so that a return value >= capacity means the text was cut (a null `out` with capacity 0
 * asks for the length; a negative capacity, or a null `out` with a positive one, answers -2 and writes
 * nothing). Ownership in one word per pointer, as in kest_debugger.h: "borrowed" is the caller's for the
 * duration of the call and is not kept. */
#ifndef KEST_HARNESS_H_
#define KEST_HARNESS_H_

#include "kest_debugger.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Answer to a bad argument (a negative capacity or limit, an unknown log level). */
#define KEST_BAD_ARGUMENT (-2)

/* ---- The call journal ----
 * Every CallApi through a debug engine and every call of either trigger export appends one entry, oldest
 * first. Entry fields, as KestJournalJson writes them:
 *   "seq"         a number never reused in the process, not even after a clear
 *   "kind"        "call" or "trigger"
 *   "engine"      for a call, and a trigger through a debug engine: the debug engine's id (1, 2, ... in
 *                 creation order; 0 for null); for TriggerEventWithFakeRtcEngine: absent
 *   "fakeEngine"  for TriggerEventWithFakeRtcEngine only: the fake engine's id (1, 2, ... in the order
 *                 CreateFakeRtcEngine made them; 0 for null or an engine it did not make)
 *   "name", "data" the texts as given, copied (null stays null; bytes that are not UTF-8 come out as U+FFFD)
 *   "code"        what the caller got back
 * and for a call only:
 *   "realCode"    what the binding layer's CallApi answered
 *   "mock"        "none", "result", "code", "resultOnce" or "codeOnce": the mock that applied
 *   "bufferCount" the record's buffer count
 *   "rule"        the id of the rule that applied, when one did ("mock" is "rule" when its code or result
 *                 replaced the real ones)
 *   "inCallback"  true for a call the binding made from inside one of its callbacks (absent otherwise)
 * and for a trigger whose callback ran inside it, and a delivery whose callback ran: "callbackUs", how long
 * the callback ran in microseconds (left out of snapshots);
 * and for a trigger a rule emitted (and its delivery): "causedBy", the call's "seq", and "rule", the rule's id.
 * The journal never reads the result buffer. */

/* The journal as {"dropped":N,"entries":[...]}, snprintf-style (see above). "dropped" counts entries lost
 * to the limit since the last clear. */
KEST_API int32_t KestJournalJson(char* out, int32_t capacity);

/* Entries held now. */
KEST_API int32_t KestJournalSize(void);

/* Drops every entry and zeroes the dropped count; sequence numbers go on. */
KEST_API void KestJournalClear(void);

/* Keeps at most `entries` entries (10000 until set), dropping the oldest first, at once when the journal
 * holds more; 0 stops recording. 0, or -2 for a negative limit (nothing changes). */
KEST_API int32_t KestJournalSetLimit(int32_t entries);

/* ---- Mocks that end, and one-shot mocks ----
 * Standing mocks are recorded with MockApiResult and MockApiReturnCode (kest_debugger.h). */

/* Removes every mock: standing and queued one-shot mocks of every API. */
KEST_API void KestClearMocks(void);

/* Removes the standing mock and the queued one-shot mocks of API `name` (borrowed). Null is ignored. */
KEST_API void KestClearMock(const char* name);

/* Queue one-shot mocks for API `name`, first in first out. Each later call of `name` whose real code is not
 * negative takes the head of the queue and applies it in place of the standing mock; once the queue is
 * empty the standing mock, if any, applies again. A result mock copies `length` bytes as MockApiResult
 * does (unbounded: the caller's buffer must hold them). `name` and `bytes` are borrowed (copied); a null
 * name is ignored; null bytes or a negative length queue an empty result. */
KEST_API void KestMockApiResultOnce(const char* name, const void* bytes, int32_t length);
KEST_API void KestMockApiReturnCodeOnce(const char* name, int32_t code);

/* One-shot mocks still queued for API `name` (borrowed), or for every API when `name` is null. */
KEST_API int32_t KestPendingOnceMocks(const char* name);

/* ---- A clean engine ---- */

/* Clears every registration the process-wide fake engine and its sub-objects hold (event handlers,
 * observers, providers, sinks, on every media player too), so that every trigger through a debug engine
 * answers -7 until the binding layer registers again. Frees nothing and keeps the objects themselves
 * (players and their ids, the media engine, the recorder, the content center, the device managers): the
 * binding layer may still hold them. */
KEST_API void KestResetFakeEngine(void);

/* What a harness calls after each test: drops every queued delivery (waiting for the one running, unless
 * called on the delivery thread, and dropping what that callback queues meanwhile: no other delivery starts
 * until it ends), clears the journal, removes every mock, resets the fake engine. The delivery mode, the
 * journal's limit and the log settings stay. Destroying a fake engine drops its deliveries the same way. */
KEST_API void KestReset(void);

/* ---- Rules: answers and callbacks chosen by the call ----
 * A rule is a JSON object:
 *   "api"    string, required: the API name, matched exactly
 *   "when"   any JSON value: the call's data, parsed, must match it (see Matching); a call whose data is not
 *            JSON matches only rules without "when"
 *   "times"  integer >= 1: the rule applies to that many calls, then is spent (still listed, "remaining":0)
 *   "code"   int32: answered instead of the real code
 *   "result" string: copied with its NUL to the start of the result buffer, as a mocked text (unbounded, as
 *            MockApiResult: the caller's buffer must hold it)
 *   "emit"   non-empty array of {"event":NAME, "args":{...}, "delayMs":N} ("args" and "delayMs" optional):
 *            callbacks the call causes
 * with at least one of "code", "result", "emit"; any other member is refused.
 *
 * When a call through a debug engine of this library has a real code that is not negative, the rules of its
 * API are tried newest first; the first that matches and is not spent applies, alone, and its "hits" grows.
 * With "code" or "result" it replaces the real ones and no mock applies (a one-shot mock stays queued);
 * without, the mocks apply as they would without it. After the call's code is settled and the call is
 * journaled, before CallApi returns, each emit in order is made exactly as KestTriggerEventWithArguments (or
 * ...Delayed with its "delayMs") on the same debug engine would make it then: in delivery mode 1 queued, in
 * mode 0 the undelayed ones fire inside the call and a delayed one answers -2. The emitted trigger's entry
 * carries "causedBy" and "rule".
 *
 * Templates: inside "args", a string that is exactly "{{data.PATH}}" (PATH: member names and array indexes
 * separated by dots) becomes the value at that path of the call's data, with its JSON type:
 *   {"api":"RtcEngine_joinChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess",
 *    "args":{"channel":"{{data.channelId}}","uid":"{{data.uid}}"},"delayMs":20}]}
 * When the call's data lacks the path, that emit is refused (a trigger entry with -2 and one "exception: {}"
 * record naming the rule, the template and the path); the other emits still go.
 *
 * Matching, here and in journal filters: an object pattern matches an object that has every member the
 * pattern names, each matching (other members are ignored); an array pattern matches an array of the same
 * length, element by element; any other value matches an equal value (numbers by value: 1 matches 1.0). */

/* Adds the rule `ruleJson` (borrowed): its id (1, 2, ... never reused in the process), or -2 with one
 * "exception: {}" record saying what is wrong (not JSON, an unknown member, a wrong type, an unknown event with
 * the closest name, an argument the event refuses, worded as the argument triggers word it, a template that
 * stands where the event has no parameter). Everything that can be checked is checked now; a refused rule
 * changes nothing. */
KEST_API int32_t KestAddRule(const char* ruleJson);

/* Removes rule `id`: 0, or -2 for an id that is not listed. */
KEST_API int32_t KestRemoveRule(int32_t id);

/* Removes every rule (KestReset does too). */
KEST_API void KestClearRules(void);

/* The rules in the order added, snprintf-style (see above):
 * {"rules":[{"id":1,"rule":<the rule as given>,"hits":N,"remaining":M or null}, ...]} */
KEST_API int32_t KestRulesJson(char* out, int32_t capacity);

/* ---- The event list ---- */

/* Every family in the order the dispatcher tests the prefixes, each with its event names sorted:
 * {"families":[{"prefix":"RtcEngineEventHandler_","events":["RtcEngineEventHandler_eventHandlerType",...]},...]}
 * snprintf-style (see above). */
KEST_API int32_t KestListEventsJson(char* out, int32_t capacity);

/* ---- Events with the test's arguments ----
 * As TriggerEventWithFakeApiEngine and TriggerEventWithFakeRtcEngine (routing, the observer lookup, the
 * codes, the log records, what is released when), except that `params->data` must be a JSON object whose
 * members name parameters of the callback and give their values; every parameter not named gets its fixed
 * value. KestDescribeEventJson shows each event's parameters with their names and types.
 *   - integers: a JSON integer within the parameter's width and signedness (enumerations: their integer);
 *     floating-point: a number; bool: true or false; texts: a string or null
 *   - records: an object naming fields (nested records likewise); fields not named keep their fixed values
 *   - an array passed with its count: a JSON array of records; the count follows its length (naming the count
 *     too is allowed when it agrees)
 *   - a buffer passed with its length: a string (its bytes) or an array of byte values; the length follows
 * A text that is not an object, an unknown member at any depth, a value of the wrong type or out of range, a
 * count that disagrees, or a field the trigger sets itself: -2 and one "exception: {}" record naming the
 * event, the member's path and what was expected; the callback is not invoked and everything built is
 * released. Journaled as triggers, with "arguments":true. */
KEST_API int32_t KestTriggerEventWithArguments(IApiEngineBase* debugEngine, const ApiCallParams* params);
KEST_API int32_t KestTriggerEventWithArgumentsOnFakeEngine(void* fakeEngine, const ApiCallParams* params);

/* Answer of KestDescribeEventJson for a name that is no event. */
#define KEST_UNKNOWN_EVENT (-10086)

/* The event's signature, snprintf-style (see above):
 *   {"event":"RtcEngineEventHandler_onJoinChannelSuccess","family":"RtcEngineEventHandler_",
 *    "callback":"onJoinChannelSuccess","slot":2,"parameters":[{"name":"channel","type":"text","value":"10"},
 *    {"name":"uid","type":"uint32","value":10},{"name":"elapsed","type":"int32","value":1}]}
 * Parameters in the callback's order, each with its type (int8..int64, uint8..uint64, float, double, bool,
 * text, buffer, array, or a record's name with its "fields", described alike) and the fixed value it gets.
 * An array names its count parameter ("countName") and its "element" record; a buffer its "lengthName".
 * A field or parameter the trigger sets itself has "settable":false. "callback" and "slot" are null for an
 * event whose observer has no callback. -10086 for a null or unknown name. */
KEST_API int32_t KestDescribeEventJson(const char* event, char* out, int32_t capacity);

/* ---- Random events ----
 * The `index`-th event of the sequence `seed` draws, snprintf-style (see above):
 *   {"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"channel":"","uid":4294967295,"elapsed":-1}}
 * The sequence goes through the events whose names start with `prefix` (null or "": every event) in
 * KestListEventsJson's order, again and again; `args` (for the trigger with arguments) gives every settable
 * parameter and field a value drawn from the event's description: integers at their type's edges, around
 * zero or anywhere; floating-point values 0, -0, negative, the largest, the smallest normal and denormal,
 * or any; texts empty, 64 KiB, multi-byte UTF-8, with quotes, backslashes and control characters (within a
 * character array's capacity); arrays of 0, 1 or up to 64 records; buffers empty, a few byte values (any of
 * 0..255) or long (up to 64 KiB, a string of their bytes); bools
 * either. Counts and lengths follow. The same seed, index and prefix give the same text on every machine.
 * -2 with one "exception: {}" record for a negative index or a prefix no event name starts with. */
KEST_API int32_t KestRandomEventJson(uint32_t seed, int32_t index, const char* prefix, char* out,
                                     int32_t capacity);

/* ---- Slow callbacks ----
 * A binding's callback that blocks the engine's thread: each trigger entry whose callback ran inside the
 * trigger (mode 0) and each delivery entry whose callback ran (mode 1) has "callbackUs", how long it ran in
 * microseconds. Once a threshold is set, a callback that runs longer than `ms` writes one warning record
 * "slow callback: EVENT ran N ms". 0 (the default) writes none; -2 for a negative `ms`. Kept by KestReset.
 * A call the binding makes from inside one of its callbacks is journaled with "inCallback": true. */
KEST_API int32_t KestSetSlowCallbackMs(int32_t ms);

/* ---- Poisoning ----
 * A binding that keeps a pointer its callback was handed (a text, a buffer, an array, a record) and reads
 * it after the callback returned reads whatever the engine put there since. With poisoning on (1), every
 * text, buffer, array and record a trigger built for a callback is overwritten with the byte 0xDD once the
 * callback returns, then kept so until 16 later poisoned deliveries have ended, then released: such a read
 * finds 0xDD bytes every time, with or without a sanitizer. Texts keep their terminator (a kept text reads
 * as 0xDD characters); records' values read as 0xDD bytes (an int32 as -572662307), their pointers keep
 * theirs; values passed by value are not poisoned. 0 turns it off (the default) and releases what is kept;
 * -2 for any other value. Kept by KestReset. */
KEST_API int32_t KestSetPoison(int32_t on);
/* 1 while poisoning is on, else 0. */
KEST_API int32_t KestPoison(void);

/* ---- Callbacks on the engine's own thread ----
 * A real engine calls observers on a thread of its own, later. In delivery mode 1 the triggers of this
 * library (the plain two and the argument ones, through either engine kind) do the same: each decides at
 * once what it can (-10086 unknown prefix, -7 nothing registered, -1 unknown event, -2 malformed JSON or
 * refused arguments, each with the record it writes in mode 0) and otherwise queues the delivery and answers
 * 0. One delivery thread, owned by the library and started on first use, then delivers the queue in order of
 * due time (trigger time plus delay), ties in trigger order: it finds the observer again (the one registered
 * at delivery time: an observer unregistered or reset meanwhile gets nothing), builds the arguments, invokes
 * the callback and releases the arguments. A callback that triggers in mode 1 queues behind itself.
 *
 * The journal: the trigger's entry (written when the trigger answers) gains "delivery": N, a number for the
 * delivery, and "delayMs" when delayed. When the delivery ends, an entry of "kind":"delivery" follows with the
 * same "delivery" number, the trigger's "name" and engine id, "outcome" and "code":
 *   "delivered"     code 0
 *   "observerGone"  code -7: nothing registered at delivery time; no callback ran
 *   "raised"        code -2: the callback raised; its "exception: {}" record was written, from the delivery
 *                   thread
 *   "dropped"       code -7: dropped before it ran (mode set back to 0, KestReset, or its fake engine destroyed)
 *
 * Serialising: the fake engine's slots take no locks. Every CallApi through a debug engine (where a binding
 * layer registers and unregisters), KestCallApiSerialized, KestResetFakeEngine and the delivery thread's
 * observer lookup hold one lock, which the library never holds while a callback runs. Registrations made
 * through the binding's own API engine over a fake engine (CreateFakeRtcEngine) go through
 * KestCallApiSerialized to be serialised the same way; registrations made straight on a fake engine's slots
 * are the caller's to keep from racing with deliveries. A trigger made inside a callback never waits for
 * that lock: when a CallApi holds it (a binding whose unregistration waits for the callbacks in flight), the
 * trigger answers 0 and whether an observer is registered is decided at delivery ("observerGone" if none).
 * A binding layer whose CallApi waits for a callback in flight to end must not let that callback call
 * CallApi meanwhile.
 *
 * Unloading and exit: the delivery thread stops (what is queued is dropped, the running callback is waited
 * for) before anything it uses is destroyed, whether the library is unloaded with dlclose or the process
 * returns from main or calls exit while a callback runs. A runtime whose callbacks wait for its own event
 * loop calls KestPrepareForExit from its exit hook, so that the exit does not wait for a callback that can
 * never end.
 *
 * The mode is process-wide; libKestDebugger.so has none and always delivers on the caller's thread. */

/* Delivery modes. */
#define KEST_DELIVER_ON_CALLER 0        /* callbacks run inside the trigger call (the default) */
#define KEST_DELIVER_ON_ENGINE_THREAD 1 /* callbacks run later on the library's delivery thread */

/* Answer of a call that would wait for or undo the callback it is called from: KestSetLogCallback inside a
 * log callback; KestSetDeliveryMode and KestWaitForDeliveries on the delivery thread. */
#define KEST_CALLED_FROM_CALLBACK (-3)

/* Answer of KestWaitForDeliveries when deliveries are still pending at the timeout. */
#define KEST_TIMED_OUT (-4)

/* Sets the delivery mode: 0, -2 for a mode other than 0 and 1, -3 (KEST_CALLED_FROM_CALLBACK) when called
 * on the delivery thread (nothing changes). Setting 0 drops every delivery not yet started (journaled as
 * "dropped"), waits for the one running to end and stops the thread. Unloading the library does the same:
 * no callback runs after dlclose and no thread is left behind. */
KEST_API int32_t KestSetDeliveryMode(int32_t mode);

/* The delivery mode now. */
KEST_API int32_t KestDeliveryMode(void);

/* Waits until no delivery is queued or running, for at most `timeoutMs` milliseconds: 0 once none is,
 * -4 (KEST_TIMED_OUT) when some still are, -2 for a negative timeout, -3 at once when called on the delivery
 * thread (it would wait for itself). 0 at once in mode 0. */
KEST_API int32_t KestWaitForDeliveries(int32_t timeoutMs);

/* Deliveries queued or running now. */
KEST_API int32_t KestPendingDeliveries(void);

/* KestTriggerEventWithArguments (and ...OnFakeEngine) delivered `delayMs` milliseconds after the call, in
 * mode 1. -2 in mode 0 or for a negative delay, and nothing is delivered (journaled as a trigger with that
 * code). A delivery due earlier goes first, whatever order the triggers were made in. */
KEST_API int32_t KestTriggerEventWithArgumentsDelayed(IApiEngineBase* debugEngine, const ApiCallParams* params,
                                                      int32_t delayMs);
KEST_API int32_t KestTriggerEventWithArgumentsOnFakeEngineDelayed(void* fakeEngine, const ApiCallParams* params,
                                                                  int32_t delayMs);

/* Runs apiEngine->CallApi(params) (both borrowed) holding the lock that every CallApi through a debug engine
 * holds, and answers what it answers; -7 for a null engine or record. For a harness that registers observers
 * through the binding's own API engine over a fake engine of CreateFakeRtcEngine: serialised this way, its
 * registrations never race with the delivery thread's observer lookup. */
KEST_API int32_t KestCallApiSerialized(IApiEngineBase* apiEngine, ApiCallParams* params);

/* For a runtime's exit hook, when a callback on the delivery thread may be waiting for that runtime (a
 * JavaScript callback waits for an event loop that has stopped): drops every queued delivery (journaled as
 * "dropped"), and from then on nothing waits for the running delivery: not the exit or unload, not a mode
 * change or one already waiting, not a reset; KestWaitForDeliveries and KestWaitForJournal (one already
 * waiting too) answer -4 at once. Its thread is left
 * to the end of the process and, should the callback return, ends without touching anything but the queue;
 * the library stays loaded until then, whoever closes it. For a process that is about to end only. */
KEST_API void KestPrepareForExit(void);

/* ---- A clock the test controls ----
 * Under the real clock (0, the default) a delay is counted in real milliseconds. Under the manual clock (1)
 * it is counted in virtual milliseconds that only KestAdvanceClock moves: a delivery due now (no delay) goes
 * out at once as under the real clock; a delayed one waits until the virtual time reaches its due time.
 * The journal's "delayMs" is the delay as given. The clock is process-wide and KestReset leaves it. */

#define KEST_REAL_CLOCK 0
#define KEST_MANUAL_CLOCK 1

/* Sets the clock: 0, -2 for another value, -3 on the delivery thread (nothing changes). A switch keeps each
 * pending delivery's remaining delay, counted from the switch on the other clock. */
KEST_API int32_t KestSetClock(int32_t clock);

/* The clock now. */
KEST_API int32_t KestClock(void);

/* Moves the manual clock `ms` virtual milliseconds on and delivers, on the delivery thread, every delivery
 * due by then, in due-time order (those the callbacks queue meanwhile too, when they fall due by then; while
 * one runs, the virtual time stands at its due time). Returns once they have all ended, answering how many
 * deliveries started during the advance; -2 for a negative `ms` or under the real clock, -3 on the delivery
 * thread. */
KEST_API int32_t KestAdvanceClock(int32_t ms);

/* ---- Waiting for what the binding layer will do ---- */

/* Waits until at least `count` journal entries match the filter `filterJson` (borrowed), for at most
 * `timeoutMs` milliseconds, then answers how many do. The filter is a JSON object matched against each entry
 * as KestJournalJson shows it (see Matching), except that its "data" member is matched against the entry's
 * data parsed as JSON: {"kind":"call","name":"RtcEngine_leaveChannel"}, {"kind":"delivery",
 * "outcome":"delivered"}, {"kind":"trigger","data":{"uid":42}}. Entries held when the wait begins count, and
 * those recorded during it; a journal clear starts the count again. -4 (KEST_TIMED_OUT) at the timeout; -2
 * with one "exception: {}" record for a filter that is not an object or names a member no entry has, a count
 * below 1 or a negative timeout; -3 on the delivery thread. */
KEST_API int32_t KestWaitForJournal(const char* filterJson, int32_t count, int32_t timeoutMs);

/* ---- Checking what the binding layer did ----
 * Filters are those of KestWaitForJournal; a bad one answers -2 with one "exception: {}" record. */

/* The journal entries the filter `filterJson` (borrowed) selects, oldest first, as KestJournalJson writes
 * them: {"entries":[...]}, snprintf-style (see above). */
KEST_API int32_t KestFindJournalJson(const char* filterJson, char* out, int32_t capacity);

/* Up to three entries closest to the filter, closest first, each with where it differs (empty for an entry
 * the filter selects), snprintf-style:
 *   {"nearMisses":[{"entry":{...},"differences":[{"path":"data.channel","expected":"lobby","actual":"hall"}]}]}
 * A path names members and array indexes joined by dots ("code", "data.users.0.uid"); a member the entry
 * lacks has no "actual"; data that is not JSON differs as a whole ("data", with the text as "actual").
 * Closeness: an entry of the filter's kind first, then by name (the filter's own, then by fewest letters
 * changed), then by fewest differences; among equals the oldest first. */
KEST_API int32_t KestNearMissJson(const char* filterJson, char* out, int32_t capacity);

/* The journal as a test keeps it to compare with a later run, snprintf-style: pretty-printed JSON, two
 * spaces per level, ending in a newline, {"entries":[...]} ("dropped" first when the limit dropped some),
 * the same bytes for the same calls and triggers whatever ran before: "seq" and "causedBy", "engine",
 * "fakeEngine", "delivery" and "rule" are numbered from 1 in the order they first appear, and each entry's
 * "data" is the value its text holds (the text itself when it is not JSON). What the delivery thread recorded
 * for a delivery (what its callback did, then the delivery's own entry) follows the trigger that queued it,
 * so that the order does not depend on how the threads ran. */
KEST_API int32_t KestJournalSnapshotJson(char* out, int32_t capacity);

/* What the binding layer's tests reached since the library was loaded or KestSurfaceClear, kept across
 * KestReset and the journal's clear and limit (a journal that records nothing still counts), snprintf-style:
 *   {"apis":{"RtcEngine_joinChannel":{"calls":3,"changed":1},...},
 *    "events":{"RtcEngineEventHandler_onJoinChannelSuccess":{"triggered":2,"delivered":1},...}}
 * Every event of the library is listed, those never triggered with 0; every API called is listed. An event
 * is "triggered" by either trigger of either engine kind in either delivery mode, whatever the answer, and
 * "delivered" when its callback ran and returned (a trigger answered 0 in mode 0, a delivery "delivered").
 * A call is "changed" when a mock's or a rule's code or result answered it. */
KEST_API int32_t KestSurfaceJson(char* out, int32_t capacity);

/* Zeroes the surface counts. */
KEST_API void KestSurfaceClear(void);

/* ---- Log records ----
 * Until one of these is called, the library logs exactly as libKestDebugger.so does: to spdlog's default
 * logger, untouched. Levels are spdlog's: 0 trace, 1 debug, 2 info, 3 warning, 4 error, 5 critical, 6 off. */

/* Records below `level` are dropped. 0, or -2 for a level outside 0..6 (nothing changes). */
KEST_API int32_t KestSetLogLevel(int32_t level);

/* Receives each record: its level, its message, and the file, line and qualified function of the code that
 * wrote it. Every text is borrowed for the duration of the call. Called on the thread that logs (the
 * delivery thread too, in delivery mode 1), with no lock of the library held: calls from several threads may
 * overlap. */
typedef void (*KestLogCallback)(void* user, int32_t level, const char* message, const char* file, int32_t line,
                                const char* function);

/* Routes every record to `callback` with `user` (borrowed, passed back untouched) instead of the logger's
 * sinks (standard output unless the process changed them); a null callback gives the sinks back. 0, or -3
 * when called from inside a log callback, however deeply records nest there (nothing changes: the running
 * callback's sink would be destroyed under it). Not to be called while other threads log (in delivery mode
 * 1: while deliveries are pending). Unloading the library gives the logger back its sinks, as a null
 * callback does: the logger outlives the library. */
KEST_API int32_t KestSetLogCallback(KestLogCallback callback, void* user);

#ifdef __cplusplus
}
#endif

#endif /* KEST_HARNESS_H_ */

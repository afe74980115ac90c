// kest-trigger as its users run it: a separate process, judged by its exit status and what it printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace kest::test {
namespace {

// The request was carried out. A positive answer counts as success too: the table's `call
// RtcEngine_initialize` with `--mock-code 5` prints code 5 and must still exit with this status,
// while code -17 must not.
constexpr int kOk = 0;
// The request was understood but something in it went wrong: a trigger or call answered a failure
// such as -2, a scenario's expectation did not hold, an unchecked failure stopped a run, two
// snapshots differ, or a snapshot could not be written.
constexpr int kFailed = 1;
// The request itself is refused: an unknown option, event or API, a scenario with a mistake found
// before it runs, or an input that cannot be opened. With `fire` and `call` an answer may still be
// printed, as code -10086 is for an unknown family, so this status does not imply an empty
// standard output.
constexpr int kUsage = 2;
// ToolFireAll compares this with the trigger tables and with the tool's summary. Several rows of
// kToolCases write the same 205 inside their texts, and events_reference_test.cpp counts it too,
// so a new event means changing the constant and those literals together.
constexpr std::size_t kKnownEvents = 205;

// Ends in a slash, so rows append a file name directly. It is built at run time, before main, and
// kToolCases reads it while being built; within one source file such objects are initialized in
// the order they are defined, so this must stay above the table.
const std::string kShippedScenarios = std::string(KEST_SOURCE_DIR) + "/examples/scenarios/";

// Puts the program in front of the arguments, so that callers write only what a user types after
// the tool's name. The child's standard input is a file holding input; with the default it reads
// end of file at once instead of waiting for a terminal.
CommandResult runTool(const std::vector<std::string>& arguments, const std::string& input = "") {
  // The braces fill Command in field order: arguments, input, environment. The empty last list
  // adds nothing, so the tool sees this process's environment unchanged.
  Command command{{KEST_TRIGGER}, input, {}};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  return runCommand(command);
}

// Joins what a failed check needs to be understood: the status and both streams, each under its
// own heading. When the process could not be started, the status is -1 and the reason stands under
// stderr.
std::string describe(const CommandResult& result) {
  return "status " + std::to_string(result.status) + "\n--- stdout\n" + result.out + "--- stderr\n" +
         result.err;
}

// Parses the output one line at a time, so each line must be a complete JSON value. parse throws
// on anything else, a blank line included, and the exception fails the running test; using this
// function is therefore itself a check that nothing but JSON was printed. An empty text gives an
// empty list, so callers check the size before taking the front or back record.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

// One run of the tool and what it must answer. Rows of kToolCases fill these fields by position,
// so a field added or moved here must be moved in every row as well; one added at the end with a
// default, as outAbsent has, leaves the rows compiling.
struct ToolCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires of parameter names.
  const char* name;
  std::vector<std::string> arguments;
  std::string input;  // standard input, for `run -`
  // One of kOk, kFailed and kUsage. Since runCommand reports -1 for a process that was killed by a
  // signal or could not be spawned, none of the three can be mistaken for that.
  int status;
  // Searched one by one from the start of the output, so their order in a row says nothing about
  // the order printed. A fragment that must follow another has to be joined with it in one string,
  // newline included.
  std::vector<std::string> outFragments;    // each must appear on standard output
  std::string errFragment;                  // must appear on standard error (empty: nothing is required)
  std::vector<std::string> outAbsent = {};  // none may appear on standard output
};

// GoogleTest prints the parameter of a failing test through this operator; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const ToolCase& c) { return out << c.name; }

// Holds no state of its own: every row starts its own process, so nothing a scenario mocks,
// registers or queues can reach another row.
class ToolCommandLine : public ::testing::TestWithParam<ToolCase> {};

// Runs one row and checks it in four parts: status, wanted fragments, standard error, unwanted
// fragments. All are EXPECT checks, so one run of a broken row shows each part that differs and
// not just the first.
TEST_P(ToolCommandLine, ExitsAndPrintsAsExpected) {
  const ToolCase& c = GetParam();
  const CommandResult result = runTool(c.arguments, c.input);
  EXPECT_EQ(result.status, c.status) << describe(result);
  for (const std::string& fragment : c.outFragments) {
    EXPECT_NE(result.out.find(fragment), std::string::npos) << "missing: " << fragment << "\n"
                                                            << describe(result);
  }
  // find with an empty string answers 0, never npos, so a row with an empty errFragment passes
  // whatever was printed to standard error. Such a row does not demand silence there.
  EXPECT_NE(result.err.find(c.errFragment), std::string::npos) << describe(result);
  // The reverse of the first loop: finding the fragment is the failure. An empty string in
  // outAbsent would be found in every output, so such a row could never pass.
  for (const std::string& fragment : c.outAbsent) {
    EXPECT_EQ(result.out.find(fragment), std::string::npos) << "present: " << fragment << "\n"
                                                            << describe(result);
  }
}

const char kFailingScenario[] =
    "{\"call\":\"RtcEngine_initialize\",\"data\":{}}\n"
    "{\"expect\":{\"code\":0}}\n"
    "{\"trigger\":\"MetadataObserver_onMetadataReceived\",\"data\":\"{}\"}\n"
    "{\"expect\":{\"code\":0}}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"data\":\"{}\"}\n";

const char kMockingScenario[] =
    "# comment lines and blank lines are skipped\n"
    "\n"
    "{\"mockResult\":\"RtcEngine_queryHardwareEncoderAvailable\",\"text\":\"mocked\"}\n"
    "{\"call\":\"RtcEngine_queryHardwareEncoderAvailable\"}\n"
    "{\"expect\":{\"code\":0,\"result\":\"mocked\"}}\n"
    "{\"mockCode\":\"RtcEngine_queryHardwareEncoderAvailable\",\"code\":3}\n"
    "{\"call\":\"RtcEngine_queryHardwareEncoderAvailable\"}\n"
    "{\"expect\":{\"code\":3}}\n"
    "{\"trigger\":\"Nope_onNothing\"}\n"
    "{\"expect\":{\"code\":-10086}}\n";

// One complete step with its newline, so that rows can put it before or after others; each use
// shifts the lines that follow by one, which is where expected positions such as `<stdin>:2` come
// from. Two character arrays cannot be added, so a row makes an operand a std::string.
const char kInitialize[] = "{\"call\":\"RtcEngine_initialize\"}\n";
// Used where the journal is checked. After one kInitialize and two of these, an expected
// `"times":2` holds and the surface line counts 2 APIs, not 3 calls. When an expectation asks for
// channel `hall` and a token, the entry of this call is listed before the one of
// RtcEngine_initialize: it differs in two places, the other in three.
const char kEnterLobby[] = "{\"call\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}}\n";

// A retry after a failed call: the one-shot mocks queue ahead of the standing one and are used up in order.
const char kOneShotScenario[] =
    "{\"mockResult\":\"RtcEngine_enterChannel\",\"text\":\"standing\"}\n"
    "{\"mockCodeOnce\":\"RtcEngine_enterChannel\",\"code\":-17}\n"
    "{\"mockResultOnce\":\"RtcEngine_enterChannel\",\"text\":\"retried\"}\n"
    "{\"expect\":{\"pendingOnce\":2}}\n"
    "{\"call\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}}\n"
    "{\"expect\":{\"code\":-17,\"pendingOnce\":1}}\n"
    "{\"call\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}}\n"
    "{\"expect\":{\"code\":0,\"result\":\"retried\",\"pendingOnce\":0}}\n"
    "{\"call\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}}\n"
    "{\"expect\":{\"code\":0,\"result\":\"standing\"}}\n";

// A failed real call takes nothing from the queue.
const char kOneShotKeptByAFailedCall[] =
    "{\"mockCodeOnce\":\"RtcEngine_initialize\",\"code\":7}\n"
    "{\"call\":\"RtcEngine_initialize\",\"data\":\"{\"}\n"
    "{\"expect\":{\"code\":-2,\"pendingOnce\":1}}\n"
    "{\"call\":\"RtcEngine_initialize\"}\n"
    "{\"expect\":{\"code\":7,\"pendingOnce\":0}}\n";

// Clearing one API's mocks leaves the other API's; clearing every mock empties the queues too.
const char kClearingScenario[] =
    "{\"mockCode\":\"RtcEngine_initialize\",\"code\":3}\n"
    "{\"mockCode\":\"RtcEngine_enterChannel\",\"code\":4}\n"
    "{\"mockCodeOnce\":\"RtcEngine_enterChannel\",\"code\":5}\n"
    "{\"clearMock\":\"RtcEngine_initialize\"}\n"
    "{\"call\":\"RtcEngine_initialize\"}\n"
    "{\"expect\":{\"code\":0,\"pendingOnce\":1}}\n"
    "{\"clearMocks\":true}\n"
    "{\"expect\":{\"pendingOnce\":0}}\n"
    "{\"call\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}}\n"
    "{\"expect\":{\"code\":0,\"result\":\"{\\\"result\\\":0}\"}}\n";

// A reset forgets the handler and the player's observer but keeps the player: registering on its id again
// reaches the new observer.
const char kResetScenario[] =
    "{\"call\":\"RtcEngine_initialize\"}\n"
    "{\"call\":\"RtcEngine_createMediaPlayer\"}\n"
    "{\"expect\":{\"result\":\"{\\\"result\\\":1}\"}}\n"
    "{\"call\":\"MediaPlayer_registerPlayerSourceObserver\",\"data\":{\"playerId\":1}}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\"}\n"
    "{\"expect\":{\"code\":0,\"event\":\"RtcEngineEventHandler_onJoinChannelSuccess\"}}\n"
    "{\"resetEngine\":true}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\"}\n"
    "{\"expect\":{\"code\":-7}}\n"
    "{\"trigger\":\"MediaPlayerSourceObserver_onCompleted\"}\n"
    "{\"expect\":{\"code\":-7}}\n"
    "{\"call\":\"RtcEngine_registerEventHandler\"}\n"
    "{\"call\":\"MediaPlayer_registerPlayerSourceObserver\",\"data\":{\"playerId\":1}}\n"
    "{\"expect\":{\"code\":0}}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\"}\n"
    "{\"expect\":{\"code\":0,\"event\":\"RtcEngineEventHandler_onJoinChannelSuccess\"}}\n"
    "{\"trigger\":\"MediaPlayerSourceObserver_onCompleted\"}\n"
    "{\"expect\":{\"code\":0,\"event\":\"MediaPlayerSourceObserver_onCompleted\"}}\n";

// A remote user who joins, then leaves 200 ms later: triggered in the other order, delivered in order of
// due time, and seen by the expectation after the wait.
const char kJoinedThenOfflineScenario[] =
    "{\"deliveryMode\":\"thread\"}\n"
    "{\"call\":\"RtcEngine_initialize\"}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{\"uid\":7},\"delayMs\":200}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"args\":{\"uid\":7}}\n"
    "{\"expect\":{\"code\":0,\"events\":[]}}\n"
    "{\"waitForDeliveries\":5000}\n";
const char kJoinedThenOffline[] =
    "{\"expect\":{\"code\":0,\"events\":[\"RtcEngineEventHandler_onJoinChannelSuccess\","
    "\"RtcEngineEventHandler_onUserOffline\"],\"outcomes\":[\"delivered\",\"delivered\"],"
    "\"pendingDeliveries\":0}}\n";

// A delivery due in a minute: still queued after a wait that times out, dropped by the switch back.
const char kDelayedAMinute[] =
    "{\"deliveryMode\":\"thread\"}\n"
    "{\"call\":\"RtcEngine_initialize\"}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{},\"delayMs\":60000}\n";

// The handler unregistered before its delivery is due.
const char kObserverGoneScenario[] =
    "{\"deliveryMode\":\"thread\"}\n"
    "{\"call\":\"RtcEngine_initialize\"}\n"
    "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{},\"delayMs\":500}\n"
    "{\"call\":\"RtcEngine_unregisterEventHandler\"}\n"
    "{\"waitForDeliveries\":5000}\n";

// From this step on a trigger is queued and answers before its callback has run. The check made
// before a run therefore wants a later step that waits, advances the clock or switches back to the
// caller; a trigger expected to answer a failure, such as -7, needs none.
const char kThreadMode[] = "{\"deliveryMode\":\"thread\"}\n";

// The event is real but for one missing letter, `Chanel` for `Channel`, which makes a known family
// with an unknown event: fired, it answers -1 where an unknown family answers -10086. In a
// scenario it is refused beforehand, also when followed by an expected code 0, but runs when the
// next step expects -1.
const char kMisspeltTrigger[] = "{\"trigger\":\"RtcEngineEventHandler_onJoinChanelSuccess\"}\n";
const char kMisspeltSuggestion[] =
    "<stdin>:2: unknown event 'RtcEngineEventHandler_onJoinChanelSuccess' (did you mean "
    "'RtcEngineEventHandler_onJoinChannelSuccess'?)";

// Rules on the caller's thread: matched on the call's data, spent after `times`, answering a result longer
// than the stand-in's own buffer, emitting the join callback with the call's channel and uid.
const std::string kLongResult(300, 'r');
const std::string kRulesScenario =
    R"({"call":"RtcEngine_initialize"}
{"rule":{"api":"RtcEngine_enterChannel","when":{"channel":"lobby"},"code":-17,"times":1}}
{"rule":{"api":"RtcEngine_queryHardwareEncoderAvailable","result":")" +
    kLongResult + R"("}}
{"rule":{"api":"RtcEngine_enterChannel","when":{"channel":"stage"},"emit":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"channel":"{{data.channel}}","uid":"{{data.localUid}}"}}]}}
{"call":"RtcEngine_enterChannel","data":{"channel":"lobby"}}
{"expect":{"code":-17,"events":[]}}
{"call":"RtcEngine_enterChannel","data":{"channel":"lobby"}}
{"expect":{"code":0,"result":"{\"result\":0}"}}
{"call":"RtcEngine_enterChannel","data":{"channel":"stage","localUid":9}}
{"expect":{"code":0,"emitCodes":[0],"events":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess","data":{"channel":"stage","uid":9}}]}}
{"call":"RtcEngine_queryHardwareEncoderAvailable"}
{"expect":{"code":0,"result":")" +
    kLongResult + R"("}}
)";

// A rule whose template the call's data lacks: the emit is refused alone, and the run fails there unless an
// expectation checks the emits' codes.
const char kRefusedEmitScenario[] = R"({"call":"RtcEngine_initialize"}
{"rule":{"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onConnectionLost"},{"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"uid":"{{data.localUid}}"}}]}}
{"call":"RtcEngine_enterChannel","data":{"channel":"lobby"}}
)";

// Has no `when`, so it applies even to a call that sends no data, and no `code`, so that call
// still answers 0. In thread mode the emit is a delivery, and a scenario with nothing waiting
// after the call is refused at the call's line. The newline is a separate literal, since `\n`
// inside a raw string would stay a backslash and an n.
const char kRuleOnEnter[] =
    R"({"rule":{"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onConnectionLost"}]}})"
    "\n";
// With this clock a delay passes only as `advanceClock` steps say. One row queues a delivery 60000
// ms ahead, advances 59990 and expects it still pending, then switches to the real clock: the
// remaining 10 ms pass by themselves, well within the 5000 ms the next step waits. Without the
// advance that wait would time out.
const char kManualClock[] = "{\"clock\":\"manual\"}\n";

// Each row is one test. Line numbers in the expected texts count lines of the whole input, joined
// from the constants above, so adding a line to a constant moves the numbers in the rows that use
// it. Fragments stop short of values a row cannot know: `"delivery":` ends before the delivery's
// number. Several rows for mistakes found before a run list `"call"` in outAbsent, which shows
// that a correct first step was not run either. The strings used here must be defined above, or
// they would not be built yet when the rows copy them.
const ToolCase kToolCases[] = {
    // events
    {"EventsCountsEveryFamilyAndTheTotal",
     {"events"},
     "",
     kOk,
     {"{\"family\":\"RtcEngineEventHandler_\",\"count\":96}",
      "{\"family\":\"RtcEngineEventHandlerEx_\",\"count\":53}",
      "{\"family\":\"RtcEngineEventHandler_\",\"event\":\"RtcEngineEventHandler_onJoinChannelSuccess\"}",
      "{\"total\":205,\"families\":16}"},
     ""},
    {"EventsFilteredByPrefix",
     {"events", "MetadataObserver_"},
     "",
     kOk,
     {"{\"family\":\"MetadataObserver_\",\"count\":3}", "{\"total\":3,\"families\":1}"},
     ""},
    {"EventsPretty",
     {"events", "--pretty"},
     "",
     kOk,
     {"RtcEngineEventHandler_ (96 events)\n  RtcEngineEventHandler_", "205 events in 16 families"},
     ""},
    {"EventsWithAPrefixNothingBeginsWith", {"events", "Nope"}, "", kUsage, {}, "no event begins with 'Nope'"},

    // fire
    {"FireDeliversAndPrintsTheForwardedEvent",
     {"fire", "RtcEngineEventHandler_onJoinChannelSuccess"},
     "",
     kOk,
     {"{\"event\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"data\":{",
      "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"code\":0,\"meaning\":\"delivered\"}"},
     ""},
    {"FireReachesAPlayerFamily",
     {"fire", "MediaPlayerSourceObserver_onCompleted", "[1, 2]"},
     "",
     kOk,
     {"{\"event\":\"MediaPlayerSourceObserver_onCompleted\"", "\"meaning\":\"delivered\""},
     ""},
    {"FireWithMalformedJson",
     {"fire", "RtcEngineEventHandler_onJoinChannelSuccess", "{"},
     "",
     kFailed,
     {"\"code\":-2,\"meaning\":\"failed\""},
     "exception: "},
    {"FireAnUnknownFamily",
     {"fire", "Nope_onJoinChannelSuccess"},
     "",
     kUsage,
     {"\"code\":-10086,\"meaning\":\"unknown event\""},
     "unknown event 'Nope_onJoinChannelSuccess'"},
    {"FireAMisspeltEventSuggestsTheKnownOne",
     {"fire", "RtcEngineEventHandler_onJoinChanelSuccess"},
     "",
     kUsage,
     {"\"code\":-1,\"meaning\":\"not handled\""},
     "did you mean 'RtcEngineEventHandler_onJoinChannelSuccess'?"},
    {"FirePretty",
     {"fire", "MetadataObserver_getMaxMetadataSize", "--pretty"},
     "",
     kOk,
     {"received MetadataObserver_getMaxMetadataSize\n     (no arguments)\n",
      "trigger MetadataObserver_getMaxMetadataSize: 0 (delivered)"},
     ""},
    {"FireWithoutAnEvent", {"fire"}, "", kUsage, {}, "event is required"},
    {"FireOnTheDeliveryThread",
     {"fire", "RtcEngineEventHandler_onUserOffline", "--args", "{\"uid\":43,\"reason\":1}", "--thread"},
     "",
     kOk,
     {"{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"code\":0,\"meaning\":\"queued\",\"delivery\":",
      "{\"event\":\"RtcEngineEventHandler_onUserOffline\",\"data\":{\"reason\":1,\"uid\":43},\"thread\":"
      "\"delivery\"}",
      ",\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"outcome\":\"delivered\",\"code\":0}"},
     ""},
    {"FireOnTheDeliveryThreadRefusedAtOnce",
     {"fire", "RtcEngineEventHandler_onUserOffline", "--args", "{\"uid\":-1}", "--thread"},
     "",
     kFailed,
     {"{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"code\":-2,\"meaning\":\"failed\"}"},
     "exception: RtcEngineEventHandler_onUserOffline: uid:",
     {"\"delivery\"", "\"event\""}},
    {"FireOnTheDeliveryThreadWithTheJsonText",
     {"fire", "RtcEngineEventHandlerEx_onUserJoined", "{}", "--thread"},
     "",
     kOk,
     {"\"code\":0,\"meaning\":\"queued\"", "\"thread\":\"delivery\"", "\"outcome\":\"delivered\""},
     ""},
    {"FireAnUnknownEventOnTheDeliveryThread",
     {"fire", "RtcEngineEventHandler_onJoinChanelSuccess", "--thread"},
     "",
     kUsage,
     {"\"code\":-1,\"meaning\":\"not handled\""},
     "did you mean 'RtcEngineEventHandler_onJoinChannelSuccess'?",
     {"\"delivery\""}},
    {"FireOnTheDeliveryThreadPretty",
     {"fire", "MetadataObserver_getMaxMetadataSize", "--thread", "--pretty"},
     "",
     kOk,
     {"trigger MetadataObserver_getMaxMetadataSize: 0 (queued as delivery ",
      "received MetadataObserver_getMaxMetadataSize on the delivery thread\n     (no arguments)\n",
      " of MetadataObserver_getMaxMetadataSize: delivered, code 0\n"},
     ""},

    // fire-all
    {"FireAllPasses", {"fire-all"}, "", kOk, {"\"summary\":\"205 passed, 0 failed\""}, ""},
    {"FireAllPretty",
     {"fire-all", "--pretty"},
     "",
     kOk,
     {"pass AudioFrameObserver_", "\n205 passed, 0 failed\n"},
     ""},

    {"FireAllDistinctPretty",
     {"fire-all", "--distinct", "--pretty"},
     "",
     kOk,
     {"pass RtcEngineEventHandler_onJoinChannelSuccess\n", "\n205 passed, 0 failed\n"},
     ""},

    // describe, and fire with arguments
    {"DescribeGivesTheSignature",
     {"describe", "RtcEngineEventHandler_onUserOffline"},
     "",
     kOk,
     {"\"callback\":\"onUserOffline\"",
      "\"parameters\":[{\"name\":\"uid\",\"type\":\"uint32\",\"value\":10},"
      "{\"name\":\"reason\",\"type\":\"int32\",\"value\":0}]",
      "\"slot\":29"},
     ""},
    {"DescribePretty",
     {"describe", "RtcEngineEventHandler_onLeaveChannel", "--pretty"},
     "",
     kOk,
     {"RtcEngineEventHandler_onLeaveChannel: callback onLeaveChannel (slot 9)\n  stats",
      "\n    sessionSeconds              uint32 = 10\n"},
     ""},
    {"DescribeAnUnknownEvent",
     {"describe", "RtcEngineEventHandler_onJoinChanelSuccess"},
     "",
     kUsage,
     {},
     "did you mean 'RtcEngineEventHandler_onJoinChannelSuccess'?"},
    {"FireWithArguments",
     {"fire", "RtcEngineEventHandler_onUserOffline", "--args", "{\"uid\":43,\"reason\":1}"},
     "",
     kOk,
     {"{\"event\":\"RtcEngineEventHandler_onUserOffline\",\"data\":{\"reason\":1,\"uid\":43}}", "\"code\":0"},
     ""},
    {"FireWithArgumentsTheCallbackCannotTake",
     {"fire", "RtcEngineEventHandler_onUserOffline", "--args", "{\"uid\":-1}"},
     "",
     kFailed,
     {"\"code\":-2,\"meaning\":\"failed\""},
     "exception: RtcEngineEventHandler_onUserOffline: uid: expected an integer in 0..4294967295, got -1"},
    {"FireWithBothATextAndArguments",
     {"fire", "RtcEngineEventHandler_onUserOffline", "{}", "--args", "{}"},
     "",
     kUsage,
     {},
     "excludes"},
    {"ScenarioTriggerWithArguments",
     {"run", "-"},
     "{\"call\":\"RtcEngine_initialize\"}\n"
     "{\"trigger\":\"RtcEngineEventHandler_onUserJoined\",\"args\":{\"uid\":42}}\n"
     "{\"expect\":{\"code\":0,\"event\":\"RtcEngineEventHandler_onUserJoined\"}}\n"
     "{\"trigger\":\"RtcEngineEventHandler_onUserJoined\",\"args\":{\"uid\":\"x\"}}\n"
     "{\"expect\":{\"code\":-2}}\n",
     kOk,
     {"{\"line\":2,\"event\":\"RtcEngineEventHandler_onUserJoined\",\"data\":{\"elapsed\":1,\"uid\":42}}",
      "\"summary\":\"5 steps, 2 expectations held\""},
     ""},
    {"ScenarioTriggerWithBothDataAndArguments",
     {"run", "-"},
     "{\"trigger\":\"RtcEngineEventHandler_onUserJoined\",\"data\":\"{}\",\"args\":{}}\n",
     kUsage,
     {},
     "<stdin>:1: \"data\" and \"args\" both given"},

    // call
    {"CallPrintsCodeAndResult",
     {"call", "RtcEngine_createMediaPlayer"},
     "",
     kOk,
     {"{\"call\":\"RtcEngine_createMediaPlayer\",\"code\":0,\"result\":\"{\\\"result\\\":1}\"}"},
     ""},
    {"CallWithAMockedResult",
     {"call", "RtcEngine_queryHardwareEncoderAvailable", "--mock-result",
      "{\"result\":\"a mocked text longer than "
      "the capacity the stand-in's own results need\"}"},
     "",
     kOk,
     {"\"code\":0,\"result\":\"{\\\"result\\\":\\\"a mocked text longer than the capacity the stand-in's own "
      "results need\\\"}\"}"},
     ""},
    {"CallWithAMockedSuccessCode",
     {"call", "RtcEngine_initialize", "{\"appId\":\"x\"}", "--mock-code", "5"},
     "",
     kOk,
     {"{\"call\":\"RtcEngine_initialize\",\"code\":5,\"result\":\"{\\\"result\\\":0}\"}"},
     ""},
    {"CallWithAMockedFailureCode",
     {"call", "RtcEngine_initialize", "--mock-code", "-17"},
     "",
     kFailed,
     {"\"code\":-17"},
     ""},
    {"CallWithMalformedJsonIsNotMocked",
     {"call", "RtcEngine_initialize", "{", "--mock-code", "5"},
     "",
     kFailed,
     {"\"code\":-2,\"result\":\"\""},
     ""},
    {"CallAnUnknownApi",
     {"call", "RtcEngine_nothing"},
     "",
     kUsage,
     {"\"code\":-4"},
     "unknown API 'RtcEngine_nothing'"},
    {"CallAMisspeltApiSuggestsTheKnownOne",
     {"call", "RtcEngine_intialize"},
     "",
     kUsage,
     {"\"code\":-4"},
     "unknown API 'RtcEngine_intialize' (did you mean 'RtcEngine_initialize'?)"},
    {"CallWithBothMocks",
     {"call", "RtcEngine_initialize", "--mock-result", "x", "--mock-code", "1"},
     "",
     kUsage,
     {},
     "excludes"},
    {"CallWithANonNumericCode",
     {"call", "RtcEngine_initialize", "--mock-code", "abc"},
     "",
     kUsage,
     {},
     "abc"},

    // run
    {"RunTheShippedFirstSession",
     {"run", kShippedScenarios + "first_session.jsonl"},
     "",
     kOk,
     {"\"summary\":\"12 steps, 5 expectations held\""},
     ""},
    {"RunTheShippedMediaPlayerScenario",
     {"run", kShippedScenarios + "media_player.jsonl"},
     "",
     kOk,
     {"\"summary\":\"15 steps, 6 expectations held\""},
     ""},
    {"RunFromStandardInputWithMocks",
     {"run", "-"},
     kMockingScenario,
     kOk,
     {"{\"line\":3,\"mockResult\":\"RtcEngine_queryHardwareEncoderAvailable\",\"text\":\"mocked\"}",
      "{\"line\":5,\"expect\":{\"code\":0,\"result\":\"mocked\"},\"held\":true}",
      "{\"line\":10,\"expect\":{\"code\":-10086},\"held\":true}"},
     ""},
    {"RunStopsAtTheFirstFailedExpectation",
     {"run", "-"},
     kFailingScenario,
     kFailed,
     {"{\"line\":4,\"expect\":{\"code\":0},\"held\":false,\"actual\":{\"code\":-7,\"events\":[]}}"},
     "<stdin>:4: expectation failed: expected {\"code\":0}, got {\"code\":-7,\"events\":[]}",
     {"\"line\":5"}},
    {"RunPretty",
     {"run", "-", "--pretty"},
     kMockingScenario,
     kOk,
     {"line 4: call RtcEngine_queryHardwareEncoderAvailable: code 0, result mocked",
      "line 10: expect {\"code\":-10086}: held"},
     ""},
    {"RunAOneShotRetry",
     {"run", "-"},
     kOneShotScenario,
     kOk,
     {"{\"line\":2,\"mockCodeOnce\":\"RtcEngine_enterChannel\",\"code\":-17}",
      "{\"line\":3,\"mockResultOnce\":\"RtcEngine_enterChannel\",\"text\":\"retried\"}",
      "{\"line\":4,\"expect\":{\"pendingOnce\":2},\"held\":true}",
      "\"summary\":\"10 steps, 4 expectations held\""},
     ""},
    {"RunAOneShotKeptByAFailedCall",
     {"run", "-"},
     kOneShotKeptByAFailedCall,
     kOk,
     {"\"summary\":\"5 steps, 2 expectations held\""},
     ""},
    {"RunAPendingCountThatDiffers",
     {"run", "-"},
     "{\"mockCodeOnce\":\"RtcEngine_initialize\",\"code\":7}\n{\"expect\":{\"pendingOnce\":0}}\n",
     kFailed,
     {"{\"line\":2,\"expect\":{\"pendingOnce\":0},\"held\":false,\"actual\":{\"pendingOnce\":1}}"},
     "<stdin>:2: expectation failed: expected {\"pendingOnce\":0}, got {\"pendingOnce\":1}"},
    {"RunClearingMocks",
     {"run", "-"},
     kClearingScenario,
     kOk,
     {"{\"line\":4,\"clearMock\":\"RtcEngine_initialize\"}", "{\"line\":7,\"clearMocks\":true}",
      "\"summary\":\"10 steps, 3 expectations held\""},
     ""},
    {"RunAResetEngine",
     {"run", "-"},
     kResetScenario,
     kOk,
     {"{\"line\":7,\"resetEngine\":true}", "\"summary\":\"18 steps, 7 expectations held\""},
     ""},
    {"RunTheNewStepsPretty",
     {"run", "-", "--pretty"},
     std::string(kOneShotScenario) + "{\"clearMock\":\"A\"}\n{\"clearMocks\":true}\n{\"resetEngine\":true}\n",
     kOk,
     {"line 2: mock RtcEngine_enterChannel code -17, once\n",
      "line 3: mock RtcEngine_enterChannel result retried, once\n",
      "line 1: mock RtcEngine_enterChannel result standing\n", "line 11: clear the mocks of A\n",
      "line 12: clear every mock\n", "line 13: reset the fake engine: every registration forgotten\n"},
     ""},

    // callbacks on the library's delivery thread
    {"RunTheShippedThreadsScenario",
     {"run", kShippedScenarios + "threads.jsonl"},
     "",
     kOk,
     {"\"summary\":\"18 steps, 6 expectations held\""},
     ""},
    {"RunJoinedThenOfflineOnTheDeliveryThread",
     {"run", "-"},
     std::string(kJoinedThenOfflineScenario) + kJoinedThenOffline,
     kOk,
     {"{\"line\":1,\"deliveryMode\":\"thread\"}",
      "{\"line\":3,\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"code\":0,\"meaning\":\"queued\","
      "\"delivery\":",
      "{\"line\":6,\"event\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"data\":{",
      "\"uid\":7},\"thread\":\"delivery\"}",
      ",\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"triggerLine\":3,\"outcome\":\"delivered\","
      "\"code\":0}",
      "{\"line\":6,\"waitForDeliveries\":5000,\"code\":0,\"meaning\":\"done\",\"pending\":0}",
      "{\"line\":7,\"expect\":", "\"summary\":\"7 steps, 2 expectations held\""},
     ""},
    {"RunEventsExpectedInTheOtherOrder",
     {"run", "-"},
     std::string(kJoinedThenOfflineScenario) +
         "{\"expect\":{\"events\":[\"RtcEngineEventHandler_onUserOffline\","
         "\"RtcEngineEventHandler_onJoinChannelSuccess\"]}}\n",
     kFailed,
     {"{\"line\":7,\"expect\":{\"events\":[\"RtcEngineEventHandler_onUserOffline\","
      "\"RtcEngineEventHandler_onJoinChannelSuccess\"]},\"held\":false,\"actual\":{\"code\":0,\"events\":["
      "\"RtcEngineEventHandler_onJoinChannelSuccess\",\"RtcEngineEventHandler_onUserOffline\"],"
      "\"outcomes\":[\"delivered\",\"delivered\"]}}"},
     "<stdin>:7: expectation failed"},
    {"RunJoinedThenOfflinePretty",
     {"run", "-", "--pretty"},
     std::string(kJoinedThenOfflineScenario) + kJoinedThenOffline,
     kOk,
     {"line 1: callbacks run later, on the library's delivery thread\n",
      "line 3: trigger RtcEngineEventHandler_onUserOffline: 0 (queued as delivery ",
      "line 6: received RtcEngineEventHandler_onJoinChannelSuccess on the delivery thread\n",
      " of RtcEngineEventHandler_onUserOffline (line 3): delivered, code 0\n",
      "line 6: wait up to 5000 ms for deliveries: 0 (done, 0 pending)\n"},
     ""},
    {"RunATimedOutWaitThenADrop",
     {"run", "-"},
     std::string(kDelayedAMinute) +
         "{\"waitForDeliveries\":0}\n"
         "{\"expect\":{\"code\":-4,\"events\":[],\"outcomes\":[],\"pendingDeliveries\":1}}\n"
         "{\"deliveryMode\":\"caller\"}\n"
         "{\"expect\":{\"code\":0,\"outcomes\":[\"dropped\"],\"pendingDeliveries\":0}}\n",
     kOk,
     {"{\"line\":4,\"waitForDeliveries\":0,\"code\":-4,\"meaning\":\"timed out\",\"pending\":1}",
      ",\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"triggerLine\":3,\"outcome\":\"dropped\","
      "\"code\":-7}",
      "{\"line\":6,\"deliveryMode\":\"caller\"}", "\"summary\":\"7 steps, 2 expectations held\""},
     ""},
    {"RunFailsAtAnUncheckedTimedOutWait",
     {"run", "-"},
     std::string(kDelayedAMinute) + "{\"waitForDeliveries\":0}\n{\"expect\":{\"pendingDeliveries\":1}}\n",
     kFailed,
     {"\"code\":-4,\"meaning\":\"timed out\""},
     "<stdin>:4: waiting for deliveries answered -4 (timed out) and no expectation checks it; follow it with "
     "{\"expect\":{\"code\":-4}} if the failure is meant",
     {"\"line\":5", "\"summary\""}},
    {"RunFailsAtAnUncheckedDrop",
     {"run", "-"},
     std::string(kDelayedAMinute) + "{\"deliveryMode\":\"caller\"}\n{\"expect\":{\"code\":0}}\n",
     kFailed,
     {"\"outcome\":\"dropped\""},
     "<stdin>:4: the delivery of RtcEngineEventHandler_onUserOffline (line 3) ended dropped (code -7) and no "
     "expectation checks it; follow it with {\"expect\":{\"outcomes\":[\"dropped\"]}} if it is meant",
     {"\"line\":5", "\"summary\""}},
    {"RunAnObserverGoneBeforeItsDelivery",
     {"run", "-"},
     std::string(kObserverGoneScenario) +
         "{\"expect\":{\"code\":0,\"events\":[],\"outcomes\":[\"observerGone\"]}}\n",
     kOk,
     {"\"triggerLine\":3,\"outcome\":\"observerGone\",\"code\":-7}", "\"expectations\":1"},
     ""},
    {"RunFailsAtAnUncheckedObserverGone",
     {"run", "-"},
     kObserverGoneScenario,
     kFailed,
     {},
     "<stdin>:5: the delivery of RtcEngineEventHandler_onUserOffline (line 3) ended observerGone (code -7)"},
    {"RunADelayedTriggerRefusedOnTheCallersThreadOnPurpose",
     {"run", "-"},
     std::string(kInitialize) +
         "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{},\"delayMs\":5}\n"
         "{\"expect\":{\"code\":-2,\"events\":[],\"pendingDeliveries\":0}}\n",
     kOk,
     {"{\"line\":2,\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"code\":-2,\"meaning\":\"failed\"}"},
     ""},
    {"RunATriggerRefusedAtOnceNeedsNoWait",
     {"run", "-"},
     std::string(kThreadMode) +
         "{\"trigger\":\"MetadataObserver_onMetadataReceived\"}\n{\"expect\":{\"code\":-7}}\n",
     kOk,
     {"{\"line\":2,\"trigger\":\"MetadataObserver_onMetadataReceived\",\"code\":-7,\"meaning\":\"no "
      "observer\"}"},
     ""},
    {"RunAPendingDeliveryCountFirst",
     {"run", "-"},
     "{\"expect\":{\"pendingDeliveries\":0}}\n",
     kOk,
     {"{\"line\":1,\"expect\":{\"pendingDeliveries\":0},\"held\":true}"},
     ""},

    // the delivery steps are checked before anything runs
    {"RunRefusesATriggerNothingWaitsFor",
     {"run", "-"},
     std::string(kThreadMode) + kInitialize + "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\"}\n" +
         kInitialize,
     kUsage,
     {},
     "<stdin>:3: nothing waits for the delivery of RtcEngineEventHandler_onUserOffline: follow it with "
     "{\"waitForDeliveries\":MS}, {\"waitFor\":{...}}, {\"advanceClock\":MS} or "
     "{\"deliveryMode\":\"caller\"}",
     {"\"call\""}},
    {"RunRefusesADelayedTriggerOnTheCallersThread",
     {"run", "-"},
     std::string(kInitialize) +
         "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{},\"delayMs\":5}\n",
     kUsage,
     {},
     "<stdin>:2: a delayed trigger needs {\"deliveryMode\":\"thread\"} before it"},
    // a misspelt event is refused before anything runs, with the suggestion `fire` gives
    {"RunRefusesAMisspeltTrigger",
     {"run", "-"},
     std::string(kInitialize) + kMisspeltTrigger,
     kUsage,
     {},
     kMisspeltSuggestion,
     {"\"call\""}},
    {"RunRefusesAMisspeltTriggerExpectedToDeliver",
     {"run", "-"},
     std::string(kInitialize) + kMisspeltTrigger + "{\"expect\":{\"code\":0}}\n",
     kUsage,
     {},
     kMisspeltSuggestion},
    {"RunRefusesATriggerOfAnUnknownFamily",
     {"run", "-"},
     "{\"trigger\":\"Nope_onNothing\"}\n{\"expect\":{\"code\":-7}}\n",
     kUsage,
     {},
     "<stdin>:1: unknown event 'Nope_onNothing'"},
    {"RunAnUnknownEventFiredOnPurpose",
     {"run", "-"},
     std::string(kInitialize) + kMisspeltTrigger + "{\"expect\":{\"code\":-1}}\n",
     kOk,
     {"\"trigger\":\"RtcEngineEventHandler_onJoinChanelSuccess\",\"code\":-1", "\"expectations\":1"},
     ""},

    // names, texts and chosen arguments are checked before anything runs, each mistake with its line and the
    // closest known name
    {"RunRefusesAMisspeltApi",
     {"run", "-"},
     std::string(kInitialize) + "{\"call\":\"RtcEngine_intialize\"}\n",
     kUsage,
     {},
     "<stdin>:2: unknown API 'RtcEngine_intialize' (did you mean 'RtcEngine_initialize'?): the stand-in "
     "binding library does not know it",
     {"\"call\""}},
    {"RunAnUnknownApiCalledOnPurpose",
     {"run", "-"},
     "{\"call\":\"RtcEngine_nothing\"}\n{\"expect\":{\"code\":-4}}\n",
     kOk,
     {"{\"line\":1,\"call\":\"RtcEngine_nothing\",\"code\":-4"},
     ""},
    {"RunRefusesAMockOfAMisspeltApi",
     {"run", "-"},
     "{\"mockCodeOnce\":\"RtcEngine_enterChanel\",\"code\":-17}\n" + std::string(kInitialize),
     kUsage,
     {},
     "<stdin>:1: unknown API 'RtcEngine_enterChanel' (did you mean 'RtcEngine_enterChannel'?): the stand-in "
     "binding library does not know it, so a mock of it never applies",
     {"\"mockCodeOnce\""}},
    {"RunRefusesAnArgumentTheEventLacks",
     {"run", "-"},
     std::string(kInitialize) +
         "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{\"uidd\":7}}\n",
     kUsage,
     {},
     "<stdin>:2: RtcEngineEventHandler_onUserOffline: unknown member \"uidd\" (did you mean \"uid\"?); the "
     "members are uid, reason (the trigger answers -2)",
     {"\"call\""}},
    {"RunRefusesANestedArgumentOfAnotherType",
     {"run", "-"},
     "{\"trigger\":\"MediaRecorderObserver_onRecorderInfoUpdated\",\"args\":{\"info\":{\"durationMs\":true}}}"
     "\n",
     kUsage,
     {},
     "<stdin>:1: MediaRecorderObserver_onRecorderInfoUpdated: info.durationMs: expected an integer in "
     "0..4294967295, got true"},
    {"RunRefusesACountThatDisagreesWithItsArray",
     {"run", "-"},
     "{\"trigger\":\"RtcEngineEventHandler_onAudioVolumeIndication\",\"args\":{\"speakers\":[{}],"
     "\"speakerNumber\":2}}\n",
     kUsage,
     {},
     "<stdin>:1: RtcEngineEventHandler_onAudioVolumeIndication: speakerNumber: expected the length of "
     "speakers, 1, got 2"},
    {"RunRefusesAFieldTheTriggerSets",
     {"run", "-"},
     "{\"trigger\":\"VideoFrameObserver_onCaptureVideoFrame\",\"args\":{\"videoFrame\":{\"width\":640}}}\n",
     kUsage,
     {},
     "<stdin>:1: VideoFrameObserver_onCaptureVideoFrame: videoFrame.width: is set by the trigger and cannot "
     "be chosen"},
    {"RunRefusesATextWithANulInside",
     {"run", "-"},
     "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"args\":{\"channel\":\"a\\u0000b\"}}\n",
     kUsage,
     {},
     "<stdin>:1: RtcEngineEventHandler_onJoinChannelSuccess: channel: expected a text with no NUL byte, got "
     "\"a\\u0000b\""},
    // fired on purpose, the library refuses it too
    {"RunATextWithANulInsideRefusedOnPurpose",
     {"run", "-"},
     std::string(kInitialize) +
         "{\"trigger\":\"RtcEngineEventHandler_onJoinChannelSuccess\",\"args\":{\"channel\":\"a\\u0000b\"}}\n"
         "{\"expect\":{\"code\":-2,\"events\":[]}}\n",
     kOk,
     {"{\"line\":3,\"expect\":{\"code\":-2,\"events\":[]},\"held\":true}"},
     "exception: RtcEngineEventHandler_onJoinChannelSuccess: channel: expected a text with no NUL byte"},
    {"RunRefusesACallTextThatIsNoObject",
     {"run", "-"},
     "{\"call\":\"RtcEngine_initialize\",\"data\":\"{\"}\n",
     kUsage,
     {},
     "<stdin>:1: the call's \"data\" must be a JSON object"},
    {"RunRefusesATriggerTextThatIsNotJson",
     {"run", "-"},
     std::string(kInitialize) + "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"data\":\"{\"}\n",
     kUsage,
     {},
     "<stdin>:2: the trigger's \"data\" is not JSON"},
    {"RunRefusesAnEmptyScenario", {"run", "-"}, "", kUsage, {}, "<stdin>: no steps", {"\"summary\""}},
    {"RunRefusesAScenarioOfCommentsOnly",
     {"run", "-"},
     "# nothing yet\n\n",
     kUsage,
     {},
     "<stdin>: no steps",
     {"\"summary\""}},

    // a failure code nothing expects fails the run, at its own line
    {"RunFailsAtAnUncheckedFailedCall",
     {"run", "-"},
     "{\"call\":\"MediaPlayer_registerPlayerSourceObserver\"}\n" + std::string(kInitialize),
     kFailed,
     {"{\"line\":1,\"call\":\"MediaPlayer_registerPlayerSourceObserver\",\"code\":-2"},
     "<stdin>:1: call MediaPlayer_registerPlayerSourceObserver answered -2 and no expectation checks it; "
     "follow it with {\"expect\":{\"code\":-2}} if the failure is meant",
     {"\"line\":2", "\"summary\""}},
    {"RunFailsAtAnUncheckedFailedTrigger",
     {"run", "-"},
     "{\"trigger\":\"MetadataObserver_onMetadataReceived\"}\n",
     kFailed,
     {"\"code\":-7,\"meaning\":\"no observer\""},
     "<stdin>:1: trigger MetadataObserver_onMetadataReceived answered -7 (no observer) and no expectation "
     "checks it",
     {"\"summary\""}},
    {"RunFailsWhenOnlyTheEventOfAFailureIsChecked",
     {"run", "-"},
     "{\"trigger\":\"AudioSpectrumObserver_onLocalAudioSpectrum\"}\n"
     "{\"expect\":{\"event\":\"AudioSpectrumObserver_onLocalAudioSpectrum\"}}\n",
     kFailed,
     {},
     "<stdin>:1: trigger AudioSpectrumObserver_onLocalAudioSpectrum answered -7"},
    {"RunFailsAtAnUncheckedMockedFailure",
     {"run", "-"},
     "{\"mockCodeOnce\":\"RtcEngine_initialize\",\"code\":-17}\n" + std::string(kInitialize) + kInitialize +
         "{\"expect\":{\"code\":0}}\n",
     kFailed,
     {},
     "<stdin>:2: call RtcEngine_initialize answered -17 and no expectation checks it",
     {"\"line\":3"}},
    {"RunADeliberateFailureCheckedAfterAMock",
     {"run", "-"},
     "{\"mockCode\":\"RtcEngine_enterChannel\",\"code\":-17}\n"
     "{\"call\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}}\n"
     "{\"clearMocks\":true}\n"
     "{\"expect\":{\"code\":-17}}\n",
     kOk,
     {"{\"line\":4,\"expect\":{\"code\":-17},\"held\":true}", "\"summary\":\"4 steps, 1 expectation held\""},
     ""},

    {"RunRejectsALineThatIsNotJson",
     {"run", "-"},
     std::string(kInitialize) + "{\"call\":\n",
     kUsage,
     {},
     "<stdin>:2: not JSON"},
    {"RunRejectsAnUnknownKey",
     {"run", "-"},
     "{\"call\":\"RtcEngine_initialize\",\"dat\":{}}\n",
     kUsage,
     {},
     "<stdin>:1: unknown key \"dat\""},
    {"RunRejectsTwoStepsOnOneLine",
     {"run", "-"},
     "{\"call\":\"A\",\"trigger\":\"B\"}\n",
     kUsage,
     {},
     "<stdin>:1: one step per line"},
    {"RunRejectsALineWithNoStep", {"run", "-"}, "{\"mock\":\"A\"}\n", kUsage, {}, "<stdin>:1: no step"},
    {"RunRejectsAnExpectationWithNothingToCheck",
     {"run", "-"},
     "{\"expect\":{\"code\":0}}\n",
     kUsage,
     {},
     "<stdin>:1: nothing to check"},
    {"RunRejectsAResultExpectedOfATrigger",
     {"run", "-"},
     "{\"trigger\":\"MetadataObserver_onMetadataReceived\"}\n{\"expect\":{\"result\":\"x\"}}\n",
     kUsage,
     {},
     "<stdin>:2: a \"result\" can only be expected of a call"},
    {"RunRejectsAnUnknownExpectation",
     {"run", "-"},
     std::string(kInitialize) + "{\"expect\":{\"cod\":0}}\n",
     kUsage,
     {},
     "<stdin>:2: unknown expectation \"cod\""},
    {"RunRejectsACodeBeyond32Bits",
     {"run", "-"},
     "{\"mockCode\":\"A\",\"code\":4294967296}\n",
     kUsage,
     {},
     "<stdin>:1: \"code\" must fit in 32 bits"},
    {"RunRejectsAMockWithoutItsText",
     {"run", "-"},
     "{\"mockResult\":\"A\"}\n",
     kUsage,
     {},
     "<stdin>:1: \"text\" is missing"},
    {"RunRejectsBeforeRunningAnything",
     {"run", "-"},
     std::string(kInitialize) + "[1]\n",
     kUsage,
     {},
     "<stdin>:2: a step must be a JSON object",
     {"\"call\""}},
    {"RunRejectsAFlagStepThatIsNotTrue",
     {"run", "-"},
     "{\"resetEngine\":\"yes\"}\n",
     kUsage,
     {},
     "<stdin>:1: \"resetEngine\" must be true"},
    {"RunRejectsClearingTheMocksOfNoName",
     {"run", "-"},
     "{\"clearMock\":\"\"}\n",
     kUsage,
     {},
     "<stdin>:1: the name is empty"},
    {"RunRejectsAOneShotCodeWithoutItsCode",
     {"run", "-"},
     "{\"mockCodeOnce\":\"A\"}\n",
     kUsage,
     {},
     "<stdin>:1: \"code\" is missing"},
    {"RunRejectsANegativePendingCount",
     {"run", "-"},
     "{\"expect\":{\"pendingOnce\":-1}}\n",
     kUsage,
     {},
     "<stdin>:1: \"pendingOnce\" must not be negative"},
    {"RunRejectsACodeExpectedWithAPendingCountBeforeAnyCall",
     {"run", "-"},
     "{\"expect\":{\"pendingOnce\":0,\"code\":0}}\n",
     kUsage,
     {},
     "<stdin>:1: nothing to check"},
    {"RunRejectsAnUnknownDeliveryMode",
     {"run", "-"},
     "{\"deliveryMode\":\"engine\"}\n",
     kUsage,
     {},
     "<stdin>:1: \"deliveryMode\" must be \"thread\" or \"caller\""},
    {"RunRejectsADeliveryModeNumber",
     {"run", "-"},
     std::string(kInitialize) + "{\"deliveryMode\":1}\n",
     kUsage,
     {},
     "<stdin>:2: \"deliveryMode\" must be \"thread\" or \"caller\""},
    {"RunRejectsANegativeWait",
     {"run", "-"},
     "{\"waitForDeliveries\":-1}\n",
     kUsage,
     {},
     "<stdin>:1: \"waitForDeliveries\" must not be negative"},
    {"RunRejectsAWaitThatIsNotANumber",
     {"run", "-"},
     "{\"waitForDeliveries\":\"1s\"}\n",
     kUsage,
     {},
     "<stdin>:1: \"waitForDeliveries\" must be an integer"},
    {"RunRejectsAWaitBeyond32Bits",
     {"run", "-"},
     "{\"waitForDeliveries\":2147483648}\n",
     kUsage,
     {},
     "<stdin>:1: \"waitForDeliveries\" must fit in 32 bits"},
    {"RunRejectsADelayWithoutArguments",
     {"run", "-"},
     std::string(kThreadMode) + "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"delayMs\":5}\n",
     kUsage,
     {},
     "<stdin>:2: \"delayMs\" needs \"args\""},
    {"RunRejectsANegativeDelay",
     {"run", "-"},
     std::string(kThreadMode) +
         "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{},\"delayMs\":-5}\n",
     kUsage,
     {},
     "<stdin>:2: \"delayMs\" must not be negative"},
    {"RunRejectsADelayOnAStepOfAnotherKind",
     {"run", "-"},
     "{\"call\":\"RtcEngine_initialize\",\"delayMs\":5}\n",
     kUsage,
     {},
     "<stdin>:1: unknown key \"delayMs\" in this \"call\" step"},
    {"RunRejectsOutcomesExpectedOfATrigger",
     {"run", "-"},
     "{\"trigger\":\"MetadataObserver_onMetadataReceived\"}\n{\"expect\":{\"outcomes\":[]}}\n",
     kUsage,
     {},
     "<stdin>:2: \"outcomes\" can only be expected of a wait, an advance or a delivery mode switch"},
    {"RunRejectsAnUnknownOutcome",
     {"run", "-"},
     "{\"waitForDeliveries\":0}\n{\"expect\":{\"outcomes\":[\"delivred\"]}}\n",
     kUsage,
     {},
     "<stdin>:2: \"outcomes\" must be an array of \"delivered\", \"observerGone\", \"raised\" or "
     "\"dropped\""},
    {"RunRejectsEventsThatAreNotAList",
     {"run", "-"},
     std::string(kInitialize) + "{\"expect\":{\"events\":\"RtcEngineEventHandler_onUserOffline\"}}\n",
     kUsage,
     {},
     "<stdin>:2: \"events\" must be an array of event names"},
    {"RunRejectsANegativePendingDeliveryCount",
     {"run", "-"},
     "{\"expect\":{\"pendingDeliveries\":-1}}\n",
     kUsage,
     {},
     "<stdin>:1: \"pendingDeliveries\" must not be negative"},
    {"RunAMissingFile",
     {"run", "/nonexistent/scenario.jsonl"},
     "",
     kUsage,
     {},
     "cannot open scenario '/nonexistent/scenario.jsonl'"},

    // rules, the manual clock and journal waits
    {"RunTheShippedRulesScenario",
     {"run", kShippedScenarios + "rules.jsonl"},
     "",
     kOk,
     {R"("call":"RtcEngine_enterChannel","code":0,"result":"{\"result\":0}","rule":1})",
      R"("emitted":"RtcEngineEventHandler_onConnectionLost","rule":1,"delayMs":30000,"code":0,"meaning":"queued","delivery":)",
      R"(,"outcome":"delivered","code":0})", R"("advanceClock":29999,"code":0,"advanced":0,"pending":1})",
      R"("advanceClock":1,"code":0,"advanced":1,"pending":0})",
      R"("summary":"12 steps, 4 expectations held")"},
     ""},
    {"RunRulesOnTheCallersThread",
     {"run", "-"},
     kRulesScenario,
     kOk,
     {R"({"line":2,"rule":{"api":"RtcEngine_enterChannel","when":{"channel":"lobby"},"code":-17,"times":1},"id":)",
      R"({"line":5,"call":"RtcEngine_enterChannel","code":-17,"result":"{\"result\":0}","rule":1})",
      R"({"line":9,"emitted":"RtcEngineEventHandler_onJoinChannelSuccess","rule":)",
      R"("summary":"12 steps, 4 expectations held")"},
     ""},
    {"RunRulesPretty",
     {"run", "-", "--pretty"},
     std::string(kInitialize) + kRuleOnEnter + "{\"deliveryMode\":\"thread\"}\n" + kManualClock +
         "{\"call\":\"RtcEngine_enterChannel\"}\n"
         R"({"waitFor":{"kind":"delivery","outcome":"delivered"},"timeoutMs":5000})"
         "\n{\"advanceClock\":10}\n",
     kOk,
     {"line 2: rule 1 added for RtcEngine_enterChannel\n",
      "line 4: delays counted on the manual clock, which only advanceClock moves\n",
      "line 5: call RtcEngine_enterChannel: code 0, result {\"result\":0} (rule 1)\n",
      "line 5: rule 1 emitted RtcEngineEventHandler_onConnectionLost: 0 (queued as delivery ",
      "line 6: wait up to 5000 ms for 1 journal entry matching "
      "{\"kind\":\"delivery\",\"outcome\":\"delivered\"}: "
      "1 matched\n",
      "line 7: advance the clock 10 ms: 0 deliveries started (0 pending)\n"},
     ""},
    {"RunADelayHalfSpentOnTheManualClockThenEndedOnTheRealOne",
     {"run", "-"},
     std::string(kInitialize) + "{\"deliveryMode\":\"thread\"}\n" + kManualClock +
         R"({"trigger":"RtcEngineEventHandler_onConnectionLost","args":{},"delayMs":60000}
{"advanceClock":59990}
{"expect":{"advanced":0,"pendingDeliveries":1}}
{"clock":"real"}
{"waitForDeliveries":5000}
{"expect":{"code":0,"events":["RtcEngineEventHandler_onConnectionLost"],"outcomes":["delivered"]}}
)",
     kOk,
     {"{\"line\":7,\"clock\":\"real\"}", R"("summary":"9 steps, 2 expectations held")"},
     ""},
    {"RunARefusedEmitExpected",
     {"run", "-"},
     std::string(kRefusedEmitScenario) +
         R"({"expect":{"code":0,"emitCodes":[0,-2],"events":["RtcEngineEventHandler_onConnectionLost"]}})"
         "\n",
     kOk,
     {R"("emitted":"RtcEngineEventHandler_onJoinChannelSuccess","rule":1,"code":-2,"meaning":"failed"})"},
     "the call's data has no 'localUid' for the template '{{data.localUid}}'"},
    {"RunFailsAtAnUncheckedRefusedEmit",
     {"run", "-"},
     std::string(kRefusedEmitScenario) + "{\"expect\":{\"code\":0}}\n",
     kFailed,
     {},
     "<stdin>:3: rule 1's emit of RtcEngineEventHandler_onJoinChannelSuccess answered -2 (failed, the "
     "library's "
     "record says why) and no expectation checks it; follow the call with "
     "{\"expect\":{\"emitCodes\":[0,-2]}}",
     {"\"held\""}},
    {"RunEventsExpectedWithOtherArguments",
     {"run", "-"},
     std::string(kInitialize) +
         R"({"trigger":"RtcEngineEventHandler_onUserOffline","args":{"uid":7}}
{"expect":{"events":[{"event":"RtcEngineEventHandler_onUserOffline","data":{"uid":8}}]}}
)",
     kFailed,
     {R"("held":false,"actual":{"code":0,"events":[{"event":"RtcEngineEventHandler_onUserOffline","data":{"reason":)"},
     R"(<stdin>:3: expectation failed: expected {"events":[{"event":"RtcEngineEventHandler_onUserOffline","data":{"uid":8}}]})"},
    {"RunAJournalWaitTimedOutOnPurpose",
     {"run", "-"},
     std::string(kInitialize) + R"({"waitFor":{"kind":"call","name":"RtcEngine_enterChannel"},"timeoutMs":0}
{"expect":{"code":-4,"matched":0}}
)",
     kOk,
     {R"("waitFor":{"kind":"call","name":"RtcEngine_enterChannel"},"count":1,"timeoutMs":0,"code":-4,"meaning":"timed out","matched":0})"},
     ""},
    {"RunFailsAtAnUncheckedJournalTimeoutShowingWhatTheJournalHolds",
     {"run", "-"},
     std::string(kInitialize) +
         R"({"waitFor":{"name":"RtcEngine_initialize","code":5},"count":1,"timeoutMs":0})"
         "\n",
     kFailed,
     {},
     R"(<stdin>:2: waiting for the journal answered -4 (timed out after 0 ms for {"name":"RtcEngine_initialize","code":5}, count 1; the journal holds 1 entry named RtcEngine_initialize: {"bufferCount":0,"code":0,)"},
    {"RunAnAdvanceUnderTheRealClockOnPurpose",
     {"run", "-"},
     "{\"advanceClock\":5}\n{\"expect\":{\"code\":-2,\"advanced\":0}}\n",
     kOk,
     {R"({"line":1,"advanceClock":5,"code":-2,"advanced":0,"pending":0})"},
     ""},

    // rules, clocks and journal waits are checked before anything runs
    {"RunRefusesARuleEmittingAMisspeltEvent",
     {"run", "-"},
     R"({"rule":{"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChanelSuccess"}]}})"
     "\n",
     kUsage,
     {},
     "<stdin>:1: rule: unknown event 'RtcEngineEventHandler_onJoinChanelSuccess' in 'emit[0]' (did you mean "
     "'RtcEngineEventHandler_onJoinChannelSuccess'?)"},
    {"RunRefusesARuleWithAnUnknownMember",
     {"run", "-"},
     R"({"rule":{"api":"RtcEngine_enterChannel","cod":3}})"
     "\n",
     kUsage,
     {},
     "<stdin>:1: rule: unknown member 'cod' (members: api, when, times, code, result, emit)"},
    {"RunRefusesARuleTemplateWhereTheEventHasNoParameter",
     {"run", "-"},
     R"({"rule":{"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess","args":{"chanel":"{{data.channel}}"}}]}})"
     "\n",
     kUsage,
     {},
     "<stdin>:1: rule: emit 'RtcEngineEventHandler_onJoinChannelSuccess': the template '{{data.channel}}' "
     "stands "
     "at 'args.chanel', which names no parameter or field of the event"},
    {"RunRefusesARuleOnAMisspeltApi",
     {"run", "-"},
     R"({"rule":{"api":"RtcEngine_enterChanel","code":3}})"
     "\n",
     kUsage,
     {},
     "<stdin>:1: unknown API 'RtcEngine_enterChanel' (did you mean 'RtcEngine_enterChannel'?): the stand-in "
     "binding library does not know it, so a rule on it never applies"},
    {"RunRefusesACallARuleMayEmitOnThatNothingWaitsFor",
     {"run", "-"},
     std::string(kRuleOnEnter) + "{\"deliveryMode\":\"thread\"}\n{\"call\":\"RtcEngine_enterChannel\"}\n",
     kUsage,
     {},
     "<stdin>:3: nothing waits for the deliveries a rule may emit on this call of RtcEngine_enterChannel"},
    {"RunRefusesAnUnknownClock",
     {"run", "-"},
     "{\"clock\":\"virtual\"}\n",
     kUsage,
     {},
     "<stdin>:1: \"clock\" must be \"manual\" or \"real\""},
    {"RunRefusesANegativeAdvance",
     {"run", "-"},
     std::string(kManualClock) + "{\"advanceClock\":-1}\n",
     kUsage,
     {},
     "<stdin>:2: \"advanceClock\" must not be negative"},
    {"RunRefusesAnAdvanceUnderTheRealClock",
     {"run", "-"},
     std::string(kManualClock) + "{\"clock\":\"real\"}\n{\"advanceClock\":5}\n",
     kUsage,
     {},
     "<stdin>:3: an advance needs {\"clock\":\"manual\"} before it (under the real clock it answers -2)"},
    {"RunRefusesAMisspeltStepKeySuggestingTheKnownOne",
     {"run", "-"},
     "{\"advanceclock\":5}\n",
     kUsage,
     {},
     "<stdin>:1: no step: unknown key \"advanceclock\" (did you mean \"advanceClock\"?)"},
    {"RunRefusesAFilterMemberNoEntryHas",
     {"run", "-"},
     "{\"waitFor\":{\"kind\":\"call\",\"nam\":\"RtcEngine_initialize\"}}\n",
     kUsage,
     {},
     "<stdin>:1: journal filter: no entry has a member 'nam' (members: seq, kind, engine, "},
    {"RunRefusesAFilterThatIsNoObject",
     {"run", "-"},
     "{\"waitFor\":\"RtcEngine_initialize\"}\n",
     kUsage,
     {},
     "<stdin>:1: journal filter: must be a JSON object"},
    {"RunRefusesAFilterKindNoEntryHas",
     {"run", "-"},
     "{\"waitFor\":{\"kind\":\"calls\"}}\n",
     kUsage,
     {},
     "<stdin>:1: the filter's \"kind\" must be \"call\", \"trigger\" or \"delivery\""},
    {"RunRefusesAFilterOutcomeNoDeliveryHas",
     {"run", "-"},
     "{\"waitFor\":{\"kind\":\"delivery\",\"outcome\":\"done\"}}\n",
     kUsage,
     {},
     "<stdin>:1: the filter's \"outcome\" must be \"delivered\", \"observerGone\", \"raised\" or "
     "\"dropped\""},
    {"RunRefusesAFilterNameNoEntryCanHave",
     {"run", "-"},
     "{\"waitFor\":{\"kind\":\"delivery\",\"name\":\"RtcEngineEventHandler_onJoinChanelSuccess\"}}\n",
     kUsage,
     {},
     "<stdin>:1: the filter's \"name\" can match no entry: unknown event "
     "'RtcEngineEventHandler_onJoinChanelSuccess' (did you mean "
     "'RtcEngineEventHandler_onJoinChannelSuccess'?)"},
    {"RunRefusesAJournalWaitForNoEntry",
     {"run", "-"},
     "{\"waitFor\":{\"kind\":\"call\"},\"count\":0}\n",
     kUsage,
     {},
     "<stdin>:1: \"count\" must be at least 1"},
    {"RunRefusesANegativeJournalTimeout",
     {"run", "-"},
     "{\"waitFor\":{\"kind\":\"call\"},\"timeoutMs\":-1}\n",
     kUsage,
     {},
     "<stdin>:1: \"timeoutMs\" must not be negative"},
    {"RunRefusesAnAdvanceCountExpectedOfACall",
     {"run", "-"},
     std::string(kInitialize) + "{\"expect\":{\"advanced\":0}}\n",
     kUsage,
     {},
     "<stdin>:2: \"advanced\" can only be expected of an advanceClock"},
    {"RunRefusesEmitCodesExpectedOfAWait",
     {"run", "-"},
     "{\"waitForDeliveries\":0}\n{\"expect\":{\"emitCodes\":[]}}\n",
     kUsage,
     {},
     "<stdin>:2: \"emitCodes\" can only be expected of a call"},
    {"RunRefusesAnExpectedEventWithAnUnknownMember",
     {"run", "-"},
     std::string(kInitialize) +
         "{\"expect\":{\"events\":[{\"event\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{}}]}}\n",
     kUsage,
     {},
     "<stdin>:2: \"events\" must be an array of event names or {\"event\":NAME,\"data\":{...}}"},

    // what the binding sent, checked against the whole journal
    {"RunChecksTheCallsTheJournalHolds",
     {"run", "-", "--surface"},
     std::string(kInitialize) + kEnterLobby + kEnterLobby +
         "{\"expect\":{\"called\":{\"name\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"lobby\"}},"
         "\"times\":2}}\n"
         "{\"expect\":{\"called\":{\"name\":\"RtcEngine_initialize\"}}}\n"
         "{\"expect\":{\"called\":{\"name\":\"RtcEngine_queryHardwareEncoderAvailable\"},\"times\":0}}\n",
     kOk,
     {"6 steps, 3 expectations held", R"("surface":{"eventsDelivered":0,"events":205,"apisCalled":2})",
      R"("summary":"kest: 0 of 205 events delivered, 2 APIs called")"},
     ""},
    {"RunShowsTheClosestCallsWhenNoneMatches",
     {"run", "-"},
     std::string(kInitialize) + kEnterLobby +
         "{\"expect\":{\"called\":{\"name\":\"RtcEngine_enterChannel\",\"data\":{\"channel\":\"hall\",\"token\":\"t\"}}}}\n",
     kFailed,
     {},
     "<stdin>:3: expectation failed: expected "
     R"({"called":{"name":"RtcEngine_enterChannel","data":{"channel":"hall","token":"t"}}}, got {"called":0}; )"
     "the closest entries:\n"
     "  #2 call RtcEngine_enterChannel {\"channel\":\"lobby\"} -> 0\n"
     "      data.channel: expected \"hall\", got \"lobby\"\n"
     "      data.token: expected \"t\", missing\n"
     "  #1 call RtcEngine_initialize {} -> 0\n"
     "      name: expected \"RtcEngine_enterChannel\", got \"RtcEngine_initialize\"\n"
     "      data.channel: expected \"hall\", missing\n"
     "      data.token: expected \"t\", missing\n"},
    {"RunShowsTheMatchingCallsWhenTheirNumberDiffers",
     {"run", "-"},
     std::string(kEnterLobby) + kEnterLobby +
         "{\"expect\":{\"called\":{\"name\":\"RtcEngine_enterChannel\"},\"times\":1}}\n",
     kFailed,
     {},
     "<stdin>:3: expectation failed: expected "
     R"({"called":{"name":"RtcEngine_enterChannel"},"times":1}, got {"called":2}; the matching calls:)"
     "\n  #1 call RtcEngine_enterChannel {\"channel\":\"lobby\"} -> 0\n"
     "  #2 call RtcEngine_enterChannel {\"channel\":\"lobby\"} -> 0\n"},
    {"RunRefusesCallsExpectedOfAMisspeltApi",
     {"run", "-"},
     "{\"expect\":{\"called\":{\"name\":\"RtcEngine_enterChanel\"}}}\n",
     kUsage,
     {},
     "<stdin>:1: unknown API 'RtcEngine_enterChanel' (did you mean 'RtcEngine_enterChannel'?): the stand-in "
     "binding library does not know it, so no call of it succeeds"},
    {"RunRefusesCalledExpectationsOfAnotherShape",
     {"run", "-"},
     "{\"expect\":{\"called\":\"RtcEngine_enterChannel\"}}\n"
     "{\"expect\":{\"called\":{\"name\":\"RtcEngine_enterChannel\",\"args\":{}}}}\n"
     "{\"expect\":{\"times\":1}}\n"
     "{\"expect\":{\"called\":{\"name\":\"RtcEngine_enterChannel\"},\"times\":-1}}\n",
     kUsage,
     {},
     "<stdin>:1: \"called\" must be an object {\"name\":API,\"data\":{...}} (\"data\" optional)\n"
     "kest-trigger: <stdin>:2: unknown member \"args\" in \"called\" (members: name, data)\n"
     "kest-trigger: <stdin>:3: \"times\" counts the calls of a \"called\"\n"
     "kest-trigger: <stdin>:4: \"times\" must not be negative"},

    // events with drawn arguments
    {"FuzzEventsOneRound", {"fuzz-events", "--seed", "5", "--count", "205"}, "", kOk,
     {"\"fuzz\":\"passed\"", "\"seed\":5", "\"fired\":205", "\"events\":205"}, ""},
    {"FuzzEventsPretty", {"--pretty", "fuzz-events", "--count", "3", "--prefix", "MetadataObserver_"}, "", kOk,
     {"seed 1: 3 random events (3 different) forwarded with the values drawn"}, ""},
    {"FuzzEventsOnTheDeliveryThread", {"fuzz-events", "--count", "40", "--thread"}, "", kOk, {"\"fired\":40"}, ""},
    {"FuzzEventsUnknownPrefix", {"fuzz-events", "--prefix", "Nope_"}, "", kUsage, {},
     "no event name starts with 'Nope_' (families: RtcEngineEventHandler_, "},
    {"FuzzEventsNegativeCount", {"fuzz-events", "--count", "-1"}, "", kUsage, {}, "--count"},

    // the command line itself
    {"NoSubcommand", {}, "", kUsage, {}, "subcommand"},
    {"UnknownSubcommand", {"explode"}, "", kUsage, {}, "explode"},
    {"UnknownOption", {"events", "--colour"}, "", kUsage, {}, "--colour"},
    {"TopLevelHelp", {"--help"}, "", kOk, {"fire-all", "events", "call", "run"}, ""},
};

// Names each test after its row, for example
// Tool/ToolCommandLine.ExitsAndPrintsAsExpected/EventsPretty, so one row can be run alone with
// --gtest_filter. ValuesIn takes the rows from the table; a new row needs no other registration.
INSTANTIATE_TEST_SUITE_P(Tool, ToolCommandLine, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every subcommand answers --help with its own usage.
TEST(ToolHelp, EverySubcommandHasHelp) {
  // The list is written by hand: a subcommand added to the tool is covered only once its name is
  // added here. Each is asked for help without the arguments it otherwise needs: `fire` alone is a
  // usage error, but `fire --help` must exit with 0.
  for (const char* subcommand : {"events", "fire", "fire-all", "fuzz-events", "describe", "call", "run", "compare"}) {
    const CommandResult result = runTool({subcommand, "--help"});
    EXPECT_EQ(result.status, kOk) << subcommand << "\n" << describe(result);
    // The usage line shows that help was printed, and the next check ties it to the subcommand
    // asked for: the name must occur in it.
    EXPECT_NE(result.out.find(std::string("Usage: ")), std::string::npos) << describe(result);
    EXPECT_NE(result.out.find(subcommand), std::string::npos) << describe(result);
  }
}

// Rules that hold for whole outputs rather than fragments.
struct ForwardCount {
  const char* event;
  // How many observer callbacks one trigger leads to, as seen in the forwarded records. Zero is
  // not a failure: the trigger still answers 0.
  std::size_t forwarded;
};
// Shared by the two tests below, one firing on the caller's thread and one on the delivery thread,
// so both must forward the same number. With a count of zero their loops over forwarded events do
// not run at all, and the check on the total number of records is what shows that nothing was
// forwarded.
const ForwardCount kForwardCounts[] = {
    {"RtcEngineEventHandler_onJoinChannelSuccess", 1},  {"RtcEngineEventHandlerEx_onJoinChannelSuccess", 1},
    {"AudioSpectrumObserver_onLocalAudioSpectrum", 2},   // the player's observer, then the engine's
    {"RtcEngineEventHandler_onFacePositionChanged", 0},  // no callback exists
    {"RtcEngineEventHandler_onPermissionGranted", 0},
};

// Without --thread the callbacks run inside the trigger, so the forwarded events are printed
// before the answer and the answer is the last record.
TEST(ToolFire, ForwardsAsManyEventsAsTheFamilyDelivers) {
  for (const auto& c : kForwardCounts) {
    const CommandResult result = runTool({"fire", c.event});
    ASSERT_EQ(result.status, kOk) << describe(result);
    const std::vector<nlohmann::json> records = jsonLines(result.out);
    // The extra one is the trigger's answer: 2 forwarded events make 3 records, 0 make just 1.
    // ASSERT keeps the indexes in the loop and the call of back within the list.
    ASSERT_EQ(records.size(), c.forwarded + 1) << describe(result);
    for (std::size_t i = 0; i < c.forwarded; ++i) {
      EXPECT_EQ(records[i]["event"], c.event);
      // A record carries `thread` only for a callback made on the delivery thread, so its absence
      // shows that this one ran on the caller's.
      EXPECT_FALSE(records[i].contains("thread")) << records[i].dump();
    }
    EXPECT_EQ(records.back()["code"], 0);
  }
}

// On the delivery thread: the queue's answer first, then every event the family forwards, each from the
// delivery thread, then how the delivery ended, under the number the answer gave.
TEST(ToolFire, OnTheDeliveryThreadPrintsTheAnswerThenTheCallbacksThenTheEnd) {
  for (const auto& c : kForwardCounts) {
    // One flag turns the same request into a queued delivery; the tool must then wait for it
    // before it exits, or the records after the first would be absent.
    const CommandResult result = runTool({"fire", c.event, "--thread"});
    ASSERT_EQ(result.status, kOk) << describe(result);
    const std::vector<nlohmann::json> records = jsonLines(result.out);
    // Two more than the forwarded events: the answer in front and the end of the delivery behind.
    // The spectrum event gives 4 records, with its two callbacks at 1 and 2; an event with no
    // callback gives 2, and is still queued and reported as delivered.
    ASSERT_EQ(records.size(), c.forwarded + 2) << describe(result);
    EXPECT_EQ(records.front()["trigger"], c.event);
    EXPECT_EQ(records.front()["code"], 0);
    // The code 0 here means accepted into the queue, not delivered; the last record tells how it
    // ended.
    EXPECT_EQ(records.front()["meaning"], "queued");
    // Starts at 1 and includes c.forwarded, because record 0 is the answer. For one forwarded
    // event only record 1 is read; for none the loop is skipped.
    for (std::size_t i = 1; i <= c.forwarded; ++i) {
      EXPECT_EQ(records[i]["event"], c.event);
      EXPECT_EQ(records[i]["thread"], "delivery");
    }
    // Must come before the comparison below: on a const record, operator[] with a key that is
    // absent is undefined in this JSON library, so the key is confirmed first.
    ASSERT_TRUE(records.front().contains("delivery")) << describe(result);
    // The number itself is not fixed by the test, only that both records carry the same one: that
    // is how a reader of the output pairs an end with its trigger when several are queued.
    EXPECT_EQ(records.back()["delivery"], records.front()["delivery"]);
    EXPECT_EQ(records.back()["trigger"], c.event);
    EXPECT_EQ(records.back()["outcome"], "delivered");
    EXPECT_EQ(records.back()["code"], 0);
  }
}

// Runs the tool with --verbose, where the library's log records are written as well. A log line
// such as the `observer` one looked for at the end is not JSON, so in standard output it would
// make jsonLines throw.
TEST(ToolFire, StandardOutputHoldsOnlyJsonEvenWhenTheLibraryLogs) {
  // The extended family writes an info record and malformed JSON an error record: neither may reach stdout.
  for (const char* data : {"{}", "{"}) {
    // The two texts end differently: `{}` is delivered, while the lone `{` is malformed and makes
    // the trigger fail. The status is therefore left alone, and what is checked is the rule that
    // holds for both.
    const CommandResult result =
        runTool({"--verbose", "fire", "RtcEngineEventHandlerEx_onLeaveChannel", data});
    // parse also accepts a bare number or string, so a stray line holding just `5` would get
    // through jsonLines; asking for an object catches it.
    for (const nlohmann::json& record : jsonLines(result.out)) EXPECT_TRUE(record.is_object());
  }
  // This run gives the loop above its meaning: the log text must really have been written, and to
  // standard error. If --verbose stopped working, the loop would pass with nothing to keep apart.
  const CommandResult verbose = runTool({"--verbose", "fire", "RtcEngineEventHandlerEx_onLeaveChannel"});
  EXPECT_NE(verbose.err.find("TriggerIRtcEngineEventHandlerExEvent observer "), std::string::npos)
      << describe(verbose);
}

// fire-all covers exactly the events the trigger tables hold, and each of them passes: with {} and, with
// --distinct, with a value of its own for every parameter and field, forwarded exactly under its name.
class ToolFireAll : public ::testing::TestWithParam<std::vector<std::string>> {};

// The name comes from the number of arguments: one gives Fixed, anything else gives Distinct. A
// third mode with two arguments would be named Distinct as well, and GoogleTest rejects two tests
// of the same name, so the lambda has to change with the list.
INSTANTIATE_TEST_SUITE_P(Modes, ToolFireAll,
                         ::testing::Values(std::vector<std::string>{"fire-all"},
                                           std::vector<std::string>{"fire-all", "--distinct"}),
                         [](const auto& info) { return info.param.size() == 1 ? "Fixed" : "Distinct"; });

// Checks both directions. The names the library lists in this process are collected first, then
// the names the tool reports having fired, and the two collections must be equal: an event left
// out fails, and so does one fired twice.
TEST_P(ToolFireAll, FiresEveryEventTheLibraryKnows) {
  // A multiset and not a set, so that repeats count: an event listed twice in the tables and fired
  // once would differ, which a set would hide.
  std::multiset<std::string> known;
  for (const auto& family : tevra::rtc::listTriggerFamilies()) {
    // emplace builds the std::string from the view; insert would not compile, since that
    // conversion is explicit.
    for (std::string_view event : family.events) known.emplace(event);
  }
  // Pins the size before the tool runs. Comparing the two collections alone would not notice an
  // event lost from the tables, as the tool would then not fire it either.
  ASSERT_EQ(known.size(), kKnownEvents);

  const CommandResult result = runTool(GetParam());
  ASSERT_EQ(result.status, kOk) << describe(result);
  std::vector<nlohmann::json> records = jsonLines(result.out);
  // back and pop_back on an empty vector are undefined, so an empty output has to stop the test
  // here.
  ASSERT_FALSE(records.empty());
  // A copy, not a reference: pop_back on the next line destroys the element it came from.
  const nlohmann::json summary = records.back();
  records.pop_back();

  std::multiset<std::string> fired;
  for (const nlohmann::json& record : records) {
    // at throws when the key is absent, so a record of another shape fails the test instead of
    // being counted under an empty name.
    fired.insert(record.at("trigger").get<std::string>());
    EXPECT_TRUE(record.at("passed").get<bool>()) << record.dump();
    // Each record states its own expected count, so events that forward nothing or forward twice
    // are judged by their own number and not by 1.
    EXPECT_EQ(record.at("forwarded"), record.at("expected")) << record.dump();
  }
  // With equal multisets the number of event records is 205 too, so the summary's figures below
  // are checked against records already counted here.
  EXPECT_EQ(fired, known);
  EXPECT_EQ(summary.at("passed"), kKnownEvents);
  EXPECT_EQ(summary.at("failed"), 0);
}

// Every mistake found before running is reported, in line order, each on a line of its own; nothing runs.
TEST(ToolScenario, ReportsEveryMistakeAtOnce) {
  const CommandResult result = runTool(
      {"run", "-"},
      "{\"call\":\"RtcEngine_initialize\",\"dat\":{}}\n"  // 1: unknown key
      "{\"expect\":{\"code\":0}}\n"                       // 2: after line 1
      "{\"trigger\":\"RtcEngineEventHandler_onUserOffline\",\"args\":{\"uid\":-1,\"x\":1}}\n"  // 3: the first
      "{\"call\":\"RtcEngine_enterChanel\"}\n"                                                 // 4
      "{\"trigger\":\"RtcEngineEventHandler_onJoinChanelSuccess\"}\n"                          // 5
      "{\"expect\":{\"cod\":0}}\n");                                                           // 6
  EXPECT_EQ(result.status, kUsage) << describe(result);
  EXPECT_EQ(result.out, "");
  // Keeps the reports that name a line of the input; anything else on standard error is left out
  // of the comparison. Each mistake has to begin a line of its own to be found.
  const std::vector<std::string> lines = linesStartingWith(result.err, "kest-trigger: <stdin>:");
  const std::vector<std::string> expected = {
      "kest-trigger: <stdin>:1: unknown key \"dat\" in this \"call\" step",
      "kest-trigger: <stdin>:3: RtcEngineEventHandler_onUserOffline: uid: expected an integer in "
      "0..4294967295, got -1 (the trigger answers -2)",
      "kest-trigger: <stdin>:4: unknown API 'RtcEngine_enterChanel' (did you mean "
      "'RtcEngine_enterChannel'?): "
      "the stand-in binding library does not know it",
      "kest-trigger: <stdin>:5: unknown event 'RtcEngineEventHandler_onJoinChanelSuccess' (did you mean "
      "'RtcEngineEventHandler_onJoinChannelSuccess'?); 'kest-trigger events' lists every event",
      "kest-trigger: <stdin>:6: unknown expectation \"cod\"",
  };
  // Whole lines in order, so a changed wording, a missing or extra report, or two reports swapped
  // all fail.
  EXPECT_EQ(lines, expected) << describe(result);
}

// Every expectation a shipped scenario writes is reported as held, one record per "expect" line.
TEST(ToolScenario, ShippedScenariosHoldEveryExpectation) {
  std::vector<std::string> paths;
  // The directory decides what is tested, so a scenario added to it is covered without a change
  // here. The order of iteration is unspecified, which does not matter as every file gets a
  // process of its own.
  for (const auto& entry : std::filesystem::directory_iterator(kShippedScenarios)) {
    if (entry.path().extension() == ".jsonl") paths.push_back(entry.path().string());
  }
  // A wrong or half-empty directory would leave the loop below with little or nothing to run, and
  // the test would pass. The bound is a minimum, so adding files does not break it.
  ASSERT_GE(paths.size(), 5u) << "the shipped scenarios are missing";
  for (const std::string& path : paths) {
    std::ifstream scenario(path);
    ASSERT_TRUE(scenario) << path;
    std::set<std::size_t> expectLines;
    std::size_t number = 0;
    for (std::string line; std::getline(scenario, line);) {
      ++number;
      // rfind with position 0 can only match at the start, so this asks whether the line begins
      // with the text. It takes the compact spelling alone: an expectation written with a space
      // after the brace would not be counted, and the two sets would differ.
      if (line.rfind("{\"expect\"", 0) == 0) expectLines.insert(number);
    }
    // A scenario without expectations would compare two empty sets and prove nothing.
    ASSERT_FALSE(expectLines.empty()) << path;

    const CommandResult result = runTool({"run", path});
    ASSERT_EQ(result.status, kOk) << describe(result);
    std::set<std::size_t> held;
    for (const nlohmann::json& record : jsonLines(result.out)) {
      // The order of the two conditions matters: records of calls and triggers have no `held`, and
      // at would throw on them.
      if (record.contains("expect") && record.at("held").get<bool>())
        held.insert(record.at("line").get<std::size_t>());
    }
    // Sets of line numbers are compared and not counts, so a failure shows which lines are missing
    // or extra. This adds to the exit status: an expectation that left no record of its own would
    // show here.
    EXPECT_EQ(held, expectLines) << describe(result);
  }
}

// The tool reaches the process-wide fake engine, mock table, journal and rules through the harness library
// only: a copy linked into the executable would be a second, unreachable engine. It loads that library and
// never the six-export one beside it, which holds a fake engine of its own.
// Two snapshots compared entry by entry: every path where they differ, each side's value, and the exit status.
TEST(ToolCompare, PrintsEveryDifferenceByEntryAndPath) {
  // Both snapshots live in a directory of their own, so the one remove_all at the end clears
  // everything. If a failed ASSERT leaves it behind, the next run still works: create_directories
  // accepts an existing directory and opening an ofstream empties an old file.
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / "kest_compare_test";
  std::filesystem::create_directories(directory);
  // Returns the path as text so that it can go straight into the argument list. The ofstream is a
  // temporary that closes at the end of its statement, so the file is complete before the tool
  // opens it.
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(directory / name) << text;
    return (directory / name).string();
  };
  // Two entries, against one in b. Entry 1 differs in the data alone: the channel has another
  // value and uid is only in b. Entry 2 exists only here. That makes three differences, of three
  // kinds: changed, only in B, only in A.
  const std::string a = write("a.json",
                              R"({"entries":[{"seq":1,"kind":"call","name":"RtcEngine_enterChannel","data":{"channel":"lobby"},"code":0},
                                             {"seq":2,"kind":"trigger","name":"RtcEngineEventHandler_onLeaveChannel","data":{},"code":0}]})");
  const std::string b = write("b.json",
                              R"({"entries":[{"seq":1,"kind":"call","name":"RtcEngine_enterChannel","data":{"channel":"hall","uid":7},"code":0}]})");

  // A file compared with itself gives no difference and kOk, and the message counts entries, 2
  // here. The option may stand before the subcommand, as here, or after it, as in the EventsPretty
  // row.
  const CommandResult same = runTool({"--pretty", "compare", a, a});
  EXPECT_EQ(same.status, kOk) << describe(same);
  EXPECT_EQ(same.out, "the same 2 entries\n");

  const CommandResult differ = runTool({"--pretty", "compare", a, b});
  // Finding differences is an answer, not a usage error, so a script can tell 1, the snapshots
  // differ, from 2, they could not be compared.
  EXPECT_EQ(differ.status, kFailed) << describe(differ);
  // The whole output is pinned, order included. A side that lacks the value says `nothing`. An
  // entry missing as a whole is one difference, printed as its full JSON, not one per member; its
  // members come sorted by key, as nlohmann::json keeps them, although the file writes seq first.
  EXPECT_EQ(differ.out,
            "entry 1 (call RtcEngine_enterChannel) data.channel: A \"lobby\", B \"hall\"\n"
            "entry 1 (call RtcEngine_enterChannel) data.uid: A nothing, B 7\n"
            "entry 2 (trigger RtcEngineEventHandler_onLeaveChannel): A "
            R"({"code":0,"data":{},"kind":"trigger","name":"RtcEngineEventHandler_onLeaveChannel","seq":2}, B nothing)"
            "\n3 differences (A holds 2 entries, B 1 entry)\n");
  // Without --pretty the same comparison is one JSON record per line: the three differences and
  // one more, hence 4. Only the first is checked in full.
  const std::vector<nlohmann::json> records = jsonLines(runTool({"compare", a, b}).out);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], nlohmann::json::parse(R"({"entry":1,"path":"data.channel","a":"lobby","b":"hall"})"));

  // Valid JSON of the wrong shape: `entries` is an object where the snapshots above have an array.
  const std::string broken = write("broken.json", R"({"entries":{}})");
  // Two ways a second file can be unusable: readable but no snapshot, and not there at all. Both
  // must give kUsage and name the file, so that the user knows which of the two arguments is
  // meant.
  for (const std::string& other : {broken, (directory / "absent.json").string()}) {
    const CommandResult refused = runTool({"compare", a, other});
    EXPECT_EQ(refused.status, kUsage) << describe(refused);
    EXPECT_NE(refused.err.find(other), std::string::npos) << describe(refused);
  }
  std::filesystem::remove_all(directory);
}

// A scenario's journal written as a snapshot is the shipped one, byte for byte: what `compare` and every
// package's snapshots read.
TEST(ToolCompare, ARunWritesTheSnapshotShippedForItsScenario) {
  const std::filesystem::path written = std::filesystem::temp_directory_path() / "kest_run_snapshot.json";
  // Has the journal written to a path of the test's choosing, so the shipped snapshot is only
  // read. The status is checked before the files are compared: a run that stopped early could
  // leave a different journal, and the comparison would hide the cause.
  const CommandResult run = runTool({"run", kShippedScenarios + "rules.jsonl", "--snapshot", written.string()});
  ASSERT_EQ(run.status, kOk) << describe(run);
  // Binary mode keeps line endings as they are, which a byte-for-byte comparison needs.
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Ties two shipped files together: a change to rules.jsonl that alters its journal also needs
  // join.json written anew with `run --snapshot`, or this fails. It also means that the snapshot
  // can hold nothing that varies between runs, such as a time of day or a process number.
  EXPECT_EQ(read(written), read(std::string(KEST_SOURCE_DIR) + "/examples/snapshots/join.json"));
  std::filesystem::remove(written);

  // The same scenario ended in kOk above, so the failure here comes from writing alone: the
  // directory does not exist. A snapshot that cannot be written must not pass as a successful run.
  const CommandResult unwritable = runTool({"run", kShippedScenarios + "rules.jsonl", "--snapshot", "/nonexistent/x.json"});
  EXPECT_EQ(unwritable.status, kFailed) << describe(unwritable);
  EXPECT_NE(unwritable.err.find("cannot write the snapshot '/nonexistent/x.json'"), std::string::npos)
      << describe(unwritable);
}

// Examines the built executable from outside in two steps: nm shows which names it contains,
// readelf which libraries it asks the loader for. Either alone would miss something: a copied
// global does not show among the needed libraries, and a wrong library does not show among the
// four names.
TEST(ToolBinary, HoldsNoSecondFakeEngineMockTableJournalOrRules) {
  // -C demangles, so that C++ names can be searched for as `kest::gFakeEngine` and the like. The
  // command goes directly through runCommand, as runTool would put kest-trigger in front.
  const CommandResult symbols = runCommand({{KEST_NM, "-C", KEST_TRIGGER}, "", {}});
  ASSERT_EQ(symbols.status, kOk) << symbols.err;
  // The checks below look for absence and would all pass on a stripped executable, where there is
  // nothing to find. A name the tool is known to contain must therefore be found first.
  ASSERT_NE(symbols.out.find("listTriggerFamilies"), std::string::npos) << "no symbol table to check";
  // The names are searched for as plain text, so a variable that is renamed or moved to another
  // namespace has to be changed here too, or its check no longer looks for anything that exists.
  for (const char* global :
       {"kest::gFakeEngine", "kest::gMockTable", "kest::harness::gJournal", "kest::harness::gRules"}) {
    // Any mention fails, a mere reference to a global defined elsewhere included, since nm lists
    // undefined names as well.
    EXPECT_EQ(symbols.out.find(global), std::string::npos) << global;
  }

  // -d prints the dynamic section, where each library the loader must bring in has an entry with
  // its name in square brackets.
  const CommandResult dynamic = runCommand({{KEST_READELF, "-d", KEST_TRIGGER}, "", {}});
  ASSERT_EQ(dynamic.status, kOk) << dynamic.err;
  // The brackets are part of the search, so the whole file name has to match and not just a longer
  // name that contains it.
  EXPECT_NE(dynamic.out.find("[libKestHarness.so]"), std::string::npos) << dynamic.out;
  // An executable that named both libraries would pass the check above, so the other one is ruled
  // out separately.
  EXPECT_EQ(dynamic.out.find("[libKestDebugger.so]"), std::string::npos) << dynamic.out;
}

}  // namespace
}  // namespace kest::test

// Scenarios: JSON lines, one step each, run in order through one session.
//   {"call":API,"data":{...}}            an API call through the debug engine
//   {"mockResult":API,"text":"..."}      a mocked result text, for every later successful call
//   {"mockCode":API,"code":N}            a mocked return code, for every later successful call
//   {"mockResultOnce":API,"text":"..."}  a mocked result text for the next successful call only; several
//   {"mockCodeOnce":API,"code":N}        queue, first in first out, ahead of the standing mock
//   {"clearMocks":true}                  removes every mock, standing and queued, of every API
//   {"clearMock":API}                    removes the mocks of one API
//   {"resetEngine":true}                 forgets every registration on the fake engine (triggers answer -7
//                                        until the binding layer registers again)
//   {"trigger":EVENT,"data":"..."}       an event fired on the fake engine
//   {"trigger":EVENT,"args":{...}}       the same with the callback's arguments the test chooses
//   {"trigger":EVENT,"args":{...},"delayMs":N}  the same delivered N ms later (delivery thread only)
//   {"deliveryMode":"thread"}            callbacks run later on the library's delivery thread; a trigger
//                                        answers 0 once it queued the delivery
//   {"deliveryMode":"caller"}            callbacks run inside the trigger again; queued ones are dropped
//   {"waitForDeliveries":N}              waits at most N ms until no delivery is queued or running
//   {"rule":{...}}                       a rule, as KestAddRule takes it: later calls of its API answer and
//                                        emit callbacks by it
//   {"clock":"manual"}                   delays counted in virtual milliseconds that only advanceClock moves;
//   {"clock":"real"}                     back to real ones
//   {"advanceClock":N}                   moves the manual clock N ms on, delivering what falls due
//   {"waitFor":{...},"count":N,"timeoutMs":N}  waits until N (default 1) journal entries match the filter,
//                                        at most timeoutMs (default 5000)
//   {"expect":{"code":N,"event":E,"events":[E,...],"result":"...","outcomes":[...],"emitCodes":[...],
//              "advanced":N,"matched":N,"pendingOnce":N,"pendingDeliveries":N}}
//       checks the last call, trigger, wait, advance or mode switch (its code, an event it forwarded, every
//       event it forwarded in order, a call's result text, how the deliveries that ended at a wait, advance
//       or switch ended, in order, the codes of the triggers a call's rule emitted, how many deliveries an
//       advance started, how many entries a journal wait found) and the numbers of one-shot mocks and of
//       deliveries still queued, any of them. An event E is its name, or {"event":NAME,"data":{...}} whose
//       data must match the forwarded arguments (members not named are ignored).
//   {"expect":{"called":{"name":API,"data":{...}},"times":N}}
//       checks the whole journal, at any point: N calls of API whose data matches ("data" optional; without
//       "times", at least one). When it fails, the calls it found are shown, or, when none, the library's
//       closest entries with every path where each differs.
// A call's or trigger's events are those forwarded on the tool's thread during it; a wait's, an advance's or
// a mode switch's are those the delivery thread forwarded since the last of them, and its outcomes those of
// the deliveries that ended meanwhile (those a call's rule queued too). A `data` that is a string is sent as
// it stands (so that malformed JSON can be sent); any other value is sent as its JSON text; without one, "{}"
// is sent. Blank lines and lines starting with '#' are skipped.
//
// A failure is never passed over: a call, trigger, wait or mode switch that answers a negative code (a wait
// that timed out answers -4) must be followed by an expectation of its code, a delivery that ended other
// than "delivered" by an expectation of the "outcomes", and a trigger must name a known event unless the
// expectation that follows it checks for the code of an unknown one (-1 or -10086). A trigger queued on the
// delivery thread must be followed by a wait or a switch back to the caller's thread, and a delayed trigger
// needs the delivery thread unless the expectation that follows it checks for the -2 it then answers. The
// same holds for the deliveries a rule may emit on a call of its API, for an advance, which needs the manual
// clock, for a journal wait that times out, and for a rule's emit that the library refuses (an expectation of
// the "emitCodes" lets it through).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/event_catalog.h"
#include "tools/tool_output.h"
#include "tools/tool_session.h"

namespace kest::tool {

// A scenario that cannot be run as written: every mistake found, one per line of the message, each naming the
// source and (but for an empty scenario) the line.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a scenario's names are checked against before it runs.
struct ScenarioCatalog {
  std::vector<EventFamily> families;
  std::vector<std::string> apis;  // sorted
  // The event's description (KestDescribeEventJson's), to check a trigger's chosen arguments.
  std::function<std::optional<Json>(std::string_view)> describe;
};

enum class StepKind {
  kCall,
  kMockResult,
  kMockCode,
  kClearMocks,
  kResetEngine,
  kTrigger,
  kDeliveryMode,
  kWait,
  kRule,
  kClock,
  kAdvanceClock,
  kWaitForJournal,
  kExpect
};

struct Step {
  StepKind kind;
  std::size_t line;
  std::string name;  // the API (a rule's too) or the event; empty for an expectation, and for clearing every
                     // API's mocks
  std::string text;  // the JSON text of a call, trigger or rule, or the mocked result text
  int32_t code = 0;  // the mocked code
  MockLifetime lifetime = MockLifetime::kStanding;
  bool withArguments = false;                 // a trigger whose text names the callback's arguments
  Json expect;                                // the expectation's object
  Json filter;                                // a journal wait's
  std::optional<int32_t> expectedCode;        // the code the first expectation after a checked step checks
  std::optional<int32_t> delayMs;             // a delayed trigger's delay
  DeliveryMode mode = DeliveryMode::kCaller;  // a mode switch's new mode
  Clock clock = Clock::kReal;                 // a clock switch's new clock
  int32_t milliseconds = 0;                   // a wait's timeout, an advance's span
  int32_t count = 1;                          // the entries a journal wait waits for
  bool emits = false;                         // a rule that emits callbacks
  bool outcomesExpected = false;   // a wait, advance or mode switch: an expectation after it checks outcomes
  bool emitCodesExpected = false;  // a call: an expectation after it checks its rule's emits' codes
};

struct Scenario {
  std::string source;  // the file name, or "<stdin>"
  std::vector<Step> steps;
};

// Reads and checks every line before anything runs: each step's shape; trigger names, call, mock and rule API
// names, chosen arguments and the names a journal wait's filter gives against `catalog`; a rule and a journal
// filter as the library checks them; a call's and a plain trigger's JSON text; deliveries the scenario never
// waits for, delays where it cannot, advances under the real clock. A name or text that fails is let through
// only when the expectation after its step checks the code it then answers (-1 or -10086 for an unknown
// event, -4 for an unknown API, -2 for a malformed text or refused arguments). Throws ScenarioError with
// every mistake, in line order, or for a scenario with no step.
Scenario parseScenario(std::istream& in, const std::string& source, const ScenarioCatalog& catalog);

// Runs the steps in order, printing each outcome. Returns true when every expectation held and every
// failure code was expected; stops at the first step that breaks either and writes "<source>:<line>: ..."
// to `errors`.
bool runScenario(const Scenario& scenario, Session& session, Output& output, std::ostream& errors);

}  // namespace kest::tool

// Scenarios: JSON lines, one step each, run in order through one session.
//   {"call":API,"data":{...}}            an API call through the debug engine
//   {"mockResult":API,"text":"..."}      a mocked result text
//   {"mockCode":API,"code":N}            a mocked return code
//   {"trigger":EVENT,"data":"..."}       an event fired on the fake engine
//   {"expect":{"code":N,"event":NAME,"result":"..."}}  checks the last call or trigger (any of the three
//   keys)
// A `data` that is a string is sent as it stands (so that malformed JSON can be sent); any other value is
// sent as its JSON text; without one, "{}" is sent. Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/tool_output.h"
#include "tools/tool_session.h"

namespace kest::tool {

// A scenario that cannot be run as written; the message names the source and the line.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class StepKind { kCall, kMockResult, kMockCode, kTrigger, kExpect };

struct Step {
  StepKind kind;
  std::size_t line;
  std::string name;  // the API or the event; empty for an expectation
  std::string text;  // the JSON text of a call or trigger, or the mocked result text
  int32_t code = 0;  // the mocked code
  Json expect;       // the expectation's object
};

struct Scenario {
  std::string source;  // the file name, or "<stdin>"
  std::vector<Step> steps;
};

// Reads and checks every line before anything runs. Throws ScenarioError at the first malformed line.
Scenario parseScenario(std::istream& in, const std::string& source);

// Runs the steps in order, printing each outcome. Returns true when every expectation held; stops at the
// first that failed and writes "<source>:<line>: ..." to `errors`.
bool runScenario(const Scenario& scenario, Session& session, Output& output, std::ostream& errors);

}  // namespace kest::tool

#include "tools/scenario.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "debug/rtc/event_triggers/trigger_framework.h"

namespace kest::tool {
namespace {

constexpr std::string_view kNoData = "{}";
constexpr char kCommentMark = '#';

// What the key that names a step holds.
enum class StepValue {
  kName,    // an API or event name
  kFlag,    // true: the step has nothing to name
  kObject,  // the expectation's object
};

// Each step kind: the key that names it and the other key it may carry.
struct StepShape {
  StepKind kind;
  std::string_view key;
  std::string_view argument;  // empty: none
  StepValue value = StepValue::kName;
  MockLifetime lifetime = MockLifetime::kStanding;
  std::string_view otherArgument = {};  // may stand instead of `argument`
};
constexpr StepShape kShapes[] = {
    {StepKind::kCall, "call", "data"},
    {StepKind::kMockResult, "mockResult", "text"},
    {StepKind::kMockCode, "mockCode", "code"},
    {StepKind::kMockResult, "mockResultOnce", "text", StepValue::kName, MockLifetime::kOnce},
    {StepKind::kMockCode, "mockCodeOnce", "code", StepValue::kName, MockLifetime::kOnce},
    {StepKind::kClearMocks, "clearMocks", "", StepValue::kFlag},
    {StepKind::kClearMocks, "clearMock", ""},
    {StepKind::kResetEngine, "resetEngine", "", StepValue::kFlag},
    {StepKind::kTrigger, "trigger", "data", StepValue::kName, MockLifetime::kStanding, "args"},
    {StepKind::kExpect, "expect", "", StepValue::kObject},
};

constexpr std::string_view kTriggerArguments = "args";
constexpr std::string_view kExpectCode = "code";
constexpr std::string_view kExpectEvent = "event";
constexpr std::string_view kExpectResult = "result";
constexpr std::string_view kExpectPendingOnce = "pendingOnce";

// The codes a trigger of an event no family knows answers: a scenario expecting one of them fires such an
// event on purpose.
constexpr int32_t kUnknownEventCodes[] = {tevra::rtc::kTriggerNotHandled, tevra::rtc::kTriggerUnknownEvent};

class LineReader {
 public:
  LineReader(const std::string& source, std::size_t line) : source_(source), line_(line) {}

  [[noreturn]] void fail(const std::string& message) const {
    throw ScenarioError(source_ + ":" + std::to_string(line_) + ": " + message);
  }

  std::string text(const Json& step, std::string_view key) const {
    const auto found = step.find(key);
    if (found == step.end()) fail("\"" + std::string(key) + "\" is missing");
    if (!found->is_string()) fail("\"" + std::string(key) + "\" must be a string");
    return found->get<std::string>();
  }

  int32_t code(const Json& value, std::string_view key) const {
    if (!value.is_number_integer()) fail("\"" + std::string(key) + "\" must be an integer");
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                          : value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
    if (!fits) fail("\"" + std::string(key) + "\" must fit in 32 bits");
    return static_cast<int32_t>(value.get<int64_t>());
  }

  // A string is sent as it stands; any other value as its JSON text.
  std::string data(const Json& step) const {
    const auto found = step.find("data");
    if (found == step.end()) return std::string(kNoData);
    return found->is_string() ? found->get<std::string>() : jsonText(*found);
  }

 private:
  const std::string& source_;
  std::size_t line_;
};

std::string stepKeys() {
  std::string keys;
  for (const StepShape& shape : kShapes)
    keys += (keys.empty() ? "\"" : ", \"") + std::string(shape.key) + "\"";
  return keys;
}

const StepShape& shapeOf(const Json& step, const LineReader& reader) {
  const StepShape* shape = nullptr;
  for (const StepShape& candidate : kShapes) {
    if (!step.contains(candidate.key)) continue;
    if (shape != nullptr) {
      reader.fail("one step per line: \"" + std::string(shape->key) + "\" and \"" +
                  std::string(candidate.key) + "\" both given");
    }
    shape = &candidate;
  }
  if (shape == nullptr) reader.fail("no step: expected one of " + stepKeys());
  if (!shape->otherArgument.empty() && step.contains(shape->argument) &&
      step.contains(shape->otherArgument)) {
    reader.fail("\"" + std::string(shape->argument) + "\" and \"" + std::string(shape->otherArgument) +
                "\" both given");
  }
  for (const auto& item : step.items()) {
    const bool isArgument = (!shape->argument.empty() && item.key() == shape->argument) ||
                            (!shape->otherArgument.empty() && item.key() == shape->otherArgument);
    if (item.key() != shape->key && !isArgument) {
      reader.fail("unknown key \"" + item.key() + "\" in this \"" + std::string(shape->key) + "\" step");
    }
  }
  return *shape;
}

// Only a pending count can be checked before any call or trigger has run.
void checkExpectation(const Json& expect, std::optional<StepKind> checked, const LineReader& reader) {
  if (!expect.is_object() || expect.empty()) {
    reader.fail("\"expect\" must be an object with \"code\", \"event\", \"result\" or \"pendingOnce\"");
  }
  for (const auto& item : expect.items()) {
    if (item.key() == kExpectCode) {
      reader.code(item.value(), kExpectCode);
    } else if (item.key() == kExpectEvent || item.key() == kExpectResult) {
      if (!item.value().is_string()) reader.fail("\"" + item.key() + "\" must be a string");
    } else if (item.key() == kExpectPendingOnce) {
      if (reader.code(item.value(), kExpectPendingOnce) < 0)
        reader.fail("\"pendingOnce\" must not be negative");
    } else {
      reader.fail("unknown expectation \"" + item.key() + "\"");
    }
  }
  const bool checksLastStep = expect.size() > (expect.contains(kExpectPendingOnce) ? 1U : 0U);
  if (checksLastStep && !checked)
    reader.fail("nothing to check: no call or trigger comes before this expectation");
  if (expect.contains(kExpectResult) && *checked != StepKind::kCall) {
    reader.fail("a \"result\" can only be expected of a call");
  }
}

Step parseStep(const std::string& text, std::size_t line, const std::string& source,
               std::optional<StepKind> lastChecked) {
  const LineReader reader(source, line);
  Json step;
  try {
    step = Json::parse(text);
  } catch (const Json::parse_error& error) {
    reader.fail(std::string("not JSON: ") + error.what());
  }
  if (!step.is_object()) reader.fail("a step must be a JSON object");

  const StepShape& shape = shapeOf(step, reader);
  Step parsed{shape.kind, line, {}, {}, 0, shape.lifetime, false, {}, {}};
  switch (shape.value) {
    case StepValue::kName:
      parsed.name = reader.text(step, shape.key);
      if (parsed.name.empty()) reader.fail("the name is empty");
      break;
    case StepValue::kFlag:
      if (step[std::string(shape.key)] != true)
        reader.fail("\"" + std::string(shape.key) + "\" must be true");
      break;
    case StepValue::kObject:
      parsed.expect = step[std::string(shape.key)];
      checkExpectation(parsed.expect, lastChecked, reader);
      break;
  }
  switch (shape.kind) {
    case StepKind::kCall:
      parsed.text = reader.data(step);
      break;
    case StepKind::kTrigger:
      parsed.withArguments = step.contains(kTriggerArguments);
      parsed.text = parsed.withArguments ? jsonText(step[std::string(kTriggerArguments)]) : reader.data(step);
      break;
    case StepKind::kMockResult:
      parsed.text = reader.text(step, shape.argument);
      break;
    case StepKind::kMockCode:
      if (!step.contains(shape.argument)) reader.fail("\"code\" is missing");
      parsed.code = reader.code(step[std::string(shape.argument)], shape.argument);
      break;
    case StepKind::kClearMocks:
    case StepKind::kResetEngine:
    case StepKind::kExpect:
      break;
  }
  return parsed;
}

bool isBlankOrComment(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == kCommentMark;
}

bool checksAStep(StepKind kind) { return kind == StepKind::kCall || kind == StepKind::kTrigger; }

// A typo in an event name would otherwise run, answer -1, and pass unless something expected 0.
void requireKnownEvents(const Scenario& scenario, const std::vector<EventFamily>& families) {
  for (const Step& step : scenario.steps) {
    if (step.kind != StepKind::kTrigger || isKnownEvent(families, step.name)) continue;
    const bool meant =
        step.expectedCode && std::find(std::begin(kUnknownEventCodes), std::end(kUnknownEventCodes),
                                       *step.expectedCode) != std::end(kUnknownEventCodes);
    if (!meant) {
      throw ScenarioError(scenario.source + ":" + std::to_string(step.line) + ": " +
                          unknownEventMessage(families, step.name));
    }
  }
}

// What the last call or trigger produced, for the expectations that follow it.
struct Checked {
  StepKind kind = StepKind::kCall;
  int32_t code = 0;
  std::string result;
  std::vector<std::string> events;
};

// The values an expectation is compared with, under the expectation's own keys ("events" for "event").
Json actualFor(const Json& expect, const std::optional<Checked>& last, const Session& session) {
  Json out = Json::object();
  if (last) {
    out["code"] = last->code;
    out["events"] = last->events;
    if (last->kind == StepKind::kCall) out["result"] = last->result;
  }
  if (expect.contains(kExpectPendingOnce)) out[std::string(kExpectPendingOnce)] = session.pendingOnceMocks();
  return out;
}

bool holds(const Json& expect, const Json& actual) {
  for (const auto& item : expect.items()) {
    const bool isEvent = item.key() == kExpectEvent;
    const auto found = actual.find(isEvent ? "events" : item.key());
    if (found == actual.end()) return false;
    const bool matches = isEvent ? std::find(found->begin(), found->end(), item.value()) != found->end()
                                 : *found == item.value();
    if (!matches) return false;
  }
  return true;
}

std::vector<std::string> namesOf(const std::vector<ForwardedEvent>& events) {
  std::vector<std::string> names;
  for (const ForwardedEvent& event : events) names.push_back(event.name);
  return names;
}

// A failure code nothing expects is a failed step, not a quiet one.
bool reportUnexpectedFailure(const Scenario& scenario, const Step& step, int32_t code, std::ostream& errors) {
  if (code >= 0 || step.expectedCode) return false;
  errors << scenario.source << ":" << step.line << ": "
         << (step.kind == StepKind::kCall ? "call " : "trigger ") << step.name << " answered " << code;
  if (step.kind == StepKind::kTrigger) errors << " (" << triggerCodeMeaning(code) << ")";
  errors << " and no expectation checks it; follow it with {\"expect\":{\"code\":" << code
         << "}} if the failure is meant\n";
  return true;
}

}  // namespace

Scenario parseScenario(std::istream& in, const std::string& source,
                       const std::vector<EventFamily>& families) {
  Scenario scenario{source, {}};
  std::optional<StepKind> lastChecked;
  std::optional<std::size_t> lastCheckedIndex;
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isBlankOrComment(line)) continue;
    Step step = parseStep(line, number, source, lastChecked);
    if (checksAStep(step.kind)) {
      lastChecked = step.kind;
      lastCheckedIndex = scenario.steps.size();
    } else if (step.kind == StepKind::kExpect && step.expect.contains(kExpectCode)) {
      std::optional<int32_t>& expected = scenario.steps[*lastCheckedIndex].expectedCode;
      if (!expected) expected = step.expect[std::string(kExpectCode)].get<int32_t>();
    }
    scenario.steps.push_back(std::move(step));
  }
  if (in.bad()) throw ScenarioError(source + ": cannot be read");
  requireKnownEvents(scenario, families);
  return scenario;
}

bool runScenario(const Scenario& scenario, Session& session, Output& output, std::ostream& errors) {
  std::optional<Checked> last;
  std::size_t expectations = 0;
  for (const Step& step : scenario.steps) {
    switch (step.kind) {
      case StepKind::kCall: {
        CallOutcome outcome = session.call(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.called(step.name, outcome, step.line);
        last = Checked{StepKind::kCall, outcome.code, outcome.result, namesOf(outcome.events)};
        break;
      }
      case StepKind::kTrigger: {
        TriggerOutcome outcome = step.withArguments ? session.triggerWithArguments(step.name, step.text)
                                                    : session.trigger(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.triggered(step.name, outcome.code, step.line);
        last = Checked{StepKind::kTrigger, outcome.code, {}, namesOf(outcome.events)};
        break;
      }
      case StepKind::kMockResult:
        session.mockResult(step.name, step.text, step.lifetime);
        output.mockedResult(step.name, step.text, step.lifetime, step.line);
        break;
      case StepKind::kMockCode:
        session.mockReturnCode(step.name, step.code, step.lifetime);
        output.mockedCode(step.name, step.code, step.lifetime, step.line);
        break;
      case StepKind::kClearMocks:
        session.clearMocks(step.name.empty() ? std::nullopt : std::optional<std::string_view>(step.name));
        output.clearedMocks(step.name, step.line);
        break;
      case StepKind::kResetEngine:
        session.resetEngine();
        output.resetEngine(step.line);
        break;
      case StepKind::kExpect: {
        const Json actual = actualFor(step.expect, last, session);
        const bool held = holds(step.expect, actual);
        output.expectation(step.expect, held, actual, step.line);
        if (!held) {
          errors << scenario.source << ":" << step.line << ": expectation failed: expected "
                 << jsonText(step.expect) << ", got " << jsonText(actual) << '\n';
          return false;
        }
        ++expectations;
        break;
      }
    }
    if (checksAStep(step.kind) && reportUnexpectedFailure(scenario, step, last->code, errors)) return false;
  }
  output.scenarioTotal(scenario.steps.size(), expectations);
  return true;
}

}  // namespace kest::tool

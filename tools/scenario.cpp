#include "tools/scenario.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace kest::tool {
namespace {

constexpr std::string_view kNoData = "{}";
constexpr char kCommentMark = '#';

// Each step kind: the key that names it and the other keys it may carry.
struct StepShape {
  StepKind kind;
  std::string_view key;
  std::string_view argument;  // empty: none
};
constexpr StepShape kShapes[] = {
    {StepKind::kCall, "call", "data"},         {StepKind::kMockResult, "mockResult", "text"},
    {StepKind::kMockCode, "mockCode", "code"}, {StepKind::kTrigger, "trigger", "data"},
    {StepKind::kExpect, "expect", ""},
};

constexpr std::string_view kExpectCode = "code";
constexpr std::string_view kExpectEvent = "event";
constexpr std::string_view kExpectResult = "result";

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
  if (shape == nullptr)
    reader.fail("no step: expected one of \"call\", \"mockResult\", \"mockCode\", \"trigger\", \"expect\"");
  for (const auto& item : step.items()) {
    const bool isArgument = !shape->argument.empty() && item.key() == shape->argument;
    if (item.key() != shape->key && !isArgument) {
      reader.fail("unknown key \"" + item.key() + "\" in this \"" + std::string(shape->key) + "\" step");
    }
  }
  return *shape;
}

void checkExpectation(const Json& expect, std::optional<StepKind> checked, const LineReader& reader) {
  if (!expect.is_object() || expect.empty()) {
    reader.fail("\"expect\" must be an object with \"code\", \"event\" or \"result\"");
  }
  if (!checked) reader.fail("nothing to check: no call or trigger comes before this expectation");
  for (const auto& item : expect.items()) {
    if (item.key() == kExpectCode) {
      reader.code(item.value(), kExpectCode);
    } else if (item.key() == kExpectEvent || item.key() == kExpectResult) {
      if (!item.value().is_string()) reader.fail("\"" + item.key() + "\" must be a string");
    } else {
      reader.fail("unknown expectation \"" + item.key() + "\"");
    }
  }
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
  Step parsed{shape.kind, line, {}, {}, 0, {}};
  switch (shape.kind) {
    case StepKind::kCall:
    case StepKind::kTrigger:
      parsed.name = reader.text(step, shape.key);
      parsed.text = reader.data(step);
      break;
    case StepKind::kMockResult:
      parsed.name = reader.text(step, shape.key);
      parsed.text = reader.text(step, shape.argument);
      break;
    case StepKind::kMockCode:
      parsed.name = reader.text(step, shape.key);
      if (!step.contains(shape.argument)) reader.fail("\"code\" is missing");
      parsed.code = reader.code(step[std::string(shape.argument)], shape.argument);
      break;
    case StepKind::kExpect:
      parsed.expect = step["expect"];
      checkExpectation(parsed.expect, lastChecked, reader);
      break;
  }
  if (shape.kind != StepKind::kExpect && parsed.name.empty()) reader.fail("the name is empty");
  return parsed;
}

bool isBlankOrComment(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == kCommentMark;
}

// What the last call or trigger produced, for the expectations that follow it.
struct Checked {
  StepKind kind = StepKind::kCall;
  int32_t code = 0;
  std::string result;
  std::vector<std::string> events;

  Json actual() const {
    Json out{{"code", code}, {"events", events}};
    if (kind == StepKind::kCall) out["result"] = result;
    return out;
  }

  bool holds(const Json& expect) const {
    for (const auto& item : expect.items()) {
      if (item.key() == kExpectCode && item.value().get<int64_t>() != code) return false;
      if (item.key() == kExpectResult && item.value().get<std::string>() != result) return false;
      if (item.key() == kExpectEvent &&
          std::find(events.begin(), events.end(), item.value().get<std::string>()) == events.end()) {
        return false;
      }
    }
    return true;
  }
};

std::vector<std::string> namesOf(const std::vector<ForwardedEvent>& events) {
  std::vector<std::string> names;
  for (const ForwardedEvent& event : events) names.push_back(event.name);
  return names;
}

}  // namespace

Scenario parseScenario(std::istream& in, const std::string& source) {
  Scenario scenario{source, {}};
  std::optional<StepKind> lastChecked;
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isBlankOrComment(line)) continue;
    Step step = parseStep(line, number, source, lastChecked);
    if (step.kind == StepKind::kCall || step.kind == StepKind::kTrigger) lastChecked = step.kind;
    scenario.steps.push_back(std::move(step));
  }
  if (in.bad()) throw ScenarioError(source + ": cannot be read");
  return scenario;
}

bool runScenario(const Scenario& scenario, Session& session, Output& output, std::ostream& errors) {
  Checked last;
  std::size_t expectations = 0;
  for (const Step& step : scenario.steps) {
    switch (step.kind) {
      case StepKind::kCall: {
        CallOutcome outcome = session.call(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.called(step.name, outcome, step.line);
        last = {StepKind::kCall, outcome.code, outcome.result, namesOf(outcome.events)};
        break;
      }
      case StepKind::kTrigger: {
        TriggerOutcome outcome = session.trigger(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.triggered(step.name, outcome.code, step.line);
        last = {StepKind::kTrigger, outcome.code, {}, namesOf(outcome.events)};
        break;
      }
      case StepKind::kMockResult:
        session.mockResult(step.name, step.text);
        output.mockedResult(step.name, step.text, step.line);
        break;
      case StepKind::kMockCode:
        session.mockReturnCode(step.name, step.code);
        output.mockedCode(step.name, step.code, step.line);
        break;
      case StepKind::kExpect: {
        const bool held = last.holds(step.expect);
        output.expectation(step.expect, held, last.actual(), step.line);
        if (!held) {
          errors << scenario.source << ":" << step.line << ": expectation failed: expected "
                 << jsonText(step.expect) << ", got " << jsonText(last.actual()) << '\n';
          return false;
        }
        ++expectations;
        break;
      }
    }
  }
  output.scenarioTotal(scenario.steps.size(), expectations);
  return true;
}

}  // namespace kest::tool

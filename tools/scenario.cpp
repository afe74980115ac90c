#include "tools/scenario.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "debug/json_match.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "tools/api_catalog.h"
#include "tools/argument_check.h"

namespace kest::tool {
namespace {

constexpr std::string_view kNoData = "{}";
constexpr char kCommentMark = '#';

// What the key that names a step holds.
enum class StepValue {
  kName,          // an API or event name
  kFlag,          // true: the step has nothing to name
  kObject,        // the expectation's object
  kMode,          // a delivery mode's name
  kClock,         // a clock's name
  kMilliseconds,  // a wait's timeout, an advance's span
  kRule,          // a rule, checked as the library checks it
  kFilter,        // a journal filter, checked as the library checks it
};

constexpr std::string_view kTriggerArguments = "args";
constexpr std::string_view kTriggerDelay = "delayMs";
constexpr std::string_view kWaitCount = "count";
constexpr std::string_view kWaitTimeout = "timeoutMs";
constexpr int32_t kDefaultWaitTimeoutMs = 5000;

// Each step kind: the key that names it and the other keys it may carry.
struct StepShape {
  StepKind kind;
  std::string_view key;
  std::string_view argument;  // empty: none
  StepValue value = StepValue::kName;
  MockLifetime lifetime = MockLifetime::kStanding;
  std::string_view otherArgument = {};  // may stand instead of `argument`
  std::string_view extra = {};          // may come with `otherArgument`
  std::string_view also = {};           // may come with `argument`, or alone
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
    {StepKind::kTrigger, "trigger", "data", StepValue::kName, MockLifetime::kStanding, kTriggerArguments,
     kTriggerDelay},
    {StepKind::kDeliveryMode, "deliveryMode", "", StepValue::kMode},
    {StepKind::kWait, "waitForDeliveries", "", StepValue::kMilliseconds},
    {StepKind::kRule, "rule", "", StepValue::kRule},
    {StepKind::kClock, "clock", "", StepValue::kClock},
    {StepKind::kAdvanceClock, "advanceClock", "", StepValue::kMilliseconds},
    {StepKind::kWaitForJournal,
     "waitFor",
     kWaitCount,
     StepValue::kFilter,
     MockLifetime::kStanding,
     {},
     {},
     kWaitTimeout},
    {StepKind::kExpect, "expect", "", StepValue::kObject},
};

constexpr std::string_view kExpectCode = "code";
constexpr std::string_view kExpectEvent = "event";
constexpr std::string_view kExpectEvents = "events";
constexpr std::string_view kExpectResult = "result";
constexpr std::string_view kExpectOutcomes = "outcomes";
constexpr std::string_view kExpectedEventData = "data";  // of an event given as an object
constexpr std::string_view kExpectEmitCodes = "emitCodes";
constexpr std::string_view kExpectAdvanced = "advanced";
constexpr std::string_view kExpectMatched = "matched";
// Checked against the whole journal, at any point: how many calls match a filter.
constexpr std::string_view kExpectCalled = "called";
constexpr std::string_view kExpectTimes = "times";
// The counts an expectation may check at any point, before any call or trigger too.
constexpr std::string_view kExpectPendingOnce = "pendingOnce";
constexpr std::string_view kExpectPendingDeliveries = "pendingDeliveries";
constexpr std::string_view kPendingCounts[] = {kExpectPendingOnce, kExpectPendingDeliveries};

// How a delivery may end, as the journal names it.
constexpr std::string_view kOutcomes[] = {kOutcomeDelivered, "observerGone", "raised", "dropped"};
// The kinds of journal entries.
constexpr std::string_view kEntryKinds[] = {"call", "trigger", "delivery"};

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

  int32_t milliseconds(const Json& value, std::string_view key) const {
    const int32_t milliseconds = code(value, key);
    if (milliseconds < 0) fail("\"" + std::string(key) + "\" must not be negative");
    return milliseconds;
  }

  // One of the values `named` knows by name; `names` lists them for the message.
  template <typename Choice>
  Choice choice(const Json& value, std::string_view key, std::optional<Choice> (*named)(std::string_view),
                std::string_view names) const {
    const std::optional<Choice> chosen = value.is_string() ? named(value.get<std::string>()) : std::nullopt;
    if (!chosen) fail("\"" + std::string(key) + "\" must be " + std::string(names));
    return *chosen;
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
  if (shape == nullptr) {
    std::vector<std::string> keys;
    for (const StepShape& candidate : kShapes) keys.emplace_back(candidate.key);
    for (const auto& item : step.items()) {
      if (const std::optional<std::string> close = closestName(keys, item.key()))
        reader.fail("no step: unknown key \"" + item.key() + "\" (did you mean \"" + *close + "\"?)");
    }
    reader.fail("no step: expected one of " + stepKeys());
  }
  if (!shape->otherArgument.empty() && step.contains(shape->argument) &&
      step.contains(shape->otherArgument)) {
    reader.fail("\"" + std::string(shape->argument) + "\" and \"" + std::string(shape->otherArgument) +
                "\" both given");
  }
  if (!shape->extra.empty() && step.contains(shape->extra) && !step.contains(shape->otherArgument)) {
    reader.fail("\"" + std::string(shape->extra) + "\" needs \"" + std::string(shape->otherArgument) + "\"");
  }
  for (const auto& item : step.items()) {
    const bool isArgument = (!shape->argument.empty() && item.key() == shape->argument) ||
                            (!shape->otherArgument.empty() && item.key() == shape->otherArgument) ||
                            (!shape->extra.empty() && item.key() == shape->extra) ||
                            (!shape->also.empty() && item.key() == shape->also);
    if (item.key() != shape->key && !isArgument) {
      reader.fail("unknown key \"" + item.key() + "\" in this \"" + std::string(shape->key) + "\" step");
    }
  }
  return *shape;
}

bool isPendingCount(std::string_view key) {
  return std::find(std::begin(kPendingCounts), std::end(kPendingCounts), key) != std::end(kPendingCounts);
}

bool isOutcome(const Json& value) {
  return value.is_string() && std::find(std::begin(kOutcomes), std::end(kOutcomes),
                                        value.get<std::string>()) != std::end(kOutcomes);
}

bool isEntryKind(const Json& value) {
  return value.is_string() && std::find(std::begin(kEntryKinds), std::end(kEntryKinds),
                                        value.get<std::string>()) != std::end(kEntryKinds);
}

// The steps after which the deliveries that ended are reported, with what the delivery thread forwarded.
bool settles(StepKind kind) {
  return kind == StepKind::kWait || kind == StepKind::kDeliveryMode || kind == StepKind::kAdvanceClock ||
         kind == StepKind::kWaitForJournal;
}

// An expected event: its name, or {"event":NAME,"data":{...}} with a pattern its arguments must match.
bool isExpectedEvent(const Json& value) {
  if (value.is_string()) return true;
  if (!value.is_object() || !value.contains(kExpectEvent) || !value[std::string(kExpectEvent)].is_string())
    return false;
  for (const auto& item : value.items()) {
    if (item.key() != kExpectEvent && item.key() != kExpectedEventData) return false;
  }
  return true;
}

// {"name":API,"data":...}: the calls of API whose data matches ("data" optional).
void checkCalled(const Json& called, const LineReader& reader) {
  if (!called.is_object() || !called.contains("name") || !called["name"].is_string() ||
      called["name"].get<std::string>().empty()) {
    reader.fail("\"called\" must be an object {\"name\":API,\"data\":{...}} (\"data\" optional)");
  }
  for (const auto& item : called.items()) {
    if (item.key() != "name" && item.key() != "data")
      reader.fail("unknown member \"" + item.key() + "\" in \"called\" (members: name, data)");
  }
}

// The journal filter that selects the calls an expectation's "called" names.
std::string calledFilter(const Json& called) {
  Json filter = {{"kind", "call"}, {"name", called["name"]}};
  if (called.contains("data")) filter["data"] = called["data"];
  return jsonText(filter);
}

// The call, trigger, wait or mode switch the next expectation checks, as far as the lines read so far tell.
struct LastChecked {
  std::optional<StepKind> kind;
  bool unreadable = false;  // a line since the last one read could not be: what it was is not known
};

// Whether an expectation checks what the last call, trigger, wait, advance or switch did, beside the counts
// it may check at any point.
bool checksLastStep(const Json& expect) {
  return std::any_of(expect.items().begin(), expect.items().end(), [](const auto& item) {
    return !isPendingCount(item.key()) && item.key() != kExpectCalled && item.key() != kExpectTimes;
  });
}

// Only a pending count or the calls held can be checked before any call or trigger has run.
void checkExpectation(const Json& expect, const LastChecked& last, const LineReader& reader) {
  const std::optional<StepKind> checked = last.kind;
  if (!expect.is_object() || expect.empty()) {
    reader.fail(
        "\"expect\" must be an object with \"code\", \"event\", \"events\", \"result\", \"outcomes\", "
        "\"emitCodes\", \"advanced\", \"matched\", \"called\", \"pendingOnce\" or \"pendingDeliveries\"");
  }
  for (const auto& item : expect.items()) {
    if (item.key() == kExpectCode) {
      reader.code(item.value(), kExpectCode);
    } else if (item.key() == kExpectResult) {
      if (!item.value().is_string()) reader.fail("\"" + item.key() + "\" must be a string");
    } else if (item.key() == kExpectEvent) {
      if (!isExpectedEvent(item.value()))
        reader.fail("\"event\" must be an event name or {\"event\":NAME,\"data\":{...}}");
    } else if (item.key() == kExpectEvents) {
      const Json& names = item.value();
      if (!names.is_array() || !std::all_of(names.begin(), names.end(), isExpectedEvent)) {
        reader.fail("\"events\" must be an array of event names or {\"event\":NAME,\"data\":{...}}");
      }
    } else if (item.key() == kExpectEmitCodes) {
      const Json& codes = item.value();
      if (!codes.is_array()) reader.fail("\"emitCodes\" must be an array of codes");
      for (const Json& code : codes) reader.code(code, kExpectEmitCodes);
    } else if (item.key() == kExpectAdvanced || item.key() == kExpectMatched) {
      if (reader.code(item.value(), item.key()) < 0)
        reader.fail("\"" + item.key() + "\" must not be negative");
    } else if (item.key() == kExpectOutcomes) {
      const Json& outcomes = item.value();
      if (!outcomes.is_array() || !std::all_of(outcomes.begin(), outcomes.end(), isOutcome)) {
        reader.fail(
            "\"outcomes\" must be an array of \"delivered\", \"observerGone\", \"raised\" or \"dropped\"");
      }
    } else if (isPendingCount(item.key())) {
      if (reader.code(item.value(), item.key()) < 0)
        reader.fail("\"" + item.key() + "\" must not be negative");
    } else if (item.key() == kExpectCalled) {
      checkCalled(item.value(), reader);
    } else if (item.key() == kExpectTimes) {
      if (!expect.contains(kExpectCalled)) reader.fail("\"times\" counts the calls of a \"called\"");
      if (reader.code(item.value(), item.key()) < 0) reader.fail("\"times\" must not be negative");
    } else {
      reader.fail("unknown expectation \"" + item.key() + "\"");
    }
  }
  if (last.unreadable) return;
  if (checksLastStep(expect) && !checked)
    reader.fail("nothing to check: no call or trigger comes before this expectation");
  if (expect.contains(kExpectResult) && *checked != StepKind::kCall) {
    reader.fail("a \"result\" can only be expected of a call");
  }
  if (expect.contains(kExpectOutcomes) && !settles(*checked)) {
    reader.fail("\"outcomes\" can only be expected of a wait, an advance or a delivery mode switch");
  }
  if (expect.contains(kExpectEmitCodes) && *checked != StepKind::kCall) {
    reader.fail("\"emitCodes\" can only be expected of a call");
  }
  if (expect.contains(kExpectAdvanced) && *checked != StepKind::kAdvanceClock) {
    reader.fail("\"advanced\" can only be expected of an advanceClock");
  }
  if (expect.contains(kExpectMatched) && *checked != StepKind::kWaitForJournal) {
    reader.fail("\"matched\" can only be expected of a waitFor");
  }
}

Step parseStep(const std::string& text, std::size_t line, const std::string& source,
               const LastChecked& lastChecked) {
  const LineReader reader(source, line);
  Json step;
  try {
    step = Json::parse(text);
  } catch (const Json::parse_error& error) {
    reader.fail(std::string("not JSON: ") + error.what());
  }
  if (!step.is_object()) reader.fail("a step must be a JSON object");

  const StepShape& shape = shapeOf(step, reader);
  Step parsed{};
  parsed.kind = shape.kind;
  parsed.line = line;
  parsed.lifetime = shape.lifetime;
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
    case StepValue::kMode:
      parsed.mode = reader.choice(step[std::string(shape.key)], shape.key, deliveryModeNamed,
                                  "\"thread\" or \"caller\"");
      break;
    case StepValue::kClock:
      parsed.clock =
          reader.choice(step[std::string(shape.key)], shape.key, clockNamed, "\"manual\" or \"real\"");
      break;
    case StepValue::kMilliseconds:
      parsed.milliseconds = reader.milliseconds(step[std::string(shape.key)], shape.key);
      break;
    case StepValue::kRule: {
      const Json& rule = step[std::string(shape.key)];
      parsed.text = jsonText(rule);
      if (const std::optional<std::string> refused = ruleRefusal(parsed.text)) reader.fail(*refused);
      parsed.name = rule.at("api").get<std::string>();
      parsed.emits = rule.contains("emit");
      break;
    }
    case StepValue::kFilter:
      parsed.filter = step[std::string(shape.key)];
      if (const std::optional<std::string> refused = journalFilterRefusal(jsonText(parsed.filter)))
        reader.fail(*refused);
      break;
  }
  switch (shape.kind) {
    case StepKind::kCall:
      parsed.text = reader.data(step);
      break;
    case StepKind::kTrigger:
      parsed.withArguments = step.contains(kTriggerArguments);
      parsed.text = parsed.withArguments ? jsonText(step[std::string(kTriggerArguments)]) : reader.data(step);
      if (step.contains(kTriggerDelay))
        parsed.delayMs = reader.milliseconds(step[std::string(kTriggerDelay)], kTriggerDelay);
      break;
    case StepKind::kMockResult:
      parsed.text = reader.text(step, shape.argument);
      break;
    case StepKind::kMockCode:
      if (!step.contains(shape.argument)) reader.fail("\"code\" is missing");
      parsed.code = reader.code(step[std::string(shape.argument)], shape.argument);
      break;
    case StepKind::kWaitForJournal:
      if (step.contains(kWaitCount)) {
        parsed.count = reader.code(step[std::string(kWaitCount)], kWaitCount);
        if (parsed.count < 1) reader.fail("\"count\" must be at least 1");
      }
      parsed.milliseconds = step.contains(kWaitTimeout)
                                ? reader.milliseconds(step[std::string(kWaitTimeout)], kWaitTimeout)
                                : kDefaultWaitTimeoutMs;
      break;
    case StepKind::kClearMocks:
    case StepKind::kResetEngine:
    case StepKind::kDeliveryMode:
    case StepKind::kWait:
    case StepKind::kRule:
    case StepKind::kClock:
    case StepKind::kAdvanceClock:
    case StepKind::kExpect:
      break;
  }
  return parsed;
}

bool isBlankOrComment(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == kCommentMark;
}

bool checksAStep(StepKind kind) {
  return kind == StepKind::kCall || kind == StepKind::kTrigger || settles(kind);
}

// A mistake found before anything runs, at its line.
struct Mistake {
  std::size_t line;
  std::string message;
};
using Mistakes = std::vector<Mistake>;

// Whether the expectation after `step` checks one of `codes`: a failure the scenario means.
template <std::size_t kCount>
bool expects(const Step& step, const int32_t (&codes)[kCount]) {
  return step.expectedCode &&
         std::find(std::begin(codes), std::end(codes), *step.expectedCode) != std::end(codes);
}

constexpr int32_t kMalformedCodes[] = {tevra::rtc::kTriggerFailed};
constexpr int32_t kUnknownApiCodes[] = {kUnknownApi};

// A typo in an event name would otherwise run, answer -1, and pass unless something expected 0.
void checkEvents(const Scenario& scenario, const ScenarioCatalog& catalog, Mistakes& mistakes) {
  for (const Step& step : scenario.steps) {
    if (step.kind != StepKind::kTrigger || isKnownEvent(catalog.families, step.name)) continue;
    if (!expects(step, kUnknownEventCodes))
      mistakes.push_back({step.line, unknownEventMessage(catalog.families, step.name)});
  }
}

// A call of an API the stand-in does not know answers -4; a mock or a rule of one never applies, since
// neither replaces a failed call's code.
void checkApis(const Scenario& scenario, const ScenarioCatalog& catalog, Mistakes& mistakes) {
  for (const Step& step : scenario.steps) {
    if (step.kind == StepKind::kExpect && step.expect.contains(kExpectCalled)) {
      const std::string name = step.expect[std::string(kExpectCalled)]["name"].get<std::string>();
      if (!isKnownApi(catalog.apis, name))
        mistakes.push_back({step.line, unknownApiMessage(catalog.apis, name) + ", so no call of it succeeds"});
      continue;
    }
    const bool mocks = step.kind == StepKind::kMockResult || step.kind == StepKind::kMockCode;
    const bool rules = step.kind == StepKind::kRule;
    if ((step.kind != StepKind::kCall && !mocks && !rules) || isKnownApi(catalog.apis, step.name)) continue;
    if (mocks || rules) {
      mistakes.push_back({step.line, unknownApiMessage(catalog.apis, step.name) + ", so a " +
                                         (mocks ? "mock of" : "rule on") + " it never applies"});
    } else if (!expects(step, kUnknownApiCodes)) {
      mistakes.push_back({step.line, unknownApiMessage(catalog.apis, step.name)});
    }
  }
}

// A call's text must be a JSON object, a plain trigger's any JSON value, and a trigger's chosen arguments
// what the event's parameters take, unless the expectation after the step checks the -2 they then answer.
void checkTexts(const Scenario& scenario, const ScenarioCatalog& catalog, Mistakes& mistakes) {
  for (const Step& step : scenario.steps) {
    if ((step.kind != StepKind::kCall && step.kind != StepKind::kTrigger) || expects(step, kMalformedCodes))
      continue;
    const Json value = Json::parse(step.text, nullptr, /*allow_exceptions=*/false);
    if (step.kind == StepKind::kCall) {
      if (!value.is_object() && isKnownApi(catalog.apis, step.name))
        mistakes.push_back(
            {step.line, "the call's \"data\" must be a JSON object (the stand-in answers -2 to any other)"});
      continue;
    }
    if (!isKnownEvent(catalog.families, step.name)) continue;
    if (!step.withArguments) {
      if (value.is_discarded())
        mistakes.push_back({step.line, "the trigger's \"data\" is not JSON (the trigger answers -2)"});
      continue;
    }
    const std::optional<Json> description = catalog.describe ? catalog.describe(step.name) : std::nullopt;
    if (!description) continue;
    for (std::string& message : argumentMistakes(step.name, *description, value))
      mistakes.push_back({step.line, std::move(message) + " (the trigger answers -2)"});
  }
}

// A journal wait's filter names what its entries hold: a kind, an outcome, or a name that some call or event
// has. Any other value matches nothing, and the wait could only time out.
void checkFilters(const Scenario& scenario, const ScenarioCatalog& catalog, Mistakes& mistakes) {
  for (const Step& step : scenario.steps) {
    if (step.kind != StepKind::kWaitForJournal) continue;
    const Json& filter = step.filter;
    if (filter.contains("kind") && !isEntryKind(filter["kind"]))
      mistakes.push_back({step.line, "the filter's \"kind\" must be \"call\", \"trigger\" or \"delivery\""});
    if (filter.contains("outcome") && !isOutcome(filter["outcome"])) {
      mistakes.push_back({step.line,
                          "the filter's \"outcome\" must be \"delivered\", \"observerGone\", \"raised\" or "
                          "\"dropped\""});
    }
    if (!filter.contains("name") || !filter["name"].is_string()) continue;
    const std::string name = filter["name"].get<std::string>();
    const bool named = std::any_of(scenario.steps.begin(), scenario.steps.end(), [&](const Step& other) {
      return (other.kind == StepKind::kCall || other.kind == StepKind::kTrigger) && other.name == name;
    });
    if (named || isKnownApi(catalog.apis, name) || isKnownEvent(catalog.families, name)) continue;
    const bool call = filter.value("kind", "") == "call";
    mistakes.push_back({step.line, "the filter's \"name\" can match no entry: " +
                                       (call ? unknownApiMessage(catalog.apis, name)
                                             : unknownEventMessage(catalog.families, name))});
  }
}

// Each trigger queued on the delivery thread is waited for (or dropped by a switch back) before the end, so
// that how it ended is checked; a delayed trigger is queued on the delivery thread only. The same holds for a
// call of an API that a rule with emits names, whether or not the rule then matches. An advance needs the
// manual clock.
void checkDeliveriesSettled(const Scenario& scenario, Mistakes& mistakes) {
  DeliveryMode mode = DeliveryMode::kCaller;
  Clock clock = Clock::kReal;
  std::set<std::string> emittingApis;
  const Step* unsettled = nullptr;
  for (const Step& step : scenario.steps) {
    if (step.kind == StepKind::kDeliveryMode) mode = step.mode;
    if (step.kind == StepKind::kClock) clock = step.clock;
    if (step.kind == StepKind::kRule && step.emits) emittingApis.insert(step.name);
    if (step.kind == StepKind::kAdvanceClock && clock == Clock::kReal &&
        step.expectedCode != tevra::rtc::kTriggerFailed) {
      mistakes.push_back(
          {step.line,
           "an advance needs {\"clock\":\"manual\"} before it (under the real clock it answers -2)"});
    }
    if (settles(step.kind) && (step.kind != StepKind::kDeliveryMode || mode == DeliveryMode::kCaller))
      unsettled = nullptr;
    const bool refusedAtOnce = step.expectedCode && *step.expectedCode < 0;
    if (step.kind == StepKind::kCall && emittingApis.count(step.name) != 0 && mode == DeliveryMode::kThread &&
        unsettled == nullptr && !refusedAtOnce)
      unsettled = &step;
    if (step.kind != StepKind::kTrigger) continue;
    if (step.delayMs && mode == DeliveryMode::kCaller && step.expectedCode != tevra::rtc::kTriggerFailed) {
      mistakes.push_back(
          {step.line,
           "a delayed trigger needs {\"deliveryMode\":\"thread\"} before it (on the caller's thread it "
           "answers -2)"});
    }
    if (mode == DeliveryMode::kThread && unsettled == nullptr && !refusedAtOnce) unsettled = &step;
  }
  if (unsettled != nullptr) {
    const std::string what = unsettled->kind == StepKind::kCall
                                 ? "the deliveries a rule may emit on this call of " + unsettled->name
                                 : "the delivery of " + unsettled->name;
    mistakes.push_back(
        {unsettled->line, "nothing waits for " + what +
                              ": follow it with {\"waitForDeliveries\":MS}, {\"waitFor\":{...}}, "
                              "{\"advanceClock\":MS} or {\"deliveryMode\":\"caller\"}"});
  }
}

// What the last checked step produced, for the expectations that follow it.
struct Checked {
  StepKind kind = StepKind::kCall;
  int32_t code = 0;
  std::string result;
  std::vector<ForwardedEvent> events;
  std::vector<std::string> outcomes;  // a wait's, advance's or mode switch's
  std::vector<int32_t> emitCodes;     // a call's rule's emits'
  int32_t count = 0;                  // the deliveries an advance started, the entries a journal wait found
};

bool namesAnEventWithData(const Json& expect) {
  const auto withData = [](const Json& event) { return event.is_object(); };
  const auto events = expect.find(kExpectEvents);
  const auto event = expect.find(kExpectEvent);
  return (events != expect.end() && std::any_of(events->begin(), events->end(), withData)) ||
         (event != expect.end() && withData(*event));
}

// The events by name, or with their arguments when the expectation names an event with data.
Json eventsJson(const std::vector<ForwardedEvent>& events, bool withData) {
  Json out = Json::array();
  for (const ForwardedEvent& event : events) {
    if (withData) {
      out.push_back({{std::string(kExpectEvent), event.name}, {std::string(kExpectedEventData), event.data}});
    } else {
      out.push_back(event.name);
    }
  }
  return out;
}

// The values an expectation is compared with, under the expectation's own keys ("events" for "event").
Json actualFor(const Json& expect, const std::optional<Checked>& last, const Session& session) {
  Json out = Json::object();
  if (last && checksLastStep(expect)) {
    out["code"] = last->code;
    out["events"] = eventsJson(last->events, namesAnEventWithData(expect));
    if (last->kind == StepKind::kCall) out["result"] = last->result;
    if (settles(last->kind)) out["outcomes"] = last->outcomes;
    if (last->kind == StepKind::kCall && (!last->emitCodes.empty() || expect.contains(kExpectEmitCodes)))
      out[std::string(kExpectEmitCodes)] = last->emitCodes;
    if (last->kind == StepKind::kAdvanceClock) out[std::string(kExpectAdvanced)] = last->count;
    if (last->kind == StepKind::kWaitForJournal) out[std::string(kExpectMatched)] = last->count;
  }
  if (const auto called = expect.find(kExpectCalled); called != expect.end())
    out[std::string(kExpectCalled)] = Session::findJournal(calledFilter(*called)).size();
  if (expect.contains(kExpectPendingOnce)) out[std::string(kExpectPendingOnce)] = session.pendingOnceMocks();
  if (expect.contains(kExpectPendingDeliveries))
    out[std::string(kExpectPendingDeliveries)] = session.pendingDeliveries();
  return out;
}

// An expected event (a name, or a name with a pattern its arguments must match) against one forwarded.
bool eventMatches(const Json& expected, const ForwardedEvent& event) {
  if (expected.is_string()) return expected.get<std::string>() == event.name;
  if (expected.at(std::string(kExpectEvent)).get<std::string>() != event.name) return false;
  const auto data = expected.find(kExpectedEventData);
  return data == expected.end() ||
         jsonMatches(nlohmann::json::parse(jsonText(*data)), nlohmann::json::parse(jsonText(event.data)));
}

bool holds(const Json& expect, const Json& actual, const std::optional<Checked>& last) {
  for (const auto& item : expect.items()) {
    if (item.key() == kExpectCalled) {
      const auto calls = actual.at(std::string(kExpectCalled)).get<int64_t>();
      const auto times = expect.find(kExpectTimes);
      if (times == expect.end() ? calls == 0 : calls != times->get<int64_t>()) return false;
      continue;
    }
    if (item.key() == kExpectTimes) continue;
    const bool isEvent = item.key() == kExpectEvent;
    if ((isEvent || item.key() == kExpectEvents) && last) {
      const std::vector<ForwardedEvent>& events = last->events;
      const Json& expected = item.value();
      const bool matches =
          isEvent ? std::any_of(events.begin(), events.end(),
                                [&](const ForwardedEvent& event) { return eventMatches(expected, event); })
                  : expected.size() == events.size() &&
                        std::equal(expected.begin(), expected.end(), events.begin(), eventMatches);
      if (!matches) return false;
      continue;
    }
    const auto found = actual.find(item.key());
    if (found == actual.end() || *found != item.value()) return false;
  }
  return true;
}

std::string subjectOf(const Step& step) {
  switch (step.kind) {
    case StepKind::kCall:
      return "call " + step.name;
    case StepKind::kTrigger:
      return "trigger " + step.name;
    case StepKind::kWait:
      return "waiting for deliveries";
    case StepKind::kAdvanceClock:
      return "advancing the clock";
    case StepKind::kWaitForJournal:
      return "waiting for the journal";
    default:
      return "setting delivery mode " + std::string(deliveryModeName(step.mode));
  }
}

// What the journal holds of the name a journal wait's filter gives (of every name when it gives none), the
// newest entries last.
std::string journalHolding(const Json& filter) {
  constexpr std::size_t kShown = 10;
  const auto name = filter.find("name");
  const std::optional<std::string> named =
      name != filter.end() && name->is_string() ? std::optional(name->get<std::string>()) : std::nullopt;
  const std::vector<nlohmann::json> entries = Session::journalEntriesNamed(named);
  std::string text = "the journal holds " + std::to_string(entries.size()) +
                     (entries.size() == 1 ? " entry" : " entries") + (named ? " named " + *named : "");
  if (entries.empty()) return text;
  const std::size_t first = entries.size() > kShown ? entries.size() - kShown : 0;
  text += first > 0 ? ", the last " + std::to_string(kShown) + ":" : ":";
  for (std::size_t index = first; index < entries.size(); ++index) text += " " + entries[index].dump();
  return text;
}

// An entry in one line: "#seq kind name data -> code".
std::string entryLine(const nlohmann::json& entry) {
  const auto text = [&](const char* member) {
    const nlohmann::json value = entry.value(member, nlohmann::json());
    return value.is_string() ? value.get<std::string>() : value.dump();
  };
  return "#" + text("seq") + " " + text("kind") + " " + text("name") + " " + text("data") + " -> " + text("code");
}

// Why a "called" expectation failed: the calls it found, or, when none, the closest entries and where each
// differs.
std::string calledReport(const Json& called) {
  constexpr std::size_t kShown = 10;
  const std::string filter = calledFilter(called);
  const std::vector<nlohmann::json> found = Session::findJournal(filter);
  std::string report;
  if (!found.empty()) {
    report = "; the matching calls:";
    for (std::size_t index = 0; index < found.size() && index < kShown; ++index)
      report += "\n  " + entryLine(found[index]);
    if (found.size() > kShown) report += "\n  ... " + std::to_string(found.size() - kShown) + " more";
    return report;
  }
  const nlohmann::json misses = Session::nearMisses(filter);
  if (misses.empty()) return "; the journal holds nothing";
  report = "; the closest entries:";
  for (const nlohmann::json& miss : misses) {
    report += "\n  " + entryLine(miss["entry"]);
    for (const nlohmann::json& difference : miss["differences"]) {
      report += "\n      " + difference["path"].get<std::string>() + ": expected " +
                difference.value("expected", nlohmann::json()).dump() + ", " +
                (difference.contains("actual") ? "got " + difference["actual"].dump() : "missing");
    }
  }
  return report;
}

// A failure code nothing expects is a failed step, not a quiet one.
bool reportUnexpectedFailure(const Scenario& scenario, const Step& step, int32_t code, std::ostream& errors) {
  if (code >= 0 || step.expectedCode) return false;
  errors << scenario.source << ":" << step.line << ": " << subjectOf(step) << " answered " << code;
  if (step.kind == StepKind::kTrigger) errors << " (" << triggerCodeMeaning(code) << ")";
  if (step.kind == StepKind::kWait) errors << " (" << waitCodeMeaning(code) << ")";
  if (step.kind == StepKind::kWaitForJournal) {
    errors << " (" << waitCodeMeaning(code) << " after " << step.milliseconds << " ms for "
           << jsonText(step.filter) << ", count " << step.count << "; " << journalHolding(step.filter) << ")";
  }
  errors << " and no expectation checks it; follow it with {\"expect\":{\"code\":" << code
         << "}} if the failure is meant\n";
  return true;
}

// Which trigger line queued each delivery, to name it when the delivery ends.
using TriggerLines = std::map<uint64_t, std::size_t>;

Line triggerLineOf(const TriggerLines& lines, uint64_t delivery) {
  const auto found = lines.find(delivery);
  return found == lines.end() ? Line{} : Line{found->second};
}

// A delivery that did not deliver is a failure too, unless an expectation checks the outcomes.
bool reportUnexpectedOutcome(const Scenario& scenario, const Step& step, const Settled& settled,
                             const TriggerLines& lines, std::ostream& errors) {
  if (step.outcomesExpected) return false;
  const auto failed = std::find_if(settled.ended.begin(), settled.ended.end(),
                                   [](const DeliveryEnd& end) { return end.outcome != kOutcomeDelivered; });
  if (failed == settled.ended.end()) return false;
  Json outcomes = Json::array();
  for (const DeliveryEnd& end : settled.ended) outcomes.push_back(end.outcome);
  const Line triggerLine = triggerLineOf(lines, failed->number);
  errors << scenario.source << ":" << step.line << ": the delivery of " << failed->event
         << (triggerLine ? " (line " + std::to_string(*triggerLine) + ")" : "") << " ended "
         << failed->outcome << " (code " << failed->code << ") and no expectation checks it; follow it with "
         << jsonText(Json{{"expect", {{"outcomes", outcomes}}}}) << " if it is meant\n";
  return true;
}

// Prints what the delivery thread forwarded and the deliveries that ended, for a wait or a mode switch.
Settled settleAt(const Step& step, Session& session, Output& output, const TriggerLines& lines) {
  Settled settled = session.settle();
  for (const ForwardedEvent& event : settled.events) output.forwarded(event, step.line);
  for (const DeliveryEnd& end : settled.ended)
    output.deliveryEnded(end, step.line, triggerLineOf(lines, end.number));
  return settled;
}

Checked checkedSettle(const Step& step, int32_t code, const Settled& settled) {
  Checked checked{step.kind, code, {}, settled.events, {}, {}, 0};
  for (const DeliveryEnd& end : settled.ended) checked.outcomes.push_back(end.outcome);
  return checked;
}

// A rule's emit that the library refused (a template the call's data lacks, a delay on the caller's thread)
// is a failure too, unless an expectation checks the emits' codes.
bool reportUnexpectedEmit(const Scenario& scenario, const Step& step, const CallOutcome& outcome,
                          std::ostream& errors) {
  if (step.emitCodesExpected) return false;
  const auto refused = std::find_if(outcome.emitted.begin(), outcome.emitted.end(),
                                    [](const Emitted& emitted) { return emitted.code < 0; });
  if (refused == outcome.emitted.end()) return false;
  Json codes = Json::array();
  for (const Emitted& emitted : outcome.emitted) codes.push_back(emitted.code);
  errors << scenario.source << ":" << step.line << ": rule " << outcome.rule.value_or(0) << "'s emit of "
         << refused->event << " answered " << refused->code << " (" << triggerCodeMeaning(refused->code)
         << ", the library's record says why) and no expectation checks it; follow the call with "
         << jsonText(Json{{"expect", {{std::string(kExpectEmitCodes), codes}}}}) << " if it is meant\n";
  return true;
}

}  // namespace

Scenario parseScenario(std::istream& in, const std::string& source, const ScenarioCatalog& catalog) {
  Scenario scenario{source, {}};
  Mistakes mistakes;
  LastChecked lastChecked;
  constexpr std::size_t kNoStep = std::numeric_limits<std::size_t>::max();
  std::size_t lastCheckedIndex = kNoStep;  // in `scenario.steps`
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isBlankOrComment(line)) continue;
    Step step;
    try {
      step = parseStep(line, number, source, lastChecked);
    } catch (const ScenarioError& error) {
      mistakes.push_back({number, error.what()});
      // What this line was is not known: the expectations after it check nothing that is.
      lastChecked.unreadable = true;
      lastCheckedIndex = kNoStep;
      continue;
    }
    if (checksAStep(step.kind)) {
      lastChecked = {step.kind, false};
      lastCheckedIndex = scenario.steps.size();
    } else if (step.kind == StepKind::kExpect && lastCheckedIndex != kNoStep) {
      Step& checked = scenario.steps[lastCheckedIndex];
      if (step.expect.contains(kExpectCode) && !checked.expectedCode)
        checked.expectedCode = step.expect[std::string(kExpectCode)].get<int32_t>();
      if (step.expect.contains(kExpectOutcomes)) checked.outcomesExpected = true;
      if (step.expect.contains(kExpectEmitCodes)) checked.emitCodesExpected = true;
    }
    scenario.steps.push_back(std::move(step));
  }
  if (in.bad()) throw ScenarioError(source + ": cannot be read");
  if (mistakes.empty() && scenario.steps.empty()) {
    throw ScenarioError(source +
                        ": no steps (only blank lines and comments): a scenario that runs nothing checks "
                        "nothing");
  }
  // The lines' own mistakes come with the source and line already; the others get them here.
  const std::size_t readMistakes = mistakes.size();
  checkEvents(scenario, catalog, mistakes);
  checkApis(scenario, catalog, mistakes);
  checkTexts(scenario, catalog, mistakes);
  checkFilters(scenario, catalog, mistakes);
  checkDeliveriesSettled(scenario, mistakes);
  if (mistakes.empty()) return scenario;
  for (std::size_t i = readMistakes; i < mistakes.size(); ++i) {
    mistakes[i].message = source + ":" + std::to_string(mistakes[i].line) + ": " + mistakes[i].message;
  }
  std::stable_sort(mistakes.begin(), mistakes.end(),
                   [](const Mistake& a, const Mistake& b) { return a.line < b.line; });
  std::string message;
  for (const Mistake& mistake : mistakes) message += (message.empty() ? "" : "\n") + mistake.message;
  throw ScenarioError(message);
}

bool runScenario(const Scenario& scenario, Session& session, Output& output, std::ostream& errors) {
  std::optional<Checked> last;
  std::size_t expectations = 0;
  TriggerLines triggerLines;
  for (const Step& step : scenario.steps) {
    std::optional<Settled> settled;
    switch (step.kind) {
      case StepKind::kCall: {
        CallOutcome outcome = session.call(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.called(step.name, outcome, step.line);
        last = Checked{StepKind::kCall, outcome.code, outcome.result, outcome.events, {}, {}, 0};
        for (const Emitted& emitted : outcome.emitted) {
          output.emitted(emitted, outcome.rule.value_or(0), step.line);
          if (emitted.delivery) triggerLines[*emitted.delivery] = step.line;
          last->emitCodes.push_back(emitted.code);
        }
        if (reportUnexpectedEmit(scenario, step, outcome, errors)) return false;
        break;
      }
      case StepKind::kTrigger: {
        TriggerOutcome outcome = step.withArguments
                                     ? session.triggerWithArguments(step.name, step.text, step.delayMs)
                                     : session.trigger(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.triggered(step.name, outcome.code, step.line, outcome.delivery);
        if (outcome.delivery) triggerLines[*outcome.delivery] = step.line;
        last = Checked{StepKind::kTrigger, outcome.code, {}, outcome.events, {}, {}, 0};
        break;
      }
      case StepKind::kDeliveryMode: {
        const int32_t code = session.setDeliveryMode(step.mode);
        settled = settleAt(step, session, output, triggerLines);
        output.deliveryMode(step.mode, step.line);
        last = checkedSettle(step, code, *settled);
        break;
      }
      case StepKind::kWait: {
        const int32_t code = session.waitForDeliveries(step.milliseconds);
        settled = settleAt(step, session, output, triggerLines);
        output.waited(step.milliseconds, code, session.pendingDeliveries(), step.line);
        last = checkedSettle(step, code, *settled);
        break;
      }
      case StepKind::kAdvanceClock:
      case StepKind::kWaitForJournal: {
        const bool advances = step.kind == StepKind::kAdvanceClock;
        const int32_t answer =
            advances ? session.advanceClock(step.milliseconds)
                     : session.waitForJournal(jsonText(step.filter), step.count, step.milliseconds);
        settled = settleAt(step, session, output, triggerLines);
        if (advances) {
          output.advanced(step.milliseconds, answer, session.pendingDeliveries(), step.line);
        } else {
          output.waitedForJournal(step.filter, step.count, step.milliseconds, answer, step.line);
        }
        last = checkedSettle(step, std::min(answer, 0), *settled);
        last->count = std::max(answer, 0);
        break;
      }
      case StepKind::kRule: {
        const int32_t id = session.addRule(step.text);
        output.ruleAdded(Json::parse(step.text), id, step.line);
        if (id < 0) {
          errors << scenario.source << ":" << step.line << ": the library refused the rule (" << id
                 << "; its record says why)\n";
          return false;
        }
        break;
      }
      case StepKind::kClock: {
        const int32_t code = session.setClock(step.clock);
        output.clockSet(step.clock, step.line);
        if (code != 0) {
          errors << scenario.source << ":" << step.line << ": setting the " << clockName(step.clock)
                 << " clock answered " << code << '\n';
          return false;
        }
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
        const bool held = holds(step.expect, actual, last);
        output.expectation(step.expect, held, actual, step.line);
        if (!held) {
          errors << scenario.source << ":" << step.line << ": expectation failed: expected "
                 << jsonText(step.expect) << ", got " << jsonText(actual);
          if (const auto called = step.expect.find(kExpectCalled); called != step.expect.end())
            errors << calledReport(*called);
          errors << '\n';
          return false;
        }
        ++expectations;
        break;
      }
    }
    if (checksAStep(step.kind) && reportUnexpectedFailure(scenario, step, last->code, errors)) return false;
    if (settled && reportUnexpectedOutcome(scenario, step, *settled, triggerLines, errors)) return false;
  }
  output.scenarioTotal(scenario.steps.size(), expectations);
  return true;
}

}  // namespace kest::tool

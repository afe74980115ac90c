/*
 * Reads a scenario, one JSON step per line, into a list of steps, and refuses it with the mistakes
 * found rather than just the first. Each line is matched against a table of step shapes, which
 * decides how its values are read and which other keys it may carry. While reading, the last step
 * that an expectation can check is remembered, and the code expected of it is written back into
 * that step. Checks over the whole step list run afterwards, since they use those expected codes
 * to tell a failure the scenario means from a typo. The reading and the checks add to one list of
 * mistakes, which is sorted by line and thrown as a single error.
 */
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
#include "tools/scenario_expectations.h"

namespace kest::tool {
namespace {

// Stands for the data of a call or trigger that gives none; being an object, it passes the object
// test in checkTexts.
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
// Applies when a "waitFor" step gives no "timeoutMs".
constexpr int32_t kDefaultWaitTimeoutMs = 5000;

// Each step kind: the key that names it and the other keys it may carry.
struct StepShape {
  // Several shapes may share a kind, so the kind alone does not tell which key the step was
  // written with.
  StepKind kind;
  std::string_view key;
  std::string_view argument;  // empty: none
  StepValue value = StepValue::kName;
  // Copied into the step as it is; it is what separates "mockResult" from "mockResultOnce", which
  // agree in kind and argument.
  MockLifetime lifetime = MockLifetime::kStanding;
  std::string_view otherArgument = {};  // may stand instead of `argument`
  std::string_view extra = {};          // may come with `otherArgument`
  std::string_view also = {};           // may come with `argument`, or alone
};
// The one list of step keys: shapeOf, stepKeys and the spelling hint all walk it, so a new key
// added here is accepted and shown in messages at once. A new kind also needs a case in
// parseStep's second switch. "clearMocks" takes true and leaves the step's name empty, while
// "clearMock" needs a name; both give kClearMocks.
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

// How a delivery may end, as the journal names it.
constexpr std::string_view kOutcomes[] = {kOutcomeDelivered, "observerGone", "raised", "dropped"};
// The kinds of journal entries.
constexpr std::string_view kEntryKinds[] = {"call", "trigger", "delivery"};

// The codes a trigger of an event no family knows answers: a scenario expecting one of them fires such an
// event on purpose.
constexpr int32_t kUnknownEventCodes[] = {tevra::rtc::kTriggerNotHandled, tevra::rtc::kTriggerUnknownEvent};

// Reads typed values out of one line's JSON and turns each mismatch into a ScenarioError that
// carries the source and line. The readers return only values that passed, so their callers need
// no error paths.
class LineReader {
 public:
  LineReader(const std::string& source, std::size_t line) : source_(source), line_(line) {}

  // Never returns, which lets callers use a pointer or optional right after testing it. The
  // "source:line: " prefix is put on here, so parseScenario must not add it again to mistakes
  // caught from a line.
  [[noreturn]] void fail(const std::string& message) const {
    throw ScenarioError(source_ + ":" + std::to_string(line_) + ": " + message);
  }

  // An empty string is accepted: a mocked result may be empty, while parseStep refuses an empty
  // name itself.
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
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. 2147483647 passes and 2147483648 is refused; a value above the
    // signed 64-bit range is also refused here instead of turning negative in the conversion
    // below.
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                          : value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
    if (!fits) fail("\"" + std::string(key) + "\" must fit in 32 bits");
    return static_cast<int32_t>(value.get<int64_t>());
  }

  // Goes through code() first, so a fraction or a value beyond 32 bits is refused before the sign
  // is looked at; 0 is allowed.
  int32_t milliseconds(const Json& value, std::string_view key) const {
    const int32_t milliseconds = code(value, key);
    if (milliseconds < 0) fail("\"" + std::string(key) + "\" must not be negative");
    return milliseconds;
  }

  // One of the values `named` knows by name; `names` lists them for the message.
  template <typename Choice>
  Choice choice(const Json& value, std::string_view key, std::optional<Choice> (*named)(std::string_view),
                std::string_view names) const {
    // `named` is called only for a string; a number or object takes the same path as an unknown
    // name and gets the message listing the choices.
    const std::optional<Choice> chosen = value.is_string() ? named(value.get<std::string>()) : std::nullopt;
    if (!chosen) fail("\"" + std::string(key) + "\" must be " + std::string(names));
    return *chosen;
  }

  // A string is sent as it stands; any other value as its JSON text.
  std::string data(const Json& step) const {
    // A string is passed on unparsed, so a scenario can send malformed text on purpose:
    // "data":"{oops" sends {oops, whereas "data":{"a":1} sends the object's JSON text. checkTexts
    // later reports malformed text that no expectation accounts for.
    const auto found = step.find("data");
    if (found == step.end()) return std::string(kNoData);
    return found->is_string() ? found->get<std::string>() : jsonText(*found);
  }

 private:
  // Held by reference: the string must outlive the reader, as it does in parseStep, where the
  // reader is a local.
  const std::string& source_;
  std::size_t line_;
};

// Builds the quoted, comma-separated list of keys for the message about a line that names no step.
std::string stepKeys() {
  std::string keys;
  for (const StepShape& shape : kShapes)
    keys += (keys.empty() ? "\"" : ", \"") + std::string(shape.key) + "\"";
  return keys;
}

// Finds the one shape whose key the step contains, then checks which other keys stand beside it.
// The reference returned points into kShapes, so it stays valid after the call.
const StepShape& shapeOf(const Json& step, const LineReader& reader) {
  const StepShape* shape = nullptr;
  for (const StepShape& candidate : kShapes) {
    // The search goes on after a match, because a second step key on the line has to be refused
    // rather than ignored.
    if (!step.contains(candidate.key)) continue;
    if (shape != nullptr) {
      reader.fail("one step per line: \"" + std::string(shape->key) + "\" and \"" +
                  std::string(candidate.key) + "\" both given");
    }
    shape = &candidate;
  }
  if (shape == nullptr) {
    // With no step key at all, each key of the line is compared with the known ones, and the first
    // that is close to one yields a hint. The full list of keys is given only when no key comes
    // close.
    std::vector<std::string> keys;
    for (const StepShape& candidate : kShapes) keys.emplace_back(candidate.key);
    for (const auto& item : step.items()) {
      if (const std::optional<std::string> close = closestName(keys, item.key()))
        reader.fail("no step: unknown key \"" + item.key() + "\" (did you mean \"" + *close + "\"?)");
    }
    reader.fail("no step: expected one of " + stepKeys());
  }
  // For a trigger this makes "data" and "args" exclusive: the step has a single text, which is
  // filled from one or the other.
  if (!shape->otherArgument.empty() && step.contains(shape->argument) &&
      step.contains(shape->otherArgument)) {
    reader.fail("\"" + std::string(shape->argument) + "\" and \"" + std::string(shape->otherArgument) +
                "\" both given");
  }
  // So {"trigger":"X","delayMs":50} is refused, and so is the same step with "data"; with "args"
  // beside the delay it passes.
  if (!shape->extra.empty() && step.contains(shape->extra) && !step.contains(shape->otherArgument)) {
    reader.fail("\"" + std::string(shape->extra) + "\" needs \"" + std::string(shape->otherArgument) + "\"");
  }
  for (const auto& item : step.items()) {
    // The tests for emptiness matter: an unused field of the shape is an empty string, and without
    // them a key "" in the step would equal it and be let through.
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

// Also used by checkFilters, so an "outcomes" list and a journal filter accept the same names. The
// type is tested first because get<std::string>() throws on any other value.
bool isOutcome(const Json& value) {
  return value.is_string() && std::find(std::begin(kOutcomes), std::end(kOutcomes),
                                        value.get<std::string>()) != std::end(kOutcomes);
}

bool isEntryKind(const Json& value) {
  return value.is_string() && std::find(std::begin(kEntryKinds), std::end(kEntryKinds),
                                        value.get<std::string>()) != std::end(kEntryKinds);
}

// An expected event: its name, or {"event":NAME,"data":{...}} with a pattern its arguments must match.
bool isExpectedEvent(const Json& value) {
  if (value.is_string()) return true;
  // The event name must be present and a string; "data" may be left out, and what it holds is not
  // looked at here.
  if (!value.is_object() || !value.contains(kExpectEvent) || !value[std::string(kExpectEvent)].is_string())
    return false;
  // Any further member is refused, so a misspelt "data" cannot pass as an event without a pattern.
  for (const auto& item : value.items()) {
    if (item.key() != kExpectEvent && item.key() != kExpectedEventData) return false;
  }
  return true;
}

// {"name":API,"data":...}: the calls of API whose data matches ("data" optional).
void checkCalled(const Json& called, const LineReader& reader) {
  // Later code relies on this check: checkApis and calledFilter read "name" without testing that
  // it is there or that it is a string.
  if (!called.is_object() || !called.contains("name") || !called["name"].is_string() ||
      called["name"].get<std::string>().empty()) {
    reader.fail("\"called\" must be an object {\"name\":API,\"data\":{...}} (\"data\" optional)");
  }
  for (const auto& item : called.items()) {
    if (item.key() != "name" && item.key() != "data")
      reader.fail("unknown member \"" + item.key() + "\" in \"called\" (members: name, data)");
  }
}

// The call, trigger, wait or mode switch the next expectation checks, as far as the lines read so far tell.
struct LastChecked {
  // Empty until the first call, trigger or settling step has been read.
  std::optional<StepKind> kind;
  bool unreadable = false;  // a line since the last one read could not be: what it was is not known
};

// Only a pending count or the calls held can be checked before any call or trigger has run.
void checkExpectation(const Json& expect, const LastChecked& last, const LineReader& reader) {
  // Works in two passes: the loop checks the form of each value by itself, and the tests after it
  // check that the step before can produce what is expected.
  const std::optional<StepKind> checked = last.kind;
  // An empty object is refused too, since it would hold whatever happened.
  if (!expect.is_object() || expect.empty()) {
    reader.fail(
        "\"expect\" must be an object with \"code\", \"event\", \"events\", \"result\", \"outcomes\", "
        "\"emitCodes\", \"advanced\", \"matched\", \"called\", \"pendingOnce\" or \"pendingDeliveries\"");
  }
  for (const auto& item : expect.items()) {
    if (item.key() == kExpectCode) {
      // Called for its checks alone; parseScenario reads the value again when it records the code
      // on the checked step.
      reader.code(item.value(), kExpectCode);
    } else if (item.key() == kExpectResult) {
      if (!item.value().is_string()) reader.fail("\"" + item.key() + "\" must be a string");
    } else if (item.key() == kExpectEvent) {
      if (!isExpectedEvent(item.value()))
        reader.fail("\"event\" must be an event name or {\"event\":NAME,\"data\":{...}}");
    } else if (item.key() == kExpectEvents) {
      const Json& names = item.value();
      // An empty array passes, which lets a scenario expect that there were no events.
      if (!names.is_array() || !std::all_of(names.begin(), names.end(), isExpectedEvent)) {
        reader.fail("\"events\" must be an array of event names or {\"event\":NAME,\"data\":{...}}");
      }
    } else if (item.key() == kExpectEmitCodes) {
      const Json& codes = item.value();
      if (!codes.is_array()) reader.fail("\"emitCodes\" must be an array of codes");
      // Each element gets the same integer and range checks as "code", with messages that name
      // "emitCodes".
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
      // A number of times alone has no filter to count by, so it needs a "called" in the same
      // expectation.
      if (!expect.contains(kExpectCalled)) reader.fail("\"times\" counts the calls of a \"called\"");
      if (reader.code(item.value(), item.key()) < 0) reader.fail("\"times\" must not be negative");
    } else {
      reader.fail("unknown expectation \"" + item.key() + "\"");
    }
  }
  // After an unreadable line, `kind` still describes an older step or nothing, so comparing with
  // it could report a mistake that is not there. The form of the values has been checked by now,
  // which does not depend on the step.
  if (last.unreadable) return;
  // This test must stay ahead of the ones below, which dereference `checked`: each of their keys
  // counts as checking the last step, so getting past here with one of them means a kind is set.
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

// Turns one line into a Step or throws a ScenarioError. `lastChecked` matters only for an "expect"
// line; all other steps are read without regard to the lines before them.
Step parseStep(const std::string& text, std::size_t line, const std::string& source,
               const LastChecked& lastChecked) {
  const LineReader reader(source, line);
  Json step;
  try {
    step = Json::parse(text);
  } catch (const Json::parse_error& error) {
    // Turned into a ScenarioError because that is the only type parseScenario catches for a line;
    // a JSON exception would end the reading at the first bad line.
    reader.fail(std::string("not JSON: ") + error.what());
  }
  if (!step.is_object()) reader.fail("a step must be a JSON object");

  // From here on the step is known to hold shape.key, which the indexing below needs: operator[]
  // on this non-const object would add a null for a missing key instead of failing.
  const StepShape& shape = shapeOf(step, reader);
  Step parsed{};
  parsed.kind = shape.kind;
  parsed.line = line;
  parsed.lifetime = shape.lifetime;
  // The first switch reads the value under the step's own key, by what that key holds; the second
  // reads the other keys, by the step's kind.
  switch (shape.value) {
    case StepValue::kName:
      parsed.name = reader.text(step, shape.key);
      if (parsed.name.empty()) reader.fail("the name is empty");
      break;
    case StepValue::kFlag:
      // Anything but the literal true is refused, so {"clearMocks":false} is a mistake rather than
      // a step that still clears or silently does nothing.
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
      // Comes before the members are read: at() and get() throw JSON exceptions, which
      // parseScenario does not catch, whereas a refusal is reported at its line.
      if (const std::optional<std::string> refused = ruleRefusal(parsed.text)) reader.fail(*refused);
      parsed.name = rule.at("api").get<std::string>();
      // Kept for checkDeliveriesSettled, where a call of this API may leave deliveries to wait
      // for.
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
      // Remembered because checkTexts treats the two differently: "args" is compared with the
      // event's parameters, while "data" only has to be JSON.
      parsed.withArguments = step.contains(kTriggerArguments);
      parsed.text = parsed.withArguments ? jsonText(step[std::string(kTriggerArguments)]) : reader.data(step);
      if (step.contains(kTriggerDelay))
        parsed.delayMs = reader.milliseconds(step[std::string(kTriggerDelay)], kTriggerDelay);
      break;
    case StepKind::kMockResult:
      parsed.text = reader.text(step, shape.argument);
      break;
    case StepKind::kMockCode:
      // code() takes a value, not a key, so a missing key is reported here; text() does that test
      // itself.
      if (!step.contains(shape.argument)) reader.fail("\"code\" is missing");
      parsed.code = reader.code(step[std::string(shape.argument)], shape.argument);
      break;
    case StepKind::kWaitForJournal:
      // Without "count" the step keeps the default that Step gives it. A count of 0 is refused, as
      // such a wait would have nothing to wait for.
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

// Only spaces and tabs may stand before the mark. A '#' after a step does not start a comment: the
// whole line goes to the JSON parser, which refuses it.
bool isBlankOrComment(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == kCommentMark;
}

// A mistake found before anything runs, at its line.
struct Mistake {
  std::size_t line;
  // Mistakes from reading a line already start with source and line; those from the checks over
  // all steps get that prefix in parseScenario.
  std::string message;
};
using Mistakes = std::vector<Mistake>;

// Whether the expectation after `step` checks one of `codes`: a failure the scenario means.
template <std::size_t kCount>
bool expects(const Step& step, const int32_t (&codes)[kCount]) {
  // A step with no expected code means no failure, so the result is false. The field is filled in
  // while parseScenario reads the later lines, so this gives the right answer only once reading is
  // done.
  return step.expectedCode &&
         std::find(std::begin(codes), std::end(codes), *step.expectedCode) != std::end(codes);
}

// Arrays of a single code, so that they can be handed to `expects` like the longer list.
constexpr int32_t kMalformedCodes[] = {tevra::rtc::kTriggerFailed};
constexpr int32_t kUnknownApiCodes[] = {kUnknownApi};

// A typo in an event name would otherwise run, answer -1, and pass unless something expected 0.
void checkEvents(const Scenario& scenario, const ScenarioCatalog& catalog, Mistakes& mistakes) {
  for (const Step& step : scenario.steps) {
    if (step.kind != StepKind::kTrigger || isKnownEvent(catalog.families, step.name)) continue;
    // With an expectation of one of these codes the unknown name is deliberate and goes
    // unreported.
    if (!expects(step, kUnknownEventCodes))
      mistakes.push_back({step.line, unknownEventMessage(catalog.families, step.name)});
  }
}

// A call of an API the stand-in does not know answers -4; a mock or a rule of one never applies, since
// neither replaces a failed call's code.
void checkApis(const Scenario& scenario, const ScenarioCatalog& catalog, Mistakes& mistakes) {
  for (const Step& step : scenario.steps) {
    if (step.kind == StepKind::kExpect && step.expect.contains(kExpectCalled)) {
      // Read without tests because checkCalled has already made sure of a non-empty string. An
      // expectation has no name of its own to check, hence the `continue`.
      const std::string name = step.expect[std::string(kExpectCalled)]["name"].get<std::string>();
      if (!isKnownApi(catalog.apis, name))
        mistakes.push_back({step.line, unknownApiMessage(catalog.apis, name) + ", so no call of it succeeds"});
      continue;
    }
    const bool mocks = step.kind == StepKind::kMockResult || step.kind == StepKind::kMockCode;
    const bool rules = step.kind == StepKind::kRule;
    if ((step.kind != StepKind::kCall && !mocks && !rules) || isKnownApi(catalog.apis, step.name)) continue;
    // Reported whatever code is expected, unlike a call: expecting the unknown API's code explains
    // a call of it, but not a mock or rule for it.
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
    // Parsing without exceptions gives a discarded value for malformed text. That value is not an
    // object either, so a call with broken JSON and one with an array get the same message.
    const Json value = Json::parse(step.text, nullptr, /*allow_exceptions=*/false);
    if (step.kind == StepKind::kCall) {
      // A call of an unknown API is left out, as checkApis deals with it; unknown events are
      // skipped below in the same way and left to checkEvents.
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
    // The catalog may come without a `describe` function, or have no description of this event.
    // The arguments are then not checked, since there is nothing to compare them with.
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
    // The form of the filter was checked when its line was read; what is checked here is whether
    // its values can occur at all.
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
    // A name that some call or trigger in the scenario uses is accepted even if the catalog does
    // not know it, so a scenario that fires an unknown event on purpose can also wait for its
    // entry. Steps after the wait count too, as the whole list is searched.
    const bool named = std::any_of(scenario.steps.begin(), scenario.steps.end(), [&](const Step& other) {
      return (other.kind == StepKind::kCall || other.kind == StepKind::kTrigger) && other.name == name;
    });
    if (named || isKnownApi(catalog.apis, name) || isKnownEvent(catalog.families, name)) continue;
    // Chooses the wording only: a filter without a "kind" gets the message about events.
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
  // Follows the delivery mode and clock through the steps in order, starting from the caller's
  // thread and the real clock. `unsettled` points at the earliest step whose deliveries nothing
  // has waited for yet. Thread mode, trigger A, trigger B and the end of the file give one
  // mistake, at A; a wait after B clears it and gives none.
  DeliveryMode mode = DeliveryMode::kCaller;
  Clock clock = Clock::kReal;
  std::set<std::string> emittingApis;
  const Step* unsettled = nullptr;
  for (const Step& step : scenario.steps) {
    // Updated before the settling test below, which has to see the mode switched to: going back to
    // the caller's thread settles, going to the delivery thread does not.
    if (step.kind == StepKind::kDeliveryMode) mode = step.mode;
    if (step.kind == StepKind::kClock) clock = step.clock;
    if (step.kind == StepKind::kRule && step.emits) emittingApis.insert(step.name);
    // An empty expected code compares unequal to any value, so an advance with no expectation is
    // reported; only one expected to answer kTriggerFailed is let through.
    if (step.kind == StepKind::kAdvanceClock && clock == Clock::kReal &&
        step.expectedCode != tevra::rtc::kTriggerFailed) {
      mistakes.push_back(
          {step.line,
           "an advance needs {\"clock\":\"manual\"} before it (under the real clock it answers -2)"});
    }
    if (settles(step.kind) && (step.kind != StepKind::kDeliveryMode || mode == DeliveryMode::kCaller))
      unsettled = nullptr;
    // A step expected to answer a negative code is taken to queue no delivery, so nothing needs to
    // wait for it.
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
    // Set only while empty, so later triggers do not replace the first one, whose line the message
    // gives.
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

}  // namespace

// Reads to the end before it reports, so one run shows the mistakes of many lines. It returns a
// scenario only when there are none; otherwise it throws one error with a message per line of
// text.
Scenario parseScenario(std::istream& in, const std::string& source, const ScenarioCatalog& catalog) {
  Scenario scenario{source, {}};
  Mistakes mistakes;
  LastChecked lastChecked;
  constexpr std::size_t kNoStep = std::numeric_limits<std::size_t>::max();
  // An index rather than a pointer, because adding steps can move the vector's elements.
  std::size_t lastCheckedIndex = kNoStep;  // in `scenario.steps`
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counts blank and comment lines too, so the numbers match those an editor shows.
    ++number;
    // getline removes only the '\n', so a file with Windows line endings leaves a '\r' here;
    // without this, a blank line would be taken for a step.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isBlankOrComment(line)) continue;
    Step step;
    try {
      step = parseStep(line, number, source, lastChecked);
    } catch (const ScenarioError& error) {
      mistakes.push_back({number, error.what()});
      // What this line was is not known: the expectations after it check nothing that is.
      lastChecked.unreadable = true;
      // Keeps later expectations from being recorded on the step before the unreadable line, which
      // may not be the one they are meant for.
      lastCheckedIndex = kNoStep;
      continue;
    }
    if (checksAStep(step.kind)) {
      lastChecked = {step.kind, false};
      // The size before the step is added is the index it will have after the push_back below.
      lastCheckedIndex = scenario.steps.size();
    } else if (step.kind == StepKind::kExpect && lastCheckedIndex != kNoStep) {
      Step& checked = scenario.steps[lastCheckedIndex];
      // The first expected code stays: if two expectations after one trigger give -1 and then 0,
      // the step keeps -1. Expectations do not change lastCheckedIndex, so several in a row all
      // refer to the same step.
      if (step.expect.contains(kExpectCode) && !checked.expectedCode)
        checked.expectedCode = step.expect[std::string(kExpectCode)].get<int32_t>();
      if (step.expect.contains(kExpectOutcomes)) checked.outcomesExpected = true;
      if (step.expect.contains(kExpectEmitCodes)) checked.emitCodesExpected = true;
    }
    scenario.steps.push_back(std::move(step));
  }
  // Reaching the end of the input sets only the eof and fail bits; bad() means that reading itself
  // failed and the steps may be incomplete.
  if (in.bad()) throw ScenarioError(source + ": cannot be read");
  // When lines failed to parse, the list may be empty for that reason, and their own mistakes are
  // reported instead.
  if (mistakes.empty() && scenario.steps.empty()) {
    throw ScenarioError(source +
                        ": no steps (only blank lines and comments): a scenario that runs nothing checks "
                        "nothing");
  }
  // The lines' own mistakes come with the source and line already; the others get them here.
  const std::size_t readMistakes = mistakes.size();
  // These checks need the complete list: expected codes come from later lines, and a filter's name
  // may be used by any step. They run even when some lines could not be read, over the steps that
  // could.
  checkEvents(scenario, catalog, mistakes);
  checkApis(scenario, catalog, mistakes);
  checkTexts(scenario, catalog, mistakes);
  checkFilters(scenario, catalog, mistakes);
  checkDeliveriesSettled(scenario, mistakes);
  if (mistakes.empty()) return scenario;
  for (std::size_t i = readMistakes; i < mistakes.size(); ++i) {
    mistakes[i].message = source + ":" + std::to_string(mistakes[i].line) + ": " + mistakes[i].message;
  }
  // The checks run one after another, so their mistakes are not in line order yet. A stable sort
  // keeps mistakes on the same line in the order they were found.
  std::stable_sort(mistakes.begin(), mistakes.end(),
                   [](const Mistake& a, const Mistake& b) { return a.line < b.line; });
  std::string message;
  for (const Mistake& mistake : mistakes) message += (message.empty() ? "" : "\n") + mistake.message;
  throw ScenarioError(message);
}

bool isPendingCount(std::string_view key) {
  return std::find(std::begin(kPendingCounts), std::end(kPendingCounts), key) != std::end(kPendingCounts);
}

// {"name":"X","data":{"a":1}} becomes a filter with "kind":"call" and the same name and data. The
// kind keeps triggers and deliveries of that name out. `called` must have passed checkCalled, as
// "name" is read without a test.
std::string calledFilter(const Json& called) {
  Json filter = {{"kind", "call"}, {"name", called["name"]}};
  if (called.contains("data")) filter["data"] = called["data"];
  return jsonText(filter);
}

// {"called":{...},"times":2} gives false and may stand before any step; {"code":0,"pendingOnce":1}
// gives true because of "code". A new key counts as checking the last step unless it is excluded
// here.
bool checksLastStep(const Json& expect) {
  return std::any_of(expect.items().begin(), expect.items().end(), [](const auto& item) {
    return !isPendingCount(item.key()) && item.key() != kExpectCalled && item.key() != kExpectTimes;
  });
}

}  // namespace kest::tool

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

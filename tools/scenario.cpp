/*
 * Runs a parsed scenario one step at a time against a session and stops at the first failure. Each
 * turn of the loop performs the step and prints its effects; a step that can be checked also
 * replaces `last`, which the expectations after it are compared with. Waits, advances and mode
 * switches settle as well, collecting the events and delivery ends of the delivery thread. Trigger
 * lines are kept for the whole run, so a delivery ending many steps later still names its line.
 * After the switch, a negative code or a failed delivery that no expectation claims ends the run.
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

// The default stands for a mode switch, so another kind that reached it would be described as one;
// a new step kind whose code is checked needs its own case.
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
  // A name that is not a string counts as none: the whole journal is listed instead of get()
  // throwing on the type.
  const std::optional<std::string> named =
      name != filter.end() && name->is_string() ? std::optional(name->get<std::string>()) : std::nullopt;
  const std::vector<nlohmann::json> entries = Session::journalEntriesNamed(named);
  std::string text = "the journal holds " + std::to_string(entries.size()) +
                     (entries.size() == 1 ? " entry" : " entries") + (named ? " named " + *named : "");
  if (entries.empty()) return text;
  // With 25 entries this is 15, so 15 to 24 are printed; with 10 or fewer it is 0. Comparing
  // before subtracting keeps the unsigned difference from wrapping.
  const std::size_t first = entries.size() > kShown ? entries.size() - kShown : 0;
  text += first > 0 ? ", the last " + std::to_string(kShown) + ":" : ":";
  for (std::size_t index = first; index < entries.size(); ++index) text += " " + entries[index].dump();
  return text;
}

// A failure code nothing expects is a failed step, not a quiet one.
bool reportUnexpectedFailure(const Scenario& scenario, const Step& step, int32_t code, std::ostream& errors) {
  // A code that an expectation checks is left to that expectation, which fails in its turn if the
  // number differs.
  if (code >= 0 || step.expectedCode) return false;
  errors << scenario.source << ":" << step.line << ": " << subjectOf(step) << " answered " << code;
  if (step.kind == StepKind::kTrigger) errors << " (" << triggerCodeMeaning(code) << ")";
  if (step.kind == StepKind::kWait) errors << " (" << waitCodeMeaning(code) << ")";
  // The journal is read now, not when the wait gave up, so an entry that came just too late may be
  // listed.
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

// An empty Line means no step recorded this delivery; the message then leaves the line out.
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
  // Only the first failed delivery is named, but the suggested expectation lists every outcome,
  // delivered ones too, because `outcomes` is compared as a whole array.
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
  // A settle covers what came since the previous one, so a step settles once and hands the result
  // on for its checks. Events are printed as a group before the ends, not interleaved with them.
  Settled settled = session.settle();
  for (const ForwardedEvent& event : settled.events) output.forwarded(event, step.line);
  for (const DeliveryEnd& end : settled.ended)
    output.deliveryEnded(end, step.line, triggerLineOf(lines, end.number));
  return settled;
}

// Outcomes keep the order of the ends, as an expectation compares them in order. The count stays 0
// here; an advance or a journal wait fills it in afterwards.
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
  // Accepted emits are listed too, so that the suggested array equals the real one: codes 0 and -2
  // give [0,-2].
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
  // Mocks, rules, clock switches and engine resets leave this alone, so an expectation placed
  // after them still looks at the earlier call, trigger or settling step.
  std::optional<Checked> last;
  std::size_t expectations = 0;
  TriggerLines triggerLines;
  for (const Step& step : scenario.steps) {
    // Filled only by the steps that settle; the outcome check after the switch passes over the
    // others.
    std::optional<Settled> settled;
    switch (step.kind) {
      case StepKind::kCall: {
        CallOutcome outcome = session.call(step.name, step.text);
        for (const ForwardedEvent& event : outcome.events) output.forwarded(event, step.line);
        output.called(step.name, outcome, step.line);
        last = Checked{StepKind::kCall, outcome.code, outcome.result, outcome.events, {}, {}, 0};
        for (const Emitted& emitted : outcome.emitted) {
          output.emitted(emitted, outcome.rule.value_or(0), step.line);
          // Only an emit that queued a delivery carries a number. Its end is then reported against
          // this call's line, since no trigger step queued it.
          if (emitted.delivery) triggerLines[*emitted.delivery] = step.line;
          last->emitCodes.push_back(emitted.code);
        }
        // This comes before the check of the call's own code, so when both are bad the refused
        // emit is the one reported.
        if (reportUnexpectedEmit(scenario, step, outcome, errors)) return false;
        break;
      }
      case StepKind::kTrigger: {
        // The delay goes only with chosen arguments; the plain form takes none.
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
        // The switch comes before the settle, so that deliveries it ends by dropping them are
        // collected and checked at this step.
        const int32_t code = session.setDeliveryMode(step.mode);
        settled = settleAt(step, session, output, triggerLines);
        output.deliveryMode(step.mode, step.line);
        last = checkedSettle(step, code, *settled);
        break;
      }
      case StepKind::kWait: {
        // A timeout does not leave early: whatever did arrive is still settled and printed, and
        // the code is judged after the switch.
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
        // The answer is a count when it is not negative and a failure code below zero. It is split
        // here: 3 becomes code 0 with count 3, and -4 becomes code -4 with count 0. Unsplit, an
        // expectation of code 0 would fail whenever anything was counted.
        last = checkedSettle(step, std::min(answer, 0), *settled);
        last->count = std::max(answer, 0);
        break;
      }
      case StepKind::kRule: {
        const int32_t id = session.addRule(step.text);
        // The text is parsed again just for printing. Json::parse throws on malformed text, so
        // this relies on the rule having been checked when the scenario was read.
        output.ruleAdded(Json::parse(step.text), id, step.line);
        // A refusal ends the run at once: it never reaches `last`, so no expectation can excuse
        // it. Zero and above is the rule's id.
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
        // Any code but 0 fails here, positive ones too, and as with a rule no expectation can let
        // it through.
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
        // An empty name means the mocks of every API, which the session is told by passing no
        // name.
        session.clearMocks(step.name.empty() ? std::nullopt : std::optional<std::string_view>(step.name));
        output.clearedMocks(step.name, step.line);
        break;
      case StepKind::kResetEngine:
        session.resetEngine();
        output.resetEngine(step.line);
        break;
      case StepKind::kExpect: {
        // The values are gathered once, when the step is reached, and the same object is compared,
        // printed and quoted in the error, so the three agree.
        const Json actual = actualFor(step.expect, last, session);
        const bool held = holds(step.expect, actual, last);
        output.expectation(step.expect, held, actual, step.line);
        if (!held) {
          errors << scenario.source << ":" << step.line << ": expectation failed: expected "
                 << jsonText(step.expect) << ", got " << jsonText(actual);
          // For journal calls the actual value is a bare count, so the entries behind it are added
          // to the message.
          if (const auto called = step.expect.find(kExpectCalled); called != step.expect.end())
            errors << calledReport(*called);
          errors << '\n';
          return false;
        }
        ++expectations;
        break;
      }
    }
    // `last` is read without a test, so every kind that checksAStep accepts must have set it in
    // its case above.
    if (checksAStep(step.kind) && reportUnexpectedFailure(scenario, step, last->code, errors)) return false;
    // The code is judged first, so a wait that timed out is reported as that even if a delivery
    // failed as well.
    if (settled && reportUnexpectedOutcome(scenario, step, *settled, triggerLines, errors)) return false;
  }
  // Reached only when every step passed; a failed run prints no total.
  output.scenarioTotal(scenario.steps.size(), expectations);
  return true;
}

}  // namespace kest::tool

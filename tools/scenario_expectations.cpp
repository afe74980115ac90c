/*
 * Decides whether an expectation holds, by building a JSON object of what really happened and
 * comparing the expectation with it member by member. The runner calls actualFor first and hands
 * its result to holds, which counts on finding the number of journal calls there whenever the
 * expectation asks for it. Plain members are compared as equal JSON, while events are matched
 * against the last step's forwarded events, because their data is a pattern. Journal checks need
 * no earlier step. On failure, calledReport searches the journal again for details.
 */
#include "tools/scenario_expectations.h"

#include <algorithm>

#include "debug/json_match.h"

namespace kest::tool {
namespace {

// One event given as an object is enough for all the actual events to be shown with their
// arguments, so that a difference in the data can be seen.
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

// An expected event (a name, or a name with a pattern its arguments must match) against one forwarded.
bool eventMatches(const Json& expected, const ForwardedEvent& event) {
  if (expected.is_string()) return expected.get<std::string>() == event.name;
  if (expected.at(std::string(kExpectEvent)).get<std::string>() != event.name) return false;
  const auto data = expected.find(kExpectedEventData);
  // Both sides go through text to become the nlohmann::json given to jsonMatches, pattern first.
  // An expected {"a":1} accepts a forwarded {"a":1,"b":2}.
  return data == expected.end() ||
         jsonMatches(nlohmann::json::parse(jsonText(*data)), nlohmann::json::parse(jsonText(event.data)));
}

// An entry in one line: "#seq kind name data -> code".
std::string entryLine(const nlohmann::json& entry) {
  // A member the entry lacks prints as null instead of throwing; strings are printed without
  // quotes.
  const auto text = [&](const char* member) {
    const nlohmann::json value = entry.value(member, nlohmann::json());
    return value.is_string() ? value.get<std::string>() : value.dump();
  };
  return "#" + text("seq") + " " + text("kind") + " " + text("name") + " " + text("data") + " -> " + text("code");
}

}  // namespace

Json actualFor(const Json& expect, const std::optional<Checked>& last, const Session& session) {
  Json out = Json::object();
  // With no checked step yet these members stay out, and an expectation that names one then fails
  // in holds.
  if (last && checksLastStep(expect)) {
    out["code"] = last->code;
    out["events"] = eventsJson(last->events, namesAnEventWithData(expect));
    if (last->kind == StepKind::kCall) out["result"] = last->result;
    if (settles(last->kind)) out["outcomes"] = last->outcomes;
    // Asking for the codes is enough to include them, so an expected [] has an empty array to
    // equal.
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

bool holds(const Json& expect, const Json& actual, const std::optional<Checked>& last) {
  for (const auto& item : expect.items()) {
    if (item.key() == kExpectCalled) {
      const auto calls = actual.at(std::string(kExpectCalled)).get<int64_t>();
      const auto times = expect.find(kExpectTimes);
      // Without `times` one call or more is enough; with it the count must be exact. Two calls
      // found pass without it and fail with 1, and 0 demands that none matched.
      if (times == expect.end() ? calls == 0 : calls != times->get<int64_t>()) return false;
      continue;
    }
    if (item.key() == kExpectTimes) continue;
    const bool isEvent = item.key() == kExpectEvent;
    if ((isEvent || item.key() == kExpectEvents) && last) {
      const std::vector<ForwardedEvent>& events = last->events;
      const Json& expected = item.value();
      // `event` needs one match anywhere, `events` a match at each position. The sizes are
      // compared first because std::equal would otherwise read past a shorter list of forwarded
      // events.
      const bool matches =
          isEvent ? std::any_of(events.begin(), events.end(),
                                [&](const ForwardedEvent& event) { return eventMatches(expected, event); })
                  : expected.size() == events.size() &&
                        std::equal(expected.begin(), expected.end(), events.begin(), eventMatches);
      if (!matches) return false;
      continue;
    }
    const auto found = actual.find(item.key());
    // A member that actualFor left out fails the expectation rather than being ignored.
    if (found == actual.end() || *found != item.value()) return false;
  }
  return true;
}

// The text continues the runner's error line, so it starts with a semicolon and leaves the final
// newline to the runner.
std::string calledReport(const Json& called) {
  constexpr std::size_t kShown = 10;
  const std::string filter = calledFilter(called);
  const std::vector<nlohmann::json> found = Session::findJournal(filter);
  std::string report;
  if (!found.empty()) {
    report = "; the matching calls:";
    for (std::size_t index = 0; index < found.size() && index < kShown; ++index)
      report += "\n  " + entryLine(found[index]);
    // With 13 calls found, the first ten are listed and this adds "3 more".
    if (found.size() > kShown) report += "\n  ... " + std::to_string(found.size() - kShown) + " more";
    return report;
  }
  const nlohmann::json misses = Session::nearMisses(filter);
  if (misses.empty()) return "; the journal holds nothing";
  report = "; the closest entries:";
  for (const nlohmann::json& miss : misses) {
    report += "\n  " + entryLine(miss["entry"]);
    for (const nlohmann::json& difference : miss["differences"]) {
      // A path absent from the entry prints "missing", while one that holds null prints "got
      // null".
      report += "\n      " + difference["path"].get<std::string>() + ": expected " +
                difference.value("expected", nlohmann::json()).dump() + ", " +
                (difference.contains("actual") ? "got " + difference["actual"].dump() : "missing");
    }
  }
  return report;
}

}  // namespace kest::tool

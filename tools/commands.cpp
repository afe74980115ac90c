/*
 * Runs the tool's commands: listing, describing and firing events, calling an API, running a
 * scenario and comparing two journal snapshots. Commands that act on the library open a Session of
 * their own, drive it, hand what came back to Output and turn it into an exit code. Input the user
 * can correct raises UsageError, while a session or file operation that goes wrong raises
 * std::runtime_error. Results are mostly printed before the code is judged, so the output shows
 * what happened even when the command then throws.
 */
#include "tools/commands.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>

#include "debug/json_match.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "tools/api_catalog.h"
#include "tools/distinct_arguments.h"
#include "tools/event_catalog.h"
#include "tools/scenario.h"
#include "tools/tool_session.h"

namespace kest::tool {
namespace {

constexpr std::string_view kAllEventsData = "{}";
constexpr std::string_view kStandardInput = "-";

// Both tests are needed: std::all_of is true for an empty list, so the count catches missing
// events, and the names catch a wrong event in a list of the right length. With an expected count
// of 0, an empty list passes.
bool forwardedExactly(const TriggerOutcome& outcome, const ExpectedForwards& expected) {
  return outcome.events.size() == expected.count &&
         std::all_of(outcome.events.begin(), outcome.events.end(),
                     [&](const ForwardedEvent& forwarded) { return forwarded.name == expected.name; });
}

// Waits for the one delivery `fire --thread` queued and prints what it forwarded and how it ended.
int awaitDelivery(Output& output, Session& session) {
  const int32_t waited = session.waitForDeliveries(kFireDeliveryTimeoutMs);
  // Settled before the wait's answer is looked at, so that whatever was forwarded is printed even
  // when a timeout is thrown below.
  const Settled settled = session.settle();
  for (const ForwardedEvent& forwarded : settled.events) output.forwarded(forwarded, std::nullopt);
  for (const DeliveryEnd& end : settled.ended) output.deliveryEnded(end, std::nullopt, std::nullopt);
  if (waited == KEST_TIMED_OUT) {
    throw std::runtime_error("the delivery did not end within " + std::to_string(kFireDeliveryTimeoutMs) +
                             " ms (" + std::to_string(session.pendingDeliveries()) + " still pending)");
  }
  // The timeout has its own message above, with the pending count; another non-zero answer is
  // reported as the bare code.
  if (waited != 0) throw std::runtime_error("waiting for the delivery answered " + std::to_string(waited));
  if (settled.ended.size() != 1)
    throw std::runtime_error("the delivery ended but the journal has no entry for it");
  return settled.ended.front().outcome == kOutcomeDelivered ? kExitOk : kExitFailed;
}

}  // namespace

// Filters the families by `prefix` and prints each one's heading before its events. The total
// counts what the filter left, not the whole catalog.
int listEvents(Output& output, const std::string& prefix) {
  const std::vector<EventFamily> families = eventsBeginningWith(eventFamilies(), prefix);
  if (families.empty()) throw UsageError("no event begins with '" + prefix + "'");
  for (const EventFamily& family : families) {
    output.family(family.prefix, family.events.size());
    for (const std::string& event : family.events) output.event(family.prefix, event);
  }
  output.eventTotal(eventCount(families), families.size());
  return kExitOk;
}

int fireEvent(Output& output, const std::string& event, const std::string& json,
              const std::optional<std::string>& arguments, bool onDeliveryThread) {
  Session session;
  // The families are registered before the trigger, so that the forwarders are in place when the
  // event fires.
  session.registerEveryFamily();
  if (onDeliveryThread) {
    const int32_t set = session.setDeliveryMode(DeliveryMode::kThread);
    if (set != 0) throw std::runtime_error("setting delivery mode 1 answered " + std::to_string(set));
  }
  // Chosen `arguments` win over `json`, which is then not used at all.
  const TriggerOutcome outcome =
      arguments ? session.triggerWithArguments(event, *arguments) : session.trigger(event, json);
  if (onDeliveryThread) {
    // The trigger answers first and the callback runs later, on the delivery thread: printed in that order.
    output.triggered(event, outcome.code, std::nullopt, outcome.delivery);
  } else {
    for (const ForwardedEvent& forwarded : outcome.events) output.forwarded(forwarded, std::nullopt);
    output.triggered(event, outcome.code, std::nullopt);
  }
  // Thrown after the trigger has been printed, so the user sees the code as well as the message
  // about the name.
  if (outcome.code == tevra::rtc::kTriggerUnknownEvent || outcome.code == tevra::rtc::kTriggerNotHandled) {
    throw UsageError(unknownEventMessage(eventFamilies(), event));
  }
  if (!onDeliveryThread) return outcome.code == tevra::rtc::kTriggerDelivered ? kExitOk : kExitFailed;
  // A trigger refused at once queues nothing: its code says why.
  return outcome.delivery ? awaitDelivery(output, session) : kExitFailed;
}

// Fires the whole catalog through one session and counts failures instead of stopping at the
// first. With `distinct`, the arguments are chosen from the event's description and the forwarded
// data is compared with what they should give; without it, each event gets the same empty data and
// just the code, names and count are checked.
int fireEveryEvent(Output& output, bool distinct) {
  Session session;
  session.registerEveryFamily();
  std::size_t passed = 0;
  std::size_t failed = 0;
  for (const EventFamily& family : eventFamilies()) {
    for (const std::string& event : family.events) {
      const ExpectedForwards expected = expectedForwards(event);
      std::string difference;
      TriggerOutcome outcome;
      if (distinct) {
        const std::optional<Json> description = Session::describe(event);
        if (description) {
          const DistinctArguments chosen = distinctArguments(*description);
          outcome = session.triggerWithArguments(event, jsonText(chosen.arguments));
          for (const ForwardedEvent& forwarded : outcome.events) {
            // Keeps the first difference found; later forwards of the same event do not overwrite
            // it.
            if (difference.empty()) difference = firstDifference(chosen.expected, forwarded.data);
          }
        } else {
          // A non-empty difference is enough to fail the event below, although nothing was
          // triggered and `outcome` is still as constructed.
          difference = "the event has no description";
        }
      } else {
        outcome = session.trigger(event, kAllEventsData);
      }
      const bool ok = outcome.code == tevra::rtc::kTriggerDelivered && forwardedExactly(outcome, expected) &&
                      difference.empty();
      output.checked({event, outcome.code, outcome.events, expected.count, ok, difference});
      ++(ok ? passed : failed);
    }
  }
  output.checkTotal(passed, failed);
  return failed == 0 ? kExitOk : kExitFailed;
}

namespace {

// `text` as one shell word.
std::string shellQuoted(const std::string& text) {
  // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// Draws `count` events from the seed and fires them one at a time, stopping at the first failure
// with a command line that repeats it. A count of 0 draws nothing and passes, provided the prefix
// matches a name.
int fuzzEvents(Output& output, const FuzzRequest& request) {
  if (request.count < 0) throw UsageError("--count must not be negative");
  const std::vector<EventFamily>& families = eventFamilies();
  std::size_t known = 0;
  for (const EventFamily& family : families) {
    known += static_cast<std::size_t>(std::count_if(family.events.begin(), family.events.end(), [&](const std::string& e) {
      // True when the name starts with the prefix: rfind from position 0 can match nowhere else.
      // An empty prefix matches every name.
      return e.rfind(request.prefix, 0) == 0;
    }));
  }
  if (known == 0) {
    std::string prefixes;
    for (const EventFamily& family : families) prefixes += (prefixes.empty() ? "" : ", ") + family.prefix;
    throw UsageError("no event name starts with '" + request.prefix + "' (families: " + prefixes + ")");
  }
  Session session;
  session.registerEveryFamily();
  if (request.onDeliveryThread && session.setDeliveryMode(DeliveryMode::kThread) != 0) {
    throw std::runtime_error("setting delivery mode 1 failed");
  }
  // The forwarders read every value inside their callbacks: poisoned or not, they forward the same. Poisoned,
  // every drawn shape goes through the poisoning too.
  if (session.setPoison(true) != 0) throw std::runtime_error("turning poisoning on failed");
  // Descriptions are kept by event name, so an event drawn repeatedly is described once.
  std::map<std::string, Json> descriptions;
  for (int32_t index = 0; index < request.count; ++index) {
    DrawnEvent drawn = Session::randomEvent(request.seed, index, request.prefix);
    const std::string& event = drawn.event;
    // Refers to the text, a separate member from `drawn.arguments`, which is moved from further
    // down; the text is still whole when the reproducing command is built.
    const std::string& arguments = drawn.argumentsText;
    TriggerOutcome outcome = session.triggerWithArguments(event, arguments);
    std::string difference;
    if (request.onDeliveryThread && outcome.delivery) {
      // Each delivery is waited for and settled before the next draw, so the events and endings
      // collected here belong to this draw.
      const int32_t waited = session.waitForDeliveries(kFireDeliveryTimeoutMs);
      Settled settled = session.settle();
      // The settled events take the place of the trigger's own, so the checks below are the same
      // in both delivery modes.
      outcome.events = std::move(settled.events);
      if (waited != 0) {
        difference = "the delivery did not end within " + std::to_string(kFireDeliveryTimeoutMs) + " ms";
      } else if (settled.ended.size() != 1 || settled.ended.front().outcome != kOutcomeDelivered) {
        difference = "the delivery ended " + (settled.ended.empty() ? std::string("unseen") : settled.ended.front().outcome);
      }
    }
    const ExpectedForwards expected = expectedForwards(event);
    // The checks run from the delivery's ending to the count and names to the data, and each is
    // skipped once a difference is known, so the report gives the earliest cause.
    if (difference.empty() && !forwardedExactly(outcome, expected)) {
      difference = "forwarded " + std::to_string(outcome.events.size()) + " events, expected " +
                   std::to_string(expected.count) + " " + expected.name;
    }
    if (difference.empty()) {
      auto described = descriptions.find(event);
      if (described == descriptions.end()) described = descriptions.emplace(event, *Session::describe(event)).first;
      const Json forwarded = forwardedArguments(described->second, std::move(drawn.arguments));
      for (const ForwardedEvent& one : outcome.events) {
        if (difference.empty()) difference = firstDifference(forwarded, one.data);
      }
    }
    if (outcome.code != tevra::rtc::kTriggerDelivered || !difference.empty()) {
      // The command carries the drawn arguments themselves, so repeating the failure needs neither
      // the seed nor the index.
      const std::string reproduce = "kest-trigger fire " + event + " --args " + shellQuoted(arguments) +
                                    (request.onDeliveryThread ? " --thread" : "");
      output.fuzzFailed({request.seed, index, event, outcome.code, difference, reproduce});
      return kExitFailed;
    }
  }
  // The last number is the smaller of matching names and draws, the most names the run can have
  // touched: 5 draws over 40 names give 5, 100 draws give 40.
  output.fuzzPassed(request.seed, static_cast<std::size_t>(request.count), std::min(known, static_cast<std::size_t>(request.count)));
  return kExitOk;
}

int describeEvent(Output& output, const std::string& event) {
  const std::optional<Json> description = Session::describe(event);
  if (!description) throw UsageError(unknownEventMessage(eventFamilies(), event));
  output.described(*description);
  return kExitOk;
}

int callApi(Output& output, const CallRequest& request) {
  Session session;
  // Mocks must be in place before the call they are to answer.
  if (request.mockResult) session.mockResult(request.api, *request.mockResult, MockLifetime::kStanding);
  if (request.mockCode) session.mockReturnCode(request.api, *request.mockCode, MockLifetime::kStanding);
  const CallOutcome outcome = session.call(request.api, request.json);
  for (const ForwardedEvent& forwarded : outcome.events) output.forwarded(forwarded, std::nullopt);
  output.called(request.api, outcome, std::nullopt);
  // Mocks never replace a failed call's code, so -4 is the stand-in's own answer unless it was mocked.
  if (outcome.code == kUnknownApi && request.mockCode != kUnknownApi) {
    throw UsageError(unknownApiMessage(standInApis(), request.api));
  }
  return outcome.code >= 0 ? kExitOk : kExitFailed;
}

// Parses the whole scenario against the catalog before a session is opened, so a mistake in it is
// reported with nothing run. The surface and the snapshot are produced after the run whether it
// passed or not, and the exit code still follows the scenario.
int runScenarioFile(Output& output, const std::string& path, std::ostream& errors, const RunExtras& extras) {
  Scenario scenario;
  const ScenarioCatalog catalog{eventFamilies(), standInApis(), &Session::describe};
  try {
    if (path == kStandardInput) {
      scenario = parseScenario(std::cin, "<stdin>", catalog);
    } else {
      std::ifstream file(path);
      if (!file) throw UsageError("cannot open scenario '" + path + "'");
      scenario = parseScenario(file, path, catalog);
    }
  } catch (const ScenarioError& error) {
    throw UsageError(error.what());
  }
  Session session;
  const bool passed = runScenario(scenario, session, output, errors);
  if (extras.surface) output.surface(Session::surface());
  if (!extras.snapshotPath.empty()) {
    std::ofstream snapshot(extras.snapshotPath, std::ios::binary);
    snapshot << Session::snapshot();
    // One test covers the opening, the writing and the flush, since a stream that failed earlier
    // is still failed here.
    if (!snapshot.flush()) throw std::runtime_error("cannot write the snapshot '" + extras.snapshotPath + "'");
  }
  return passed ? kExitOk : kExitFailed;
}

namespace {

// A snapshot file's document: an object whose "entries" is an array of objects.
nlohmann::json readSnapshot(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw UsageError("cannot open snapshot '" + path + "'");
  // With exceptions off, text that is not JSON gives a discarded value, which is not an object and
  // so falls into the refusal below.
  const nlohmann::json snapshot = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  // The order matters: indexing a const object by a key it lacks is not allowed, so "entries" is
  // looked for before it is read.
  const bool entries = snapshot.is_object() && snapshot.contains("entries") && snapshot["entries"].is_array() &&
                       std::all_of(snapshot["entries"].begin(), snapshot["entries"].end(),
                                   [](const nlohmann::json& entry) { return entry.is_object(); });
  if (!entries) {
    throw UsageError("'" + path + "' is not a journal snapshot: " +
                     (snapshot.is_discarded() ? std::string("not JSON")
                                              : "expected an object with an array of \"entries\""));
  }
  return snapshot;
}

std::string kindAndName(const nlohmann::json& entry) {
  // A name that is missing or not a string is printed as JSON: an entry of kind "call" with name 5
  // gives "call 5", and an empty entry gives "? null".
  const nlohmann::json name = entry.value("name", nlohmann::json());
  return entry.value("kind", std::string("?")) + " " + (name.is_string() ? name.get<std::string>() : name.dump());
}

}  // namespace

// Compares entries by position, with A as the expected side and B as the actual one. Nothing is
// realigned, so an entry inserted early in B shifts the ones after it and they are compared with
// the wrong partners.
int compareSnapshots(Output& output, const std::string& pathA, const std::string& pathB) {
  const nlohmann::json a = readSnapshot(pathA);
  const nlohmann::json b = readSnapshot(pathB);
  const nlohmann::json& entriesA = a["entries"];
  const nlohmann::json& entriesB = b["entries"];
  std::size_t differences = 0;
  const std::size_t entries = std::max(entriesA.size(), entriesB.size());
  for (std::size_t index = 0; index < entries; ++index) {
    // The loop runs to the longer list, so at most one of the two pointers is null and the name
    // below can be taken from the other.
    const nlohmann::json* entryA = index < entriesA.size() ? &entriesA[index] : nullptr;
    const nlohmann::json* entryB = index < entriesB.size() ? &entriesB[index] : nullptr;
    const std::string name = kindAndName(entryA != nullptr ? *entryA : *entryB);
    std::vector<JsonDifference> found;
    if (entryA == nullptr) {
      // An entry that just B has counts as one difference with no expected value, however many
      // members it holds.
      found.push_back({"", std::nullopt, *entryB});
    } else {
      jsonDifferences(*entryA, entryB, "", found, /*exact=*/true);
    }
    for (JsonDifference& difference : found) {
      // Entries are numbered from 1, which leaves 0 for the differences outside the entries,
      // reported further down.
      output.snapshotDifference({index + 1, difference.path, std::move(difference.expected),
                                 std::move(difference.actual), name});
    }
    differences += found.size();
  }
  // The members beside the entries (the count of entries the journal's limit dropped).
  nlohmann::json restA = a;
  // Copies, because `a` and `b` are const and the entries, already compared, must be removed
  // before the rest is.
  nlohmann::json restB = b;
  restA.erase("entries");
  restB.erase("entries");
  std::vector<JsonDifference> rest;
  jsonDifferences(restA, &restB, "", rest, /*exact=*/true);
  for (JsonDifference& difference : rest)
    output.snapshotDifference({0, difference.path, std::move(difference.expected), std::move(difference.actual), "snapshot"});
  differences += rest.size();
  output.comparisonTotal(entriesA.size(), entriesB.size(), differences);
  return differences == 0 ? kExitOk : kExitFailed;
}

}  // namespace kest::tool

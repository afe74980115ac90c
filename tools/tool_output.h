// Everything the tool prints on standard output: one JSON object per line for other tools to read, or, with
// --pretty, the same records laid out for people.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_session.h"

namespace kest::tool {

// The scenario line a record belongs to, if any.
using Line = std::optional<std::size_t>;

class Output {
 public:
  Output(std::ostream& out, bool pretty) : out_(out), pretty_(pretty) {}

  void family(std::string_view prefix, std::size_t count);
  void event(std::string_view prefix, std::string_view event);
  void eventTotal(std::size_t events, std::size_t families);

  void forwarded(const ForwardedEvent& event, Line line);
  // `delivery`: the number of the delivery a trigger queued in delivery mode 1 (its code 0 then means
  // "queued").
  void triggered(std::string_view event, int32_t code, Line line, std::optional<uint64_t> delivery = {});
  // How a queued delivery ended; `triggerLine` is the scenario line of the trigger that queued it.
  void deliveryEnded(const DeliveryEnd& end, Line line, Line triggerLine);
  void deliveryMode(DeliveryMode mode, Line line);
  void waited(int32_t timeoutMs, int32_t code, int32_t pending, Line line);
  // A call, with the rule that applied to it; then each trigger the rule's emits made.
  void called(std::string_view api, const CallOutcome& outcome, Line line);
  void emitted(const Emitted& emitted, int32_t rule, Line line);
  void ruleAdded(const Json& rule, int32_t id, Line line);
  void clockSet(Clock clock, Line line);
  // `answer`: KestAdvanceClock's, how many deliveries started (negative when refused).
  void advanced(int32_t ms, int32_t answer, int32_t pending, Line line);
  // `answer`: KestWaitForJournal's, how many entries matched (negative when timed out or refused).
  void waitedForJournal(const Json& filter, int32_t count, int32_t timeoutMs, int32_t answer, Line line);
  void mockedResult(std::string_view api, std::string_view text, MockLifetime lifetime, Line line);
  void mockedCode(std::string_view api, int32_t code, MockLifetime lifetime, Line line);
  // `api` empty: every API's mocks.
  void clearedMocks(std::string_view api, Line line);
  void resetEngine(Line line);

  struct Check {
    std::string_view event;
    int32_t code;
    const std::vector<ForwardedEvent>& events;
    std::size_t expected;
    bool passed;
    std::string_view difference = {};  // for a round trip of chosen values: the first value that differed
  };
  void checked(const Check& check);
  void checkTotal(std::size_t passed, std::size_t failed);

  // fuzz-events: the first event not forwarded as drawn, and the command that fires it again.
  struct FuzzFailure {
    uint32_t seed;
    int32_t index;
    std::string_view event;
    int32_t code;
    std::string_view difference;
    std::string_view reproduce;
  };
  void fuzzFailed(const FuzzFailure& failure);
  void fuzzPassed(uint32_t seed, std::size_t fired, std::size_t events);

  // An event's description (KestDescribeEventJson's), as it is or, pretty, as a table of its parameters.
  void described(const Json& description);

  // `actual` is what the checked step produced; printed only when the expectation failed.
  void expectation(const Json& expected, bool held, const Json& actual, std::size_t line);
  void scenarioTotal(std::size_t steps, std::size_t expectations);
  // What a run reached of the library's surface (KestSurfaceJson's counts), as one summary.
  void surface(const nlohmann::json& counts);
  // One place where two snapshots differ: entry `entry` (from 1) of each, at `path` within it (entry 0: a
  // member beside the entries); a side that has nothing there is null.
  struct SnapshotDifference {
    std::size_t entry;
    std::string path;
    std::optional<nlohmann::json> a;
    std::optional<nlohmann::json> b;
    std::string entryName;  // the entry's kind and name, from whichever side has it
  };
  void snapshotDifference(const SnapshotDifference& difference);
  void comparisonTotal(std::size_t entriesA, std::size_t entriesB, std::size_t differences);

 private:
  // Plain mode prints `record` as one JSON line; pretty mode prints `text` (which may span lines).
  void emit(const Json& record, const std::string& text);
  // A setting's record, {"line":N,key:value}, or `text`.
  void setting(std::string_view key, std::string_view value, std::string_view text, Line line);

  std::ostream& out_;
  bool pretty_;
};

// JSON text that never throws on bytes that are not UTF-8 (they become U+FFFD).
std::string jsonText(const Json& value, int indent = -1);

}  // namespace kest::tool

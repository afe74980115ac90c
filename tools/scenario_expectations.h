#pragma once
// What a scenario's expectations name and how they are checked, shared by reading a scenario and running it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scenario.h"
#include "tools/tool_session.h"

namespace kest::tool {

inline constexpr std::string_view kExpectCode = "code";
inline constexpr std::string_view kExpectEvent = "event";
inline constexpr std::string_view kExpectEvents = "events";
inline constexpr std::string_view kExpectResult = "result";
inline constexpr std::string_view kExpectOutcomes = "outcomes";
inline constexpr std::string_view kExpectedEventData = "data";  // of an event given as an object
inline constexpr std::string_view kExpectEmitCodes = "emitCodes";
inline constexpr std::string_view kExpectAdvanced = "advanced";
inline constexpr std::string_view kExpectMatched = "matched";
// Checked against the whole journal, at any point: how many calls match a filter.
inline constexpr std::string_view kExpectCalled = "called";
inline constexpr std::string_view kExpectTimes = "times";
// The counts an expectation may check at any point, before any call or trigger too.
inline constexpr std::string_view kExpectPendingOnce = "pendingOnce";
inline constexpr std::string_view kExpectPendingDeliveries = "pendingDeliveries";
inline constexpr std::string_view kPendingCounts[] = {kExpectPendingOnce, kExpectPendingDeliveries};

// The steps after which the deliveries that ended are reported, with what the delivery thread forwarded.
inline bool settles(StepKind kind) {
  return kind == StepKind::kWait || kind == StepKind::kDeliveryMode || kind == StepKind::kAdvanceClock ||
         kind == StepKind::kWaitForJournal;
}

// The steps an expectation after them checks: calls, triggers and the steps that settle deliveries.
inline bool checksAStep(StepKind kind) {
  return kind == StepKind::kCall || kind == StepKind::kTrigger || settles(kind);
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

// The values an expectation is compared with, under the expectation's own keys ("events" for "event"), from
// what the last checked step produced and, for "called", the journal.
Json actualFor(const Json& expect, const std::optional<Checked>& last, const Session& session);
// Whether every key of the expectation holds against `actual`.
bool holds(const Json& expect, const Json& actual, const std::optional<Checked>& last);
// Why a "called" expectation failed: the calls it found, or, when none, the closest entries and where each
// differs.
std::string calledReport(const Json& called);

// A count an expectation may check at any point ("pendingOnce", "pendingDeliveries").
bool isPendingCount(std::string_view key);

// Whether an expectation checks what the last call, trigger, wait, advance or switch did, beside the counts
// it may check at any point.
bool checksLastStep(const Json& expect);

// The journal filter that selects the calls an expectation's "called" ({"name":API,"data":...}) names.
std::string calledFilter(const Json& called);

}  // namespace kest::tool

#pragma once
// What a scenario's expectations name, shared by reading a scenario and running it.

#include <string>
#include <string_view>

#include "tools/scenario.h"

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

// A count an expectation may check at any point ("pendingOnce", "pendingDeliveries").
bool isPendingCount(std::string_view key);

// Whether an expectation checks what the last call, trigger, wait, advance or switch did, beside the counts
// it may check at any point.
bool checksLastStep(const Json& expect);

// The journal filter that selects the calls an expectation's "called" ({"name":API,"data":...}) names.
std::string calledFilter(const Json& called);

}  // namespace kest::tool

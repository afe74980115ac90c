// Routes a trigger call to the family its event name belongs to, finds the observer registered for that
// family on a fake engine, and runs the event on a trigger object built for this one call.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "debug/kest_debugger.h"

namespace tevra::rtc {

class FakeIRtcEngine;

// 0 delivered; kTriggerNotHandled, kTriggerFailed from the family; kTriggerNoObserver when nothing is
// registered (or `engine` is null); kTriggerUnknownEvent when the name has no known prefix (or the record or
// its name is null). A null `data` counts as the empty text. Writes nothing into `params`.
int32_t dispatchTriggerEvent(FakeIRtcEngine* engine, const ApiCallParams* params);

struct TriggerFamilyEvents {
  std::string_view prefix;
  std::vector<std::string_view> events;  // sorted
};

// Every family in the order its prefix is tested, with the event names its shared trigger table holds.
// Writes no log record.
std::vector<TriggerFamilyEvents> listTriggerFamilies();

}  // namespace tevra::rtc

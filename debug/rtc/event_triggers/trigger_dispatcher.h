// Routes a trigger call to the family its event name belongs to, finds the observer registered for that
// family on a fake engine, and runs the event on a trigger object built for this one call.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/kest_debugger.h"

namespace tevra::rtc {

class FakeIRtcEngine;

// 0 delivered; kTriggerNotHandled, kTriggerFailed from the family; kTriggerNoObserver when nothing is
// registered (or `engine` is null); kTriggerUnknownEvent when the name has no known prefix (or the record or
// its name is null). A null `data` counts as the empty text. Writes nothing into `params`.
int32_t dispatchTriggerEvent(FakeIRtcEngine* engine, const ApiCallParams* params);

// As dispatchTriggerEvent, with `params->data` a JSON object that names callback parameters and gives
// their values; every parameter not named gets its fixed value. kTriggerFailed (after one "exception: {}"
// record) for a text that is not an object or a value the parameter cannot take; kTriggerNotHandled for an
// event the family does not hold.
int32_t dispatchTriggerWithArguments(FakeIRtcEngine* engine, const ApiCallParams* params);

// What a trigger made now decides before it would deliver: `code` is its answer, and `deliver` says whether it
// would reach an observer (code 0, or -7 for a spectrum event only the player's observer would get). A code
// that ends the trigger (-10086, -7, -1, -2) comes with the record the trigger writes, and nothing is invoked.
// The observers are looked up holding `registrations`; unless `mayWait`, only if it is free at once: when it
// is not, whether anything is registered is left to the delivery (code 0, `deliver`).
struct TriggerCheck {
  int32_t code;
  bool deliver;
};
TriggerCheck checkTrigger(FakeIRtcEngine* engine, const ApiCallParams* params, bool withArguments,
                          std::recursive_mutex& registrations, bool mayWait);

// Fires a trigger that checkTrigger let through, later: looks the observers up again (holding `registrations`,
// released before any callback runs) and runs the event as dispatchTriggerEvent (or ...WithArguments) does.
int32_t deliverCheckedTrigger(FakeIRtcEngine& engine, const char* event, const char* data, bool withArguments,
                              std::recursive_mutex& registrations);

// What firing `event` with `arguments` (a JSON object) would refuse, worded as the trigger's record words it;
// nothing when the event would take them (or is unknown). Invokes nothing and writes no record.
std::optional<std::string> argumentsRefusal(std::string_view event, const nlohmann::json& arguments);

// The event's family, slot and parameters with their types and fixed values; nothing for an unknown event.
std::optional<nlohmann::json> describeTriggerEvent(std::string_view event);

struct TriggerFamilyEvents {
  std::string_view prefix;
  std::vector<std::string_view> events;  // sorted
};

// Every family in the order its prefix is tested, with the event names its shared trigger table holds.
// Writes no log record.
std::vector<TriggerFamilyEvents> listTriggerFamilies();

}  // namespace tevra::rtc

/*
 * Copies the dispatcher's trigger tables into strings of its own and answers questions about event
 * names: which begin with a prefix, how many there are, whether a name is known and which known
 * one lies closest. Nothing is cached: a caller builds the family list once and hands it to each
 * query, and a list obtained elsewhere serves as well. The exact lookup needs every family's
 * events sorted, an order that copying and filtering both keep. What an event must forward is
 * worked out from the small exception tables here, not asked of the library.
 */
#include "tools/event_catalog.h"

#include <algorithm>
#include <utility>

#include "debug/closest_name.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace kest::tool {
namespace {

// The engine event handler interface has no callback for these two: the trigger delivers nothing.
constexpr std::string_view kEventsWithoutCallback[] = {
    "RtcEngineEventHandler_onFacePositionChanged",
    "RtcEngineEventHandler_onPermissionGranted",
};

// The extended engine family's query is the base interface's own callback, which the forwarder can only
// report under the base family's name.
constexpr std::pair<std::string_view, std::string_view> kEventsForwardedUnderAnotherName[] = {
    {"RtcEngineEventHandlerEx_eventHandlerType", "RtcEngineEventHandler_eventHandlerType"},
};

// Spectrum events go to the current player's observer and then to the engine's: two forwards when both
// are registered.
constexpr std::string_view kSpectrumPrefix = "AudioSpectrumObserver_";
constexpr std::size_t kSpectrumForwards = 2;

// substr cuts its length to what the text has, so a text shorter than the prefix compares unequal
// instead of failing, and an empty prefix matches every text.
bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}


}  // namespace

std::vector<EventFamily> eventFamilies() {
  std::vector<EventFamily> families;
  for (const tevra::rtc::TriggerFamilyEvents& listed : tevra::rtc::listTriggerFamilies()) {
    // The iterator pair copies the names in table order; isKnownEvent searches on that order.
    EventFamily family{std::string(listed.prefix), {listed.events.begin(), listed.events.end()}};
    families.push_back(std::move(family));
  }
  return families;
}

std::size_t eventCount(const std::vector<EventFamily>& families) {
  std::size_t count = 0;
  for (const EventFamily& family : families) count += family.events.size();
  return count;
}

std::vector<EventFamily> eventsBeginningWith(const std::vector<EventFamily>& families,
                                             std::string_view prefix) {
  std::vector<EventFamily> matching;
  for (const EventFamily& family : families) {
    EventFamily kept{family.prefix, {}};
    // copy_if keeps the order, so the reduced list can still be searched by isKnownEvent.
    std::copy_if(family.events.begin(), family.events.end(), std::back_inserter(kept.events),
                 [&](const std::string& event) { return beginsWith(event, prefix); });
    if (!kept.events.empty()) matching.push_back(std::move(kept));
  }
  return matching;
}

ExpectedForwards expectedForwards(std::string_view event) {
  ExpectedForwards expected{std::string(event), 1};
  // Name and count are settled independently: the renamed event still counts one forward, and a
  // spectrum event keeps its own name with a count of 2.
  for (const auto& [fired, forwarded] : kEventsForwardedUnderAnotherName) {
    if (event == fired) expected.name = forwarded;
  }
  if (std::find(std::begin(kEventsWithoutCallback), std::end(kEventsWithoutCallback), event) !=
      std::end(kEventsWithoutCallback)) {
    expected.count = 0;
  } else if (beginsWith(event, kSpectrumPrefix)) {
    expected.count = kSpectrumForwards;
  }
  return expected;
}

std::optional<std::string> closestName(const std::vector<std::string>& names, std::string_view name) {
  // The qualification matters: unqualified, the name would find this namespace's function, which
  // takes strings and not views.
  return kest::closestName(std::vector<std::string_view>(names.begin(), names.end()), name);
}

std::optional<std::string> closestEvent(const std::vector<EventFamily>& families, std::string_view name) {
  // All families go into one list, so the suggestion is the closest name overall and not the first
  // family's best.
  std::vector<std::string> events;
  for (const EventFamily& family : families)
    events.insert(events.end(), family.events.begin(), family.events.end());
  return closestName(events, name);
}

bool isKnownEvent(const std::vector<EventFamily>& families, std::string_view name) {
  return std::any_of(families.begin(), families.end(), [&](const EventFamily& family) {
    return std::binary_search(family.events.begin(), family.events.end(), name);
  });
}

std::string unknownEventMessage(const std::vector<EventFamily>& families, std::string_view name) {
  std::string message = "unknown event '" + std::string(name) + "'";
  // With no name near enough the message simply leaves the suggestion out.
  if (const auto close = closestEvent(families, name)) message += " (did you mean '" + *close + "'?)";
  return message + "; 'kest-trigger events' lists every event";
}

}  // namespace kest::tool

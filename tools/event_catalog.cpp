#include "tools/event_catalog.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <utility>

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

// Further than this many single-letter edits, a name is not taken for a misspelling.
constexpr std::size_t kMaxSuggestionEdits = 3;

bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Case-insensitive edit distance: a wrong letter case counts as no edit.
std::size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<std::size_t> previous(to.size() + 1);
  std::iota(previous.begin(), previous.end(), 0);
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const bool same = std::tolower(static_cast<unsigned char>(from[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(to[j - 1]));
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  return previous[to.size()];
}

}  // namespace

std::vector<EventFamily> eventFamilies() {
  std::vector<EventFamily> families;
  for (const tevra::rtc::TriggerFamilyEvents& listed : tevra::rtc::listTriggerFamilies()) {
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
    std::copy_if(family.events.begin(), family.events.end(), std::back_inserter(kept.events),
                 [&](const std::string& event) { return beginsWith(event, prefix); });
    if (!kept.events.empty()) matching.push_back(std::move(kept));
  }
  return matching;
}

ExpectedForwards expectedForwards(std::string_view event) {
  ExpectedForwards expected{std::string(event), 1};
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
  const std::size_t edits = std::min(kMaxSuggestionEdits, std::max<std::size_t>(1, name.size() / 3));
  std::optional<std::string> best;
  std::size_t bestDistance = edits + 1;
  for (const std::string& candidate : names) {
    const std::size_t distance = editDistance(name, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

std::optional<std::string> closestEvent(const std::vector<EventFamily>& families, std::string_view name) {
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
  if (const auto close = closestEvent(families, name)) message += " (did you mean '" + *close + "'?)";
  return message + "; 'kest-trigger events' lists every event";
}

}  // namespace kest::tool

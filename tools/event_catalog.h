// The events the library knows, read from its trigger tables (the tool's only look inside the library),
// and what firing each one must forward to the binding layer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kest::tool {

struct EventFamily {
  std::string prefix;
  std::vector<std::string> events;  // sorted
};

// Every family in the order the dispatcher tests its prefix, with the events of its trigger table.
std::vector<EventFamily> eventFamilies();

std::size_t eventCount(const std::vector<EventFamily>& families);

// The families reduced to the events whose names begin with `prefix`; families left empty are dropped.
std::vector<EventFamily> eventsBeginningWith(const std::vector<EventFamily>& families,
                                             std::string_view prefix);

// What the stand-in forwards when `event` is fired with every family registered: `count` events, each
// named `name`.
struct ExpectedForwards {
  std::string name;
  std::size_t count;
};
ExpectedForwards expectedForwards(std::string_view event);

// The one of `names` closest to a misspelt `name` (letter case aside), if one is within a few edits: at most
// a third of the name's letters, and three.
std::optional<std::string> closestName(const std::vector<std::string>& names, std::string_view name);

// A known event close to a misspelt `name`, if there is one.
std::optional<std::string> closestEvent(const std::vector<EventFamily>& families, std::string_view name);

bool isKnownEvent(const std::vector<EventFamily>& families, std::string_view name);

// "unknown event 'X' (did you mean 'Y'?); ...": what `fire` and `run` say about a name no family knows.
std::string unknownEventMessage(const std::vector<EventFamily>& families, std::string_view name);

}  // namespace kest::tool

// Arguments that give every parameter and record field an event lets a test choose a value of its own, read
// from the event's description, and the check that a binding layer forwarded exactly those values. With
// every value distinct, two parameters of one type swapped, or one read from the wrong place, show.
#pragma once

#include <string>

#include "tools/tool_session.h"

namespace kest::tool {

struct DistinctArguments {
  Json arguments;  // for the trigger with arguments
  Json expected;   // what a forwarder must report under the key names: counts and lengths included
};

// `description` is KestDescribeEventJson's. Integers and texts come from one counter, within each type's
// range; a bool is the opposite of its fixed value; an array gets two elements, a buffer a few bytes.
DistinctArguments distinctArguments(const Json& description);

// What the stand-in's forwarder reports for an event fired with `arguments` (as the trigger with arguments
// takes them), under the parameters' names: buffers as their length and first bytes, the counts and lengths
// that follow arrays and buffers added.
Json forwardedArguments(const Json& description, Json arguments);

// Empty when `forwarded` holds every member of `expected` with the same value (objects compared member by
// member, so a forwarder may report more); else where the first difference is.
std::string firstDifference(const Json& expected, const Json& forwarded);

}  // namespace kest::tool

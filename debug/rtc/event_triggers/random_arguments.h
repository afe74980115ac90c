// Events with arguments nobody chose: every settable parameter and field of an event drawn from its
// description, at the edges of its type as often as in between, for finding what a binding layer does with
// values its tests never name. Deterministic: the same seed and index give the same event and arguments on
// every machine and in every process.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tevra::rtc {

// Longest text and buffer drawn, in bytes; most arrays of records hold at most kMostRandomElements.
inline constexpr std::size_t kLongestRandomBytes = 64 * 1024;
inline constexpr std::size_t kMostRandomElements = 64;

// Arguments for the event `description` (describeTriggerEvent's) describes, for the trigger with arguments:
// every settable parameter and record field, each drawn from `seed`. Integers are their type's least and
// greatest values, 0, -1, 1 or any in between; floating-point values 0, -0, negative, the type's largest,
// smallest normal and smallest denormal, or any finite value (a float's exactly representable as one); texts
// empty, 64 KiB long, multi-byte UTF-8, full of quotes, backslashes and control characters, or short (a
// character array's within its capacity, never cut inside a character); arrays of records empty, of one or
// of up to 64; buffers empty, of a few bytes (byte values, any of 0..255) or long (up to 64 KiB, as a string of
// their bytes); bools either. A count or length follows its array or buffer and is not drawn.
nlohmann::json randomArguments(const nlohmann::json& description, uint64_t seed);

// The `index`-th event of the sequence `seed` draws: the events whose names start with `prefix`, in the order
// the event list gives them, again and again, each with randomArguments. {"event":NAME,"args":{...}}; nothing
// when no event name starts with `prefix`.
std::optional<nlohmann::json> randomEvent(uint64_t seed, uint64_t index, std::string_view prefix);

}  // namespace tevra::rtc

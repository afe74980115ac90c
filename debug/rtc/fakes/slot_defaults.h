// The answer a fake gives from a slot it does not override, by result type: nothing, zero, a null pointer,
// false, the empty text (never null) or an empty holder.
//
// Interfaces with many slots list their operations once, in slot order, in a slot list file
// (debug/rtc/sdk/*_slots.inc) of lines
//   TEVRA_SLOT(slot, Result, name, (parameters))
//   TEVRA_STRING_SLOT(slot, name)          // int name(util::StringHolder& value): hands out a string
// The interface expands the list into pure virtual operations; its `...Internal` fake expands the same list
// into default bodies (slot_defaults_begin.inc / slot_defaults_end.inc), so a signature is written once.
#pragma once

#include <type_traits>

namespace tevra::fakes {

template <class Result>
Result zeroAnswer() {
  if constexpr (std::is_void_v<Result>) {
    return;
  } else if constexpr (std::is_same_v<Result, const char*>) {
    return "";
  } else {
    return Result{};
  }
}

}  // namespace tevra::fakes

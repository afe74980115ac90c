// Reaching virtual slots the way a binding layer compiled against other headers would: by vtable index.
//
// Under the Itanium C++ ABI a pointer to a virtual member function holds its vtable byte offset plus one,
// and a virtual destructor takes two vtable entries where the interface tables count one slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kest::test {

// The vtable entry a virtual member function occupies.
template <class MemberFunction>
std::ptrdiff_t vtableEntry(MemberFunction function) {
  static_assert(sizeof(MemberFunction) == 2 * sizeof(void*), "expected an Itanium member function pointer");
  std::uintptr_t raw = 0;
  std::memcpy(&raw, &function, sizeof raw);
  return static_cast<std::ptrdiff_t>((raw - 1) / sizeof(void*));
}

// Slot numbering counts the destructor once: entries after it are one higher than their slot.
inline std::ptrdiff_t slotOfEntry(std::ptrdiff_t entry, std::ptrdiff_t destructorSlot) {
  return destructorSlot >= 0 && entry > destructorSlot ? entry - 1 : entry;
}
inline std::ptrdiff_t entryOfSlot(std::ptrdiff_t slot, std::ptrdiff_t destructorSlot) {
  return destructorSlot >= 0 && slot > destructorSlot ? slot + 1 : slot;
}

template <class MemberFunction>
std::ptrdiff_t slotOf(MemberFunction function, std::ptrdiff_t destructorSlot) {
  return slotOfEntry(vtableEntry(function), destructorSlot);
}

// Calls vtable entry `entry` of `object` as a function taking the object first, then `args`.
template <class Result, class... Args>
Result callEntry(void* object, std::ptrdiff_t entry, Args... args) {
  using Function = Result (*)(void*, Args...);
  void** vtable = *static_cast<void***>(object);
  return reinterpret_cast<Function>(vtable[entry])(object, args...);
}

}  // namespace kest::test

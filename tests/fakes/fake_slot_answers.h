// Checks shared by the tests of the engine's small fakes: where the rows of a slot list really stand, and
// what every slot of a fake answers when it is called as a binding layer calls it, by vtable index.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "debug/rtc/sdk/ref_count.h"
#include "tests/vtable.h"

namespace kest::test {

// An operation, the slot it should stand at, and the slot the compiler gave it.
struct SlotRow {
  const char* name;
  std::ptrdiff_t expected;
  std::ptrdiff_t real;
};

inline void expectNamedSlots(const std::vector<SlotRow>& rows) {
  for (const SlotRow& row : rows) EXPECT_EQ(row.real, row.expected) << row.name;
}

// A slot list is right when its rows stand at consecutive slots from `first` to `last` and every row's
// slot column is where its operation really sits.
inline void expectListedSlots(const std::vector<SlotRow>& rows, std::ptrdiff_t first, std::ptrdiff_t last) {
  ASSERT_EQ(static_cast<std::ptrdiff_t>(rows.size()), last - first + 1) << "rows missing or extra";
  std::ptrdiff_t next = first;
  for (const SlotRow& row : rows) {
    EXPECT_EQ(row.expected, next) << row.name << " breaks the order of the list";
    EXPECT_EQ(row.real, row.expected) << row.name;
    ++next;
  }
}

enum class Answer {
  kNothing,    // returns nothing and leaves the object as it was
  kZero,       // a signed 32-bit 0
  kOne,        // a signed 32-bit 1
  kFalse,      // a bool false
  kNull,       // a null pointer
  kNewObject,  // a pointer to an object the call made
  kCustom,     // the row's own check decides
};

using AnswerCheck = void (*)(void* object, std::ptrdiff_t entry);

// Slots `first` to `last` all give `answer`.
struct SlotAnswer {
  std::ptrdiff_t first;
  std::ptrdiff_t last;
  Answer answer;
  AnswerCheck check = nullptr;
};

// The slots a table must cover, from the first to the last operation, and where the destructor sits (it is
// never called).
struct SlotLayout {
  std::ptrdiff_t first;
  std::ptrdiff_t last;
  std::ptrdiff_t destructor;
};

inline constexpr std::size_t kScratchBytes = 64;

// The one argument every slot is called with: zeroed memory, so that a slot writing through its first
// argument stays inside it. Slots that ignore their arguments ignore it too.
struct Scratch {
  alignas(std::max_align_t) unsigned char bytes[kScratchBytes];
};

inline void expectAnswer(void* object, std::size_t objectSize, std::ptrdiff_t entry, const SlotAnswer& row) {
  Scratch scratch{};
  void* argument = &scratch;
  switch (row.answer) {
    case Answer::kNothing: {
      std::vector<unsigned char> before(objectSize);
      std::memcpy(before.data(), object, objectSize);
      callEntry<void>(object, entry, argument);
      EXPECT_EQ(std::memcmp(before.data(), object, objectSize), 0) << "the object changed";
      break;
    }
    case Answer::kZero:
      EXPECT_EQ(callEntry<int32_t>(object, entry, argument), 0);
      break;
    case Answer::kOne:
      EXPECT_EQ(callEntry<int32_t>(object, entry, argument), 1);
      break;
    case Answer::kFalse:
      EXPECT_FALSE(callEntry<bool>(object, entry, argument));
      break;
    case Answer::kNull:
      EXPECT_EQ(callEntry<void*>(object, entry, argument), nullptr);
      break;
    case Answer::kNewObject:
      EXPECT_NE(callEntry<void*>(object, entry, argument), nullptr);
      break;
    case Answer::kCustom:
      ASSERT_NE(row.check, nullptr);
      row.check(object, entry);
      break;
  }
}

// Calls every slot of `layout` on a fresh `Object` and checks the table's answer. The table lists the
// slots in order, each once, skipping the destructor.
template <class Object>
void expectSlotAnswers(const SlotLayout& layout, const std::vector<SlotAnswer>& table) {
  std::ptrdiff_t next = layout.first;
  for (const SlotAnswer& row : table) {
    if (next == layout.destructor) ++next;
    ASSERT_EQ(row.first, next) << "the table must list every slot once, in order";
    ASSERT_LE(row.first, row.last);
    ASSERT_FALSE(row.first <= layout.destructor && layout.destructor <= row.last)
        << "the destructor is no row";
    for (std::ptrdiff_t slot = row.first; slot <= row.last; ++slot) {
      SCOPED_TRACE(testing::Message() << "slot " << slot);
      Object object;
      expectAnswer(&object, sizeof object, entryOfSlot(slot, layout.destructor), row);
    }
    next = row.last + 1;
  }
  EXPECT_EQ(next, layout.last + 1) << "the table must reach the last slot";
}

// Gives the pure reference operations of a defaults class bodies, so that its other slots can be called.
template <class Defaults>
class WithReferenceBodies : public Defaults {
 public:
  void addReference() override {}
  int32_t releaseReference() override { return 0; }
  bool hasReferences() override { return false; }
};

inline constexpr int kRepeatedCalls = 5;

// An uncounted fake answers 1 to every release and is never freed by one, however many holders come and
// go: the owner's delete at the end is the only one (a sanitizer run reports any other).
template <class Object>
void expectReleaseNeverFrees() {
  auto object = std::make_unique<Object>();
  for (int call = 0; call < kRepeatedCalls; ++call)
    EXPECT_EQ(object->releaseReference(), 1) << "call " << call;
  {
    tevra::RefHolder<Object> first(object.get());
    tevra::RefHolder<Object> second = first;
    second = nullptr;
  }
  object->addReference();
  EXPECT_FALSE(object->hasReferences());
  EXPECT_EQ(object->releaseReference(), 1);
}

}  // namespace kest::test

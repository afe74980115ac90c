/*
 * Checks the recorder fakes from two sides: where operations stand in the vtable, and what comes
 * back when they are called there by index. Positions measured from member pointers are compared
 * with written slot numbers and with the rows of an included list. Shared helpers then call ranges
 * of slots on both fake classes and compare the answers with a table. The fixture registers and
 * reads observers through raw slots, so it depends on the same slot numbers the first tests pin
 * down.
 */
#include "debug/rtc/fakes/fake_imedia_recorder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::rtc {
namespace {

using kest::test::Answer;
using kest::test::callEntry;
using kest::test::entryOfSlot;
using kest::test::slotOf;

// Under the Itanium C++ ABI a virtual destructor fills two vtable entries, while it counts as one
// slot here. Slots behind it therefore sit one entry further on: slot 4 is entry 5.
constexpr std::ptrdiff_t kDestructorSlot = 3;
constexpr std::ptrdiff_t kSetObserverSlot = 4;
constexpr std::ptrdiff_t kGetObserverSlot = 7;

TEST(FakeIMediaRecorderSlots, NamedOperationsStandAtTheirSlots) {
  kest::test::expectNamedSlots({
      {"addReference", 0, slotOf(&IMediaRecorder::addReference, kDestructorSlot)},
      {"releaseReference", 1, slotOf(&IMediaRecorder::releaseReference, kDestructorSlot)},
      {"hasReferences", 2, slotOf(&IMediaRecorder::hasReferences, kDestructorSlot)},
      {"setMediaRecorderObserver", 4, slotOf(&IMediaRecorder::setMediaRecorderObserver, kDestructorSlot)},
      {"getMediaRecorderObserver", 7, slotOf(&FakeIMediaRecorder::getMediaRecorderObserver, kDestructorSlot)},
  });
}

TEST(FakeIMediaRecorderSlots, EveryListedRowStandsAtItsSlot) {
// Each row of the included list becomes a name, its written slot and its measured slot. The result
// type and parameters are dropped.
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IMediaRecorder::name, kDestructorSlot)},
  const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/imedia_recorder_slots.inc"
  };
#undef TEVRA_SLOT
  kest::test::expectListedSlots(rows, 4, 6);
}

TEST(FakeIMediaRecorderDefaults, EverySlotAnswersItsDefault) {
  // Ranges include both ends. Slot 3 has no row because calling the destructor would end the
  // object under test.
  const std::vector<kest::test::SlotAnswer> internalAnswers = {
      {0, 0, Answer::kNothing},
      {1, 1, Answer::kOne},
      {2, 2, Answer::kFalse},
      {4, 6, Answer::kZero},
  };
  {
    SCOPED_TRACE("FakeIMediaRecorderInternal");
    kest::test::expectSlotAnswers<FakeIMediaRecorderInternal>({0, 6, kDestructorSlot}, internalAnswers);
  }
  {
    // A fresh recorder has no observer to hand out.
    SCOPED_TRACE("FakeIMediaRecorder");
    std::vector<kest::test::SlotAnswer> answers = internalAnswers;
    // The interface list ends at slot 6, so the getter's row goes into a copy and the internal
    // class keeps its shorter table.
    answers.push_back({7, 7, Answer::kNull});
    kest::test::expectSlotAnswers<FakeIMediaRecorder>({0, 7, kDestructorSlot}, answers);
  }
}

TEST(FakeIMediaRecorderReferences, ReleaseAnswersOneAndNeverFrees) {
  {
    SCOPED_TRACE("FakeIMediaRecorderInternal");
    kest::test::expectReleaseNeverFrees<FakeIMediaRecorderInternal>();
  }
  {
    SCOPED_TRACE("FakeIMediaRecorder");
    kest::test::expectReleaseNeverFrees<FakeIMediaRecorder>();
  }
}

// Calls the recorder by slot, as the binding layer and the trigger dispatcher do.
class FakeIMediaRecorderObserver : public testing::Test {
 protected:
  int32_t registerObserver(void* observer) {
    return callEntry<int32_t>(&recorder_, entryOfSlot(kSetObserverSlot, kDestructorSlot), observer);
  }
  void* registeredObserver() {
    return callEntry<void*>(&recorder_, entryOfSlot(kGetObserverSlot, kDestructorSlot));
  }

  FakeIMediaRecorder recorder_;
  // Stand-ins for observers: the recorder only stores and returns the pointers.
  int first_ = 0;
  int second_ = 0;
};

TEST_F(FakeIMediaRecorderObserver, KeepsTheLatestRegistrationAndNullEmptiesIt) {
  ASSERT_EQ(registerObserver(&first_), 0);
  EXPECT_EQ(registeredObserver(), &first_);
  ASSERT_EQ(registerObserver(&second_), 0);
  EXPECT_EQ(registeredObserver(), &second_);
  ASSERT_EQ(registerObserver(nullptr), 0);
  EXPECT_EQ(registeredObserver(), nullptr);
}

TEST_F(FakeIMediaRecorderObserver, ReleasingTheRecorderKeepsItsObserver) {
  ASSERT_EQ(registerObserver(&first_), 0);
  {
    // The explicit release comes on top of the holder's own at the end of the block. The recorder
    // is a fixture member, so freeing it on either one would break the read below.
    RefHolder<IMediaRecorder> holder(&recorder_);
    EXPECT_EQ(holder->releaseReference(), 1);
  }
  EXPECT_EQ(registeredObserver(), &first_);
}

}  // namespace
}  // namespace tevra::rtc

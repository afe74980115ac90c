/*
 * Checks that a fake media engine keeps the vtable layout its callers depend on and gives a fixed
 * answer at each slot. The slot tests tie method names to slot numbers, and the later tests then
 * call the engine by number through its vtable. The default tests state the answer of every slot
 * except the destructor, for the internal defaults and for the full fake. The registration tests
 * share one table that pairs a set slot with its getter slot, and check that a pointer comes back
 * from its own getter alone.
 */
#include "debug/rtc/fakes/fake_imedia_engine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::media {
namespace {

using kest::test::Answer;
using kest::test::callEntry;
using kest::test::entryOfSlot;
using kest::test::slotOf;

// Slot numbers count the destructor once although it takes two vtable entries, so slotOf and
// entryOfSlot need its position to convert: slot 19 is entry 19, but slot 21 is entry 22.
constexpr std::ptrdiff_t kDestructorSlot = 20;

TEST(FakeIMediaEngineSlots, NamedOperationsStandAtTheirSlots) {
  kest::test::expectNamedSlots({
      {"setAudioFrameObserver", 0, slotOf(&IMediaEngine::setAudioFrameObserver, kDestructorSlot)},
      {"setVideoFrameObserver", 1, slotOf(&IMediaEngine::setVideoFrameObserver, kDestructorSlot)},
      {"setVideoEncodedFrameObserver", 2,
       slotOf(&IMediaEngine::setVideoEncodedFrameObserver, kDestructorSlot)},
      {"setFaceInfoObserver", 3, slotOf(&IMediaEngine::setFaceInfoObserver, kDestructorSlot)},
      {"openCustomAudioTrack", 8, slotOf(&IMediaEngine::openCustomAudioTrack, kDestructorSlot)},
      {"release", 19, slotOf(&IMediaEngine::release, kDestructorSlot)},
      // After the destructor's two entries: they prove it sits at slot 20.
      {"getAudioFrameObserver", 21, slotOf(&FakeIMediaEngine::getAudioFrameObserver, kDestructorSlot)},
      {"getVideoEncodedFrameObserver", 22,
       slotOf(&FakeIMediaEngine::getVideoEncodedFrameObserver, kDestructorSlot)},
      {"getFaceInfoObserver", 23, slotOf(&FakeIMediaEngine::getFaceInfoObserver, kDestructorSlot)},
      {"getVideoFrameObserver", 24, slotOf(&FakeIMediaEngine::getVideoFrameObserver, kDestructorSlot)},
  });
}

TEST(FakeIMediaEngineSlots, EveryListedRowStandsAtItsSlot) {
// Turns each row of the list into a SlotRow: the one for slot 8 gives the text
// openCustomAudioTrack, the number 8 and the slot computed from the method pointer. Result and
// parameters go unused, which works only while no listed name is overloaded.
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IMediaEngine::name, kDestructorSlot)},
  const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/imedia_engine_slots.inc"
  };
#undef TEVRA_SLOT
  // The list stops right before the destructor, so the fake's own getters at 21 to 24 are covered
  // by the named rows alone.
  kest::test::expectListedSlots(rows, 0, 19);
}

TEST(FakeIMediaEngineDefaults, EverySlotAnswersItsDefault) {
  const std::vector<kest::test::SlotAnswer> internalAnswers = {
      {0, 18, Answer::kZero},
      {19, 19, Answer::kNothing},
  };
  // Slot 8 tells the two apart; a fresh engine's getters find nothing registered.
  const std::vector<kest::test::SlotAnswer> fakeAnswers = {
      {0, 7, Answer::kZero},      {8, 8, Answer::kOne},    {9, 18, Answer::kZero},
      {19, 19, Answer::kNothing}, {21, 24, Answer::kNull},
  };
  {
    SCOPED_TRACE("FakeIMediaEngineInternal");
    kest::test::expectSlotAnswers<FakeIMediaEngineInternal>({0, 19, kDestructorSlot}, internalAnswers);
  }
  {
    SCOPED_TRACE("FakeIMediaEngine");
    // The layout runs to 24 because the getters follow the destructor; slot 20 itself has no
    // answer row.
    kest::test::expectSlotAnswers<FakeIMediaEngine>({0, 24, kDestructorSlot}, fakeAnswers);
  }
}

// A registration slot and the getter slot that hands back what it stored.
struct Registration {
  // Becomes the test name suffix, so it must be unique and made of letters, digits or underscores.
  const char* observer;
  std::ptrdiff_t setSlot;
  std::ptrdiff_t getSlot;
};

// The getters do not follow the registration order.
const Registration kRegistrations[] = {
    {"AudioFrame", 0, 21},
    {"VideoFrame", 1, 24},
    {"VideoEncodedFrame", 2, 22},
    {"FaceInfo", 3, 23},
};
// These bounds must span every getSlot in the table, or the isolation test would miss a getter.
constexpr std::ptrdiff_t kFirstGetterSlot = 21;
constexpr std::ptrdiff_t kLastGetterSlot = 24;

// Calls the engine by slot, as the binding layer and the trigger dispatcher do.
class FakeIMediaEngineRegistration : public testing::TestWithParam<Registration> {
 protected:
  int32_t registerObserver(void* observer) {
    return callEntry<int32_t>(&engine_, entryOfSlot(GetParam().setSlot, kDestructorSlot), observer);
  }
  void* getter(std::ptrdiff_t slot) { return callEntry<void*>(&engine_, entryOfSlot(slot, kDestructorSlot)); }

  // GoogleTest builds a new fixture for each test, so no registration carries over.
  FakeIMediaEngine engine_;
  // Stand-ins for observers: the engine only stores and returns the pointers.
  int first_ = 0;
  int second_ = 0;
};

TEST_P(FakeIMediaEngineRegistration, OnlyItsOwnGetterHandsTheObserverBack) {
  ASSERT_EQ(registerObserver(&first_), 0);
  // For VideoFrame, slot 24 must give the pointer while 21, 22 and 23 must still give null.
  for (std::ptrdiff_t slot = kFirstGetterSlot; slot <= kLastGetterSlot; ++slot) {
    EXPECT_EQ(getter(slot), slot == GetParam().getSlot ? &first_ : nullptr) << "getter slot " << slot;
  }
}

TEST_P(FakeIMediaEngineRegistration, ALaterRegistrationReplacesTheObserverAndNullEmptiesIt) {
  ASSERT_EQ(registerObserver(&first_), 0);
  ASSERT_EQ(registerObserver(&second_), 0);
  EXPECT_EQ(getter(GetParam().getSlot), &second_);
  ASSERT_EQ(registerObserver(nullptr), 0);
  EXPECT_EQ(getter(GetParam().getSlot), nullptr);
}

// Registers all the observers before reading any, so a setter that overwrote another observer's
// field would be caught. Each array element supplies a distinct address.
TEST(FakeIMediaEngineRegistrations, AllFourObserversAreKeptApart) {
  FakeIMediaEngine engine;
  int observers[std::size(kRegistrations)] = {};
  for (std::size_t row = 0; row < std::size(kRegistrations); ++row) {
    const std::ptrdiff_t setEntry = entryOfSlot(kRegistrations[row].setSlot, kDestructorSlot);
    ASSERT_EQ(callEntry<int32_t>(&engine, setEntry, &observers[row]), 0);
  }
  for (std::size_t row = 0; row < std::size(kRegistrations); ++row) {
    const std::ptrdiff_t getEntry = entryOfSlot(kRegistrations[row].getSlot, kDestructorSlot);
    EXPECT_EQ(callEntry<void*>(&engine, getEntry), &observers[row]) << kRegistrations[row].observer;
  }
}

INSTANTIATE_TEST_SUITE_P(Observers, FakeIMediaEngineRegistration, testing::ValuesIn(kRegistrations),
                         [](const testing::TestParamInfo<Registration>& info) {
                           return std::string(info.param.observer);
                         });

}  // namespace
}  // namespace tevra::media

/*
 * Pins down the spatial audio fakes by vtable position as well as by name. Two tests tie member
 * functions to slot numbers through slotOf, first for a few names written by hand, then for the
 * rows generated from the slot lists. The remaining tests turn to the fakes themselves: what their
 * slots answer, which of them can be instantiated, and what a release does.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <vector>

#include "debug/rtc/fakes/fake_ilocal_spatial_audio_engine.h"
#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::rtc {
namespace {

using kest::test::Answer;
using kest::test::slotOf;

// Fills the gap between hasReferences at 2 and clearScene at 4. In the Itanium C++ ABI a virtual
// destructor takes two vtable entries, so functions after it sit one entry beyond their slot
// number, and the helpers need to know where that shift begins.
constexpr std::ptrdiff_t kDestructorSlot = 3;

TEST(FakeSpatialAudioSlots, NamedOperationsStandAtTheirSlots) {
  // These numbers do not come from the slot lists, so an interface and its list that shift
  // together still fail here.
  kest::test::expectNamedSlots({
      {"addReference", 0, slotOf(&ILocalSpatialAudioEngine::addReference, kDestructorSlot)},
      {"releaseReference", 1, slotOf(&ILocalSpatialAudioEngine::releaseReference, kDestructorSlot)},
      {"hasReferences", 2, slotOf(&ILocalSpatialAudioEngine::hasReferences, kDestructorSlot)},
      {"clearScene", 4, slotOf(&IBaseSpatialAudioEngine::clearScene, kDestructorSlot)},
      {"silenceRemoteVoice", 16, slotOf(&IBaseSpatialAudioEngine::silenceRemoteVoice, kDestructorSlot)},
      {"prepare", 17, slotOf(&ILocalSpatialAudioEngine::prepare, kDestructorSlot)},
      {"setRemoteUserFalloff", 24, slotOf(&ILocalSpatialAudioEngine::setRemoteUserFalloff, kDestructorSlot)},
  });
}

TEST(FakeSpatialAudioSlots, EveryListedRowStandsAtItsSlot) {
  {
    SCOPED_TRACE("IBaseSpatialAudioEngine");
// Turns a list row into a SlotRow initializer and drops Result and parameters: the row for
// clearScene becomes its name as text, 4, and the slotOf of its address.
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IBaseSpatialAudioEngine::name, kDestructorSlot)},
    const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/ibase_spatial_audio_engine_slots.inc"
    };
#undef TEVRA_SLOT
    kest::test::expectListedSlots(rows, 4, 16);
  }
  {
    SCOPED_TRACE("ILocalSpatialAudioEngine");
// The macro is defined anew because the included rows must now resolve their names in the derived
// interface.
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&ILocalSpatialAudioEngine::name, kDestructorSlot)},
    const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/ilocal_spatial_audio_engine_slots.inc"
    };
#undef TEVRA_SLOT
    kest::test::expectListedSlots(rows, 17, 24);
  }
}

TEST(FakeSpatialAudioDefaults, EverySlotAnswersItsDefault) {
  const std::vector<kest::test::SlotAnswer> internalAnswers = {
      {4, 4, Answer::kNothing},
      {5, 24, Answer::kZero},
  };
  // Slot 3 is left out of the answers because it is the destructor; the ranges go from 2 straight
  // to 4.
  std::vector<kest::test::SlotAnswer> fakeAnswers = {
      {0, 0, Answer::kNothing},
      {1, 1, Answer::kOne},
      {2, 2, Answer::kFalse},
  };
  fakeAnswers.insert(fakeAnswers.end(), internalAnswers.begin(), internalAnswers.end());
  {
    // The bare defaults leave the reference operations pure: the test gives them bodies.
    SCOPED_TRACE("FakeILocalSpatialAudioEngineInternal");
    kest::test::expectSlotAnswers<kest::test::WithReferenceBodies<FakeILocalSpatialAudioEngineInternal>>(
        {4, 24, kDestructorSlot}, internalAnswers);
  }
  {
    SCOPED_TRACE("FakeILocalSpatialAudioEngine");
    kest::test::expectSlotAnswers<FakeILocalSpatialAudioEngine>({0, 24, kDestructorSlot}, fakeAnswers);
  }
}

TEST(FakeSpatialAudioDefaults, OnlyTheFakeThatCountsNothingCanBeCreated) {
  EXPECT_TRUE(std::is_abstract_v<FakeILocalSpatialAudioEngineInternal>);
  EXPECT_FALSE(std::is_abstract_v<FakeILocalSpatialAudioEngine>);
}

TEST(FakeSpatialAudioReferences, ReleaseAnswersOneAndNeverFrees) {
  kest::test::expectReleaseNeverFrees<FakeILocalSpatialAudioEngine>();
}

}  // namespace
}  // namespace tevra::rtc

/*
 * Checks that the parameter object's operations stand at vtable slots 0 to 16, in front of the
 * destructor, and that its defaults answer nothing for release and zero for the rest.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "debug/rtc/fakes/fake_itevra_parameter.h"
#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::base {
namespace {

using kest::test::Answer;
using kest::test::slotOf;

constexpr std::ptrdiff_t kDestructorSlot = 17;

// A virtual operation after the parameter object's own shows where its destructor ends.
class ParameterProbe : public FakeITevraParameterInternal {
 public:
  // Being the first new virtual function, it gets the entry right behind the inherited ones.
  virtual void probe() {}
};

TEST(FakeITevraParameterSlots, NamedOperationsStandAtTheirSlots) {
  kest::test::expectNamedSlots({
      {"release", 0, slotOf(&ITevraParameter::release, kDestructorSlot)},
      {"storeFlag", 1, slotOf(&ITevraParameter::storeFlag, kDestructorSlot)},
      {"freezeKey", 16, slotOf(&ITevraParameter::freezeKey, kDestructorSlot)},
      // The destructor's two entries come last, at slot 17.
      {"first slot after the parameter object's", 18, slotOf(&ParameterProbe::probe, kDestructorSlot)},
  });
}

TEST(FakeITevraParameterSlots, EveryListedRowStandsAtItsSlot) {
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&ITevraParameter::name, kDestructorSlot)},
  const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/itevra_parameter_slots.inc"
  };
#undef TEVRA_SLOT
  // Slots 0 to 16 require exactly 17 rows, in rising order.
  kest::test::expectListedSlots(rows, 0, 16);
}

TEST(FakeITevraParameterDefaults, EverySlotAnswersItsDefault) {
  const std::vector<kest::test::SlotAnswer> answers = {
      {0, 0, Answer::kNothing},
      {1, 16, Answer::kZero},
  };
  // The destructor at 17 lies just behind the tested range, so no row has to step around it.
  kest::test::expectSlotAnswers<FakeITevraParameterInternal>({0, 16, kDestructorSlot}, answers);
}

}  // namespace
}  // namespace tevra::base

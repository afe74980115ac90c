// A GoogleTest fixture over <kest/kest.hpp>. Installed as <kest/gtest.hpp>; link GTest yourself.
//
//   class BindingTest : public kest::testing::Test {};
//   TEST_F(BindingTest, JoinArrives) {
//     MyBinding binding(engine.get());               // the binding under test, on the debug engine
//     binding.initialize();
//     ASSERT_EQ(engine.trigger("RtcEngineEventHandler_onJoinChannelSuccess", {{"uid", 42}}).code,
//               kest::kDelivered);
//     EXPECT_EQ(events.last().args()["uid"], 42);
//   }
//
// Each test gets a new debug engine and an event recorder on the binding library's sink, and runs with
// poisoning on (kest::setPoison): a binding that reads what a callback was handed after the callback returned
// reads 0xDD bytes. A fixture that wants it off says so: `BindingTest() : Test(kest::testing::Poisoning::kOff)
// {}`. After each test the fixture turns poisoning off and calls KestReset (deliveries dropped, journal
// cleared, mocks removed, every registration of the fake engine cleared), and when the test failed it first
// prints the journal's last entries.
#ifndef KEST_GTEST_HPP_
#define KEST_GTEST_HPP_

#include <gtest/gtest.h>
#include <kest/kest.hpp>

#include <cstddef>
#include <iostream>

namespace kest::testing {

enum class Poisoning { kOn, kOff };

class Test : public ::testing::Test {
 protected:
  explicit Test(Poisoning poisoning = Poisoning::kOn) : poisoning_(poisoning) {}

  void SetUp() override { setPoison(poisoning_ == Poisoning::kOn); }

  void TearDown() override {
    if (HasFailure()) printJournalTail(std::cout);
    // Every test starts clean: nothing queued, the real clock, no journal, mocks or rules, no registrations,
    // nothing kept poisoned.
    KestSetDeliveryMode(KEST_DELIVER_ON_CALLER);
    KestSetClock(KEST_REAL_CLOCK);
    setPoison(false);
    KestReset();
  }

  // Writes the last `journalTail` journal entries, oldest first.
  void printJournalTail(std::ostream& out) const {
    const Journal now = journal();
    const std::size_t shown = now.entries.size() < journalTail ? now.entries.size() : journalTail;
    out << "kest journal, last " << shown << " of " << now.entries.size() << " entries";
    if (now.dropped > 0) out << " (" << now.dropped << " dropped before)";
    out << ":\n";
    for (std::size_t i = now.entries.size() - shown; i < now.entries.size(); ++i) {
      out << "  " << now.entries[i] << '\n';
    }
    if (!events.available()) out << "  (the binding library has no event sink: no event was recorded)\n";
  }

  // How many journal entries a failed test prints.
  std::size_t journalTail = 20;
  DebugEngine engine;
  EventRecorder events;

 private:
  Poisoning poisoning_;
};

}  // namespace kest::testing

#endif  // KEST_GTEST_HPP_

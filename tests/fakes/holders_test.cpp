// The reference holder, the string holder and the fixed string that the fakes hand out.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "debug/rtc/fakes/fake_string.h"
#include "debug/rtc/sdk/istring.h"
#include "debug/rtc/sdk/ref_count.h"
#include "tests/fakes/fake_irtc_engine_witnesses.h"
#include "tests/vtable.h"

namespace {

using kest::test::ReleaseCountingString;
using tevra::RefCountInterface;
using tevra::RefHolder;
using tevra::util::FakeString;
using tevra::util::IString;
using tevra::util::StringHolder;

// A counted object that writes every reference operation, with the count it leaves, to a shared journal,
// so that a test sees both the order of the operations and whether a count ever fell to zero.
class CountingObject : public RefCountInterface {
 public:
  // The journal is kept by reference and must outlive the object. Objects given the same vector
  // interleave their entries, which is what makes the order between a and b visible.
  CountingObject(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}

  // The increment comes before the call, so the entry shows the count after the operation: the
  // first add on a is written as "add a 1".
  void addReference() override { note("add", ++count); }
  int32_t releaseReference() override {
    note("release", --count);
    return count;
  }
  bool hasReferences() override { return count > 0; }

  // Starts at zero because no holder owns the object yet. Reaching zero again frees nothing, so a
  // test can still read the count after the last release.
  int32_t count = 0;

 private:
  void note(const char* operation, int32_t after) {
    journal_.push_back(std::string(operation) + " " + name_ + " " + std::to_string(after));
  }

  std::string name_;
  std::vector<std::string>& journal_;
};

using Holder = RefHolder<CountingObject>;

// The empty body is enough: the copy made for the parameter and its destruction are the two
// operations under test.
void takeByValue(Holder /*holder*/) {}

// One scenario and the exact journal it must leave. A plain function pointer means that the
// lambdas cannot capture; they work only on the two objects passed in.
struct RefHolderCase {
  const char* name;
  void (*run)(CountingObject& a, CountingObject& b);
  std::vector<std::string> journal;  // every operation on a and b, holders' destruction included
};

const RefHolderCase kRefHolderCases[] = {
    {"EmptyHoldersTouchNothing",
     [](CountingObject&, CountingObject&) {
       // Covers default construction, construction from null, and copying and assigning between
       // empty holders. A holder that called through its pointer without a null check would crash
       // here.
       Holder empty;
       Holder fromNull(nullptr);
       Holder copy(empty);
       copy = fromNull;
     },
     {}},
    {"TakingAPointerAddsOneReleasedAtTheEnd",
     [](CountingObject& a, CountingObject&) { Holder h(&a); },
     {"add a 1", "release a 0"}},
    {"CopyAddsAReference",
     [](CountingObject& a, CountingObject&) {
       Holder h(&a);
       // Locals are destroyed in reverse order, so copy releases first, taking the count from 2 to
       // 1, and h then takes it to 0.
       Holder copy(h);
       EXPECT_EQ(copy.get(), &a);
     },
     {"add a 1", "add a 2", "release a 1", "release a 0"}},
    {"CopyAssignmentTakesTheNewBeforeReleasingTheOld",
     [](CountingObject& a, CountingObject& b) {
       Holder h(&a);
       Holder g(&b);
       // The add on a must come before the release on b. Afterwards g and h both hold a, so the
       // end of the scope gives "release a 1" and "release a 0", with nothing more for b.
       g = h;
       EXPECT_EQ(g.get(), &a);
     },
     {"add a 1", "add b 1", "add a 2", "release b 0", "release a 1", "release a 0"}},
    {"AssigningAPointerTakesTheNewBeforeReleasingTheOld",
     [](CountingObject& a, CountingObject& b) {
       Holder h(&a);
       // The raw pointer gets a reference of its own from the holder: b goes to 1 before a drops
       // to 0.
       h = &b;
       EXPECT_EQ(h.get(), &b);
     },
     {"add a 1", "add b 1", "release a 0", "release b 0"}},
    {"AssigningTheHeldPointerNeverDropsTheCountToZero",
     [](CountingObject& a, CountingObject&) {
       Holder h(&a);
       // Adding first takes the count to 2 and back to 1. Releasing first would write "release a
       // 0", the point at which a counted object that frees itself would be gone while still held.
       h = &a;
       // Going through a reference assigns the holder to itself without a literal self-assignment,
       // which compilers may warn about.
       Holder& alias = h;
       h = alias;
       EXPECT_EQ(h.get(), &a);
     },
     {"add a 1", "add a 2", "release a 1", "add a 2", "release a 1", "release a 0"}},
    {"MoveConstructionTransfersTheReference",
     [](CountingObject& a, CountingObject&) {
       Holder h(&a);
       // The move leaves no journal entry: the single reference changes hands, and the emptied h
       // releases nothing when it is destroyed.
       Holder moved(std::move(h));
       EXPECT_EQ(h.get(), nullptr);  // NOLINT(bugprone-use-after-move): a moved-from holder is empty
       EXPECT_EQ(moved.get(), &a);
     },
     {"add a 1", "release a 0"}},
    {"MoveAssignmentReleasesOnlyTheOld",
     [](CountingObject& a, CountingObject& b) {
       Holder h(&a);
       Holder g(&b);
       // There is no second add for a, because g takes over the reference that h held; only b, the
       // old target of g, is released.
       g = std::move(h);
       EXPECT_EQ(h.get(), nullptr);  // NOLINT(bugprone-use-after-move)
       EXPECT_EQ(g.get(), &a);
     },
     {"add a 1", "add b 1", "release b 0", "release a 0"}},
    {"AssigningNullReleasesAndEmpties",
     [](CountingObject& a, CountingObject&) {
       Holder h(&a);
       h = nullptr;
       EXPECT_FALSE(h);
       // The holder is already empty, so this reset must add nothing; a second release would show
       // in the journal as "release a -1".
       h.reset(nullptr);
     },
     {"add a 1", "release a 0"}},
    {"ConvertingCopyToABaseHolderAddsAReference",
     [](CountingObject& a, CountingObject&) {
       Holder h(&a);
       // The two holders have different types but count on the same object, so the conversion
       // needs a reference of its own: the count goes to 2, and base gives its reference back
       // before h does.
       RefHolder<RefCountInterface> base(h);
       EXPECT_EQ(base.get(), &a);
     },
     {"add a 1", "add a 2", "release a 1", "release a 0"}},
    {"AByValueArgumentIsReleasedWhenTheCallEnds",
     [](CountingObject& a, CountingObject&) {
       Holder h(&a);
       takeByValue(h);
       // Checked while h is still alive: the parameter's reference is already gone and only that
       // of h remains.
       EXPECT_EQ(a.count, 1);
     },
     {"add a 1", "add a 2", "release a 1", "release a 0"}},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const RefHolderCase& row, std::ostream* out) { *out << row.name; }

class RefHolderTest : public testing::TestWithParam<RefHolderCase> {};

TEST_P(RefHolderTest, CountsEveryReference) {
  std::vector<std::string> journal;
  CountingObject a("a", journal);
  CountingObject b("b", journal);
  // The holders are locals of the lambda, so their destructors have run by the time this call
  // returns and the journal is complete.
  GetParam().run(a, b);
  EXPECT_EQ(journal, GetParam().journal);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(b.count, 0);
}

// The row names become part of the test names, so each must be unique and made of letters, digits
// and underscores, or GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Holders, RefHolderTest, testing::ValuesIn(kRefHolderCases),
                         [](const testing::TestParamInfo<RefHolderCase>& info) { return info.param.name; });

// A scenario for the string holder. Strings have no count to add to, so just the number of
// releases of each is expected.
struct StringHolderCase {
  const char* name;
  void (*run)(ReleaseCountingString& first, ReleaseCountingString& second);
  int firstReleases;  // after the holder is gone
  int secondReleases;
};

const StringHolderCase kStringHolderCases[] = {
    {"AnEmptyHolderReleasesNothing",
     [](ReleaseCountingString&, ReleaseCountingString&) {
       StringHolder holder;
       EXPECT_EQ(holder.get(), nullptr);
       // Asking an empty holder for its text answers null instead of calling through a null
       // string.
       EXPECT_EQ(holder.text(), nullptr);
     },
     0, 0},
    {"DestructionReleasesTheHeldString",
     [](ReleaseCountingString& first, ReleaseCountingString&) {
       StringHolder holder(&first);
       EXPECT_STREQ(holder.text(), "123");
     },
     1, 0},
    {"GivingTheHeldStringAgainReleasesNothing",
     [](ReleaseCountingString& first, ReleaseCountingString&) {
       StringHolder holder(&first);
       // Both ways of giving the held pointer again must leave it alone. A release here would hand
       // back a string that the holder still holds; the one expected release comes from the
       // destructor.
       holder = &first;
       holder.reset(&first);
       EXPECT_EQ(first.releases, 0);
     },
     1, 0},
    {"GivingAnotherStringReleasesTheOldOnce",
     [](ReleaseCountingString& first, ReleaseCountingString& second) {
       StringHolder holder;
       holder = &first;
       // first is released at this assignment and second when the holder ends, which gives the
       // expected 1 and 1.
       holder = &second;
       EXPECT_EQ(first.releases, 1);
       EXPECT_EQ(second.releases, 0);
       EXPECT_EQ(holder.get(), &second);
     },
     1, 1},
    {"ResettingToNullReleasesOnce",
     [](ReleaseCountingString& first, ReleaseCountingString&) {
       StringHolder holder(&first);
       holder.reset(nullptr);
       // The first reset has released the string and emptied the holder, so this one finds nothing
       // to release.
       holder.reset(nullptr);
       EXPECT_EQ(holder.get(), nullptr);
     },
     1, 0},
};

void PrintTo(const StringHolderCase& row, std::ostream* out) { *out << row.name; }

class StringHolderTest : public testing::TestWithParam<StringHolderCase> {};

TEST_P(StringHolderTest, ReleasesEachStringItLetsGoOfOnce) {
  // Declared outside the scenario so that they outlive its holder and the release made by the
  // holder's destructor can be counted.
  ReleaseCountingString first;
  ReleaseCountingString second;
  GetParam().run(first, second);
  EXPECT_EQ(first.releases, GetParam().firstReleases);
  EXPECT_EQ(second.releases, GetParam().secondReleases);
}

INSTANTIATE_TEST_SUITE_P(Holders, StringHolderTest, testing::ValuesIn(kStringHolderCases),
                         [](const testing::TestParamInfo<StringHolderCase>& info) {
                           return info.param.name;
                         });

// IString counts its destructor as slot 6; the vtable gives it two entries.
constexpr std::ptrdiff_t kStringDestructorSlot = 6;

TEST(FakeStringTest, OperationsSitAtTheirSlots) {
  using kest::test::slotOf;
  // All six operations come before the destructor, so here slot numbers and vtable entries are the
  // same.
  EXPECT_EQ(slotOf(&IString::isEmpty, kStringDestructorSlot), 0);
  EXPECT_EQ(slotOf(&IString::text, kStringDestructorSlot), 1);
  EXPECT_EQ(slotOf(&IString::bytes, kStringDestructorSlot), 2);
  EXPECT_EQ(slotOf(&IString::byteCount, kStringDestructorSlot), 3);
  EXPECT_EQ(slotOf(&IString::duplicate, kStringDestructorSlot), 4);
  EXPECT_EQ(slotOf(&IString::release, kStringDestructorSlot), 5);
}

// Called by vtable index, as a binding layer compiled against other headers would, and more than once:
// the answers never change and release gives nothing back.
TEST(FakeStringTest, EverySlotAnswersTheFixedText) {
  using kest::test::callEntry;
  using kest::test::entryOfSlot;
  // Allocated with new because the test ends by calling the deleting destructor, which frees the
  // memory itself; a local object would be freed wrongly.
  auto* string = new FakeString;
  auto entry = [](std::ptrdiff_t slot) { return entryOfSlot(slot, kStringDestructorSlot); };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(callEntry<bool>(string, entry(0)));
    const char* text = callEntry<const char*>(string, entry(1));
    EXPECT_STREQ(text, "123");
    // Compares addresses, not contents: bytes and text must hand out the same buffer.
    EXPECT_EQ(callEntry<const char*>(string, entry(2)), text);
    // The count leaves out the terminating NUL of "123".
    EXPECT_EQ(callEntry<std::size_t>(string, entry(3)), 3U);
    EXPECT_EQ(callEntry<IString*>(string, entry(4)), nullptr);
    callEntry<void>(string, entry(5));
  }
  // Slot 6 is the destructor; its deleting entry frees the string (the sanitizer build checks the pairing).
  callEntry<void>(string, entry(kStringDestructorSlot) + 1);
}

TEST(FakeStringTest, GivingAFakeStringHandsOutANewOneAndReleasesTheOld) {
  ReleaseCountingString previous;
  StringHolder holder(&previous);
  EXPECT_EQ(tevra::util::giveFakeString(holder), 0);
  EXPECT_EQ(previous.releases, 1);
  // Kept as a raw pointer, since the holder lets go of this string at the next giveFakeString and
  // the test still wants to look at it.
  IString* first = holder.get();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, &previous);
  EXPECT_STREQ(holder.text(), "123");

  EXPECT_EQ(tevra::util::giveFakeString(holder), 0);
  // The addresses can be compared because the first string still exists; had it been freed, the
  // allocator could have given the new one the same address.
  EXPECT_NE(holder.get(), first);
  EXPECT_STREQ(first->text(), "123");  // the first was given back, not freed
}

}  // namespace

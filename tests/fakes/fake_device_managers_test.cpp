/*
 * Checks the fake audio and video device managers and their device collections both as C++ classes
 * and as virtual tables. The first tests compare each operation's slot with the number expected of
 * it; the next ones call the slots by table entry, with no named method, and check the default
 * answers. The later tests deal with ownership: a manager makes a new list on each call, keeps it
 * in its collections member and hands out a bare pointer, so a list lives as long as its manager.
 * Those tests are written once and run for both kinds through AudioSide and VideoSide. The last
 * tests cover the microphone level, the one value here that is written and read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "debug/rtc/fakes/fake_iaudio_device_collection.h"
#include "debug/rtc/fakes/fake_iaudio_device_manager.h"
#include "debug/rtc/fakes/fake_ivideo_device_collection.h"
#include "debug/rtc/fakes/fake_ivideo_device_manager.h"
#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::rtc {
namespace {

using kest::test::Answer;
using kest::test::callEntry;
using kest::test::entryOfSlot;
using kest::test::slotOf;

// Slot numbers count the destructor once, while the Itanium C++ ABI gives a virtual destructor two
// table entries. The conversions between slot and entry therefore need to know where it stands:
// with the destructor at slot 0, slot 2 is entry 3 under that ABI. In the audio manager three
// reference operations come first, which puts the destructor at 3.
constexpr std::ptrdiff_t kAudioManagerDestructorSlot = 3;
constexpr std::ptrdiff_t kVideoManagerDestructorSlot = 0;
constexpr std::ptrdiff_t kCollectionDestructorSlot = 0;
constexpr std::ptrdiff_t kDescribeDeviceSlot = 2;

TEST(FakeDeviceManagersSlots, NamedOperationsStandAtTheirSlots) {
  // Each row holds a name, the slot written by hand and the slot worked out from the member
  // pointer. Because the numbers are written here, a mistake in the slot lists that the next test
  // includes would not be repeated in this one.
  kest::test::expectNamedSlots({
      {"IAudioDeviceManager::listSpeakers", 4,
       slotOf(&IAudioDeviceManager::listSpeakers, kAudioManagerDestructorSlot)},
      {"IAudioDeviceManager::listMicrophones", 5,
       slotOf(&IAudioDeviceManager::listMicrophones, kAudioManagerDestructorSlot)},
      {"IAudioDeviceManager::changeMicrophoneLevel", 14,
       slotOf(&IAudioDeviceManager::changeMicrophoneLevel, kAudioManagerDestructorSlot)},
      {"IAudioDeviceManager::readMicrophoneLevel", 15,
       slotOf(&IAudioDeviceManager::readMicrophoneLevel, kAudioManagerDestructorSlot)},
      {"IAudioDeviceManager::cancelDeviceChecks", 31,
       slotOf(&IAudioDeviceManager::cancelDeviceChecks, kAudioManagerDestructorSlot)},
      {"IAudioDeviceCollection::deviceCount", 1,
       slotOf(&IAudioDeviceCollection::deviceCount, kCollectionDestructorSlot)},
      {"IAudioDeviceCollection::describeDevice", 2,
       slotOf(&IAudioDeviceCollection::describeDevice, kCollectionDestructorSlot)},
      {"IAudioDeviceCollection::release", 10,
       slotOf(&IAudioDeviceCollection::release, kCollectionDestructorSlot)},
      {"IVideoDeviceManager::listCameras", 1,
       slotOf(&IVideoDeviceManager::listCameras, kVideoManagerDestructorSlot)},
      {"IVideoDeviceManager::release", 8, slotOf(&IVideoDeviceManager::release, kVideoManagerDestructorSlot)},
      {"IVideoDeviceCollection::deviceCount", 1,
       slotOf(&IVideoDeviceCollection::deviceCount, kCollectionDestructorSlot)},
      {"IVideoDeviceCollection::release", 4,
       slotOf(&IVideoDeviceCollection::release, kCollectionDestructorSlot)},
  });
}

TEST(FakeDeviceManagersSlots, EveryListedRowStandsAtItsSlot) {
  {
    SCOPED_TRACE("IAudioDeviceManager");
// Turns each entry of the included list into a row: the name as text, the listed slot, and the
// slot the compiler gave that member. The return type and parameters are not needed here. The
// macro is removed after the include so that the next block can define its own.
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IAudioDeviceManager::name, kAudioManagerDestructorSlot)},
    const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/iaudio_device_manager_slots.inc"
    };
#undef TEVRA_SLOT
    // The first and last slot the list must cover, here the 28 slots after the destructor.
    kest::test::expectListedSlots(rows, 4, 31);
  }
  {
    SCOPED_TRACE("IAudioDeviceCollection");
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IAudioDeviceCollection::name, kCollectionDestructorSlot)},
    const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/iaudio_device_collection_slots.inc"
    };
#undef TEVRA_SLOT
    // The destructor is at slot 0, so the listed operations start at 1.
    kest::test::expectListedSlots(rows, 1, 10);
  }
  {
    SCOPED_TRACE("IVideoDeviceManager");
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IVideoDeviceManager::name, kVideoManagerDestructorSlot)},
    const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/ivideo_device_manager_slots.inc"
    };
#undef TEVRA_SLOT
    kest::test::expectListedSlots(rows, 1, 8);
  }
  {
    SCOPED_TRACE("IVideoDeviceCollection");
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IVideoDeviceCollection::name, kCollectionDestructorSlot)},
    const std::vector<kest::test::SlotRow> rows = {
#include "debug/rtc/sdk/ivideo_device_collection_slots.inc"
    };
#undef TEVRA_SLOT
    kest::test::expectListedSlots(rows, 1, 4);
  }
}

// Where the default description's fields stand, and what they hold.
constexpr std::size_t kDeviceNameBytes = 256;
// Follows directly on the 256 bytes of the name, which take up offsets 0 to 255.
constexpr std::size_t kMutedByte = 256;
constexpr std::size_t kFollowsSystemDefaultByte = 257;
// The two flags end at byte 257, and a four-byte integer aligned to four bytes can start no
// earlier than 260. Bytes 258 and 259 are padding.
constexpr std::size_t kListIndexOffset = 260;

// Works on a copy of the raw bytes rather than on the members, so that a field that moved shows as
// a failure. The padding is left out, since its content is not defined.
void expectDefaultDescription(const AudioDeviceDescription& description) {
  std::array<unsigned char, sizeof description> bytes{};
  std::memcpy(bytes.data(), &description, sizeof description);
  const auto nameEnd = bytes.begin() + kDeviceNameBytes;
  // Looks at the whole name field, because a check for an empty string would stop at the first
  // zero and miss anything behind it.
  EXPECT_EQ(std::count_if(bytes.begin(), nameEnd, [](unsigned char byte) { return byte != 0; }), 0)
      << "the name bytes are not all zero";
  EXPECT_EQ(bytes[kMutedByte], 0);
  EXPECT_EQ(bytes[kFollowsSystemDefaultByte], 1);
  int32_t listIndex = 0;
  // Copied out rather than read through a cast pointer, which would break the aliasing rules.
  std::memcpy(&listIndex, bytes.data() + kListIndexOffset, sizeof listIndex);
  EXPECT_EQ(listIndex, -1);
}

// Has the shape that a kCustom row calls: the object and the table entry to use. The call goes by
// entry, so the return type and the int32_t argument are spelled out to match the operation.
void expectDescribesTheDefaultDevice(void* collection, std::ptrdiff_t entry) {
  expectDefaultDescription(callEntry<AudioDeviceDescription>(collection, entry, int32_t{0}));
}

TEST(FakeDeviceManagersDefaults, EverySlotAnswersItsDefault) {
  // The answers of the audio manager's own slots; the reference operations come first on the full fake.
  const std::vector<kest::test::SlotAnswer> audioManagerDefaults = {
      {4, 5, Answer::kNull},
      {6, 30, Answer::kZero},
      {31, 31, Answer::kNothing},
  };
  // Slot 3 is left out because it is the destructor, and calling it would end the object under
  // test. Slots 4 and 5 hand out new lists here, where the bare defaults above answer null.
  const std::vector<kest::test::SlotAnswer> audioManagerAnswers = {
      {0, 0, Answer::kNothing},   {1, 1, Answer::kOne},   {2, 2, Answer::kFalse},
      {4, 5, Answer::kNewObject}, {6, 30, Answer::kZero}, {31, 31, Answer::kNothing},
  };
  // As with the audio manager, the one difference between the bare defaults and the full fake is
  // the slot that hands out a list: null here, a new object below.
  const std::vector<kest::test::SlotAnswer> videoManagerDefaults = {
      {1, 1, Answer::kNull},
      {2, 7, Answer::kZero},
      {8, 8, Answer::kNothing},
  };
  const std::vector<kest::test::SlotAnswer> videoManagerAnswers = {
      {1, 1, Answer::kNewObject},
      {2, 7, Answer::kZero},
      {8, 8, Answer::kNothing},
  };
  // Slot 2 returns a whole description by value, which no simple answer covers, so it brings its
  // own check.
  const std::vector<kest::test::SlotAnswer> audioCollectionAnswers = {
      {1, 1, Answer::kZero},
      {2, 2, Answer::kCustom, expectDescribesTheDefaultDevice},
      {3, 9, Answer::kZero},
      {10, 10, Answer::kNothing},
  };
  const std::vector<kest::test::SlotAnswer> videoCollectionAnswers = {
      {1, 3, Answer::kZero},
      {4, 4, Answer::kNothing},
  };

  using kest::test::expectSlotAnswers;
  {
    // The bare defaults leave the reference operations pure: the test gives them bodies.
    SCOPED_TRACE("FakeIAudioDeviceManagerInternal");
    expectSlotAnswers<kest::test::WithReferenceBodies<FakeIAudioDeviceManagerInternal>>(
        {4, 31, kAudioManagerDestructorSlot}, audioManagerDefaults);
  }
  {
    // Slot 15 writes the stored 0 into the scratch argument.
    SCOPED_TRACE("FakeIAudioDeviceManager");
    expectSlotAnswers<FakeIAudioDeviceManager>({0, 31, kAudioManagerDestructorSlot}, audioManagerAnswers);
  }
  {
    SCOPED_TRACE("FakeIVideoDeviceManagerInternal");
    expectSlotAnswers<FakeIVideoDeviceManagerInternal>({1, 8, kVideoManagerDestructorSlot},
                                                       videoManagerDefaults);
  }
  {
    SCOPED_TRACE("FakeIVideoDeviceManager");
    // The video manager has no reference operations, so both of its classes are checked over the
    // same slots, 1 to 8.
    expectSlotAnswers<FakeIVideoDeviceManager>({1, 8, kVideoManagerDestructorSlot}, videoManagerAnswers);
  }
  {
    SCOPED_TRACE("FakeIAudioDeviceCollectionInternal");
    expectSlotAnswers<FakeIAudioDeviceCollectionInternal>({1, 10, kCollectionDestructorSlot},
                                                          audioCollectionAnswers);
  }
  {
    SCOPED_TRACE("FakeIVideoDeviceCollectionInternal");
    expectSlotAnswers<FakeIVideoDeviceCollectionInternal>({1, 4, kCollectionDestructorSlot},
                                                          videoCollectionAnswers);
  }
}

TEST(FakeDeviceManagersDefaults, OnlyTheAudioManagerDefaultsCannotBeCreated) {
  // Its reference operations are still pure, which is why the test above had to wrap it to create
  // one.
  EXPECT_TRUE(std::is_abstract_v<FakeIAudioDeviceManagerInternal>);
  EXPECT_FALSE(std::is_abstract_v<FakeIAudioDeviceManager>);
  EXPECT_FALSE(std::is_abstract_v<FakeIVideoDeviceManagerInternal>);
  EXPECT_FALSE(std::is_abstract_v<FakeIVideoDeviceManager>);
}

TEST(FakeDeviceManagersReferences, ReleaseAnswersOneAndNeverFrees) {
  kest::test::expectReleaseNeverFrees<FakeIAudioDeviceManager>();
}

TEST(FakeAudioDeviceCollection, DescribesTheDefaultDeviceWhateverItIsAsked) {
  FakeIAudioDeviceCollectionInternal collection;
  const std::ptrdiff_t entry = entryOfSlot(kDescribeDeviceSlot, kCollectionDestructorSlot);
  // An empty collection reports 0 devices, so even index 0 is past its end. The others add a
  // negative index and both ends of the int32_t range, and each must give the same description.
  for (int32_t index : {0, 1, 7, -1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(testing::Message() << "index " << index);
    expectDefaultDescription(callEntry<AudioDeviceDescription>(&collection, entry, index));
  }
}

// The slots of one kind of manager and its lists, for the tests both kinds share.
struct AudioSide {
  using Manager = FakeIAudioDeviceManager;
  using Collection = FakeIAudioDeviceCollectionInternal;
  static constexpr std::ptrdiff_t kManagerDestructorSlot = kAudioManagerDestructorSlot;
  // Two speaker lists and a microphone list.
  static constexpr std::array<std::ptrdiff_t, 3> kHandOutSlots = {4, 4, 5};
  static constexpr std::ptrdiff_t kCountSlot = 1;
  // Release stands at another slot in each kind of collection, 10 here and 4 for video, so the
  // shared tests have to take it from the side.
  static constexpr std::ptrdiff_t kReleaseSlot = 10;
};

struct VideoSide {
  using Manager = FakeIVideoDeviceManager;
  using Collection = FakeIVideoDeviceCollectionInternal;
  static constexpr std::ptrdiff_t kManagerDestructorSlot = kVideoManagerDestructorSlot;
  // There is one operation that hands out camera lists, so it is called twice to get two lists to
  // compare.
  static constexpr std::array<std::ptrdiff_t, 2> kHandOutSlots = {1, 1};
  static constexpr std::ptrdiff_t kCountSlot = 1;
  static constexpr std::ptrdiff_t kReleaseSlot = 4;
};

// A list that notes its destruction, so that the order in which a manager destroys its lists shows.
template <class Collection>
class NotingCollection : public Collection {
 public:
  // Keeps a reference to the caller's vector, which must therefore outlive the manager that owns
  // this list.
  NotingCollection(std::vector<int>& destroyed, int id) : destroyed_(destroyed), id_(id) {}
  // The manager deletes its lists through a pointer to a base class, which needs a virtual
  // destructor there; the override makes the compiler insist on one.
  ~NotingCollection() override { destroyed_.push_back(id_); }

 private:
  std::vector<int>& destroyed_;
  int id_;
};

template <class Side>
class FakeDeviceManagerLists : public testing::Test {
 protected:
  using Manager = typename Side::Manager;

  // Hands out one list through every hand-out slot, by slot, as the binding layer does.
  static std::vector<void*> handOutLists(Manager& manager) {
    std::vector<void*> lists;
    for (std::ptrdiff_t slot : Side::kHandOutSlots) {
      // The pointer comes back untyped and is borrowed: the manager still owns the list, and
      // deleting it here would free it twice.
      lists.push_back(callEntry<void*>(&manager, entryOfSlot(slot, Side::kManagerDestructorSlot)));
    }
    return lists;
  }
  // An index past the end throws and fails the test instead of reading beyond the kept lists.
  static void* listAt(Manager& manager, std::size_t index) { return manager.collections.at(index).get(); }
};

using Sides = testing::Types<AudioSide, VideoSide>;
// Puts a readable name in place of the number gtest would give each type. Whatever is not
// AudioSide is called "Video", so a third side would need a branch of its own.
class SideNames {
 public:
  template <class Side>
  static std::string GetName(int) {
    return std::is_same_v<Side, AudioSide> ? "Audio" : "Video";
  }
};
TYPED_TEST_SUITE(FakeDeviceManagerLists, Sides, SideNames);

TYPED_TEST(FakeDeviceManagerLists, EveryCallHandsOutANewListTheManagerKeeps) {
  typename TypeParam::Manager manager;
  const std::vector<void*> lists = this->handOutLists(manager);
  // A list handed out twice would collapse to one element, leaving the set smaller than the
  // vector. The repeated slot in each side's list is what puts this to the test.
  const std::set<void*> distinct(lists.begin(), lists.end());
  EXPECT_EQ(distinct.size(), lists.size());
  EXPECT_EQ(distinct.count(nullptr), 0U);
  // Stops on a mismatch, since the loop looks up a kept list for each one handed out.
  ASSERT_EQ(manager.collections.size(), lists.size());
  for (std::size_t index = 0; index < lists.size(); ++index) {
    EXPECT_EQ(this->listAt(manager, index), lists[index]) << "list " << index << " is not kept in order";
  }
}

TYPED_TEST(FakeDeviceManagerLists, DestroyingTheManagerDestroysItsListsInCreationOrder) {
  using Noting = NotingCollection<typename TypeParam::Collection>;
  // Declared before the manager so that it is still there when the lists write to it.
  std::vector<int> destroyed;
  auto manager = std::make_unique<typename TypeParam::Manager>();
  manager->collections.push_back(std::make_unique<Noting>(destroyed, 1));
  // Puts ordinary lists between the first and second noting ones, three for audio and two for
  // video. They leave no number, but the order must hold across them.
  this->handOutLists(*manager);
  manager->collections.push_back(std::make_unique<Noting>(destroyed, 2));
  manager->collections.push_back(std::make_unique<Noting>(destroyed, 3));
  // The standard does not fix the order in which a container such as vector destroys its elements,
  // so the order is checked rather than taken for granted. The numbers are noted as the lists go:
  // 1, 2, 3.
  manager.reset();
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

// Release gives a list back without freeing it: the manager's destructor frees it once (a sanitizer run
// reports a second free).
TYPED_TEST(FakeDeviceManagerLists, ReleasingAListLeavesItWithItsManager) {
  typename TypeParam::Manager manager;
  void* list = this->handOutLists(manager).front();
  for (int call = 0; call < kest::test::kRepeatedCalls; ++call) {
    callEntry<void>(list, entryOfSlot(TypeParam::kReleaseSlot, kCollectionDestructorSlot));
  }
  // Calls into the list after the releases, which would touch freed memory if one of them had
  // destroyed it. Both kinds of collection have their destructor at slot 0, hence the one
  // constant.
  EXPECT_EQ(callEntry<int32_t>(list, entryOfSlot(TypeParam::kCountSlot, kCollectionDestructorSlot)), 0);
  EXPECT_EQ(this->listAt(manager, 0), list);
}

TEST(FakeAudioDeviceManagerLevel, ReadsBackTheLastLevelWritten) {
  FakeIAudioDeviceManager fake;
  // Calls go through the interface as a client's would, while storedValue is read from the fake
  // itself.
  IAudioDeviceManager& manager = fake;
  // The 99 differs from the initial 0 and from each level written below, so a read that wrote
  // nothing would show.
  int32_t level = 99;
  EXPECT_EQ(manager.readMicrophoneLevel(&level), 0);
  EXPECT_EQ(level, 0) << "a new manager holds 0";
  // The ends of the range and a negative level show that a value is kept as given, with no
  // clamping. In the first pass, for example, -5 is written, level goes back to 99, and the read
  // must turn it into -5.
  for (int32_t written : {-5, 0, 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(testing::Message() << "level " << written);
    EXPECT_EQ(manager.changeMicrophoneLevel(written), 0);
    level = 99;
    EXPECT_EQ(manager.readMicrophoneLevel(&level), 0);
    EXPECT_EQ(level, written);
    EXPECT_EQ(fake.storedValue, written);
  }
}

TEST(FakeAudioDeviceManagerLevel, ReadingIntoNullWritesNothing) {
  FakeIAudioDeviceManager manager;
  // A level other than 0, so that a read which wrongly reset the stored value would be noticed.
  ASSERT_EQ(manager.changeMicrophoneLevel(-5), 0);
  // Null gets the same answer as a successful read, so the return code does not tell a caller that
  // nothing was written.
  EXPECT_EQ(manager.readMicrophoneLevel(nullptr), 0);
  EXPECT_EQ(manager.storedValue, -5);
}

}  // namespace
}  // namespace tevra::rtc

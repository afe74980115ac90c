/*
 * Pins down the binary face of the music fakes: at which vtable slot an operation stands, what a
 * slot answers when it is called by index, and which bytes the song and chart records hold. The
 * answer tables go through expectSlotAnswers, which makes a fresh object per slot and hands it to
 * a helper function where a plain zero or null does not describe the answer. Handler storage,
 * player numbering and reference counting are tested with ordinary calls. Releasing a reference
 * frees neither a collection nor a music player, so unique_ptr owns the collections and freePlayer
 * deletes the players.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "debug/rtc/fake_values.h"
#include "debug/rtc/fakes/fake_imusic_content_center.h"
#include "debug/rtc/fakes/fake_imusic_player.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "debug/rtc/fakes/fake_music_chart_collection.h"
#include "debug/rtc/fakes/fake_music_collection.h"
#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::rtc {
namespace {

using kest::test::Answer;
using kest::test::callEntry;
using kest::test::entryOfSlot;
using kest::test::SlotAnswer;
using kest::test::SlotLayout;
using kest::test::slotOf;

// The destructor fills two vtable entries but counts as one slot, so slotOf and entryOfSlot must
// be told where it stands to number the operations behind it correctly.
constexpr std::ptrdiff_t kCenterDestructorSlot = 0;
// The three reference operations come before the destructor here, at slots 0 to 2, so a
// collection's own operations start at slot 4.
constexpr std::ptrdiff_t kCollectionDestructorSlot = 3;

// Slots 12 to 15 have no row here; the slot list test below covers 1 to 18 without a gap.
// getEventHandler is taken from the fake class because it stands at slot 19, behind the
// interface's listed operations.
TEST(FakeIMusicContentCenterSlotsTest, NamedOperationsSitAtTheirSlots) {
  constexpr std::ptrdiff_t d = kCenterDestructorSlot;
  kest::test::expectNamedSlots({
      {"initialize", 1, slotOf(&IMusicContentCenter::initialize, d)},
      {"renewAccessToken", 2, slotOf(&IMusicContentCenter::renewAccessToken, d)},
      {"shutdown", 3, slotOf(&IMusicContentCenter::shutdown, d)},
      {"setEventHandler", 4, slotOf(&IMusicContentCenter::setEventHandler, d)},
      {"clearSongCache", 5, slotOf(&IMusicContentCenter::clearSongCache, d)},
      {"createMusicPlayer", 6, slotOf(&IMusicContentCenter::createMusicPlayer, d)},
      {"destroyMusicPlayer", 7, slotOf(&IMusicContentCenter::destroyMusicPlayer, d)},
      {"requestCharts", 8, slotOf(&IMusicContentCenter::requestCharts, d)},
      {"requestChartSongs", 9, slotOf(&IMusicContentCenter::requestChartSongs, d)},
      {"searchSongs", 10, slotOf(&IMusicContentCenter::searchSongs, d)},
      {"requestSongDetails", 11, slotOf(&IMusicContentCenter::requestSongDetails, d)},
      {"requestLyricLink", 16, slotOf(&IMusicContentCenter::requestLyricLink, d)},
      {"requestSongSummary", 17, slotOf(&IMusicContentCenter::requestSongSummary, d)},
      {"translateTrackCode", 18, slotOf(&IMusicContentCenter::translateTrackCode, d)},
      {"getEventHandler", 19, slotOf(&FakeIMusicContentCenter::getEventHandler, d)},
  });
}

// Slot 3 is absent from both halves because the destructor stands there. The two collections share
// the numbers 0 to 2 and part ways from slot 4 on.
TEST(MusicCollectionSlotsTest, NamedOperationsSitAtTheirSlots) {
  constexpr std::ptrdiff_t c = kCollectionDestructorSlot;
  kest::test::expectNamedSlots({
      {"MusicCollection::addReference", 0, slotOf(&MusicCollection::addReference, c)},
      {"MusicCollection::releaseReference", 1, slotOf(&MusicCollection::releaseReference, c)},
      {"MusicCollection::hasReferences", 2, slotOf(&MusicCollection::hasReferences, c)},
      {"MusicCollection::itemCount", 4, slotOf(&MusicCollection::itemCount, c)},
      {"MusicCollection::totalItems", 5, slotOf(&MusicCollection::totalItems, c)},
      {"MusicCollection::pageNumber", 6, slotOf(&MusicCollection::pageNumber, c)},
      {"MusicCollection::pageSize", 7, slotOf(&MusicCollection::pageSize, c)},
      {"MusicCollection::itemAt", 8, slotOf(&MusicCollection::itemAt, c)},
      {"MusicChartCollection::addReference", 0, slotOf(&MusicChartCollection::addReference, c)},
      {"MusicChartCollection::releaseReference", 1, slotOf(&MusicChartCollection::releaseReference, c)},
      {"MusicChartCollection::hasReferences", 2, slotOf(&MusicChartCollection::hasReferences, c)},
      {"MusicChartCollection::chartCount", 4, slotOf(&MusicChartCollection::chartCount, c)},
      {"MusicChartCollection::chartAt", 5, slotOf(&MusicChartCollection::chartAt, c)},
  });
}

// The .inc file is expanded inside the initializer list, one SlotRow per line. The cast names the
// full signature, which picks the right overload and stops the build when a row's result or
// parameters differ from the declaration.
TEST(FakeIMusicContentCenterSlotsTest, SlotListRowsSitAtTheirListedSlots) {
  constexpr std::ptrdiff_t kFirstListedSlot = 1;
  constexpr std::ptrdiff_t kLastListedSlot = 18;
  using StringSlot = int32_t (IMusicContentCenter::*)(util::StringHolder&);
  // The list must hold exactly 18 - 1 + 1 = 18 rows in rising order, so a row that is dropped,
  // doubled or moved fails even if its own slot number is right.
  kest::test::expectListedSlots(
      {
#define TEVRA_SLOT(slot, Result, name, parameters)                                            \
  {#name, slot,                                                                               \
   slotOf(static_cast<Result(IMusicContentCenter::*) parameters>(&IMusicContentCenter::name), \
          kCenterDestructorSlot)},
#define TEVRA_STRING_SLOT(slot, name) \
  {#name, slot, slotOf(static_cast<StringSlot>(&IMusicContentCenter::name), kCenterDestructorSlot)},
#include "debug/rtc/sdk/imusic_content_center_slots.inc"
#undef TEVRA_STRING_SLOT
#undef TEVRA_SLOT
      },
      kFirstListedSlot, kLastListedSlot);
}

// A string that counts how often it is given back.
class CountingString : public util::IString {
 public:
  bool isEmpty() override { return true; }
  const char* text() override { return ""; }
  const char* bytes() override { return ""; }
  std::size_t byteCount() override { return 0; }
  IString* duplicate() override { return nullptr; }
  // Counts and frees nothing, because the tests keep this string on the stack.
  void release() override { ++releases; }

  int releases = 0;
};

// A string slot gives the holder a new "123", releasing what it held; a second call gives another one.
void handsOutNewStrings(void* center, std::ptrdiff_t entry) {
  // Declared before the holder so that it outlives it, even when a slot fails to replace the
  // string and the holder still points here at the end.
  CountingString previous;
  util::StringHolder holder(&previous);
  // The slot takes its string holder by reference, which a call by index has to pass as an
  // address.
  EXPECT_EQ(callEntry<int32_t>(center, entry, &holder), 0);
  EXPECT_EQ(previous.releases, 1);
  util::IString* first = holder.get();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, &previous);
  EXPECT_STREQ(holder.text(), util::FakeString::kText);
  // From this call on `first` serves for comparing addresses and is not read, since the holder
  // gives back what it held when it receives a new string.
  EXPECT_EQ(callEntry<int32_t>(center, entry, &holder), 0);
  EXPECT_NE(holder.get(), first) << "each call makes a new string";
  EXPECT_STREQ(holder.text(), util::FakeString::kText);
}

void handsOutNoPlayer(void* center, std::ptrdiff_t entry) {
  // A RefHolder comes back through memory that the caller provides, not as a plain pointer. The
  // call must therefore name the real return type, and Answer::kNull with its void* call would not
  // fit this slot.
  EXPECT_FALSE(callEntry<RefHolder<IMusicPlayer>>(center, entry));
}

// Music players are never freed by the library; tests free theirs so that leak checks stay meaningful for
// everything else.
void freePlayer(RefHolder<IMusicPlayer>& player) {
  // The order matters: the pointer is saved, the holder lets go while the player still exists, and
  // then the player is deleted. Deleting first would leave the holder to release a dead object. No
  // other holder may still refer to the player, as it would be left dangling.
  IMusicPlayer* raw = player.get();
  player.reset(nullptr);
  delete raw;
}

void handsOutTheFirstMusicPlayer(void* center, std::ptrdiff_t entry) {
  RefHolder<IMusicPlayer> player = callEntry<RefHolder<IMusicPlayer>>(center, entry);
  ASSERT_TRUE(player);
  // The number is 1 because expectSlotAnswers makes a new content center for each slot, so no
  // earlier call has used up a number.
  EXPECT_EQ(player->getMediaPlayerId(), 1);
  freePlayer(player);
}

// Differs from both 0 and kFakeValue, so an untouched code can be told from one that was cleared
// or written.
constexpr int64_t kUntouched = -1;

// The third argument of slot 18 is where a translated code goes.
void leavesTheCodeAlone(void* center, std::ptrdiff_t entry) {
  // The record's address merely fills the first two argument places; the check is about the third.
  // The slot needs its own check because expectAnswer passes a single argument, which would leave
  // the code's destination undefined.
  MusicContentCenterConfiguration configuration;
  int64_t code = kUntouched;
  EXPECT_EQ(callEntry<int32_t>(center, entry, &configuration, &configuration, &code), 0);
  EXPECT_EQ(code, kUntouched);
}

void writesTheFakeCode(void* center, std::ptrdiff_t entry) {
  MusicContentCenterConfiguration configuration;
  int64_t code = kUntouched;
  // The status is 0 here just as in leavesTheCodeAlone, so the written code is what tells the full
  // fake from the defaults.
  EXPECT_EQ(callEntry<int32_t>(center, entry, &configuration, &configuration, &code), 0);
  EXPECT_EQ(code, kFakeValue);
}

// The first row starts at 1 because expectSlotAnswers steps over the destructor at slot 0. After
// that each row must start right behind the one before: {8, 11} makes 12 the next slot expected.
TEST(FakeIMusicContentCenterTest, DefaultsAnswerEverySlot) {
  kest::test::expectSlotAnswers<FakeIMusicContentCenterInternal>(
      {0, 18, kCenterDestructorSlot}, {
                                          {1, 2, Answer::kZero},
                                          {3, 3, Answer::kNothing},
                                          {4, 5, Answer::kZero},
                                          {6, 6, Answer::kCustom, handsOutNoPlayer},
                                          {7, 7, Answer::kZero},
                                          {8, 11, Answer::kCustom, handsOutNewStrings},
                                          {12, 15, Answer::kZero},
                                          {16, 17, Answer::kCustom, handsOutNewStrings},
                                          {18, 18, Answer::kCustom, leavesTheCodeAlone},
                                      });
}

// Differs from the defaults' table in three places: slot 6 hands out a player, slot 18 writes a
// code, and slot 19 is added, which answers null because a fresh fake has no handler yet.
TEST(FakeIMusicContentCenterTest, FakeAnswersEverySlot) {
  kest::test::expectSlotAnswers<FakeIMusicContentCenter>(
      {0, 19, kCenterDestructorSlot}, {
                                          {1, 2, Answer::kZero},
                                          {3, 3, Answer::kNothing},
                                          {4, 5, Answer::kZero},
                                          {6, 6, Answer::kCustom, handsOutTheFirstMusicPlayer},
                                          {7, 7, Answer::kZero},
                                          {8, 11, Answer::kCustom, handsOutNewStrings},
                                          {12, 15, Answer::kZero},
                                          {16, 17, Answer::kCustom, handsOutNewStrings},
                                          {18, 18, Answer::kCustom, writesTheFakeCode},
                                          {19, 19, Answer::kNull},
                                      });
}

// A configuration record whose every byte but the handler's is set, so that only the handler can be read.
MusicContentCenterConfiguration configurationWithHandler(IMusicContentCenterEventHandler* handler) {
  // A non-zero filling makes a read from the wrong offset visible: it yields a wild value that
  // matches neither null nor one of the test's handlers.
  constexpr unsigned char kFilling = 0xEE;
  unsigned char image[sizeof(MusicContentCenterConfiguration)];
  std::memset(image, kFilling, sizeof image);
  // memcpy is used because a byte array need not be aligned for a pointer.
  std::memcpy(image + kConfigurationEventHandlerOffset, &handler, sizeof handler);
  MusicContentCenterConfiguration configuration;
  // The cast to void* tells the compiler that overwriting the bytes of a class object is intended.
  // The copy replaces whatever the constructor put there.
  std::memcpy(static_cast<void*>(&configuration), image, sizeof configuration);
  return configuration;
}

// Slots 1 and 4 write the one handler field; whichever ran last wins, null included.
TEST(FakeIMusicContentCenterTest, InitializeAndSetEventHandlerShareTheHandler) {
  enum Via { kInitialize, kSetEventHandler };
  // The values are indices into `handlers` below, so both must keep the same order, with kNone = 0
  // standing for null.
  enum Handler { kNone, kFirst, kSecond };
  struct Step {
    Via via;
    Handler handler;
  };
  // Each case runs its steps in order on one content center and then compares the handler that is
  // left. For "initialize replaces", slot 4's operation stores the first handler, initialize
  // stores the second, and the second is expected.
  const struct {
    const char* name;
    std::vector<Step> steps;
    Handler expected;
  } cases[] = {
      {"initialize stores", {{kInitialize, kFirst}}, kFirst},
      {"setEventHandler stores", {{kSetEventHandler, kFirst}}, kFirst},
      {"initialize without a handler clears", {{kSetEventHandler, kFirst}, {kInitialize, kNone}}, kNone},
      {"setEventHandler stores null", {{kInitialize, kFirst}, {kSetEventHandler, kNone}}, kNone},
      {"initialize replaces", {{kSetEventHandler, kFirst}, {kInitialize, kSecond}}, kSecond},
      {"setEventHandler replaces", {{kInitialize, kFirst}, {kSetEventHandler, kSecond}}, kSecond},
  };
  // The two ints just lend distinct addresses. No handler object lies behind them, so the pointers
  // may be stored and compared but not called.
  int first = 0;
  int second = 0;
  IMusicContentCenterEventHandler* const handlers[] = {
      nullptr, reinterpret_cast<IMusicContentCenterEventHandler*>(&first),
      reinterpret_cast<IMusicContentCenterEventHandler*>(&second)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new content center per case keeps a handler from one case from satisfying the next.
    FakeIMusicContentCenter center;
    for (const Step& step : c.steps) {
      IMusicContentCenterEventHandler* handler = handlers[step.handler];
      const int32_t result = step.via == kInitialize ? center.initialize(configurationWithHandler(handler))
                                                     : center.setEventHandler(handler);
      EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(center.getEventHandler(), handlers[c.expected]);
  }
}

TEST(FakeIMusicContentCenterTest, MusicPlayersAreNumberedByTheirContentCenterAlone) {
  FakeIRtcEngine engine;
  // Made before any music player, so that a counter shared with the engine would show: the first
  // music player would then get 3 and not 1.
  RefHolder<IMediaPlayer> mediaPlayers[] = {engine.createMediaPlayer(), engine.createMediaPlayer()};
  FakeIMusicContentCenter& center = *engine.musicContentCenter;
  RefHolder<IMusicPlayer> first = center.createMusicPlayer();
  RefHolder<IMusicPlayer> second = center.createMusicPlayer();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->getMediaPlayerId(), 1);
  EXPECT_EQ(second->getMediaPlayerId(), 2);
  // Despite its name the field holds the number given out last: after players 1 and 2 it is 2, and
  // the next player would get 3.
  EXPECT_EQ(center.nextMusicPlayerId, 2);
  // The engine has made two media players, so this one is number 3. Had the two music players been
  // counted too, it would be 5.
  EXPECT_EQ(engine.createMediaPlayer()->getMediaPlayerId(), 3) << "the engine counts its own players";

  FakeIMusicContentCenter otherCenter;
  RefHolder<IMusicPlayer> elsewhere = otherCenter.createMusicPlayer();
  EXPECT_EQ(elsewhere->getMediaPlayerId(), 1);

  // The loop goes over pointers so that freePlayer resets the holders themselves. Copies of them
  // would leave the originals pointing at deleted players.
  for (RefHolder<IMusicPlayer>* player : {&first, &second, &elsewhere}) freePlayer(*player);
}

// The media player view of a new music player holds the player's id and no observers.
TEST(FakeIMusicContentCenterTest, NewMusicPlayerStartsEmptyInBothViews) {
  FakeIMusicContentCenter center;
  RefHolder<IMusicPlayer> player = center.createMusicPlayer();
  // The cast goes down to the concrete class first, and the conversion to its media player base
  // then adjusts the address if that base lies elsewhere in the object.
  FakeIMediaPlayer& mediaView = *static_cast<FakeIMusicPlayer*>(player.get());
  EXPECT_EQ(mediaView.playerId, 1);
  // False although `player` holds the object at this moment: a music player does not count its
  // holders.
  EXPECT_FALSE(player->hasReferences());
  EXPECT_FALSE(mediaView.hasReferences());
  EXPECT_EQ(mediaView.getCustomDataProvider(), nullptr);
  EXPECT_EQ(mediaView.getSourceObserver(), nullptr);
  EXPECT_EQ(mediaView.getAudioPcmFrameSink(), nullptr);
  EXPECT_EQ(mediaView.getVideoFrameObserver(), nullptr);
  EXPECT_EQ(mediaView.getAudioSpectrumObserver(), nullptr);
  // The call reports success but leaves the object alive, which is why the id can still be read
  // afterwards and freePlayer is still needed.
  EXPECT_EQ(center.destroyMusicPlayer(player), 0);
  EXPECT_EQ(player->getMediaPlayerId(), 1) << "destroying through the content center frees nothing";
  freePlayer(player);
}

TEST(FakeIMusicContentCenterTest, TranslatedCodeTakesExactlyEightBytes) {
  constexpr unsigned char kGuard = 0xAB;
  constexpr std::size_t kCodeOffset = sizeof(int64_t);
  constexpr std::size_t kCodeEnd = kCodeOffset + sizeof(int64_t);
  // Room for three codes, 24 bytes, with the target in the middle: bytes 8 to 15 may change, while
  // 0 to 7 and 16 to 23 must keep the guard. This catches a write that starts too early as well as
  // one that is too wide.
  alignas(int64_t) unsigned char memory[3 * sizeof(int64_t)];
  std::memset(memory, kGuard, sizeof memory);
  FakeIMusicContentCenter center;
  EXPECT_EQ(center.translateTrackCode(1, "", reinterpret_cast<int64_t*>(memory + kCodeOffset)), 0);
  for (std::size_t i = 0; i < sizeof memory; ++i) {
    if (i < kCodeOffset || i >= kCodeEnd) {
      EXPECT_EQ(memory[i], kGuard) << "byte " << i;
    }
  }
  int64_t code = 0;
  std::memcpy(&code, memory + kCodeOffset, sizeof code);
  EXPECT_EQ(code, kFakeValue);
  EXPECT_EQ(center.translateTrackCode(1, "", nullptr), 0) << "no place to write is not an error";
}

// Both collections, seen through their reference operations.
struct CollectionKind {
  std::string name;
  std::function<std::unique_ptr<RefCountInterface>()> make;
  // Reads the counter, which takes the concrete class. The cast inside is unchecked, so `count`
  // must be given a collection that came from the same entry's `make`.
  std::function<int32_t(RefCountInterface&)> count;
};

const CollectionKind kCollections[] = {
    {"FakeMusicCollection", [] { return std::unique_ptr<RefCountInterface>(FakeMusicCollection::create()); },
     [](RefCountInterface& c) { return static_cast<FakeMusicCollection&>(c).referenceCount; }},
    {"FakeMusicChartCollection",
     [] { return std::unique_ptr<RefCountInterface>(FakeMusicChartCollection::create()); },
     [](RefCountInterface& c) { return static_cast<FakeMusicChartCollection&>(c).referenceCount; }},
};

// GoogleTest finds this function by its argument's namespace and prints the name in failure
// messages; without it the parameter would appear as raw bytes.
void PrintTo(const CollectionKind& kind, std::ostream* out) { *out << kind.name; }

class MusicCollectionCountingTest : public testing::TestWithParam<CollectionKind> {};

// Counting is real but frees nothing: it may reach zero and go below it, and the collection stays usable.
TEST_P(MusicCollectionCountingTest, CountsEveryReference) {
  enum Operation { kAdd, kRelease };
  // A release answers 0 just when the count lands on zero, and 1 otherwise, so the answer is not
  // the count: going from 2 to 1 answers 1, from 1 to 0 answers 0, and from 0 to -1 answers 1
  // again. hasReferences is true for counts above zero, so it stays false while additions climb
  // from -2 back to 0.
  const struct {
    Operation operation;
    int32_t released;  // what a release answers; unused for kAdd
    int32_t count;
    bool referenced;
  } steps[] = {
      {kAdd, 0, 1, true},      {kAdd, 0, 2, true},       {kRelease, 1, 1, true},
      {kRelease, 0, 0, false}, {kRelease, 1, -1, false}, {kRelease, 1, -2, false},
      {kAdd, 0, -1, false},    {kAdd, 0, 0, false},      {kAdd, 0, 1, true},
  };
  std::unique_ptr<RefCountInterface> collection = GetParam().make();
  EXPECT_EQ(GetParam().count(*collection), 0);
  EXPECT_FALSE(collection->hasReferences()) << "a new collection";
  // The steps build on one another, as they all run on the same collection; a wrong count in one
  // step carries over to the later ones.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    if (steps[i].operation == kAdd) {
      collection->addReference();
    } else {
      EXPECT_EQ(collection->releaseReference(), steps[i].released);
    }
    EXPECT_EQ(GetParam().count(*collection), steps[i].count);
    EXPECT_EQ(collection->hasReferences(), steps[i].referenced);
  }
}

TEST_P(MusicCollectionCountingTest, HoldersCountAndLetGo) {
  std::unique_ptr<RefCountInterface> collection = GetParam().make();
  {
    // Each holder adds one reference, giving 2, and takes it back at the end of the block. The
    // unique_ptr owns the object throughout, so reading the count afterwards is valid.
    RefHolder<RefCountInterface> held(collection.get());
    RefHolder<RefCountInterface> copy = held;
    EXPECT_EQ(GetParam().count(*collection), 2);
  }
  EXPECT_EQ(GetParam().count(*collection), 0);
  EXPECT_FALSE(collection->hasReferences());
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Collections, MusicCollectionCountingTest, testing::ValuesIn(kCollections),
                         [](const testing::TestParamInfo<CollectionKind>& info) { return info.param.name; });

TEST(FakeMusicCollectionTest, NumberSlotsAnswerTheFakeValueAndTheLastSlotTheOneRecord) {
  // 9 is the last index a caller would use given a count of 10, and -1 lies outside any range. All
  // three must give the same record, so the index is not checked and a caller walking the whole
  // collection sees one song ten times.
  constexpr int32_t kIndices[] = {0, 9, -1};
  std::unique_ptr<FakeMusicCollection> collection(FakeMusicCollection::create());
  for (std::ptrdiff_t slot = 4; slot <= 7; ++slot) {
    EXPECT_EQ(callEntry<int32_t>(collection.get(), entryOfSlot(slot, kCollectionDestructorSlot)), kFakeValue)
        << "slot " << slot;
  }
  for (int32_t index : kIndices) {
    EXPECT_EQ(callEntry<Music*>(collection.get(), entryOfSlot(8, kCollectionDestructorSlot), index),
              collection->musicRecord.get())
        << "index " << index;
  }
}

TEST(FakeMusicChartCollectionTest, NumberSlotAnswersTheFakeValueAndTheLastSlotTheOneRecord) {
  // As with the songs, the index makes no difference, whether it is the first, the last of ten or
  // negative.
  constexpr int32_t kIndices[] = {0, 9, -1};
  std::unique_ptr<FakeMusicChartCollection> collection(FakeMusicChartCollection::create());
  EXPECT_EQ(callEntry<int32_t>(collection.get(), entryOfSlot(4, kCollectionDestructorSlot)), kFakeValue);
  for (int32_t index : kIndices) {
    EXPECT_EQ(callEntry<MusicChartEntry*>(collection.get(), entryOfSlot(5, kCollectionDestructorSlot), index),
              collection->chartRecord.get())
        << "index " << index;
  }
}

// What a handler reading a record byte by byte finds at one offset.
enum class Content { kInt64Ten, kInt32Ten, kText, kZero, kPointer };

// `width` moves the check on to the next field and sets how many bytes kZero reads. The other
// contents read the size of their own type, so the width given must agree with it.
struct ByteField {
  std::size_t offset;
  std::size_t width;
  Content content;
};

template <class Value>
Value readAt(const void* record, std::size_t offset) {
  // Copying the bytes works at any alignment and whatever type the record really has there. The
  // caller must keep offset plus size inside the record.
  Value value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
  return value;
}

// Checks every byte of a record against a layout that must cover it without gaps.
void expectLayout(const void* record, std::size_t size, const std::vector<ByteField>& layout) {
  // The offset at which the next field must begin. For the chart record it goes 0, 8, 12, 16, and
  // the last value must equal the record's size, so bytes left over at the end are noticed too.
  std::size_t next = 0;
  for (const ByteField& field : layout) {
    SCOPED_TRACE(testing::Message() << "offset " << field.offset);
    ASSERT_EQ(field.offset, next) << "the layout must cover every byte";
    switch (field.content) {
      case Content::kInt64Ten:
        EXPECT_EQ(readAt<int64_t>(record, field.offset), kFakeValue);
        break;
      case Content::kInt32Ten:
        EXPECT_EQ(readAt<int32_t>(record, field.offset), kFakeValue);
        break;
      case Content::kText:
        // The pointer is compared as well as the text: the record must refer to the shared
        // constant itself, and an equal copy would fail.
        EXPECT_EQ(readAt<const char*>(record, field.offset), kFakeText);
        EXPECT_STREQ(readAt<const char*>(record, field.offset), "10");
        break;
      case Content::kZero:
        // Checked byte by byte because these ranges are filling between or behind fields, where
        // leftover memory would otherwise go unnoticed.
        for (std::size_t i = 0; i < field.width; ++i) {
          EXPECT_EQ(readAt<unsigned char>(record, field.offset + i), 0) << "byte " << field.offset + i;
        }
        break;
      case Content::kPointer:
        EXPECT_NE(readAt<const void*>(record, field.offset), nullptr);
        break;
    }
    next = field.offset + field.width;
  }
  EXPECT_EQ(next, size);
}

constexpr std::size_t kInt32 = sizeof(int32_t);
constexpr std::size_t kPointerSize = sizeof(void*);

TEST(FakeMusicCollectionTest, SongRecordHasTheFixedLayout) {
  std::unique_ptr<FakeMusicCollection> collection(FakeMusicCollection::create());
  const Music* music = collection->itemAt(0);
  ASSERT_NE(music, nullptr);
  // The offsets assume 8-byte pointers. The zero fields at 68 and 84 fill the gap between a 4-byte
  // count and the pointer after it, which must start at a multiple of 8. The last pointer ends at
  // 88 + 8 = 96, the size expected of the record.
  expectLayout(music, sizeof(Music),
               {
                   {0, sizeof(int64_t), Content::kInt64Ten},
                   {8, kPointerSize, Content::kText},
                   {16, kPointerSize, Content::kText},
                   {24, kPointerSize, Content::kText},
                   {32, kPointerSize, Content::kText},
                   {40, kInt32, Content::kInt32Ten},
                   {44, kInt32, Content::kInt32Ten},
                   {48, kInt32, Content::kInt32Ten},
                   {52, kInt32, Content::kInt32Ten},
                   {56, kPointerSize, Content::kPointer},
                   {64, kInt32, Content::kInt32Ten},
                   {68, kInt32, Content::kZero},
                   {72, kPointerSize, Content::kPointer},
                   {80, kInt32, Content::kInt32Ten},
                   {84, kInt32, Content::kZero},
                   {88, kPointerSize, Content::kPointer},
               });
}

// Each list holds as many elements as its count says, every number 10 and every text "10".
TEST(FakeMusicCollectionTest, SongListsAreFilled) {
  constexpr std::size_t kFirstList = 56;
  constexpr std::size_t kSecondList = 72;
  constexpr std::size_t kThirdList = 88;
  constexpr std::size_t kHighlightBytes = 2 * kInt32;
  constexpr std::size_t kVariantBytes = 2 * kPointerSize;
  std::unique_ptr<FakeMusicCollection> collection(FakeMusicCollection::create());
  const Music* music = collection->itemAt(0);
  // One row per list: where its count and its pointer lie in the record, how large an element is,
  // and what kind of part the element consists of.
  const struct {
    const char* name;
    std::size_t countOffset;
    std::size_t listOffset;
    std::size_t elementBytes;
    Content part;
  } lists[] = {
      {"lyric formats", 52, kFirstList, kInt32, Content::kInt32Ten},
      {"highlights", 64, kSecondList, kHighlightBytes, Content::kInt32Ten},
      {"video variants", 80, kThirdList, kVariantBytes, Content::kText},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    const int32_t count = readAt<int32_t>(music, list.countOffset);
    ASSERT_EQ(count, kFakeValue);
    const auto* elements = readAt<const unsigned char*>(music, list.listOffset);
    ASSERT_NE(elements, nullptr);
    // An element is made of equal parts, so its layout can be built from the part's width. A
    // highlight of 8 bytes gets fields at 0 and 4, a video variant of 16 bytes gets them at 0 and
    // 8.
    const std::size_t partBytes = list.part == Content::kText ? kPointerSize : kInt32;
    std::vector<ByteField> element;
    for (std::size_t offset = 0; offset < list.elementBytes; offset += partBytes) {
      element.push_back({offset, partBytes, list.part});
    }
    for (int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << "element " << i);
      // Element i starts i * elementBytes behind the list's start; the last highlight, i = 9,
      // starts at byte 72.
      expectLayout(elements + i * list.elementBytes, list.elementBytes, element);
    }
  }
}

TEST(FakeMusicCollectionTest, EveryCollectionOwnsItsOwnRecordAndLists) {
  // Both collections stay alive during the comparison; otherwise the second could be given the
  // first one's freed memory and show equal addresses by chance.
  std::unique_ptr<FakeMusicCollection> first(FakeMusicCollection::create());
  std::unique_ptr<FakeMusicCollection> second(FakeMusicCollection::create());
  const Music& a = *first->musicRecord;
  const Music& b = *second->musicRecord;
  EXPECT_NE(&a, &b);
  EXPECT_NE(a.lyricFormats, b.lyricFormats);
  EXPECT_NE(a.highlights, b.highlights);
  EXPECT_NE(a.videoVariants, b.videoVariants);
}

TEST(FakeMusicChartCollectionTest, ChartRecordHasTheFixedLayout) {
  std::unique_ptr<MusicChartCollection> collection(FakeMusicChartCollection::create());
  const MusicChartEntry* chart = collection->chartAt(0);
  ASSERT_NE(chart, nullptr);
  // The text pointer takes 8 bytes and the number 4; the last 4 bytes round the record up to 16, a
  // multiple of the pointer's alignment, and must be zero.
  expectLayout(chart, sizeof(MusicChartEntry),
               {
                   {0, kPointerSize, Content::kText},
                   {8, kInt32, Content::kInt32Ten},
                   {12, kInt32, Content::kZero},
               });
}

}  // namespace
}  // namespace tevra::rtc

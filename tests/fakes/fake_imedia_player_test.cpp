/*
 * Checks the fake media player and the fake music player slot by slot, since callers may reach
 * them through vtable positions alone. Named and listed rows first pin methods to slots; a table
 * of implementations then gives the expected answer of every slot but the destructor, each tried
 * on a fresh object. The registration tests describe every set slot as data, a field plus set and
 * clear functions, and run those descriptions against several players. A music player object has
 * two separate media player interfaces, one that stores what is registered and one that discards
 * it, so many tests name the view they call through.
 */
#include "debug/rtc/fakes/fake_imedia_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "debug/rtc/fakes/fake_imusic_player.h"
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
using kest::test::SlotRow;

// The destructor sits near the front, so every slot from 4 on lies one entry further into the
// vtable than its number says.
constexpr std::ptrdiff_t kDestructorSlot = 3;
// Must not be zero: the internal defaults answer zero at slot 5, and only a different value shows
// that the id was really stored and returned.
constexpr int32_t kPlayerId = 42;

using PcmSinkSetter = int32_t (IMediaPlayer::*)(media::IAudioPcmFrameSink*);
using PcmSinkModeSetter = int32_t (IMediaPlayer::*)(media::IAudioPcmFrameSink*, int32_t);

// Slot 62 appears twice on purpose. FakeIMediaPlayer and IMusicPlayer each extend the interface
// that ends at 61, so the same number is getCustomDataProvider in one vtable and openSong in the
// other. The two setAudioPcmFrameSink overloads need a cast, because the bare name does not say
// which one is meant.
TEST(FakeIMediaPlayerSlotsTest, NamedOperationsSitAtTheirSlots) {
  kest::test::expectNamedSlots({
      {"addReference", 0, slotOf(&IMediaPlayer::addReference, kDestructorSlot)},
      {"releaseReference", 1, slotOf(&IMediaPlayer::releaseReference, kDestructorSlot)},
      {"hasReferences", 2, slotOf(&IMediaPlayer::hasReferences, kDestructorSlot)},
      {"getMediaPlayerId", 5, slotOf(&IMediaPlayer::getMediaPlayerId, kDestructorSlot)},
      {"setCustomDataProvider", 7, slotOf(&IMediaPlayer::setCustomDataProvider, kDestructorSlot)},
      {"setCustomDataProviderFromSource", 8,
       slotOf(&IMediaPlayer::setCustomDataProviderFromSource, kDestructorSlot)},
      {"setSourceObserver", 37, slotOf(&IMediaPlayer::setSourceObserver, kDestructorSlot)},
      {"clearSourceObserver", 38, slotOf(&IMediaPlayer::clearSourceObserver, kDestructorSlot)},
      {"setAudioPcmFrameSink(sink)", 39,
       slotOf(static_cast<PcmSinkSetter>(&IMediaPlayer::setAudioPcmFrameSink), kDestructorSlot)},
      {"setAudioPcmFrameSink(sink, mode)", 40,
       slotOf(static_cast<PcmSinkModeSetter>(&IMediaPlayer::setAudioPcmFrameSink), kDestructorSlot)},
      {"clearAudioPcmFrameSink", 41, slotOf(&IMediaPlayer::clearAudioPcmFrameSink, kDestructorSlot)},
      {"setVideoFrameObserver", 42, slotOf(&IMediaPlayer::setVideoFrameObserver, kDestructorSlot)},
      {"clearVideoFrameObserver", 43, slotOf(&IMediaPlayer::clearVideoFrameObserver, kDestructorSlot)},
      {"setAudioSpectrumObserver", 44, slotOf(&IMediaPlayer::setAudioSpectrumObserver, kDestructorSlot)},
      {"clearAudioSpectrumObserver", 45, slotOf(&IMediaPlayer::clearAudioSpectrumObserver, kDestructorSlot)},
      {"playerVersion", 47, slotOf(&IMediaPlayer::playerVersion, kDestructorSlot)},
      {"currentSourceUrl", 48, slotOf(&IMediaPlayer::currentSourceUrl, kDestructorSlot)},
      {"getCustomDataProvider", 62, slotOf(&FakeIMediaPlayer::getCustomDataProvider, kDestructorSlot)},
      {"getSourceObserver", 63, slotOf(&FakeIMediaPlayer::getSourceObserver, kDestructorSlot)},
      {"getAudioPcmFrameSink", 64, slotOf(&FakeIMediaPlayer::getAudioPcmFrameSink, kDestructorSlot)},
      {"getVideoFrameObserver", 65, slotOf(&FakeIMediaPlayer::getVideoFrameObserver, kDestructorSlot)},
      {"getAudioSpectrumObserver", 66, slotOf(&FakeIMediaPlayer::getAudioSpectrumObserver, kDestructorSlot)},
      {"IMusicPlayer::getMediaPlayerId", 5, slotOf(&IMusicPlayer::getMediaPlayerId, kDestructorSlot)},
      {"IMusicPlayer::openSong", 62, slotOf(&IMusicPlayer::openSong, kDestructorSlot)},
      {"IMusicPlayer::setSongPlaybackMode", 63, slotOf(&IMusicPlayer::setSongPlaybackMode, kDestructorSlot)},
  });
}

// Casts each method pointer to the signature given in its row, which both picks the right overload
// and stops the build if the listed result or parameters differ from the declaration. The range
// begins at 4 because the reference operations and the destructor come before it and are not in
// the list.
TEST(FakeIMediaPlayerSlotsTest, SlotListRowsSitAtTheirListedSlots) {
  constexpr std::ptrdiff_t kFirstListedSlot = 4;
  constexpr std::ptrdiff_t kLastListedSlot = 61;
  kest::test::expectListedSlots(
      {
#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot,                                    \
   slotOf(static_cast<Result(IMediaPlayer::*) parameters>(&IMediaPlayer::name), kDestructorSlot)},
#include "debug/rtc/sdk/imedia_player_slots.inc"
#undef TEVRA_SLOT
      },
      kFirstListedSlot, kLastListedSlot);
}

void answersTrue(void* object, std::ptrdiff_t entry) { EXPECT_TRUE(callEntry<bool>(object, entry)); }

// The null check has to be an ASSERT: it leaves the function, so the text comparison below is not
// reached with a null pointer.
void answersEmptyText(void* object, std::ptrdiff_t entry) {
  const char* text = callEntry<const char*>(object, entry);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
}

void answersPlayerId(void* object, std::ptrdiff_t entry) {
  EXPECT_EQ(callEntry<int32_t>(object, entry), kPlayerId);
}

// One object seen through one view: `view` is the address vtable calls go to, `owner` destroys the object
// through that view, so the destructor slot of every view is exercised too.
struct Made {
  // Must come from a pointer of the view's own type. The two views of a music player lie at
  // different addresses with different vtables, so the address of the whole object would not do
  // for both.
  void* view;
  std::size_t viewSize;
  std::shared_ptr<void> owner;
};

// Builds an Object with the shared test id and exposes it as a View. Object must convert to View
// and have a constructor taking the id.
template <class View, class Object>
Made make() {
  // The conversion to View* moves the pointer to that base inside the object when the base is not
  // at the start, as happens for one of the music player's views.
  View* view = new Object(kPlayerId);
  // The deleter must cast back to View*, the exact type the void pointer was made from; the
  // virtual destructor then destroys the whole Object.
  return {view, sizeof(View), std::shared_ptr<void>(view, [](void* p) { delete static_cast<View*>(p); })};
}

// One row of the defaults table. It holds a factory rather than an object, so that a test can ask
// for as many untouched players as it needs.
struct PlayerImplementation {
  std::string name;
  SlotLayout layout;
  std::function<Made()> make;
  std::vector<SlotAnswer> answers;
};

// Answer ranges include both ends and leave out slot 3, the destructor. The views differ at few
// places: slot 2 is true only for the plain FakeIMediaPlayer, slot 5 gives the id except in the
// internal defaults, and slots from 62 on depend on which class extends the interface.
const PlayerImplementation kPlayers[] = {
    {"FakeIMediaPlayerInternal",
     {0, 61, kDestructorSlot},
     [] {
       // Built without an id, so the make template, which passes kPlayerId, does not fit here.
       IMediaPlayer* view = new FakeIMediaPlayerInternal;
       return Made{view, sizeof(FakeIMediaPlayerInternal),
                   std::shared_ptr<void>(view, [](void* p) { delete static_cast<IMediaPlayer*>(p); })};
     },
     {{0, 0, Answer::kNothing},
      {1, 1, Answer::kOne},
      {2, 2, Answer::kFalse},
      {4, 46, Answer::kZero},
      {47, 48, Answer::kCustom, answersEmptyText},
      {49, 61, Answer::kZero}}},
    {"FakeIMediaPlayer",
     {0, 66, kDestructorSlot},
     make<FakeIMediaPlayer, FakeIMediaPlayer>,
     {{0, 0, Answer::kNothing},
      {1, 1, Answer::kOne},
      {2, 2, Answer::kCustom, answersTrue},
      {4, 4, Answer::kZero},
      {5, 5, Answer::kCustom, answersPlayerId},
      {6, 46, Answer::kZero},
      {47, 48, Answer::kCustom, answersEmptyText},
      {49, 61, Answer::kZero},
      {62, 66, Answer::kNull}}},
    {"FakeIMusicPlayerAsIMusicPlayer",
     {0, 63, kDestructorSlot},
     make<IMusicPlayer, FakeIMusicPlayer>,
     {{0, 0, Answer::kNothing},
      {1, 1, Answer::kOne},
      {2, 2, Answer::kFalse},
      {4, 4, Answer::kZero},
      {5, 5, Answer::kCustom, answersPlayerId},
      {6, 46, Answer::kZero},
      {47, 48, Answer::kCustom, answersEmptyText},
      {49, 63, Answer::kZero}}},
    {"FakeIMusicPlayerAsFakeIMediaPlayer",
     {0, 66, kDestructorSlot},
     make<FakeIMediaPlayer, FakeIMusicPlayer>,
     {{0, 0, Answer::kNothing},
      {1, 1, Answer::kOne},
      {2, 2, Answer::kFalse},
      {4, 4, Answer::kZero},
      {5, 5, Answer::kCustom, answersPlayerId},
      {6, 46, Answer::kZero},
      {47, 48, Answer::kCustom, answersEmptyText},
      {49, 61, Answer::kZero},
      {62, 66, Answer::kNull}}},
};

// GoogleTest finds this overload by argument type and prints the name in failure messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const PlayerImplementation& player, std::ostream* out) { *out << player.name; }

class PlayerDefaultsTest : public testing::TestWithParam<PlayerImplementation> {};

// Every slot but the destructor is called on a fresh object, in slot order; the table must list each once.
TEST_P(PlayerDefaultsTest, EverySlotGivesItsFixedAnswer) {
  const PlayerImplementation& player = GetParam();
  const SlotLayout& layout = player.layout;
  std::ptrdiff_t next = layout.first;
  for (const SlotAnswer& row : player.answers) {
    // Steps over the destructor, which has no row. For FakeIMediaPlayer the row {2, 2} leaves next
    // at 3, this makes it 4, and the following row {4, 4} matches.
    if (next == layout.destructor) ++next;
    // A gap or an overlap in the table ends the test here, before any slot is called under the
    // wrong expectation.
    ASSERT_EQ(row.first, next) << "the table must list every slot once, in order";
    for (std::ptrdiff_t slot = row.first; slot <= row.last; ++slot) {
      SCOPED_TRACE(testing::Message() << "slot " << slot);
      // A new object for each slot keeps one call from affecting the next answer, and destroying
      // it runs the destructor through the view.
      Made made = player.make();
      kest::test::expectAnswer(made.view, made.viewSize, entryOfSlot(slot, layout.destructor), row);
    }
    next = row.last + 1;
  }
  // The loop only compares the start of each row, so a table that ends too early is caught here:
  // the last row {62, 66} must leave next at 67.
  EXPECT_EQ(next, layout.last + 1) << "the table must reach the last slot";
}

TEST_P(PlayerDefaultsTest, ReleasingFreesNothingHoweverOften) {
  Made made = GetParam().make();
  auto* player = static_cast<IMediaPlayer*>(made.view);
  // No reference was added beforehand, so a real count would drop below its start; the fake must
  // keep answering 1.
  for (int call = 0; call < kest::test::kRepeatedCalls; ++call) {
    EXPECT_EQ(player->releaseReference(), 1) << "call " << call;
  }
  // Adding a reference must not raise the answer to 2: it is a constant, not a count.
  player->addReference();
  EXPECT_EQ(player->releaseReference(), 1);
  EXPECT_STREQ(player->playerVersion(), "") << "still usable";
}

INSTANTIATE_TEST_SUITE_P(Players, PlayerDefaultsTest, testing::ValuesIn(kPlayers),
                         [](const testing::TestParamInfo<PlayerImplementation>& info) {
                           return info.param.name;
                         });

// Registration: each set slot, the clear slot of its field and the getter of that field.
template <class T>
T* as(void* pointer) {
  // The tests pass addresses of plain ints, so the result may be stored, returned and compared,
  // but never used as a T.
  return static_cast<T*>(pointer);
}

// The values index kGetters, so both must keep the same order. kFieldCount has to stay last, as it
// sizes that array and bounds the loop over the fields.
enum Field { kProvider, kSourceObserver, kPcmSink, kVideoFrameObserver, kSpectrumObserver, kFieldCount };

// A field added to the enum without a getter here would leave an empty function, which throws when
// called.
const std::function<void*(FakeIMediaPlayer&)> kGetters[kFieldCount] = {
    [](FakeIMediaPlayer& p) { return static_cast<void*>(p.getCustomDataProvider()); },
    [](FakeIMediaPlayer& p) { return static_cast<void*>(p.getSourceObserver()); },
    [](FakeIMediaPlayer& p) { return static_cast<void*>(p.getAudioPcmFrameSink()); },
    [](FakeIMediaPlayer& p) { return static_cast<void*>(p.getVideoFrameObserver()); },
    [](FakeIMediaPlayer& p) { return static_cast<void*>(p.getAudioSpectrumObserver()); },
};

// A source record whose every byte but the provider's is set, so that only the provider can be read.
MediaSource sourceWithProvider(void* provider) {
  // Any nonzero filling works: a fake reading at a wrong offset would pick up these bytes and
  // return neither the expected pointer nor null.
  constexpr unsigned char kFilling = 0xEE;
  unsigned char image[sizeof(MediaSource)];
  std::memset(image, kFilling, sizeof image);
  // Copies the pointer's own bytes, not what it points to, so a null provider is written as well
  // and replaces the filling.
  std::memcpy(image + kMediaSourceProviderOffset, &provider, sizeof provider);
  MediaSource source;
  // Comes after construction so that the image overwrites whatever the members were initialised
  // to.
  std::memcpy(static_cast<void*>(&source), image, sizeof source);
  return source;
}

// Describes one set slot as data, so the same tests can run over every way of registering.
struct Registration {
  const char* name;
  Field field;
  // Takes the interface, not a concrete fake, so the view passed in decides which vtable answers
  // the call.
  std::function<int32_t(IMediaPlayer&, void*)> set;
  std::function<int32_t(IMediaPlayer&, void*)> clear;  // empty where the field has no clear slot
};

// These arguments accompany the pointer in some set calls; the expected results do not depend on
// them.
constexpr int64_t kIgnoredStart = 123;
constexpr int32_t kIgnoredNumber = 7;

const Registration kBySlot7{"slot7", kProvider,
                            [](IMediaPlayer& p, void* o) {
                              return p.setCustomDataProvider(kIgnoredStart,
                                                             as<IMediaPlayerCustomDataProvider>(o));
                            },
                            nullptr};
// Here the provider travels inside a source record instead of as an argument, yet it must land in
// the same field as through slot 7.
const Registration kBySlot8{
    "slot8", kProvider,
    [](IMediaPlayer& p, void* o) { return p.setCustomDataProviderFromSource(sourceWithProvider(o)); },
    nullptr};
const Registration kBySlot37{
    "slot37", kSourceObserver,
    [](IMediaPlayer& p, void* o) { return p.setSourceObserver(as<IMediaPlayerSourceObserver>(o)); },
    [](IMediaPlayer& p, void* o) { return p.clearSourceObserver(as<IMediaPlayerSourceObserver>(o)); }};
const Registration kBySlot39{
    "slot39", kPcmSink,
    [](IMediaPlayer& p, void* o) { return p.setAudioPcmFrameSink(as<media::IAudioPcmFrameSink>(o)); },
    [](IMediaPlayer& p, void* o) { return p.clearAudioPcmFrameSink(as<media::IAudioPcmFrameSink>(o)); }};
// Shares both its field and its clear operation with slot 39; only the extra mode argument
// differs.
const Registration kBySlot40{
    "slot40", kPcmSink,
    [](IMediaPlayer& p, void* o) {
      return p.setAudioPcmFrameSink(as<media::IAudioPcmFrameSink>(o), kIgnoredNumber);
    },
    [](IMediaPlayer& p, void* o) { return p.clearAudioPcmFrameSink(as<media::IAudioPcmFrameSink>(o)); }};
const Registration kBySlot42{"slot42", kVideoFrameObserver,
                             [](IMediaPlayer& p, void* o) {
                               return p.setVideoFrameObserver(as<media::IMediaPlayerVideoFrameObserver>(o));
                             },
                             [](IMediaPlayer& p, void* o) {
                               return p.clearVideoFrameObserver(as<media::IMediaPlayerVideoFrameObserver>(o));
                             }};
const Registration kBySlot44{"slot44", kSpectrumObserver,
                             [](IMediaPlayer& p, void* o) {
                               return p.setAudioSpectrumObserver(as<media::IAudioSpectrumObserver>(o),
                                                                 kIgnoredNumber);
                             },
                             [](IMediaPlayer& p, void* o) {
                               return p.clearAudioSpectrumObserver(as<media::IAudioSpectrumObserver>(o));
                             }};

// Holds copies, so the constants must be defined earlier in this file: dynamic initialisation runs
// in order of definition.
const Registration kRegistrations[] = {kBySlot7,  kBySlot8,  kBySlot37, kBySlot39,
                                       kBySlot40, kBySlot42, kBySlot44};
// The provider has no clear slot: a null provider is the only way to empty it.
const Registration kClearableRegistrations[] = {kBySlot37, kBySlot39, kBySlot40, kBySlot42, kBySlot44};

std::string registrationName(const testing::TestParamInfo<Registration>& info) { return info.param.name; }
void PrintTo(const Registration& registration, std::ostream* out) { *out << registration.name; }

// Players whose registration slots store: a plain player, and the media player view of a music player.
struct StoringPlayer {
  std::string name;
  std::function<std::unique_ptr<FakeIMediaPlayer>()> make;
};

void PrintTo(const StoringPlayer& player, std::ostream* out) { *out << player.name; }

// In the second row the pointer is converted to the FakeIMediaPlayer base, and the player is later
// deleted through that base, which relies on its virtual destructor.
const StoringPlayer kStoringPlayers[] = {
    {"FakeIMediaPlayer", [] { return std::make_unique<FakeIMediaPlayer>(kPlayerId); }},
    {"FakeIMusicPlayerAsFakeIMediaPlayer",
     [] { return std::unique_ptr<FakeIMediaPlayer>(std::make_unique<FakeIMusicPlayer>(kPlayerId)); }},
};

// Runs each test for every pairing of a storing player with a registration, and offers a check
// over all fields at once.
class PlayerRegistrationTest : public testing::TestWithParam<std::tuple<StoringPlayer, Registration>> {
 protected:
  void SetUp() override { player_ = std::get<0>(GetParam()).make(); }
  const Registration& registration() const { return std::get<1>(GetParam()); }
  void* stored(Field field) { return kGetters[field](*player_); }
  // Checks every field, not just the one registered, so a setter writing to the wrong place fails
  // twice: its own field lacks the pointer and another one holds it. With a null argument it
  // demands that all fields are empty.
  void expectOnlyField(void* expected) {
    for (int field = 0; field < kFieldCount; ++field) {
      EXPECT_EQ(stored(Field(field)), field == registration().field ? expected : nullptr)
          << "field " << field;
    }
  }

  std::unique_ptr<FakeIMediaPlayer> player_;
  // Only the addresses of these two matter; they must differ so that a replaced pointer can be
  // told from a kept one.
  int first_ = 0;
  int second_ = 0;
};

TEST_P(PlayerRegistrationTest, StoresIntoItsOwnFieldOnly) {
  EXPECT_EQ(registration().set(*player_, &first_), 0);
  expectOnlyField(&first_);
  EXPECT_EQ(registration().set(*player_, &second_), 0);
  expectOnlyField(&second_);
}

TEST_P(PlayerRegistrationTest, StoresNullToo) {
  // Without this first registration the field would be null anyway, and a setter that ignored null
  // would still pass.
  registration().set(*player_, &first_);
  EXPECT_EQ(registration().set(*player_, nullptr), 0);
  expectOnlyField(nullptr);
}

// A separate fixture type allows a narrower parameter list: calling the empty clear function of a
// provider row would throw.
class PlayerClearingTest : public PlayerRegistrationTest {};

TEST_P(PlayerClearingTest, ClearEmptiesTheFieldWhateverItIsGiven) {
  registration().set(*player_, &first_);
  // Passes a pointer that was not registered, so a clear that first compared its argument with the
  // stored one would fail.
  EXPECT_EQ(registration().clear(*player_, &second_), 0);
  expectOnlyField(nullptr);
  EXPECT_EQ(registration().clear(*player_, nullptr), 0) << "clearing an empty field";
  expectOnlyField(nullptr);
}

// Two players times seven registrations gives 14 runs of each test, with names such as
// FakeIMediaPlayer_slot7.
INSTANTIATE_TEST_SUITE_P(Players, PlayerRegistrationTest,
                         testing::Combine(testing::ValuesIn(kStoringPlayers),
                                          testing::ValuesIn(kRegistrations)),
                         [](const testing::TestParamInfo<PlayerRegistrationTest::ParamType>& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });
// Uses the five registrations that have a clear function, so the clearing test runs 10 times.
INSTANTIATE_TEST_SUITE_P(Players, PlayerClearingTest,
                         testing::Combine(testing::ValuesIn(kStoringPlayers),
                                          testing::ValuesIn(kClearableRegistrations)),
                         [](const testing::TestParamInfo<PlayerClearingTest::ParamType>& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// The music player's own view answers every registration and keeps nothing, set or clear.
class MusicPlayerViewRegistrationTest : public testing::TestWithParam<Registration> {};

TEST_P(MusicPlayerViewRegistrationTest, StoresNothing) {
  const Registration& registration = GetParam();
  FakeIMusicPlayer musicPlayer(kPlayerId);
  // Both references name the same object, but calls through them go to different vtables, and only
  // the getters of mediaView can show what was stored.
  IMusicPlayer& musicView = musicPlayer;
  FakeIMediaPlayer& mediaView = musicPlayer;
  int first = 0;
  int second = 0;
  EXPECT_EQ(registration.set(musicView, &first), 0);
  EXPECT_EQ(kGetters[registration.field](mediaView), nullptr);
  // Fills the field through the storing view, so that the calls through musicView below have
  // something they could wrongly erase.
  registration.set(mediaView, &second);
  // False for the two provider rows, whose clear function is empty.
  if (registration.clear) {
    EXPECT_EQ(registration.clear(musicView, nullptr), 0);
  }
  EXPECT_EQ(registration.set(musicView, nullptr), 0);
  EXPECT_EQ(kGetters[registration.field](mediaView), &second) << "what the media player view stored stays";
}

INSTANTIATE_TEST_SUITE_P(Registrations, MusicPlayerViewRegistrationTest, testing::ValuesIn(kRegistrations),
                         registrationName);

// Two set slots share each of the provider and the PCM sink fields: whichever ran last wins.
struct SharedFieldCase {
  const char* name;
  // References suffice because the registrations are constants at namespace scope and outlive the
  // cases.
  const Registration& first;
  const Registration& second;
  bool secondGivesNull;
};

TEST(FakeIMediaPlayerTest, SlotsSharingAFieldOverwriteEachOther) {
  const SharedFieldCase cases[] = {
      {"39 then 40", kBySlot39, kBySlot40, false},
      {"40 then 39", kBySlot40, kBySlot39, false},
      {"40 then 39 with null", kBySlot40, kBySlot39, true},
      {"7 then 8", kBySlot7, kBySlot8, false},
      {"8 then 7", kBySlot8, kBySlot7, false},
      {"7 then 8 without a provider", kBySlot7, kBySlot8, true},
  };
  for (const SharedFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the table itself: two registrations with different fields could not overwrite each
    // other, and the check below would mean nothing.
    ASSERT_EQ(c.first.field, c.second.field);
    FakeIMediaPlayer player(kPlayerId);
    int first = 0;
    int second = 0;
    // In the last case slot 7 stores a pointer, then slot 8 gets a record whose provider is null,
    // and the field must end up null rather than keep the old provider.
    void* last = c.secondGivesNull ? nullptr : &second;
    c.first.set(player, &first);
    c.second.set(player, last);
    EXPECT_EQ(kGetters[c.first.field](player), last);
  }
}

TEST(FakeIMediaPlayerTest, BothViewsOfAMusicPlayerReportTheIdItWasMadeWith) {
  FakeIMusicPlayer musicPlayer(kPlayerId);
  IMusicPlayer& musicView = musicPlayer;
  FakeIMediaPlayer& mediaView = musicPlayer;
  EXPECT_EQ(musicView.getMediaPlayerId(), kPlayerId);
  EXPECT_EQ(mediaView.getMediaPlayerId(), kPlayerId);
  // Changing the id to 43 through one view and reading 43 through the other shows that the music
  // view reads the shared member and holds no copy.
  mediaView.playerId = kPlayerId + 1;
  EXPECT_EQ(musicView.getMediaPlayerId(), kPlayerId + 1) << "the id lives in the media player base";
}

// The defaults leave the reference operations to the whole music player.
static_assert(std::is_abstract_v<FakeIMusicPlayerInternal>);
// The tests create objects of this class and of FakeIMediaPlayerInternal, so neither may leave a
// pure virtual method open.
static_assert(!std::is_abstract_v<FakeIMusicPlayer>);
static_assert(!std::is_abstract_v<FakeIMediaPlayerInternal>);

}  // namespace
}  // namespace tevra::rtc

// What the engine keeps: its sub-objects by interface id, the current media player, the recorder, the
// registered handlers and observers, and the order in which it lets them go.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "tests/fakes/fake_irtc_engine_witnesses.h"

namespace tevra::rtc {
namespace {

using kest::test::DestructionWitness;
using kest::test::ReleaseWitness;
using kest::test::TeardownJournal;

// Stand-ins for harness objects: only their addresses matter, the engine never calls them.
struct Tokens {
  // Three separate bytes give three distinct addresses, so a test can tell a replaced pointer from
  // a kept one. The pointers are cast to observer types and back but must not be dereferenced,
  // since no such object lives there.
  char bytes[3] = {};
  void* first() { return &bytes[0]; }
  void* second() { return &bytes[1]; }
  void* unrelated() { return &bytes[2]; }
};

// Pairs an id with a way to reach the expected object directly through the engine's field, so that
// the lookup is compared with something it did not produce itself.
struct KnownInterface {
  int32_t id;
  const char* name;
  void* (*subObject)(FakeIRtcEngine& engine);  // as the interface the id stands for
};

const KnownInterface kKnownInterfaces[] = {
    {1, "audioDeviceManager",
     [](FakeIRtcEngine& e) -> void* {
       // The cast to the interface has to come before the conversion to void*. A void* carries no
       // type, so no later step could adjust the address if the interface did not sit at the start
       // of the object. The other rows convert in the same order.
       return static_cast<IAudioDeviceManager*>(e.audioDeviceManager.get());
     }},
    {2, "videoDeviceManager",
     [](FakeIRtcEngine& e) -> void* {
       return static_cast<IVideoDeviceManager*>(e.videoDeviceManager.get());
     }},
    {3, "parameter",
     [](FakeIRtcEngine& e) -> void* { return static_cast<base::ITevraParameter*>(e.parameter.get()); }},
    {4, "mediaEngine",
     [](FakeIRtcEngine& e) -> void* { return static_cast<media::IMediaEngine*>(e.mediaEngine.get()); }},
    {11, "localSpatialAudioEngine",
     [](FakeIRtcEngine& e) -> void* {
       return static_cast<ILocalSpatialAudioEngine*>(e.localSpatialAudioEngine.get());
     }},
    {15, "musicContentCenter",
     [](FakeIRtcEngine& e) -> void* {
       return static_cast<IMusicContentCenter*>(e.musicContentCenter.get());
     }},
};

// These fill the gaps between the known ids (5 to 10 and 12 to 14), touch both ends of the known
// range (0 and 16), negate some known ids and add the extreme values. A lookup by range, or one
// that ignored the sign, would be caught here.
const int32_t kUnknownIds[] = {0, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 100, -1, -4, -15, INT32_MIN, INT32_MAX};

TEST(FakeIRtcEngineLookup, EachKnownIdHandsOutItsSubObjectEveryTime) {
  FakeIRtcEngine engine;
  for (const KnownInterface& known : kKnownInterfaces) {
    SCOPED_TRACE(known.name);
    void* expected = known.subObject(engine);
    ASSERT_NE(expected, nullptr);
    for (int call = 0; call < 2; ++call) {
      // The engine's own address serves as a wrong but non-null start value. If the lookup wrote
      // nothing, the comparison below would fail instead of passing on a leftover from the
      // previous round.
      void* out = &engine;
      EXPECT_EQ(engine.lookupInterface(known.id, &out), 0);
      EXPECT_EQ(out, expected) << "call " << call;
    }
  }
}

TEST(FakeIRtcEngineLookup, UnknownIdsWriteNothingAndAnswerZero) {
  FakeIRtcEngine engine;
  FakeIRtcEngineExInternal internal;
  for (int32_t id : kUnknownIds) {
    SCOPED_TRACE(id);
    // A non-null preset shows that a miss leaves the output alone rather than clearing it. Since a
    // miss also answers 0, the return value cannot tell a caller whether anything was found; only
    // the output pointer can.
    void* const preset = &engine;
    void* out = preset;
    EXPECT_EQ(engine.lookupInterface(id, &out), 0);
    EXPECT_EQ(out, preset);
  }
  // The internal engine has no sub-objects: even the known ids find nothing there.
  for (const KnownInterface& known : kKnownInterfaces) {
    SCOPED_TRACE(known.name);
    void* const preset = &internal;
    void* out = preset;
    EXPECT_EQ(internal.lookupInterface(known.id, &out), 0);
    EXPECT_EQ(out, preset);
  }
}

// Known ids are the ones to try here, because they are the ones for which the lookup has something
// to write.
TEST(FakeIRtcEngineLookup, AMissingOutPointerIsNotWrittenThrough) {
  FakeIRtcEngine engine;
  for (const KnownInterface& known : kKnownInterfaces) {
    EXPECT_EQ(engine.lookupInterface(known.id, nullptr), 0) << known.name;
  }
}

TEST(FakeIRtcEngineMediaPlayer, EachCreationMakesTheNewestPlayerCurrent) {
  FakeIRtcEngine engine;
  EXPECT_EQ(engine.getMediaPlayer(), nullptr);

  RefHolder<IMediaPlayer> first = engine.createMediaPlayer();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getMediaPlayerId(), 1);
  EXPECT_EQ(first.get(), engine.getMediaPlayer());

  RefHolder<IMediaPlayer> second = engine.createMediaPlayer();
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(second->getMediaPlayerId(), 2);
  EXPECT_EQ(second.get(), engine.getMediaPlayer());
  // The counter holds the last id handed out, not the coming one: after players 1 and 2 it reads
  // 2, and a third player would get 3.
  EXPECT_EQ(engine.nextMediaPlayerId, 2);

  // The replaced player still works for whoever holds it.
  EXPECT_EQ(first->getMediaPlayerId(), 1);
  EXPECT_EQ(first->setSourceObserver(nullptr), 0);
}

TEST(FakeIRtcEngineMediaPlayer, IdsAreNeverReusedWithinAnEngine) {
  FakeIRtcEngine engine;
  FakeIRtcEngine other;
  for (int32_t expected = 1; expected <= 3; ++expected) {
    // The returned holder is a temporary that dies with the statement, and each new player
    // replaces the previous one as current. The ids still run 1, 2, 3, so they do not depend on
    // how many players are held.
    EXPECT_EQ(engine.createMediaPlayer()->getMediaPlayerId(), expected);
  }
  EXPECT_EQ(other.createMediaPlayer()->getMediaPlayerId(), 1) << "each engine counts its own";
}

TEST(FakeIRtcEngineMediaPlayer, DestroyingThePlayerLeavesItCurrent) {
  FakeIRtcEngine engine;
  RefHolder<IMediaPlayer> player = engine.createMediaPlayer();
  // Destroying only answers 0 here. A caller that asks for the current player afterwards still
  // gets this one, with its id unchanged.
  EXPECT_EQ(engine.destroyMediaPlayer(player), 0);
  EXPECT_EQ(engine.getMediaPlayer(), player.get());
  EXPECT_EQ(engine.getMediaPlayer()->getMediaPlayerId(), 1);
}

TEST(FakeIRtcEngineMediaPlayer, ADestroyedHolderArgumentIsReleasedWhenTheCallEnds) {
  FakeIRtcEngine engine;
  ReleaseWitness<FakeIMediaPlayer> player(nullptr, "player", 7);
  RefHolder<IMediaPlayer> holder(&player);
  // The witness starts at 0 references and the local holder brings it to 1. Whatever the call adds
  // for its argument must be gone when it returns, so the count is 1 again, and not 0 as it would
  // be if the call also dropped the caller's own reference.
  EXPECT_EQ(engine.destroyMediaPlayer(holder), 0);
  EXPECT_EQ(player.references, 1);
  EXPECT_EQ(engine.getMediaPlayer(), nullptr) << "destroying never installs or removes a player";
}

TEST(FakeIRtcEngineMediaRecorder, TheOneRecorderIsHandedOutEveryTime) {
  FakeIRtcEngine engine;
  FakeIMediaRecorder* recorder = engine.getMediaRecorder();
  ASSERT_NE(recorder, nullptr);
  RefHolder<IMediaRecorder> first = engine.obtainMediaRecorder();
  // Creating a player between the two calls shows that the recorder does not change along with the
  // current player.
  engine.createMediaPlayer();
  RefHolder<IMediaRecorder> second = engine.obtainMediaRecorder();
  EXPECT_EQ(first.get(), recorder);
  EXPECT_EQ(second.get(), recorder);
  EXPECT_EQ(engine.getMediaRecorder(), recorder);
  // As with players, destroying leaves the engine's field as it was, so the recorder stays
  // reachable and the handles below remain usable.
  EXPECT_EQ(engine.destroyMediaRecorder(first), 0);
  EXPECT_EQ(engine.getMediaRecorder(), recorder);

  // An observer registered through one handle is seen through every other.
  Tokens tokens;
  auto* observer = static_cast<IMediaRecorderObserver*>(tokens.first());
  EXPECT_EQ(first->setMediaRecorderObserver(observer), 0);
  EXPECT_EQ(engine.getMediaRecorder()->getMediaRecorderObserver(), observer);
}

TEST(FakeIRtcEngineMediaRecorder, ObtainingTakesAReference) {
  FakeIRtcEngine engine;
  ReleaseWitness<FakeIMediaRecorder> recorder(nullptr, "recorder");
  // Assigning to the engine's holder takes the first reference, 0 to 1. Obtaining raises it to 2,
  // and the end of the inner block brings it back to 1.
  engine.mediaRecorder = &recorder;
  EXPECT_EQ(recorder.references, 1);
  {
    RefHolder<IMediaRecorder> obtained = engine.obtainMediaRecorder();
    EXPECT_EQ(recorder.references, 2);
  }
  EXPECT_EQ(recorder.references, 1);
  // The witness is declared after the engine and so is destroyed before it. Emptying the field
  // first keeps the engine's destructor from releasing an object that no longer exists.
  engine.mediaRecorder = nullptr;
}

TEST(FakeIRtcEngineLifetime, PlayersAndTheRecorderOutliveTheirEngine) {
  auto engine = std::make_unique<FakeIRtcEngine>();
  RefHolder<IMediaPlayer> player = engine->createMediaPlayer();
  RefHolder<IMediaRecorder> recorder = engine->obtainMediaRecorder();
  // This raw pointer has to be fetched while the engine exists, and it takes no reference. It
  // stays valid after the reset because the recorder was also obtained through the line above.
  FakeIMediaRecorder* fakeRecorder = engine->getMediaRecorder();
  engine.reset();

  // Under the sanitizer build, any of these on a freed object fails.
  Tokens tokens;
  auto* observer = static_cast<IMediaRecorderObserver*>(tokens.first());
  EXPECT_EQ(recorder->setMediaRecorderObserver(observer), 0);
  EXPECT_EQ(fakeRecorder->getMediaRecorderObserver(), observer);
  EXPECT_EQ(player->getMediaPlayerId(), 1);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC predefines __SANITIZE_ADDRESS__ under -fsanitize=address. Where it is not defined, neither
// is this macro, and the test that depends on it reports itself as skipped instead of passing
// without having checked anything.
#define KEST_TELLS_FREED_OBJECTS 1
// AddressSanitizer's allocator: non-zero while `object` is a live allocation of its own.
extern "C" int __sanitizer_get_ownership(const volatile void* object);
#endif

// A recorder is freed with its engine exactly when nobody obtained it: one obtained may still be in use.
TEST(FakeIRtcEngineLifetime, TheRecorderGoesWithItsEngineUnlessObtained) {
#ifndef KEST_TELLS_FREED_OBJECTS
  GTEST_SKIP() << "only AddressSanitizer's allocator tells whether an object was freed";
#else
  for (const bool obtained : {false, true}) {
    auto* engine = new FakeIRtcEngine;
    const FakeIMediaRecorder* const recorder = engine->getMediaRecorder();
    // The returned handle is dropped at once, so no outside reference is left when the engine is
    // deleted. The recorder must survive all the same: having been obtained once is what counts,
    // not being held at that moment.
    if (obtained) engine->obtainMediaRecorder();
    delete engine;
    // The pointer is used purely as an address here and is not dereferenced, because in the first
    // round the object is already gone. The call gives 0 for freed memory, so the expected outcome
    // is false for the first round and true for the second.
    EXPECT_EQ(__sanitizer_get_ownership(recorder) != 0, obtained) << "obtained " << obtained;
  }
#endif
}

// Teardown: the handler goes first, then the sub-objects in reverse field order, then the recorder's and
// the player's references. Witnesses stand in for every held object and write to one journal.
TEST(FakeIRtcEngineLifetime, TeardownLetsGoInOrder) {
  // The journal comes first so that it outlives the witnesses and the engine, which write to it or
  // cause writes to it while they are torn down.
  TeardownJournal journal;
  ReleaseWitness<FakeIMediaPlayer> player(&journal, "mediaPlayer", 1);
  ReleaseWitness<FakeIMediaRecorder> recorder(&journal, "mediaRecorder");
  Tokens tokens;

  auto* engine = new FakeIRtcEngine;
  // From here on the engine's own objects are swapped for witnesses. The objects being replaced
  // write nothing to the journal, so it is still empty once the swap is complete.
  engine->mediaPlayer = &player;
  engine->mediaRecorder = &recorder;
  engine->parameter =
      std::make_unique<DestructionWitness<base::FakeITevraParameterInternal>>(journal, "parameter");
  engine->audioDeviceManager =
      std::make_unique<DestructionWitness<FakeIAudioDeviceManager>>(journal, "audioDeviceManager");
  engine->videoDeviceManager =
      std::make_unique<DestructionWitness<FakeIVideoDeviceManager>>(journal, "videoDeviceManager");
  engine->mediaEngine = std::make_unique<DestructionWitness<media::FakeIMediaEngine>>(journal, "mediaEngine");
  engine->localSpatialAudioEngine =
      std::make_unique<DestructionWitness<FakeILocalSpatialAudioEngine>>(journal, "localSpatialAudioEngine");
  engine->musicContentCenter =
      std::make_unique<DestructionWitness<FakeIMusicContentCenter>>(journal, "musicContentCenter");
  engine->setEventHandler(static_cast<IRtcEngineEventHandler*>(tokens.first()));
  // The journal knows the engine only around the delete. It is set after the last swap and cleared
  // right after the delete, so that it does not keep a dangling pointer.
  journal.engine = engine;
  ASSERT_TRUE(journal.entries.empty());

  IRtcEngineEx* asInterface = engine;
  delete asInterface;  // through the virtual destructor, slot 1
  journal.engine = nullptr;

  // C++ destroys members in reverse order of declaration, so moving a field in the engine can
  // change this list. The handler is a plain pointer and leaves no entry of its own.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                 "musicContentCenter destroyed",
                                 "localSpatialAudioEngine destroyed",
                                 "mediaEngine destroyed",
                                 "videoDeviceManager destroyed",
                                 "audioDeviceManager destroyed",
                                 "parameter destroyed",
                                 "mediaRecorder released",
                                 "mediaPlayer released",
                             }));
  // Both witnesses are local objects, so the engine may give back its reference but must not
  // delete them. A count of 0 means the single reference it took was returned.
  EXPECT_EQ(player.references, 0);
  EXPECT_EQ(recorder.references, 0);
}

// One row per pointer the engine keeps: its set slot, its clear slot where there is one, and the getter
// slot and field through which the trigger dispatcher reads it back. Results are widened to int.
struct Registration {
  // Names must be unique and made of letters, digits or underscores. GoogleTest uses them as test
  // names, and the fixture uses them to leave out the row under test.
  const char* name;
  // Taking void* lets rows with different handler types share one table. A lambda without captures
  // converts to such a plain function pointer.
  int32_t (*set)(FakeIRtcEngine& engine, void* pointer);
  int32_t (*clear)(FakeIRtcEngine& engine, void* pointer);  // null: no clear slot
  void* (*get)(FakeIRtcEngine& engine);
  void* (*field)(FakeIRtcEngine& engine);
  int32_t answer;  // of the set and clear slots
};

const Registration kRegistrations[] = {
    {"eventHandler",
     [](FakeIRtcEngine& e, void* p) -> int32_t {
       // The explicit return type is needed for this slot, which answers a bool: the lambda's type
       // must match the int32_t function pointer exactly. The false it returns becomes 0, which
       // equals the row's answer.
       return e.setEventHandler(static_cast<IRtcEngineEventHandler*>(p));
     },
     [](FakeIRtcEngine& e, void* p) -> int32_t {
       return e.clearEventHandler(static_cast<IRtcEngineEventHandler*>(p));
     },
     [](FakeIRtcEngine& e) -> void* { return e.getEventHandler(); },
     [](FakeIRtcEngine& e) -> void* { return e.eventHandler; }, false},
    {"audioEncodedFrameObserver",
     [](FakeIRtcEngine& e, void* p) {
       return e.setAudioEncodedFrameObserver(EncodedAudioOptions{},
                                             static_cast<media::IAudioEncodedFrameObserver*>(p));
     },
     nullptr, [](FakeIRtcEngine& e) -> void* { return e.getAudioEncodedFrameObserver(); },
     [](FakeIRtcEngine& e) -> void* { return e.audioEncodedFrameObserver; }, 0},
    {"directCdnStreamingEventHandler",
     [](FakeIRtcEngine& e, void* p) {
       return e.setDirectCdnStreamingEventHandler(static_cast<IDirectCdnStreamingEventHandler*>(p));
     },
     nullptr, [](FakeIRtcEngine& e) -> void* { return e.getDirectCdnStreamingEventHandler(); },
     [](FakeIRtcEngine& e) -> void* { return e.directCdnStreamingEventHandler; }, 0},
    {"audioSpectrumObserver",
     [](FakeIRtcEngine& e, void* p) {
       return e.setAudioSpectrumObserver(static_cast<media::IAudioSpectrumObserver*>(p), 0);
     },
     [](FakeIRtcEngine& e, void* p) {
       return e.clearAudioSpectrumObserver(static_cast<media::IAudioSpectrumObserver*>(p));
     },
     [](FakeIRtcEngine& e) -> void* { return e.getAudioSpectrumObserver(); },
     [](FakeIRtcEngine& e) -> void* { return e.audioSpectrumObserver; }, 0},
    {"metadataObserver",
     [](FakeIRtcEngine& e, void* p) { return e.setMetadataObserver(static_cast<IMetadataObserver*>(p), 0); },
     [](FakeIRtcEngine& e, void* p) {
       return e.clearMetadataObserver(static_cast<IMetadataObserver*>(p), 0);
     },
     [](FakeIRtcEngine& e) -> void* { return e.getMetadataObserver(); },
     [](FakeIRtcEngine& e) -> void* { return e.metadataObserver; }, 0},
};

// GoogleTest finds this overload through the argument's namespace. Without it, a failing row would
// be printed as the raw bytes of its function pointers.
void PrintTo(const Registration& row, std::ostream* out) { *out << row.name; }

class FakeIRtcEngineRegistration : public testing::TestWithParam<Registration> {
 protected:
  // Every other kept pointer is still null: a registration touches only its own field.
  void expectOthersEmpty() {
    for (const Registration& other : kRegistrations) {
      // Building a std::string compares the text of the names. Comparing the two char pointers
      // would rest on where the literals happen to be stored.
      if (std::string(other.name) != GetParam().name) {
        EXPECT_EQ(other.get(engine), nullptr) << other.name;
      }
    }
  }

  FakeIRtcEngine engine;
  Tokens tokens;
};

TEST_P(FakeIRtcEngineRegistration, StoresWhateverItIsGivenNullIncluded) {
  const Registration& row = GetParam();
  EXPECT_EQ(row.get(engine), nullptr);

  EXPECT_EQ(row.set(engine, tokens.first()), row.answer);
  EXPECT_EQ(row.get(engine), tokens.first());
  EXPECT_EQ(row.field(engine), tokens.first());
  expectOthersEmpty();

  EXPECT_EQ(row.set(engine, tokens.second()), row.answer);
  EXPECT_EQ(row.get(engine), tokens.second()) << "a second registration replaces the first";

  // Null is stored like any other pointer and gets the same answer, so registering null also works
  // as unregistering. For rows without a clear slot it is the way shown here to empty the field.
  EXPECT_EQ(row.set(engine, nullptr), row.answer);
  EXPECT_EQ(row.get(engine), nullptr);
  EXPECT_EQ(row.field(engine), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engine, FakeIRtcEngineRegistration, testing::ValuesIn(kRegistrations),
                         [](const testing::TestParamInfo<Registration>& info) { return info.param.name; });

std::vector<Registration> withClearSlot() {
  std::vector<Registration> rows;
  for (const Registration& row : kRegistrations) {
    // Keeps eventHandler, audioSpectrumObserver and metadataObserver. The other two rows have a
    // null clear pointer, which the clearing test would otherwise call.
    if (row.clear != nullptr) rows.push_back(row);
  }
  return rows;
}

// A suite name of its own allows a different set of rows. The tests of the base fixture belong to
// the base's suite and are not run again for this one.
class FakeIRtcEngineClearing : public FakeIRtcEngineRegistration {};

TEST_P(FakeIRtcEngineClearing, EmptiesTheFieldWhicheverObjectIsNamed) {
  const Registration& row = GetParam();
  row.set(engine, tokens.first());
  // The pointer passed to clear is not compared with the stored one. Naming an object that was not
  // registered still empties the field, so one owner can remove another's registration.
  EXPECT_EQ(row.clear(engine, tokens.unrelated()), row.answer);
  EXPECT_EQ(row.get(engine), nullptr);
  EXPECT_EQ(row.field(engine), nullptr);
  EXPECT_EQ(row.clear(engine, nullptr), row.answer) << "clearing an empty field";
  EXPECT_EQ(row.get(engine), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engine, FakeIRtcEngineClearing, testing::ValuesIn(withClearSlot()),
                         [](const testing::TestParamInfo<Registration>& info) { return info.param.name; });

TEST(FakeIRtcEngineInitialize, KeepsTheHandlerAtTheFrontOfTheContext) {
  FakeIRtcEngine engine;
  Tokens tokens;
  RtcEngineContext context;
  context.eventHandler = static_cast<IRtcEngineEventHandler*>(tokens.first());
  context.appId = "app";
  // A second, different token in another pointer field makes a mix-up visible: if initialize took
  // its handler from the wrong place, the comparison below would see the wrong address.
  context.platformContext = tokens.second();
  context.channelMode = 1;
  EXPECT_EQ(engine.initialize(context), 0);
  EXPECT_EQ(engine.getEventHandler(), tokens.first());
}

TEST(FakeIRtcEngineInitialize, ANullHandlerClearsOneSetEarlier) {
  FakeIRtcEngine engine;
  Tokens tokens;
  engine.setEventHandler(static_cast<IRtcEngineEventHandler*>(tokens.first()));
  // The handler is overwritten even when the context carries none. Code that sets a handler first
  // and initializes afterwards has to put that handler into the context too, or it is lost.
  EXPECT_EQ(engine.initialize(RtcEngineContext{}), 0);
  EXPECT_EQ(engine.getEventHandler(), nullptr);
}

// A record that ends right after its first field: the sanitizer build reports any read beyond it.
TEST(FakeIRtcEngineInitialize, ReadsNothingButTheFirstField) {
  FakeIRtcEngine engine;
  Tokens tokens;
  // The heap block is exactly one pointer long, so copying the whole context, or reading a second
  // field, would run past its end. This also relies on the handler being the first field, at
  // offset 0.
  auto front =
      std::make_unique<IRtcEngineEventHandler*>(static_cast<IRtcEngineEventHandler*>(tokens.second()));
  EXPECT_EQ(engine.initialize(*reinterpret_cast<const RtcEngineContext*>(front.get())), 0);
  EXPECT_EQ(engine.getEventHandler(), tokens.second());
  // The remaining pointers are checked as well, to show that initialize filled in nothing beyond
  // the handler.
  EXPECT_EQ(engine.getMediaPlayer(), nullptr);
  EXPECT_EQ(engine.getAudioSpectrumObserver(), nullptr);
}

}  // namespace
}  // namespace tevra::rtc

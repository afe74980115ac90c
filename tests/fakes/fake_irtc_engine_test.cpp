// Where the engine's operations stand in its vtable, and what every slot answers when a binding layer
// compiled against other headers calls it by index.
#include "debug/rtc/fakes/fake_irtc_engine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/fakes/fake_irtc_engine_witnesses.h"
#include "tests/fakes/fake_slot_answers.h"
#include "tests/vtable.h"

namespace tevra::rtc {
namespace {

using kest::test::Answer;
using kest::test::AnswerCheck;
using kest::test::callEntry;
using kest::test::entryOfSlot;
using kest::test::SlotAnswer;
using kest::test::slotOf;

constexpr std::ptrdiff_t kDestructorSlot = 1;
// The interface ends at slot 313. The engine fake appends seven getters of its own, 314 to 320, so
// the two classes are checked over different ranges.
constexpr std::ptrdiff_t kLastInternalSlot = 313;
constexpr std::ptrdiff_t kLastEngineSlot = 320;
// Has to stay an id for which the engine has no sub-object. With a known one such as 4, slot 0
// would write to the output and the check for an untouched pointer would fail.
constexpr int32_t kUnknownInterfaceId = 5;

TEST(FakeIRtcEngineSlots, NamedOperationsStandAtTheirSlots) {
  // Rows up to 313 take their member pointers from the interface; from 314 on they come from the
  // fake, because only the fake declares those getters. A method inserted in the middle shifts
  // everything behind it, so several rows fail together.
  kest::test::expectNamedSlots({
      {"lookupInterface", 0, slotOf(&IRtcEngineEx::lookupInterface, kDestructorSlot)},
      {"shutDown", 2, slotOf(&IRtcEngineEx::shutDown, kDestructorSlot)},
      {"initialize", 3, slotOf(&IRtcEngineEx::initialize, kDestructorSlot)},
      {"describeBuild", 4, slotOf(&IRtcEngineEx::describeBuild, kDestructorSlot)},
      {"describeErrorCode", 5, slotOf(&IRtcEngineEx::describeErrorCode, kDestructorSlot)},
      {"setAudioEncodedFrameObserver", 67,
       slotOf(&IRtcEngineEx::setAudioEncodedFrameObserver, kDestructorSlot)},
      {"createMediaPlayer", 69, slotOf(&IRtcEngineEx::createMediaPlayer, kDestructorSlot)},
      {"destroyMediaPlayer", 70, slotOf(&IRtcEngineEx::destroyMediaPlayer, kDestructorSlot)},
      {"obtainMediaRecorder", 71, slotOf(&IRtcEngineEx::obtainMediaRecorder, kDestructorSlot)},
      {"destroyMediaRecorder", 72, slotOf(&IRtcEngineEx::destroyMediaRecorder, kDestructorSlot)},
      {"fetchCallIdentifier", 128, slotOf(&IRtcEngineEx::fetchCallIdentifier, kDestructorSlot)},
      {"appendLogLine", 129, slotOf(&IRtcEngineEx::appendLogLine, kDestructorSlot)},
      {"setAudioSpectrumObserver", 146, slotOf(&IRtcEngineEx::setAudioSpectrumObserver, kDestructorSlot)},
      {"clearAudioSpectrumObserver", 147, slotOf(&IRtcEngineEx::clearAudioSpectrumObserver, kDestructorSlot)},
      {"queryCameraZoomSupported", 170, slotOf(&IRtcEngineEx::queryCameraZoomSupported, kDestructorSlot)},
      {"queryCameraTorchSupported", 171, slotOf(&IRtcEngineEx::queryCameraTorchSupported, kDestructorSlot)},
      {"fetchNetworkSummary", 185, slotOf(&IRtcEngineEx::fetchNetworkSummary, kDestructorSlot)},
      {"queryHardwareEncoderAvailable", 200,
       slotOf(&IRtcEngineEx::queryHardwareEncoderAvailable, kDestructorSlot)},
      {"setEventHandler", 201, slotOf(&IRtcEngineEx::setEventHandler, kDestructorSlot)},
      {"clearEventHandler", 202, slotOf(&IRtcEngineEx::clearEventHandler, kDestructorSlot)},
      {"setMetadataObserver", 218, slotOf(&IRtcEngineEx::setMetadataObserver, kDestructorSlot)},
      {"clearMetadataObserver", 219, slotOf(&IRtcEngineEx::clearMetadataObserver, kDestructorSlot)},
      {"setDirectCdnStreamingEventHandler", 237,
       slotOf(&IRtcEngineEx::setDirectCdnStreamingEventHandler, kDestructorSlot)},
      {"queryFeatureAvailable", 258, slotOf(&IRtcEngineEx::queryFeatureAvailable, kDestructorSlot)},
      {"isEngineReady", 259, slotOf(&IRtcEngineEx::isEngineReady, kDestructorSlot)},
      {"enterConnection", 260, slotOf(&IRtcEngineEx::enterConnection, kDestructorSlot)},
      {"queryUplinkAvailableIn", 286, slotOf(&IRtcEngineEx::queryUplinkAvailableIn, kDestructorSlot)},
      {"fetchConnectionSummary", 313, slotOf(&IRtcEngineEx::fetchConnectionSummary, kDestructorSlot)},
      {"getMediaPlayer", 314, slotOf(&FakeIRtcEngine::getMediaPlayer, kDestructorSlot)},
      {"getEventHandler", 315, slotOf(&FakeIRtcEngine::getEventHandler, kDestructorSlot)},
      {"getAudioEncodedFrameObserver", 316,
       slotOf(&FakeIRtcEngine::getAudioEncodedFrameObserver, kDestructorSlot)},
      {"getDirectCdnStreamingEventHandler", 317,
       slotOf(&FakeIRtcEngine::getDirectCdnStreamingEventHandler, kDestructorSlot)},
      {"getAudioSpectrumObserver", 318, slotOf(&FakeIRtcEngine::getAudioSpectrumObserver, kDestructorSlot)},
      {"getMetadataObserver", 319, slotOf(&FakeIRtcEngine::getMetadataObserver, kDestructorSlot)},
      {"getMediaRecorder", 320, slotOf(&FakeIRtcEngine::getMediaRecorder, kDestructorSlot)},
  });
}

#define TEVRA_SLOT(slot, Result, name, parameters) \
  {#name, slot, slotOf(&IRtcEngineEx::name, kDestructorSlot)},
// String slots have a row form of their own without result type and parameters. Both forms produce
// the same kind of row, so one list can mix them in slot order.
#define TEVRA_STRING_SLOT(slot, name) {#name, slot, slotOf(&IRtcEngineEx::name, kDestructorSlot)},

TEST(FakeIRtcEngineSlots, EveryListedRowStandsAtItsSlot) {
  const std::vector<kest::test::SlotRow> engineRows = {
#include "debug/rtc/sdk/irtc_engine_slots.inc"
  };
  // The two lists meet without a gap: this one covers 2 to 259 and the next begins at 260. Slots 0
  // and 1, the lookup and the destructor, lie outside both.
  kest::test::expectListedSlots(engineRows, 2, 259);
  const std::vector<kest::test::SlotRow> exRows = {
#include "debug/rtc/sdk/irtc_engine_ex_slots.inc"
  };
  kest::test::expectListedSlots(exRows, 260, kLastInternalSlot);
}

#undef TEVRA_STRING_SLOT
#undef TEVRA_SLOT

// The destructor is slot 1: its deleting entry frees the engine (a leak check reports it if not).
TEST(FakeIRtcEngineSlots, SlotOneDestroysTheEngine) {
  // Under the Itanium C++ ABI the destructor's first entry only destroys the object, while the
  // second also frees its memory. With slot 0 in entry 0, these are entries 1 and 2, and adding 1
  // steps to the freeing one.
  const std::ptrdiff_t deletingEntry = entryOfSlot(kDestructorSlot, -1) + 1;
  // The object has to come from new, because the entry called here hands the memory back. Nothing
  // may touch the pointer afterwards.
  callEntry<void>(new FakeIRtcEngineExInternal, deletingEntry);
  callEntry<void>(new FakeIRtcEngine, deletingEntry);
}

void expectWritesNothing(void* object, std::ptrdiff_t entry) {
  // The address of a local variable is a non-null value that no engine could hand out, so any
  // write to the output shows up in the comparison.
  void* const preset = &entry;
  void* out = preset;
  EXPECT_EQ(callEntry<int32_t>(object, entry, kUnknownInterfaceId, &out), 0);
  EXPECT_EQ(out, preset);
}

void expectEmptyText(void* object, std::ptrdiff_t entry) {
  // One null argument serves both slots that share this check, 4 and 5. The text must be a real
  // empty string, since null is rejected before the contents are compared.
  const char* text = callEntry<const char*>(object, entry, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
}

void expectEmptyPlayer(void* object, std::ptrdiff_t entry) {
  // The call must name the holder type rather than a raw pointer. A class with a non-trivial
  // destructor is returned through storage supplied by the caller, which changes how the arguments
  // are passed.
  EXPECT_FALSE(callEntry<RefHolder<IMediaPlayer>>(object, entry));
}

void expectEmptyRecorder(void* object, std::ptrdiff_t entry) {
  EXPECT_FALSE(callEntry<RefHolder<IMediaRecorder>>(object, entry));
}

void expectFakeString(void* object, std::ptrdiff_t entry) {
  util::StringHolder holder;
  EXPECT_EQ(callEntry<int32_t>(object, entry, &holder), 0);
  // The text alone would also match another string class with the same contents. The cast proves
  // that the object handed out really is a FakeString.
  EXPECT_NE(dynamic_cast<util::FakeString*>(holder.get()), nullptr);
  EXPECT_STREQ(holder.text(), "123");
}

// Two fixed arguments, then a variable list: called through a variadic pointer, as such a slot must be.
void expectVariadicZero(void* object, std::ptrdiff_t entry) {
  using Variadic = int32_t (*)(void*, int32_t, const char*, ...);
  // An object with virtual methods starts with the pointer to its vtable here, so reading its
  // first word gives the table to index. Unlike a slot number, the entry already accounts for the
  // destructor's second entry.
  void** vtable = *static_cast<void***>(object);
  EXPECT_EQ(reinterpret_cast<Variadic>(vtable[entry])(object, 0, "%d %s", 1, "two"), 0);
}

// The result is read as a bool because the calling convention need not define the upper bits of
// the register for one. Read as a full integer, it could contain leftovers.
void expectTrue(void* object, std::ptrdiff_t entry) { EXPECT_TRUE(callEntry<bool>(object, entry, nullptr)); }

// Id 1 is right only for the first player made by an engine. The call also makes that player
// current, so the null expected from slot 314 holds only on an engine where slot 69 has not been
// called.
void expectFirstPlayer(void* object, std::ptrdiff_t entry) {
  auto player = callEntry<RefHolder<IMediaPlayer>>(object, entry);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->getMediaPlayerId(), 1);
  // Casting back from void* is valid only if the object really is a FakeIRtcEngine. This check and
  // the two recorder checks below therefore belong in the engine's table, not in the internal one.
  EXPECT_EQ(player.get(), static_cast<FakeIRtcEngine*>(object)->getMediaPlayer());
}

void expectEngineRecorder(void* object, std::ptrdiff_t entry) {
  auto recorder = callEntry<RefHolder<IMediaRecorder>>(object, entry);
  ASSERT_TRUE(recorder);
  EXPECT_EQ(recorder.get(), static_cast<FakeIRtcEngine*>(object)->mediaRecorder.get());
}

void expectRecorderPointer(void* object, std::ptrdiff_t entry) {
  auto* recorder = callEntry<FakeIMediaRecorder*>(object, entry);
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder, static_cast<FakeIRtcEngine*>(object)->mediaRecorder.get());
}

// Pairs the custom marker with its check, so that a row cannot name one without the other. Rows
// with a standard answer leave the check out.
SlotAnswer custom(std::ptrdiff_t first, std::ptrdiff_t last, AnswerCheck check) {
  return {first, last, Answer::kCustom, check};
}

// Every slot of FakeIRtcEngineExInternal but the destructor.
const std::vector<SlotAnswer> kInternalAnswers = {
    custom(0, 0, expectWritesNothing),
    {2, 2, Answer::kNothing},
    {3, 3, Answer::kZero},
    custom(4, 5, expectEmptyText),
    {6, 68, Answer::kZero},
    custom(69, 69, expectEmptyPlayer),
    {70, 70, Answer::kZero},
    custom(71, 71, expectEmptyRecorder),
    {72, 127, Answer::kZero},
    custom(128, 128, expectFakeString),
    custom(129, 129, expectVariadicZero),
    {130, 184, Answer::kZero},
    custom(185, 185, expectFakeString),
    {186, 199, Answer::kZero},
    {200, 200, Answer::kOne},
    {201, 202, Answer::kFalse},
    {203, 258, Answer::kZero},
    custom(259, 259, expectTrue),
    {260, 285, Answer::kZero},
    {286, 286, Answer::kOne},
    {287, 312, Answer::kZero},
    custom(313, 313, expectFakeString),
};

// Where FakeIRtcEngine answers differently, and its getter slots; a fresh engine has nothing registered.
const std::vector<SlotAnswer> kEngineDifferences = {
    custom(69, 69, expectFirstPlayer),        // a new current player
    custom(71, 71, expectEngineRecorder),     // the engine's recorder
    {170, 171, Answer::kOne},                 // supported
    {258, 258, Answer::kOne},                 // supported
    {314, 319, Answer::kNull},                // nothing created or registered yet
    custom(320, 320, expectRecorderPointer),  // the recorder, without a reference
};

// The defaults, one row per slot, with the differences laid over them.
std::vector<SlotAnswer> engineAnswers() {
  // Slots 0 to 320 are 321 positions; leaving out the destructor makes 320, which happens to equal
  // the last slot's number.
  std::vector<SlotAnswer> perSlot(kLastEngineSlot);  // slots 0 to 320 but the destructor
  // Closes the gap left by the destructor: slot 0 stays at 0, slot 2 moves to 1 and slot 320 to
  // 319. Slot 1 must not be passed in, because it would land on slot 0's place.
  auto index = [](std::ptrdiff_t slot) { return slot < kDestructorSlot ? slot : slot - 1; };
  // The order matters because later rows overwrite earlier ones. Slot 170 first receives zero from
  // the range 130 to 184, then one from the differences. With the tables swapped, the defaults
  // would win.
  for (const std::vector<SlotAnswer>* table : {&kInternalAnswers, &kEngineDifferences}) {
    for (const SlotAnswer& row : *table) {
      for (std::ptrdiff_t slot = row.first; slot <= row.last; ++slot) {
        // Each range is split into rows of a single slot, so that a difference can replace one
        // position in the middle of a longer default range. Slots 314 to 320 are filled by the
        // second table alone.
        perSlot[index(slot)] = {slot, slot, row.answer, row.check};
      }
    }
  }
  return perSlot;
}

TEST(FakeIRtcEngineDefaults, EverySlotOfTheInternalEngineAnswersItsDefault) {
  kest::test::expectSlotAnswers<FakeIRtcEngineExInternal>({0, kLastInternalSlot, kDestructorSlot},
                                                          kInternalAnswers);
}

TEST(FakeIRtcEngineDefaults, EverySlotOfTheEngineAnswersItsDefault) {
  kest::test::expectSlotAnswers<FakeIRtcEngine>({0, kLastEngineSlot, kDestructorSlot}, engineAnswers());
}

// Called twice with one holder, a string slot hands out a second, distinct FakeString; the holder gives
// back whatever it held before each new one.
template <class Engine>
void expectStringSlotsHandOutNewStrings() {
  for (std::ptrdiff_t slot : {128, 185, 313}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    Engine engine;
    const std::ptrdiff_t entry = entryOfSlot(slot, kDestructorSlot);
    // Declared before the holder so that it is still alive when the holder goes out of scope. Its
    // counter shows when the holder lets go of it.
    kest::test::ReleaseCountingString previous;
    util::StringHolder holder(&previous);

    EXPECT_EQ(callEntry<int32_t>(&engine, entry, &holder), 0);
    EXPECT_EQ(previous.releases, 1);
    // A plain pointer, so it does not keep the string held. The second call makes the holder give
    // this string back, and the text is still read through it further down.
    util::IString* first = holder.get();
    EXPECT_NE(dynamic_cast<util::FakeString*>(first), nullptr);

    EXPECT_EQ(callEntry<int32_t>(&engine, entry, &holder), 0);
    // Different addresses prove a new object only because the first string is not freed. Otherwise
    // the allocator could reuse its memory and make two separate strings look like one.
    EXPECT_NE(holder.get(), first);
    EXPECT_NE(dynamic_cast<util::FakeString*>(holder.get()), nullptr);
    EXPECT_STREQ(first->text(), "123");  // given back, never freed
    // Still 1 after the second call: that call gave back the first FakeString, and the string the
    // holder started with was not released a second time.
    EXPECT_EQ(previous.releases, 1);
  }
}

TEST(FakeIRtcEngineDefaults, StringSlotsHandOutANewFakeStringEachCall) {
  {
    SCOPED_TRACE("FakeIRtcEngineExInternal");
    expectStringSlotsHandOutNewStrings<FakeIRtcEngineExInternal>();
  }
  {
    SCOPED_TRACE("FakeIRtcEngine");
    expectStringSlotsHandOutNewStrings<FakeIRtcEngine>();
  }
}

}  // namespace
}  // namespace tevra::rtc

// The stand-in's API engine over a fake engine: every API it knows, its result convention and its codes.
#include "wrapper/api_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "wrapper/api_table.h"
#include "wrapper/forwarders.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace tevra_wrapper {
namespace {

using tevra::rtc::FakeIRtcEngine;
namespace rtc = tevra::rtc;
namespace media = tevra::media;

// Sends calls through the API engine as a caller would, with a name, JSON text and a result
// buffer, then checks the returned code, the text in the buffer and the pointer left in the fake
// engine underneath. One table pairs registration names with the slot they must change, another
// pairs inputs with the code and text expected back. The tests build a fake engine first and an
// API engine over it second, so the API engine is destroyed before the engine it points at. Player
// calls depend on an earlier create call on the same API engine, because ids are handed out there.
constexpr std::size_t kBufferSize = TEVRA_WRAPPER_RESULT_CAPACITY;
// None of the expected result texts contains this character, so writing one of them over the fill
// always shows.
constexpr char kFill = '#';
// The parentheses matter: they pick the count-and-character constructor, while braces would pick
// the one taking a list of characters.
const std::string kUntouched(kBufferSize, kFill);

// A value no registration stores by itself; the fakes only keep it, never call it.
void* const kSentinel = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5e17));

// One call's record together with the buffer it writes to. The record points into the object's own
// buffer, so a copy would still write to the original; the tests build a Call in place and pass
// only the address of its params. The name and data pointers are kept as given, so the text behind
// them must outlive the call.
struct Call {
  Call(const char* name, const char* data) {
    params.name = name;
    params.data = data;
    // The members are initialized before this body runs, although they are declared below it, so
    // the buffer already has its full size here. It is not resized afterwards, which keeps this
    // pointer valid.
    params.result = buffer.data();
  }
  std::string buffer = kUntouched;
  // The braces value-initialize the record, so a field the constructor does not set holds no
  // leftover memory.
  ApiCallParams params{};

  // The result text up to its terminator, after which the buffer must be untouched.
  std::string resultText() const { return std::string(buffer.c_str()); }
  // Compares the full capacity, not just the text. A lone terminator written at the start would
  // fail here, whereas resultText() would merely return an empty string.
  bool untouched() const { return buffer == kUntouched; }
};

// dump() without arguments adds no spaces, so 0 becomes {"result":0}. The tests compare this text
// exactly, so spacing in the engine's answer counts too.
std::string resultOf(const nlohmann::json& value) { return "{\"result\":" + value.dump() + "}"; }

using ApiEnginePtr = std::unique_ptr<IApiEngineBase, void (*)(IApiEngineBase*)>;
// The deleter is the wrapper's own destroy function, so the object goes back through the same
// interface that made it. The native engine is borrowed, not owned: callers keep it alive for
// longer than the returned pointer. Null is a valid argument here and is used by the null-input
// test.
ApiEnginePtr apiEngineOver(void* nativeEngine) {
  return ApiEnginePtr(CreateKestApiEngine(nativeEngine), &TevraWrapperDestroyApiEngine);
}

// Where one API stores what it registers: `place` puts a value there directly, `stored` reads it back and
// `expected` is what the API must leave there.
struct Registration {
  const char* api;
  // When true, the test first creates a media player and puts its id in the JSON; otherwise the
  // call gets an empty object.
  bool addressesPlayer;
  // A plain function pointer, so the lambda given for it can capture nothing and has to reach the
  // slot through the engine argument.
  void (*place)(FakeIRtcEngine& e, void* value);
  void* (*stored)(FakeIRtcEngine& e);
  // A function rather than a stored pointer, so the forwarder is asked for when the test runs and
  // not while the table is being initialized. It returns null for the unregister rows.
  void* (*expected)();
  nlohmann::json result;
};

// This has to be a macro because the row's expressions use e and value, names that exist only
// inside the generated lambdas. The expected pointer is cast to Type before it becomes void*, so
// that it and the stored pointer are addresses of the same interface even if a forwarder has
// several bases. A comma in an argument must sit inside parentheses, as in
// e.setAudioSpectrumObserver(value, 0), or the preprocessor splits it.
#define REGISTRATION(api, player, Type, placeCall, storedCall, expectedValue, resultValue) \
  Registration {                                                                           \
    api, player,                                                                           \
        [](FakeIRtcEngine& e, void* raw) {                                                 \
          Type* value = static_cast<Type*>(raw);                                           \
          placeCall;                                                                       \
        },                                                                                 \
        [](FakeIRtcEngine& e) -> void* { return storedCall; },                             \
        []() -> void* { return static_cast<Type*>(expectedValue); }, resultValue           \
  }

// Register and unregister rows often share a slot and differ only in what must remain: the
// forwarder or null. The MediaPlayer rows dereference getMediaPlayer(), so their lambdas may run
// only after a player has been created.
const Registration kRegistrations[] = {
    REGISTRATION("RtcEngine_initialize", false, rtc::IRtcEngineEventHandler, e.setEventHandler(value),
                 e.getEventHandler(), engineEventForwarder(), 0),
    REGISTRATION("RtcEngine_registerEventHandler", false, rtc::IRtcEngineEventHandler,
                 e.setEventHandler(value), e.getEventHandler(), engineEventForwarder(), 0),
    REGISTRATION("RtcEngine_unregisterEventHandler", false, rtc::IRtcEngineEventHandler,
                 e.setEventHandler(value), e.getEventHandler(), nullptr, 0),
    REGISTRATION("RtcEngine_registerAudioEncodedFrameObserver", false, media::IAudioEncodedFrameObserver,
                 e.setAudioEncodedFrameObserver({}, value), e.getAudioEncodedFrameObserver(),
                 audioEncodedFrameForwarder(), 0),
    REGISTRATION("RtcEngine_registerAudioSpectrumObserver", false, media::IAudioSpectrumObserver,
                 e.setAudioSpectrumObserver(value, 0), e.getAudioSpectrumObserver(), audioSpectrumForwarder(),
                 0),
    REGISTRATION("RtcEngine_unregisterAudioSpectrumObserver", false, media::IAudioSpectrumObserver,
                 e.setAudioSpectrumObserver(value, 0), e.getAudioSpectrumObserver(), nullptr, 0),
    REGISTRATION("RtcEngine_registerMediaMetadataObserver", false, rtc::IMetadataObserver,
                 e.setMetadataObserver(value, 0), e.getMetadataObserver(), metadataForwarder(), 0),
    REGISTRATION("RtcEngine_unregisterMediaMetadataObserver", false, rtc::IMetadataObserver,
                 e.setMetadataObserver(value, 0), e.getMetadataObserver(), nullptr, 0),
    REGISTRATION("RtcEngine_registerDirectCdnStreamingEventHandler", false,
                 rtc::IDirectCdnStreamingEventHandler, e.setDirectCdnStreamingEventHandler(value),
                 e.getDirectCdnStreamingEventHandler(), directCdnStreamingForwarder(), 0),

    REGISTRATION("MediaPlayer_registerPlayerSourceObserver", true, rtc::IMediaPlayerSourceObserver,
                 e.getMediaPlayer()->setSourceObserver(value), e.getMediaPlayer()->getSourceObserver(),
                 mediaPlayerSourceForwarder(), 0),
    REGISTRATION("MediaPlayer_unregisterPlayerSourceObserver", true, rtc::IMediaPlayerSourceObserver,
                 e.getMediaPlayer()->setSourceObserver(value), e.getMediaPlayer()->getSourceObserver(),
                 nullptr, 0),
    REGISTRATION("MediaPlayer_registerCustomDataProvider", true, rtc::IMediaPlayerCustomDataProvider,
                 e.getMediaPlayer()->setCustomDataProvider(0, value),
                 e.getMediaPlayer()->getCustomDataProvider(), customDataProviderForwarder(), 0),
    REGISTRATION("MediaPlayer_registerCustomDataProviderFromSource", true,
                 rtc::IMediaPlayerCustomDataProvider, e.getMediaPlayer()->setCustomDataProvider(0, value),
                 e.getMediaPlayer()->getCustomDataProvider(), customDataProviderForwarder(), 0),
    REGISTRATION("MediaPlayer_registerAudioFrameObserver", true, media::IAudioPcmFrameSink,
                 e.getMediaPlayer()->setAudioPcmFrameSink(value), e.getMediaPlayer()->getAudioPcmFrameSink(),
                 audioPcmFrameSinkForwarder(), 0),
    REGISTRATION("MediaPlayer_unregisterAudioFrameObserver", true, media::IAudioPcmFrameSink,
                 e.getMediaPlayer()->setAudioPcmFrameSink(value), e.getMediaPlayer()->getAudioPcmFrameSink(),
                 nullptr, 0),
    REGISTRATION("MediaPlayer_registerVideoFrameObserver", true, media::IMediaPlayerVideoFrameObserver,
                 e.getMediaPlayer()->setVideoFrameObserver(value),
                 e.getMediaPlayer()->getVideoFrameObserver(), mediaPlayerVideoFrameForwarder(), 0),
    REGISTRATION("MediaPlayer_unregisterVideoFrameObserver", true, media::IMediaPlayerVideoFrameObserver,
                 e.getMediaPlayer()->setVideoFrameObserver(value),
                 e.getMediaPlayer()->getVideoFrameObserver(), nullptr, 0),
    REGISTRATION("MediaPlayer_registerMediaPlayerAudioSpectrumObserver", true, media::IAudioSpectrumObserver,
                 e.getMediaPlayer()->setAudioSpectrumObserver(value, 0),
                 e.getMediaPlayer()->getAudioSpectrumObserver(), audioSpectrumForwarder(), 0),
    REGISTRATION("MediaPlayer_unregisterMediaPlayerAudioSpectrumObserver", true,
                 media::IAudioSpectrumObserver, e.getMediaPlayer()->setAudioSpectrumObserver(value, 0),
                 e.getMediaPlayer()->getAudioSpectrumObserver(), nullptr, 0),

    REGISTRATION("MediaEngine_registerAudioFrameObserver", false, media::IAudioFrameObserver,
                 e.mediaEngine->setAudioFrameObserver(value), e.mediaEngine->getAudioFrameObserver(),
                 audioFrameForwarder(), 0),
    REGISTRATION("MediaEngine_registerVideoFrameObserver", false, media::IVideoFrameObserver,
                 e.mediaEngine->setVideoFrameObserver(value), e.mediaEngine->getVideoFrameObserver(),
                 videoFrameForwarder(), 0),
    REGISTRATION("MediaEngine_registerVideoEncodedFrameObserver", false, media::IVideoEncodedFrameObserver,
                 e.mediaEngine->setVideoEncodedFrameObserver(value),
                 e.mediaEngine->getVideoEncodedFrameObserver(), videoEncodedFrameForwarder(), 0),
    REGISTRATION("MediaEngine_registerFaceInfoObserver", false, media::IFaceInfoObserver,
                 e.mediaEngine->setFaceInfoObserver(value), e.mediaEngine->getFaceInfoObserver(),
                 faceInfoForwarder(), 0),

    REGISTRATION("MediaRecorder_registerMediaRecorderObserver", false, rtc::IMediaRecorderObserver,
                 e.getMediaRecorder()->setMediaRecorderObserver(value),
                 e.getMediaRecorder()->getMediaRecorderObserver(), mediaRecorderForwarder(), 0),

    REGISTRATION("MusicContentCenter_initialize", false, rtc::IMusicContentCenterEventHandler,
                 e.musicContentCenter->setEventHandler(value), e.musicContentCenter->getEventHandler(),
                 musicContentCenterForwarder(), 0),
    REGISTRATION("MusicContentCenter_registerEventHandler", false, rtc::IMusicContentCenterEventHandler,
                 e.musicContentCenter->setEventHandler(value), e.musicContentCenter->getEventHandler(),
                 musicContentCenterForwarder(), 0),
};
#undef REGISTRATION

// For each row: create a player if needed, plant the sentinel, make the call, then read the slot
// back. A new engine per row keeps one registration from satisfying the check of another that uses
// the same slot.
TEST(StandInRegistrations, StoreTheStandInsForwarderInTheSlotNamed) {
  for (const Registration& row : kRegistrations) {
    SCOPED_TRACE(row.api);
    FakeIRtcEngine engine;
    const ApiEnginePtr api = apiEngineOver(&engine);
    // Declared outside the branch because the Call below keeps a pointer into this string.
    std::string data = "{}";
    if (row.addressesPlayer) {
      Call create("RtcEngine_createMediaPlayer", "{}");
      ASSERT_EQ(kApiOk, api->CallApi(&create.params));
      // The id is read from the fake instead of assumed; with id 1 the text becomes
      // {"playerId":1}.
      data = nlohmann::json{{"playerId", engine.getMediaPlayer()->getMediaPlayerId()}}.dump();
    }
    // Without a planted value an unregister row could pass on a slot that was null from the start.
    // The assertion after it proves that place and stored reach the same slot.
    row.place(engine, kSentinel);
    ASSERT_EQ(kSentinel, row.stored(engine));

    Call call(row.api, data.c_str());
    EXPECT_EQ(kApiOk, api->CallApi(&call.params));
    EXPECT_EQ(resultOf(row.result), call.resultText());
    EXPECT_EQ(row.expected(), row.stored(engine));
  }
}

// Every registration the stand-in knows has a row above, and so has every other API below.
TEST(StandInRegistrations, CoverEveryApiTheStandInKnows) {
  // These three names are the ones that register nothing. A newly added API must go either here or
  // in the table, or the comparison below fails.
  std::vector<std::string_view> covered = {"RtcEngine_createMediaPlayer", "RtcEngine_enterChannel",
                                           "RtcEngine_queryHardwareEncoderAvailable"};
  for (const Registration& row : kRegistrations) covered.push_back(row.api);
  // The comparison is element by element, so apiNames() must itself be in ascending order. A name
  // listed twice in the table would also break the match.
  std::sort(covered.begin(), covered.end());
  EXPECT_EQ(covered, apiNames());
}

// The C surface lists the same names, each a text a call can pass as its name, then null.
TEST(StandInRegistrations, NamesEveryApiThroughTheCSurface) {
  std::vector<std::string_view> listed;
  // The loop ends at the first null, so a gap in the middle of the list would cut it short and
  // show up as a mismatch with apiNames().
  for (int32_t index = 0; const char* name = TevraWrapperApiName(index); ++index) listed.emplace_back(name);
  EXPECT_EQ(apiNames(), listed);
  EXPECT_EQ(nullptr, TevraWrapperApiName(-1));
  EXPECT_EQ(nullptr, TevraWrapperApiName(static_cast<int32_t>(listed.size())));
  // Stops the test on an empty list, where index 0 would give null and the lookup below would be
  // handed it.
  ASSERT_FALSE(listed.empty());
  EXPECT_NE(nullptr, findApi(TevraWrapperApiName(0)));
}

// One input and its expected answer. The name and data may be null, so the label is what
// identifies a failing row.
struct Outcome {
  const char* label;
  const char* api;
  const char* data;
  int32_t expectedCode;
  const char* expectedResult;  // null: the buffer stays untouched
};

// Over an engine whose one media player has id 1.
const Outcome kOutcomes[] = {
    {"plain call answering one", "RtcEngine_queryHardwareEncoderAvailable", "{}", kApiOk, "{\"result\":1}"},
    {"plain call with parameters", "RtcEngine_enterChannel", R"({"token":"t","channel":"c","localUid":7})",
     kApiOk, "{\"result\":0}"},
    {"parameters of the wrong type fall back", "RtcEngine_enterChannel", R"({"channel":5,"localUid":"x"})",
     kApiOk, "{\"result\":0}"},
    {"unknown name", "RtcEngine_noSuchApi", "{}", kApiUnknown, nullptr},
    {"name in another case", "rtcEngine_queryHardwareEncoderAvailable", "{}", kApiUnknown, nullptr},
    {"empty name", "", "{}", kApiUnknown, nullptr},
    {"null name", nullptr, "{}", kApiUnknown, nullptr},
    {"unknown name wins over malformed JSON", "RtcEngine_noSuchApi", "{", kApiUnknown, nullptr},
    {"malformed JSON", "RtcEngine_queryHardwareEncoderAvailable", "{", kApiInvalidArgument, nullptr},
    {"JSON with a comment", "RtcEngine_queryHardwareEncoderAvailable", "{} // x", kApiInvalidArgument,
     nullptr},
    {"empty JSON", "RtcEngine_queryHardwareEncoderAvailable", "", kApiInvalidArgument, nullptr},
    {"null JSON", "RtcEngine_queryHardwareEncoderAvailable", nullptr, kApiInvalidArgument, nullptr},
    {"JSON not an object", "RtcEngine_queryHardwareEncoderAvailable", "[]", kApiInvalidArgument, nullptr},
    {"player id missing", "MediaPlayer_registerPlayerSourceObserver", "{}", kApiInvalidArgument, nullptr},
    {"player id unknown", "MediaPlayer_registerPlayerSourceObserver", R"({"playerId":2})",
     kApiInvalidArgument, nullptr},
    {"player id a text", "MediaPlayer_registerPlayerSourceObserver", R"({"playerId":"1"})",
     kApiInvalidArgument, nullptr},
    {"player id past 32 bits", "MediaPlayer_registerPlayerSourceObserver", R"({"playerId":4294967297})",
     kApiInvalidArgument, nullptr},
    {"player id known", "MediaPlayer_registerPlayerSourceObserver", R"({"playerId":1})", kApiOk,
     "{\"result\":0}"},
};

// The player made here must get id 1, which is why its result is asserted before the rows run: the
// row with a known id depends on it, and the row with id 2 depends on there being no second
// player.
TEST(StandInOutcomes, CodeAndResultText) {
  FakeIRtcEngine engine;
  const ApiEnginePtr api = apiEngineOver(&engine);
  Call create("RtcEngine_createMediaPlayer", "{}");
  ASSERT_EQ(kApiOk, api->CallApi(&create.params));
  ASSERT_EQ("{\"result\":1}", create.resultText());

  // The rows share one engine, but each has its own freshly filled buffer. The id 4294967297 is
  // 2^32 + 1, which would become the existing id 1 if it were cut to 32 bits, so that row shows
  // the range is checked first.
  for (const Outcome& row : kOutcomes) {
    SCOPED_TRACE(row.label);
    Call call(row.api, row.data);
    EXPECT_EQ(row.expectedCode, api->CallApi(&call.params));
    if (row.expectedResult == nullptr) {
      EXPECT_TRUE(call.untouched()) << call.buffer;
    } else {
      EXPECT_EQ(row.expectedResult, call.resultText());
      // The extra one skips the terminator. {"result":1} has 12 characters, so the terminator is
      // at index 12 and the fill must be intact from index 13 on.
      EXPECT_EQ(kUntouched.substr(call.resultText().size() + 1),
                call.buffer.substr(call.resultText().size() + 1));
    }
  }
}

TEST(StandInPlayers, EachCreatedPlayerStaysAddressableByItsId) {
  FakeIRtcEngine engine;
  const ApiEnginePtr api = apiEngineOver(&engine);
  Call first("RtcEngine_createMediaPlayer", "{}");
  ASSERT_EQ(kApiOk, api->CallApi(&first.params));
  // Saved before the second create call, because getMediaPlayer() returns the newest player from
  // then on.
  rtc::FakeIMediaPlayer* const firstPlayer = engine.getMediaPlayer();
  Call second("RtcEngine_createMediaPlayer", "{}");
  ASSERT_EQ(kApiOk, api->CallApi(&second.params));
  EXPECT_EQ("{\"result\":1}", first.resultText());
  EXPECT_EQ("{\"result\":2}", second.resultText());
  ASSERT_NE(firstPlayer, engine.getMediaPlayer());

  // The sentinel goes into the first player only. Afterwards that slot must hold the forwarder
  // while the newer player's slot is still null, which shows the id chose the player rather than
  // the order of creation.
  firstPlayer->setSourceObserver(static_cast<rtc::IMediaPlayerSourceObserver*>(kSentinel));
  Call registration("MediaPlayer_registerPlayerSourceObserver", R"({"playerId":1})");
  EXPECT_EQ(kApiOk, api->CallApi(&registration.params));
  EXPECT_EQ(mediaPlayerSourceForwarder(), firstPlayer->getSourceObserver());
  EXPECT_EQ(nullptr, engine.getMediaPlayer()->getSourceObserver());
}

// Both API engines sit over the same native engine, yet id 1 is known only to the one that created
// the player. The ids therefore belong to the API engine, and the other one answers as it does for
// any unknown id.
TEST(StandInPlayers, PlayersAreNotSharedBetweenApiEngines) {
  FakeIRtcEngine engine;
  const ApiEnginePtr creator = apiEngineOver(&engine);
  const ApiEnginePtr other = apiEngineOver(&engine);
  Call create("RtcEngine_createMediaPlayer", "{}");
  ASSERT_EQ(kApiOk, creator->CallApi(&create.params));
  Call registration("MediaPlayer_registerPlayerSourceObserver", R"({"playerId":1})");
  EXPECT_EQ(kApiInvalidArgument, other->CallApi(&registration.params));
}

TEST(StandInSources, RegisterTheProviderThroughTheSourceRecord) {
  FakeIRtcEngine engine;
  const ApiEnginePtr api = apiEngineOver(&engine);
  Call create("RtcEngine_createMediaPlayer", "{}");
  ASSERT_EQ(kApiOk, api->CallApi(&create.params));
  rtc::FakeIMediaPlayer* const player = engine.getMediaPlayer();
  // Planting the sentinel first means the final check sees a pointer replaced by this call, not
  // one that was already there.
  player->setCustomDataProvider(0, static_cast<rtc::IMediaPlayerCustomDataProvider*>(kSentinel));
  Call call("MediaPlayer_registerCustomDataProviderFromSource", R"({"playerId":1,"url":"file.mp4"})");
  EXPECT_EQ(kApiOk, api->CallApi(&call.params));
  EXPECT_EQ(customDataProviderForwarder(), player->getCustomDataProvider());
}

// An engine that creates nothing and has no sub-objects: the calls that need one fail.
TEST(StandInOutcomes, FailWhenTheEngineHandsOutNothing) {
  rtc::FakeIRtcEngineExInternal engine;
  const ApiEnginePtr api = apiEngineOver(&engine);
  for (const char* name : {"RtcEngine_createMediaPlayer", "MediaEngine_registerAudioFrameObserver",
                           "MediaRecorder_registerMediaRecorderObserver", "MusicContentCenter_initialize"}) {
    SCOPED_TRACE(name);
    // The names are known and the JSON is a valid object, so neither the unknown-name nor the
    // invalid-argument code applies and the failure has to come from the engine below.
    Call call(name, "{}");
    EXPECT_EQ(kApiFailed, api->CallApi(&call.params));
    EXPECT_TRUE(call.untouched());
  }
}

TEST(StandInNullInputs, AnswerWithoutTouchingAnything) {
  FakeIRtcEngine engine;
  const ApiEnginePtr api = apiEngineOver(&engine);
  const ApiEnginePtr overNothing = apiEngineOver(nullptr);
  ASSERT_NE(nullptr, overNothing);

  // A known and an unknown name give the same code, so the missing engine is reported ahead of the
  // name lookup.
  for (const char* name : {"RtcEngine_createMediaPlayer", "RtcEngine_noSuchApi"}) {
    SCOPED_TRACE(name);
    Call call(name, "{}");
    EXPECT_EQ(kApiNoEngine, overNothing->CallApi(&call.params));
    EXPECT_TRUE(call.untouched());
  }
  EXPECT_EQ(kApiNoEngine, api->CallApi(nullptr));
  EXPECT_EQ(kApiNoEngine, TevraWrapperCallApi(nullptr, nullptr));
  // There is no value to check; the test only needs this to return normally.
  TevraWrapperDestroyApiEngine(nullptr);

  // Without a result buffer the call still runs.
  Call create("RtcEngine_createMediaPlayer", "{}");
  create.params.result = nullptr;
  // With no buffer to read, the proof that the call ran is the player now present in the fake,
  // with the first id.
  EXPECT_EQ(kApiOk, TevraWrapperCallApi(api.get(), &create.params));
  ASSERT_NE(nullptr, engine.getMediaPlayer());
  EXPECT_EQ(1, engine.getMediaPlayer()->getMediaPlayerId());
}

TEST(StandInFfi, CallApiHelperRunsTheEnginesOwnCall) {
  FakeIRtcEngine engine;
  const ApiEnginePtr api = apiEngineOver(&engine);
  Call call("RtcEngine_queryHardwareEncoderAvailable", "{}");
  // Passes the raw pointer without giving up ownership, so the unique_ptr still destroys the
  // engine. The code and text must equal those of the direct CallApi row for the same name.
  EXPECT_EQ(kApiOk, TevraWrapperCallApi(api.get(), &call.params));
  EXPECT_EQ("{\"result\":1}", call.resultText());
}

}  // namespace
}  // namespace tevra_wrapper

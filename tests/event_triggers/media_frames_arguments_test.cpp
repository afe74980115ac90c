// What the media frame families hand their observers beyond what a forwarded JSON shows: which form of an
// overloaded callback runs, the heap blocks behind frames, buffers and spectra, their release, and queries
// whose answers change nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/argument_values.h"
#include "debug/rtc/event_triggers/event_declarations.h"
#include "debug/rtc/event_triggers/record_description.h"
#include "debug/rtc/event_triggers/trigger_iaudioencodedframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_iaudioframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_iaudiopcmframesink_event.h"
#include "debug/rtc/event_triggers/trigger_iaudiospectrumobserver_event.h"
#include "debug/rtc/event_triggers/trigger_ifaceinfoobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayervideoframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoencodedframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.h"
#include "log_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The sanitizer runtime's allocator queries; GCC installs no header for them.
extern "C" int __sanitizer_get_ownership(const volatile void* address);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* address);
// Defined as 1 or 0 rather than left undefined, so the checks below test it with #if and a
// misspelled #ifdef cannot silently pick a branch.
#define MEDIA_FRAMES_ASAN 1
#else
#define MEDIA_FRAMES_ASAN 0
#endif

namespace tevra::rtc {
namespace {

using ::testing::_;
using ::testing::A;
using ::testing::Matcher;
using ::testing::Return;
using ::testing::StrEq;

// The bytes of the heap block that begins at `address`: exact under AddressSanitizer (0 when no block begins
// there); elsewhere the allocator's usable size, which is at least what was asked for.
std::size_t heapBlockBytes(const void* address) {
#if MEDIA_FRAMES_ASAN
  // Ownership is asked first because AddressSanitizer reports an error when asked for the size of
  // an address that does not begin a live block.
  return __sanitizer_get_ownership(address) ? __sanitizer_get_allocated_size(address) : 0;
#else
  // The cast only satisfies the signature. The address must be one the allocator returned: a
  // pointer into the middle of a block, or to the stack, is undefined here, while the sanitizer
  // branch answers 0 for it.
  return malloc_usable_size(const_cast<void*>(address));
#endif
}

// One heap block a callback was handed: where it began, how large it was then and its first byte.
struct SeenBlock {
  // The block is freed by the time a test looks at this, so the address may be compared or asked
  // about but not read through.
  const void* address;
  std::size_t bytes;
  uint8_t first;
};

// A block of exactly `bytes` under AddressSanitizer; elsewhere one with room for at least that many.
void expectBlockOf(const SeenBlock& block, std::size_t bytes, const std::string& what) {
#if MEDIA_FRAMES_ASAN
  EXPECT_EQ(block.bytes, bytes) << what;
#else
  // Equality would fail here because allocators round up: on 64-bit glibc a request for 1 byte
  // typically has 24 usable bytes.
  EXPECT_GE(block.bytes, bytes) << what;
#endif
}

// Must run while the callback does, since it measures the block and reads its first byte. The
// block therefore needs at least one byte.
SeenBlock see(const void* address) {
  // A null pointer still yields an entry, so a missing plane keeps its place in the list and shows
  // up as a block of 0 bytes instead of shifting the ones after it.
  if (address == nullptr) return {nullptr, 0, 0};
  return {address, heapBlockBytes(address), *static_cast<const uint8_t*>(address)};
}

// One observer for every interface whose events allocate. It copies what the tests check while the
// callback runs, keeps no pointer it dereferences later, and can end a callback with an exception.
class FrameRecorder final : public media::IVideoFrameObserver,
                            public media::IAudioEncodedFrameObserver,
                            public media::IVideoEncodedFrameObserver,
                            public media::IAudioPcmFrameSink,
                            public media::IMediaPlayerVideoFrameObserver,
                            public media::IAudioSpectrumObserver {
 public:
  struct SeenFrame {
    // A shallow copy: sizes, strides and the transform array are the recorder's own and stay
    // readable after the trigger call, while the plane pointers then point to freed memory.
    media::VideoFrame frame;        // its pointers are only compared
    std::vector<SeenBlock> blocks;  // y, u, v, metadata, alpha
  };
  struct SeenSpectrum {
    uint32_t userId;
    int32_t valueCount;
    // Copied out element by element, because the array the callback was given does not outlive the
    // trigger call.
    std::vector<float> values;
    SeenBlock block;
  };

  // The frame callbacks differ only in the arguments dropped here. Each passes its frame to
  // seeFrame, so a single check can serve all of them.
  void onCaptureVideoFrame(int32_t, media::VideoFrame& videoFrame) override { seeFrame(videoFrame); }
  void onPreEncodeVideoFrame(int32_t, media::VideoFrame& videoFrame) override { seeFrame(videoFrame); }
  void onMediaPlayerVideoFrame(media::VideoFrame& videoFrame, int32_t) override { seeFrame(videoFrame); }
  void onRenderVideoFrame(const char*, uint32_t, media::VideoFrame& videoFrame) override {
    seeFrame(videoFrame);
  }
  void onTranscodedVideoFrame(media::VideoFrame& videoFrame) override { seeFrame(videoFrame); }
  // Two of the bases have an onFrame; this one and the AudioPcmFrame one below are told apart by
  // their parameter type, and each overrides its own base's method.
  void onFrame(const media::VideoFrame& frame) override { seeFrame(frame); }

  void onRecordAudioEncodedFrame(const uint8_t* frameBuffer, std::size_t length,
                                 const AudioEncodedFrameInfo&) override {
    seeBuffer(frameBuffer, length);
  }
  void onPlaybackAudioEncodedFrame(const uint8_t* frameBuffer, std::size_t length,
                                   const AudioEncodedFrameInfo&) override {
    seeBuffer(frameBuffer, length);
  }
  void onMixedAudioEncodedFrame(const uint8_t* frameBuffer, std::size_t length,
                                const AudioEncodedFrameInfo&) override {
    seeBuffer(frameBuffer, length);
  }
  void onEncodedVideoFrameReceived(uint32_t, const uint8_t* imageBuffer, std::size_t length,
                                   const VideoEncodedFrameInfo&) override {
    seeBuffer(imageBuffer, length);
  }

  // The samples are an array inside the frame, so the frame object itself is the one heap block
  // recorded here.
  void onFrame(const media::AudioPcmFrame& frame) override {
    pcmSamples.assign(std::begin(frame.samples), std::end(frame.samples));
    blocks.push_back(see(&frame));
    finish();
  }

  void onLocalAudioSpectrum(const SpectrumData& data) override {
    spectra.push_back(seeSpectrum(0, data));
    finish();
  }
  // The block of records is pushed before the loop adds one block per record, so blocks[0] is the
  // record array and ten records give 1 + 10 = 11 blocks.
  void onRemoteAudioSpectrum(const UserSpectrum* spectrums, uint32_t spectrumNumber) override {
    spectrumCount = spectrumNumber;
    blocks.push_back(see(spectrums));
    for (uint32_t i = 0; i < spectrumNumber; ++i)
      spectra.push_back(seeSpectrum(spectrums[i].userId, spectrums[i].spectrum));
    finish();
  }

  // Set before firing. The callback still records everything first and throws only at its end,
  // which lets failing and succeeding runs be held to the same block counts.
  bool throwFromCallbacks = false;
  std::vector<SeenFrame> frames;
  std::vector<SeenBlock> blocks;  // every heap block handed over, frames' and spectra's included
  std::vector<std::size_t> lengths;
  std::vector<int16_t> pcmSamples;
  std::vector<SeenSpectrum> spectra;
  uint32_t spectrumCount = 0;

 private:
  void seeFrame(const media::VideoFrame& frame) {
    SeenFrame seen{frame, {}};
    // The order is fixed: tests read blocks[0], [1] and [2] as the y, u and v planes.
    for (const uint8_t* block :
         {frame.yPlane, frame.uPlane, frame.vPlane, frame.metadataBytes, frame.alphaPlane}) {
      seen.blocks.push_back(see(block));
    }
    // Also added to the common list, which the release test walks without knowing whether an event
    // carries a frame, a buffer or a spectrum.
    blocks.insert(blocks.end(), seen.blocks.begin(), seen.blocks.end());
    frames.push_back(seen);
    finish();
  }
  void seeBuffer(const uint8_t* buffer, std::size_t length) {
    blocks.push_back(see(buffer));
    lengths.push_back(length);
    finish();
  }
  SeenSpectrum seeSpectrum(uint32_t userId, const SpectrumData& data) {
    const SeenBlock block = see(data.values);
    blocks.push_back(block);
    // Two float pointers cannot be elements of a float vector, so the inner braces choose the
    // range constructor and copy valueCount values.
    return {userId, data.valueCount, {data.values, data.values + data.valueCount}, block};
  }
  // Has to be the last step of each callback, since whatever would follow the throw is lost from
  // the record.
  void finish() const {
    if (throwFromCallbacks) throw std::runtime_error("observer failed");
  }
};

// Builds a trigger for one event and drops it on return, so no state of a trigger carries over
// between calls. With the default "{}" no argument is chosen, and the callback sees the values the
// trigger fills in by itself.
template <class Trigger, class Observer>
int32_t fire(Observer* observer, const char* event, const std::string& data = "{}") {
  Trigger trigger(observer);
  std::string result;
  const int32_t code = trigger.Call(event, data.data(), data.size(), result);
  EXPECT_TRUE(result.empty()) << "a trigger never writes its result text";
  return code;
}

// Every event whose arguments are allocated, fired on a recorder.
struct AllocatingEvent {
  const char* event;
  // A plain function pointer, so rows for different triggers and interfaces fit in one table.
  int32_t (*fire)(FrameRecorder* recorder, const char* event);
  std::size_t blocks;  // heap blocks the callback is handed
};

// Gives fire the fixed signature the table needs: a function pointer carries no default argument,
// so the empty JSON object has to be supplied inside this wrapper.
template <class Trigger, class Interface>
int32_t fireOnRecorder(FrameRecorder* recorder, const char* event) {
  // The recorder has six interface bases. The cast picks the one this event's trigger works with
  // and adjusts the pointer to that base's part of the object.
  return fire<Trigger>(static_cast<Interface*>(recorder), event);
}

// The y, u, v, metadata and alpha buffers, in the order seeFrame records them.
constexpr std::size_t kVideoFrameBlocks = 5;

// The release test runs each row, and the other tests look rows up by name. The last column must
// equal the number of entries the recorder makes, so an event that starts to hand over another
// block needs both a change in the recorder and a new count here.
const AllocatingEvent kAllocatingEvents[] = {
    {"VideoFrameObserver_onCaptureVideoFrame",
     fireOnRecorder<TriggerIVideoFrameObserverEvent, media::IVideoFrameObserver>, kVideoFrameBlocks},
    {"VideoFrameObserver_onPreEncodeVideoFrame",
     fireOnRecorder<TriggerIVideoFrameObserverEvent, media::IVideoFrameObserver>, kVideoFrameBlocks},
    {"VideoFrameObserver_onMediaPlayerVideoFrame",
     fireOnRecorder<TriggerIVideoFrameObserverEvent, media::IVideoFrameObserver>, kVideoFrameBlocks},
    {"VideoFrameObserver_onRenderVideoFrame",
     fireOnRecorder<TriggerIVideoFrameObserverEvent, media::IVideoFrameObserver>, kVideoFrameBlocks},
    {"VideoFrameObserver_onTranscodedVideoFrame",
     fireOnRecorder<TriggerIVideoFrameObserverEvent, media::IVideoFrameObserver>, kVideoFrameBlocks},
    {"MediaPlayerVideoFrameObserver_onFrame",
     fireOnRecorder<TriggerIMediaPlayerVideoFrameObserverEvent, media::IMediaPlayerVideoFrameObserver>,
     kVideoFrameBlocks},
    {"AudioEncodedFrameObserver_onRecordAudioEncodedFrame",
     fireOnRecorder<TriggerIAudioEncodedFrameObserverEvent, media::IAudioEncodedFrameObserver>, 1},
    {"AudioEncodedFrameObserver_onPlaybackAudioEncodedFrame",
     fireOnRecorder<TriggerIAudioEncodedFrameObserverEvent, media::IAudioEncodedFrameObserver>, 1},
    {"AudioEncodedFrameObserver_onMixedAudioEncodedFrame",
     fireOnRecorder<TriggerIAudioEncodedFrameObserverEvent, media::IAudioEncodedFrameObserver>, 1},
    {"VideoEncodedFrameObserver_onEncodedVideoFrameReceived",
     fireOnRecorder<TriggerIVideoEncodedFrameObserverEvent, media::IVideoEncodedFrameObserver>, 1},
    {"AudioPcmFrameSink_onFrame", fireOnRecorder<TriggerIAudioPcmFrameSinkEvent, media::IAudioPcmFrameSink>,
     1},
    {"AudioSpectrumObserver_onLocalAudioSpectrum",
     fireOnRecorder<TriggerIAudioSpectrumObserverEvent, media::IAudioSpectrumObserver>, 1},
    // The record block and each record's own values.
    {"AudioSpectrumObserver_onRemoteAudioSpectrum",
     fireOnRecorder<TriggerIAudioSpectrumObserverEvent, media::IAudioSpectrumObserver>, 11},
};

// Compares text, not pointers, and returns a reference into the static table. An unknown name
// throws, which ends the calling test as a failure instead of firing the wrong event.
const AllocatingEvent& allocatingEvent(const std::string& event) {
  for (const AllocatingEvent& row : kAllocatingEvents) {
    if (event == row.event) return row;
  }
  throw std::invalid_argument("not an allocating event: " + event);
}

TEST(MediaFramesArgumentsTest, RawVideoFramesAre32By16WithPlanesOf512And128And128Bytes) {
  for (const char* event :
       {"VideoFrameObserver_onCaptureVideoFrame", "VideoFrameObserver_onPreEncodeVideoFrame",
        "VideoFrameObserver_onMediaPlayerVideoFrame", "VideoFrameObserver_onRenderVideoFrame",
        "VideoFrameObserver_onTranscodedVideoFrame"}) {
    FrameRecorder recorder;
    // Asserted because the lines below index frames[0]; without a delivered callback there would
    // be no such element. A failure here leaves the whole test, so the remaining events are not
    // tried.
    ASSERT_EQ(allocatingEvent(event).fire(&recorder, event), kTriggerDelivered) << event;
    ASSERT_EQ(recorder.frames.size(), 1U) << event;
    const FrameRecorder::SeenFrame& seen = recorder.frames[0];
    const media::VideoFrame& frame = seen.frame;
    // Comparing the five numbers as one vector shows all of them when any differs. They explain
    // the block sizes: 32 * 16 = 512 bytes for y, and 16 * 8 = 128 for u and v, whose planes have
    // half the rows.
    EXPECT_EQ(std::vector<int32_t>({frame.width, frame.height, frame.yStride, frame.uStride, frame.vStride}),
              std::vector<int32_t>({32, 16, 32, 16, 16}))
        << event;
    expectBlockOf(seen.blocks[0], 512, std::string(event) + " y plane");
    expectBlockOf(seen.blocks[1], 128, std::string(event) + " u plane");
    expectBlockOf(seen.blocks[2], 128, std::string(event) + " v plane");
    // Two buffers sharing one block would collapse in the set and leave 4 addresses instead of 5.
    const std::set<const void*> distinct = {frame.yPlane, frame.uPlane, frame.vPlane, frame.metadataBytes,
                                            frame.alphaPlane};
    EXPECT_EQ(distinct.size(), kVideoFrameBlocks) << event << ": every buffer is a block of its own";
  }
}

TEST(MediaFramesArgumentsTest, MediaPlayerFrameHasOnePixelFiveOneByteBuffersHoldingOneAndNoTexts) {
  FrameRecorder recorder;
  ASSERT_EQ(allocatingEvent("MediaPlayerVideoFrameObserver_onFrame")
                .fire(&recorder, "MediaPlayerVideoFrameObserver_onFrame"),
            kTriggerDelivered);
  ASSERT_EQ(recorder.frames.size(), 1U);
  const media::VideoFrame& frame = recorder.frames[0].frame;
  // Unlike the raw frames above, this one has a size of 1 by 1 with all strides zero, so its
  // buffer sizes cannot be worked out from the strides.
  EXPECT_EQ(std::vector<int32_t>({frame.width, frame.height, frame.yStride, frame.uStride, frame.vStride}),
            std::vector<int32_t>({1, 1, 0, 0, 0}));
  EXPECT_EQ(frame.contextLabel, nullptr);
  EXPECT_EQ(frame.pixelBufferLabel, nullptr);
  std::set<const void*> distinct;
  for (const SeenBlock& block : recorder.frames[0].blocks) {
    EXPECT_EQ(block.first, 1);
    expectBlockOf(block, 1, "media player frame buffer");
    distinct.insert(block.address);
  }
  EXPECT_EQ(distinct.size(), kVideoFrameBlocks);
}

TEST(MediaFramesArgumentsTest, PcmFrameCarries3840SamplesOfTen) {
  FrameRecorder recorder;
  ASSERT_EQ(allocatingEvent("AudioPcmFrameSink_onFrame").fire(&recorder, "AudioPcmFrameSink_onFrame"),
            kTriggerDelivered);
  // The recorder copies the whole array, so this is the array's length. Asserting it first also
  // matters for the next check, since all_of is true for an empty range.
  ASSERT_EQ(recorder.pcmSamples.size(), 3840U);
  EXPECT_TRUE(std::all_of(recorder.pcmSamples.begin(), recorder.pcmSamples.end(),
                          [](int16_t sample) { return sample == 10; }));
  ASSERT_EQ(recorder.blocks.size(), 1U);
  expectBlockOf(recorder.blocks[0], sizeof(media::AudioPcmFrame), "a frame allocated on its own");
}

// Goes past Call and runs the event's table entry directly, with a JSON object that names the
// callback's parameters and the members to replace. The event must be one the trigger's table
// lists, because its entry is dereferenced at once.
template <class Trigger, class Observer>
int32_t fireWithArguments(Observer* observer, const char* event, const nlohmann::json& arguments) {
  Trigger trigger(observer);
  // Kept in a named string so the pointer and length handed over stay valid for the whole call.
  const std::string data = arguments.dump();
  return trigger.table->details(event)->withArguments(&trigger, event, data.data(), data.size());
}

// The field `name` of a described record.
nlohmann::json describedField(const nlohmann::json& record, const std::string& name) {
  for (const nlohmann::json& field : record.at("fields")) {
    if (field.at("name") == name) return field;
  }
  // The null JSON returned next has no "settable" key and would pass the caller's check, so this
  // recorded failure is what makes a missing field fail the test.
  ADD_FAILURE() << "no field " << name << " in " << record.dump();
  return {};
}

// A record's array members are no pointers into memory the trigger owns: they are chosen like any value, and
// described as settable.
TEST(MediaFramesArgumentsTest, ArrayMembersOfRecordsCanBeChosen) {
  FrameRecorder recorder;
  std::vector<int16_t> samples(media::kAudioPcmFrameSamples);
  // Counts up from -100, so with 3840 samples the last is 3739, which fits in 16 bits. As no two
  // samples are equal, a shifted or swapped element would be noticed.
  std::iota(samples.begin(), samples.end(), int16_t{-100});
  // The extra parentheses keep the macro from splitting its arguments at the commas of the
  // template list and the braces. The JSON names the parameter first and the member inside it
  // second.
  ASSERT_EQ((fireWithArguments<TriggerIAudioPcmFrameSinkEvent, media::IAudioPcmFrameSink>(
                &recorder, "AudioPcmFrameSink_onFrame", {{"frame", {{"samples", samples}}}})),
            kTriggerDelivered);
  EXPECT_EQ(recorder.pcmSamples, samples);

  std::vector<float> transform(media::kVideoTransformElements);
  // The values 0.5, 1.5, 2.5 and so on are exact in binary, so they survive the way through JSON
  // text and can be compared for equality.
  std::iota(transform.begin(), transform.end(), 0.5F);
  ASSERT_EQ(
      (fireWithArguments<TriggerIVideoFrameObserverEvent, media::IVideoFrameObserver>(
          &recorder, "VideoFrameObserver_onCaptureVideoFrame", {{"videoFrame", {{"transform", transform}}}})),
      kTriggerDelivered);
  // The same recorder served the PCM event before, but that one adds no video frame, so exactly
  // one is expected.
  ASSERT_EQ(recorder.frames.size(), 1U);
  const media::VideoFrame& frame = recorder.frames[0].frame;
  EXPECT_EQ(std::vector<float>(std::begin(frame.transform), std::end(frame.transform)), transform);

  // Character arrays too: the account of a user's info.
  ArgumentStore store;
  ArgumentReader reader("UserInfo", store);
  UserInfo info{};
  // Works on a zeroed record without firing an event, which tests the override step on its own.
  overrideRecord(info, {{"account", "guest-7"}}, reader);
  EXPECT_STREQ(info.account, "guest-7");

  for (const nlohmann::json& field : {describedField(describeRecord<media::AudioPcmFrame>(), "samples"),
                                      describedField(describeRecord<media::VideoFrame>(), "transform"),
                                      describedField(describeRecord<UserInfo>(), "account")}) {
    // A described field is settable when the key is absent, so its mere presence would mean the
    // array cannot be chosen.
    EXPECT_FALSE(field.contains("settable")) << field.dump();
  }
}

TEST(MediaFramesArgumentsTest, EncodedFrameBuffersHoldTheirLengthAndBeginWithTen) {
  struct Case {
    const char* event;
    std::size_t length;
  };
  // Case is spelled out in each element because a range-for cannot deduce a type from bare nested
  // braces.
  for (const Case& row : {Case{"AudioEncodedFrameObserver_onRecordAudioEncodedFrame", 1},
                          Case{"AudioEncodedFrameObserver_onPlaybackAudioEncodedFrame", 1},
                          Case{"AudioEncodedFrameObserver_onMixedAudioEncodedFrame", 1},
                          Case{"VideoEncodedFrameObserver_onEncodedVideoFrameReceived", 10}}) {
    FrameRecorder recorder;
    ASSERT_EQ(allocatingEvent(row.event).fire(&recorder, row.event), kTriggerDelivered) << row.event;
    // Comparing the whole vector checks two things at once: the callback ran exactly once, and it
    // was given this length.
    ASSERT_EQ(recorder.lengths, std::vector<std::size_t>{row.length}) << row.event;
    ASSERT_EQ(recorder.blocks.size(), 1U);
    EXPECT_EQ(recorder.blocks[0].first, 10) << row.event;
    // A lower bound in both builds: a buffer may be larger than the length passed with it, but a
    // smaller one would let an observer read past its end.
    EXPECT_GE(recorder.blocks[0].bytes, row.length)
        << row.event << ": the buffer holds the length it comes with";
  }
}

TEST(MediaFramesArgumentsTest, SpectraCarryTenValuesOfTenEachInAnArrayOfItsOwn) {
  FrameRecorder local;
  ASSERT_EQ(allocatingEvent("AudioSpectrumObserver_onLocalAudioSpectrum")
                .fire(&local, "AudioSpectrumObserver_onLocalAudioSpectrum"),
            kTriggerDelivered);
  FrameRecorder remote;
  ASSERT_EQ(allocatingEvent("AudioSpectrumObserver_onRemoteAudioSpectrum")
                .fire(&remote, "AudioSpectrumObserver_onRemoteAudioSpectrum"),
            kTriggerDelivered);
  EXPECT_EQ(remote.spectrumCount, 10U);
  ASSERT_EQ(local.spectra.size(), 1U);
  ASSERT_EQ(remote.spectra.size(), 10U);
  // Relies on the recorder noting the record array before any record's values.
  expectBlockOf(remote.blocks[0], 10 * sizeof(UserSpectrum), "the user spectrum records");

  // Pointers to the two lists, so the local spectrum and the ten remote ones go through the same
  // checks without being copied.
  for (const auto* spectra : {&local.spectra, &remote.spectra}) {
    for (const FrameRecorder::SeenSpectrum& spectrum : *spectra) {
      EXPECT_EQ(spectrum.valueCount, 10);
      EXPECT_EQ(spectrum.values, std::vector<float>(10, 10.0F));
      expectBlockOf(spectrum.block, 10 * sizeof(float), "a spectrum's values");
    }
  }
  // Each record's values begin a block of their own, none of them the records' block.
  std::set<const void*> arrays = {remote.blocks[0].address};
  // The set starts with the record block and gains one address per record. If two records shared
  // an array, or one pointed into the start of the record block, fewer than 11 would remain.
  for (const FrameRecorder::SeenSpectrum& spectrum : remote.spectra) {
    EXPECT_EQ(spectrum.userId, 10U);
    arrays.insert(spectrum.block.address);
  }
  EXPECT_EQ(arrays.size(), 11U);
}

// The blocks a callback was handed are freed once the trigger call returns, also when the callback fails.
// Only AddressSanitizer can tell a freed block from a live one, so the plain build checks the codes and
// records alone; the sanitizer build's leak check covers the rest (the recorder keeps no block alive).
TEST(MediaFramesArgumentsTest, EveryAllocationIsReleasedAfterTheCallback) {
  for (const bool failing : {false, true}) {
    for (const AllocatingEvent& row : kAllocatingEvents) {
      // A new capture for each row, so the count below belongs to this event alone: none when it
      // is delivered, one when the callback throws.
      kest::test::LogCapture logs;
      FrameRecorder recorder;
      recorder.throwFromCallbacks = failing;
      EXPECT_EQ(row.fire(&recorder, row.event), failing ? kTriggerFailed : kTriggerDelivered) << row.event;
      // Holds in the failing round too, because the recorder throws only after noting its blocks.
      // Without this check a callback that never ran would leave the loop below with nothing to
      // test.
      ASSERT_EQ(recorder.blocks.size(), row.blocks) << row.event;
      EXPECT_EQ(logs.records().size(), failing ? 1U : 0U) << row.event;
#if MEDIA_FRAMES_ASAN
      for (const SeenBlock& block : recorder.blocks) {
        // AddressSanitizer poisons a block when it is freed and delays its reuse, so a poisoned
        // start means released. The check comes right after the event, before later rows allocate
        // more.
        EXPECT_TRUE(__asan_address_is_poisoned(block.address)) << row.event << (failing ? " (failing)" : "");
      }
#endif
    }
  }
}

class MockAudioFrameObserver : public media::IAudioFrameObserver {
 public:
  // The two forms differ only in the second parameter, text here and a number below, so an
  // expectation has to state that parameter's type to name one of them.
  MOCK_METHOD(void, onPlaybackAudioFrameBeforeMixing, (const char*, const char*, media::AudioFrame&),
              (override));
  MOCK_METHOD(void, onPlaybackAudioFrameBeforeMixing, (const char*, uint32_t, media::AudioFrame&),
              (override));
};

TEST(MediaFramesArgumentsTest, BeforeMixingFormsTakeANumericAndATextUserId) {
  ::testing::StrictMock<MockAudioFrameObserver> observer;
  // The typed matcher selects the numeric overload. The mock is strict, so a call to the text form
  // fails the test instead of being ignored.
  EXPECT_CALL(observer,
              onPlaybackAudioFrameBeforeMixing(StrEq("10"), Matcher<uint32_t>(10U), A<media::AudioFrame&>()));
  EXPECT_EQ(
      fire<TriggerIAudioFrameObserverEvent>(&observer, "AudioFrameObserver_onPlaybackAudioFrameBeforeMixing"),
      kTriggerDelivered);
  ::testing::Mock::VerifyAndClearExpectations(&observer);

  // The event ending in 2 runs the text form. The earlier expectation was verified and cleared, so
  // a numeric call now would count as unexpected.
  EXPECT_CALL(observer, onPlaybackAudioFrameBeforeMixing(StrEq("10"), Matcher<const char*>(StrEq("10")),
                                                         A<media::AudioFrame&>()));
  EXPECT_EQ(fire<TriggerIAudioFrameObserverEvent>(&observer,
                                                  "AudioFrameObserver_onPlaybackAudioFrameBeforeMixing2"),
            kTriggerDelivered);
}

// Observers whose queries all answer something other than the zero default.
class AnsweringAudioFrameObserver final : public media::IAudioFrameObserver {
 public:
  // Each query goes through answer, which counts it. The count is needed because the trigger's
  // code does not show whether the observer was asked.
  uint32_t getObservedAudioFramePosition() override { return answer(kAllPositions); }
  AudioParams getPlaybackAudioParams() override { return answer(kParams); }
  AudioParams getRecordAudioParams() override { return answer(kParams); }
  AudioParams getMixedAudioParams() override { return answer(kParams); }
  AudioParams getEarMonitoringAudioParams() override { return answer(kParams); }
  int queries = 0;

 private:
  static constexpr uint32_t kAllPositions = 0xFFFFFFFFU;
  static constexpr AudioParams kParams{48000, 2, 1, 1024};
  template <class Answer>
  Answer answer(Answer value) {
    ++queries;
    return value;
  }
};

class AnsweringVideoFrameObserver final : public media::IVideoFrameObserver {
 public:
  // This query answers 1 and the next one -1, yet both events must return the same code, which
  // could not hold if the answer were passed on as the code.
  int32_t getVideoFrameProcessMode() override { return answer(1); }
  int32_t getVideoFormatPreference() override { return answer(-1); }
  bool getRotationApplied() override { return answer(true); }
  bool getMirrorApplied() override { return answer(true); }
  uint32_t getObservedFramePosition() override { return answer(0xFFFFFFFFU); }
  bool isExternal() override { return answer(true); }
  int queries = 0;

 private:
  // One template serves the integer and bool queries and hands the value back in its own type.
  template <class Answer>
  Answer answer(Answer value) {
    ++queries;
    return value;
  }
};

class AnsweringFaceInfoObserver final : public media::IFaceInfoObserver {
 public:
  bool onFaceInfo(const char* outFaceInfo) override {
    ++queries;
    // Copied into a string, so the test can compare the text after the call without relying on the
    // pointer.
    seen = outFaceInfo;
    return true;
  }
  int queries = 0;
  std::string seen;
};

TEST(MediaFramesArgumentsTest, QueryAnswersDoNotChangeTheCode) {
  AnsweringAudioFrameObserver audio;
  for (const char* event :
       {"AudioFrameObserver_getObservedAudioFramePosition", "AudioFrameObserver_getPlaybackAudioParams",
        "AudioFrameObserver_getRecordAudioParams", "AudioFrameObserver_getMixedAudioParams",
        "AudioFrameObserver_getEarMonitoringAudioParams"}) {
    EXPECT_EQ(fire<TriggerIAudioFrameObserverEvent>(&audio, event), kTriggerDelivered) << event;
  }
  // One observer takes all five events, so the total shows that none was delivered without a query
  // being made. The video observer below is counted the same way, with six.
  EXPECT_EQ(audio.queries, 5);

  AnsweringVideoFrameObserver video;
  for (const char* event :
       {"VideoFrameObserver_getVideoFrameProcessMode", "VideoFrameObserver_getVideoFormatPreference",
        "VideoFrameObserver_getRotationApplied", "VideoFrameObserver_getMirrorApplied",
        "VideoFrameObserver_getObservedFramePosition", "VideoFrameObserver_isExternal"}) {
    EXPECT_EQ(fire<TriggerIVideoFrameObserverEvent>(&video, event), kTriggerDelivered) << event;
  }
  EXPECT_EQ(video.queries, 6);

  AnsweringFaceInfoObserver face;
  EXPECT_EQ(fire<TriggerIFaceInfoObserverEvent>(&face, "FaceInfoObserver_onFaceInfo"), kTriggerDelivered);
  EXPECT_EQ(face.queries, 1);
  // The text an unchosen argument arrives with, the same "10" the before-mixing callbacks receive.
  EXPECT_EQ(face.seen, "10");
}

}  // namespace
}  // namespace tevra::rtc

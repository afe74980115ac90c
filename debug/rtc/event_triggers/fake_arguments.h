// The arguments that triggers hand to callbacks: fixed values by field kind, records filled from one
// declaration per record kind (record_fields.h), and owners for everything allocated on the way, so that a
// trigger releases it on every path, an exception from a later allocation included. A trigger method reads
// like
//     FakeVideoFrame frame;
//     observer->onCaptureVideoFrame(0, frame.get());
// Values depend on the field kind alone, never on the trigger's JSON text or a parameter's key name, so
// every filler takes nothing but its destination.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "debug/rtc/event_triggers/record_fields.h"
#include "debug/rtc/fake_values.h"
#include "debug/rtc/sdk/media_frame_records.h"
#include "debug/rtc/sdk/media_player_records.h"
#include "debug/rtc/sdk/rtc_engine_records.h"

namespace tevra::rtc {

// Widths, heights, qualities, elapsed times and most enumerations.
inline constexpr int32_t kFakeSmallValue = 1;
inline constexpr int32_t kFakeSampleBytes = 2;
inline constexpr int32_t kFakeNegativeValue = -1;
inline constexpr uint8_t kFakeByte = static_cast<uint8_t>(kFakeValue);

inline constexpr std::size_t kFakeArrayCount = 10;  // records of every fake array, values of every spectrum
inline constexpr std::size_t kOneByte = 1;
// Buffers handed out beside a length of kFakeValue hold at least that many bytes.
inline constexpr std::size_t kFakeBufferBytes = static_cast<std::size_t>(kFakeValue);

inline constexpr int32_t kFakeVideoWidth = 32;
inline constexpr int32_t kFakeVideoHeight = 16;
inline constexpr int32_t kFakeVideoYStride = 32;
inline constexpr int32_t kFakeVideoUStride = 16;
inline constexpr int32_t kFakeVideoVStride = 16;

// The media player's own frame: one pixel, every buffer one byte holding 1.
inline constexpr int32_t kPlayerVideoSide = 1;
inline constexpr uint8_t kPlayerVideoByte = 1;

// Field fillers for code that fills a record by hand; each writes its kind's value into every field given.
template <auto kValue, class... Ints>
void fillIntegers(Ints&... fields) {
  static_assert((std::is_integral_v<Ints> && ...));
  ((fields = static_cast<Ints>(kValue)), ...);
}
template <class... Ints>
void fillTen(Ints&... fields) {
  fillIntegers<kFakeValue>(fields...);
}
template <class... Ints>
void fillOne(Ints&... fields) {
  fillIntegers<kFakeSmallValue>(fields...);
}
template <class... Reals>
void fillReal(Reals&... fields) {
  static_assert((std::is_floating_point_v<Reals> && ...));
  ((fields = static_cast<Reals>(kFakeDouble)), ...);
}

// Owns one new[]'d byte buffer.
class ByteBuffer {
 public:
  ByteBuffer() noexcept = default;
  // `size` bytes, each holding `value`.
  explicit ByteBuffer(std::size_t size, uint8_t value = kFakeByte);
  // At least `size` bytes: kFakeText with its terminator, then zeros.
  static ByteBuffer withFakeText(std::size_t size);
  // A buffer moved from is empty.
  ByteBuffer(ByteBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  uint8_t* get() const noexcept { return bytes_.get(); }
  std::size_t size() const noexcept { return size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// The byte-buffer field filler: `owner` takes a new one-byte buffer holding kFakeByte, `field` points at it.
void fillByteBuffer(uint8_t*& field, ByteBuffer& owner);

// ---- Record kinds --------------------------------------------------------------------------------------
// Every record kind's fields, each once, in the order they are filled (the declaration order, except that a
// count precedes the array it sizes). Fields filled by an owner class below are declared kOwned; fields
// whose initialisation the callback sees are declared kKeep, so that a declaration names every member.

inline constexpr field_kind::Fixed<int32_t> kTen{kFakeValue};
inline constexpr field_kind::Fixed<int32_t> kOne{kFakeSmallValue};
inline constexpr field_kind::Fixed<int32_t> kTwo{kFakeSampleBytes};
inline constexpr field_kind::Fixed<int32_t> kZero{0};
inline constexpr field_kind::Fixed<int32_t> kMinusOne{kFakeNegativeValue};
inline constexpr field_kind::Fixed<bool> kTrue{true};
inline constexpr field_kind::Fixed<double> kReal{kFakeDouble};
inline constexpr field_kind::Fixed<float> kRealFloat{kFakeFloat};
inline constexpr field_kind::Text kText{};
inline constexpr field_kind::OwnedText kOwnedText{};
inline constexpr field_kind::Nested kNested{};
inline constexpr field_kind::Keep kKeep{};
inline constexpr field_kind::Owned kOwned{};
template <class Kind>
constexpr field_kind::Locked<Kind> locked(Kind kind) {
  return {kind};
}

// Enumerations the engine's events report at their first value (both engine event families).
inline constexpr field_kind::Fixed<int32_t> kPrimaryCameraSource{0};
inline constexpr field_kind::Fixed<int32_t> kStateIdle{0};
inline constexpr field_kind::Fixed<int32_t> kReasonNone{0};
inline constexpr field_kind::Fixed<int32_t> kErrorNone{0};
inline constexpr field_kind::Fixed<int32_t> kWlAccActionNone{0};
inline constexpr field_kind::Fixed<int32_t> kEncryptionErrorInternal{0};
inline constexpr field_kind::Fixed<int32_t> kTracingEventStart{0};
inline constexpr field_kind::Fixed<int32_t> kNetworkTypeUnknown{kFakeNegativeValue};

#define KEST_RECORD_FIELDS(TYPE, NAME, ...)                 \
  template <>                                               \
  struct RecordFields<TYPE> {                               \
    using Record = TYPE;                                    \
    static constexpr const char* kName = NAME;              \
    static constexpr auto kFields = valueList(__VA_ARGS__); \
  }
#define KEST_FIELD(MEMBER, KIND) recordField(#MEMBER, &Record::MEMBER, KIND)

KEST_RECORD_FIELDS(RtcConnection, "RtcConnection", KEST_FIELD(channelName, kText),
                   KEST_FIELD(localUserId, kTen));

KEST_RECORD_FIELDS(RtcStats, "RtcStats", KEST_FIELD(sessionSeconds, kTen), KEST_FIELD(sentBytes, kTen),
                   KEST_FIELD(receivedBytes, kTen), KEST_FIELD(sentAudioBytes, kTen),
                   KEST_FIELD(sentVideoBytes, kTen), KEST_FIELD(receivedAudioBytes, kTen),
                   KEST_FIELD(receivedVideoBytes, kTen), KEST_FIELD(sendKbps, kTen),
                   KEST_FIELD(receiveKbps, kTen), KEST_FIELD(receiveAudioKbps, kTen),
                   KEST_FIELD(sendAudioKbps, kTen), KEST_FIELD(receiveVideoKbps, kTen),
                   KEST_FIELD(sendVideoKbps, kTen), KEST_FIELD(lastMileDelayMs, kTen),
                   KEST_FIELD(participantCount, kTen), KEST_FIELD(appCpuPercent, kReal),
                   KEST_FIELD(systemCpuPercent, kReal), KEST_FIELD(gatewayRoundTripMs, kOne),
                   KEST_FIELD(appMemoryPercent, kReal), KEST_FIELD(systemMemoryPercent, kReal),
                   KEST_FIELD(appMemoryKb, kOne), KEST_FIELD(connectMs, kOne),
                   KEST_FIELD(firstAudioPacketMs, kOne), KEST_FIELD(firstVideoPacketMs, kOne),
                   KEST_FIELD(firstVideoKeyFrameMs, kOne), KEST_FIELD(packetsBeforeFirstKeyFrame, kOne),
                   KEST_FIELD(firstAudioBlockMs, kOne), KEST_FIELD(firstVideoBlockMs, kOne),
                   KEST_FIELD(firstVideoFrameMs, kOne), KEST_FIELD(firstAudioFrameMs, kOne),
                   KEST_FIELD(firstAudioDecodedMs, kOne), KEST_FIELD(sendLossPercent, kOne),
                   KEST_FIELD(receiveLossPercent, kOne));

KEST_RECORD_FIELDS(LocalAudioStats, "LocalAudioStats", KEST_FIELD(channelCount, kOne),
                   KEST_FIELD(sendSampleRateHz, kOne), KEST_FIELD(sendKbps, kOne),
                   KEST_FIELD(internalCodec, kOne), KEST_FIELD(sendLossPercent, kTen),
                   KEST_FIELD(earMonitorDelayMs, kOne));

KEST_RECORD_FIELDS(RemoteAudioStats, "RemoteAudioStats", KEST_FIELD(userId, kTen), KEST_FIELD(quality, kOne),
                   KEST_FIELD(networkDelayMs, kOne), KEST_FIELD(jitterBufferDelayMs, kOne),
                   KEST_FIELD(lossPercent, kOne), KEST_FIELD(channelCount, kOne),
                   KEST_FIELD(receiveSampleRateHz, kOne), KEST_FIELD(receiveKbps, kOne),
                   KEST_FIELD(frozenMs, kOne), KEST_FIELD(frozenPercent, kOne), KEST_FIELD(mosScore, kOne),
                   KEST_FIELD(concealedFrameCount, kTen), KEST_FIELD(concealedMs, kTen),
                   KEST_FIELD(activeMs, kOne), KEST_FIELD(publishedMs, kOne),
                   KEST_FIELD(experienceQuality, kOne), KEST_FIELD(experienceReason, kOne),
                   KEST_FIELD(receivedPacketCount, kTen));

KEST_RECORD_FIELDS(LocalVideoStats, "LocalVideoStats", KEST_FIELD(userId, kTen), KEST_FIELD(sendKbps, kOne),
                   KEST_FIELD(sendFrameRate, kOne), KEST_FIELD(captureFrameRate, kOne),
                   KEST_FIELD(captureWidth, kOne), KEST_FIELD(captureHeight, kOne),
                   KEST_FIELD(adaptedFrameRate, kOne), KEST_FIELD(adaptedWidth, kOne),
                   KEST_FIELD(adaptedHeight, kOne), KEST_FIELD(encoderFrameRate, kOne),
                   KEST_FIELD(encodedWidth, kOne), KEST_FIELD(encodedHeight, kOne),
                   KEST_FIELD(rendererFrameRate, kOne), KEST_FIELD(targetKbps, kOne),
                   KEST_FIELD(targetFrameRate, kOne), KEST_FIELD(adaptationReason, kZero),
                   KEST_FIELD(encodedKbps, kOne), KEST_FIELD(encodedFrameCount, kOne),
                   KEST_FIELD(codec, kZero), KEST_FIELD(sendLossPercent, kTen),
                   KEST_FIELD(captureBrightness, kMinusOne), KEST_FIELD(dualStream, kTrue),
                   KEST_FIELD(encoderAcceleration, kOne));

KEST_RECORD_FIELDS(RemoteVideoStats, "RemoteVideoStats", KEST_FIELD(userId, kTen),
                   KEST_FIELD(networkDelayMs, kOne), KEST_FIELD(endToEndDelayMs, kOne),
                   KEST_FIELD(width, kOne), KEST_FIELD(height, kOne), KEST_FIELD(receiveKbps, kOne),
                   KEST_FIELD(decoderFrameRate, kOne), KEST_FIELD(rendererFrameRate, kOne),
                   KEST_FIELD(lossPercent, kOne), KEST_FIELD(receiveFrameRate, kOne),
                   KEST_FIELD(streamKind, kZero), KEST_FIELD(frozenMs, kOne), KEST_FIELD(frozenPercent, kOne),
                   KEST_FIELD(enhancementKind, kOne), KEST_FIELD(mosScore, kOne), KEST_FIELD(activeMs, kOne),
                   KEST_FIELD(publishedMs, kOne), KEST_FIELD(receivedPacketCount, kTen));

KEST_RECORD_FIELDS(AudioVolumeInfo, "AudioVolumeInfo", KEST_FIELD(userId, kTen), KEST_FIELD(volume, kTen),
                   KEST_FIELD(voiceDetected, kTen), KEST_FIELD(pitchHz, kReal));

KEST_RECORD_FIELDS(LastmileProbeLinkResult, "LastmileProbeLinkResult", KEST_FIELD(lossPercent, kTen),
                   KEST_FIELD(jitterMs, kTen), KEST_FIELD(availableKbps, kTen));

KEST_RECORD_FIELDS(LastmileProbeResult, "LastmileProbeResult", KEST_FIELD(state, kOne),
                   KEST_FIELD(uplink, kNested), KEST_FIELD(downlink, kNested), KEST_FIELD(roundTripMs, kTen));

KEST_RECORD_FIELDS(UplinkNetworkInfo, "UplinkNetworkInfo", KEST_FIELD(targetBitrateBps, kOne));

// The entry owns its text.
KEST_RECORD_FIELDS(DownlinkEntry, "DownlinkEntry", KEST_FIELD(userId, kOwnedText),
                   KEST_FIELD(streamKind, kZero), KEST_FIELD(currentStreamKind, kZero),
                   KEST_FIELD(expectedBitrateBps, kOne));

// The record owns its entry array.
KEST_RECORD_FIELDS(DownlinkNetworkInfo, "DownlinkNetworkInfo", KEST_FIELD(bufferDelayThresholdMs, kOne),
                   KEST_FIELD(bufferLossThresholdPercent, kOne), KEST_FIELD(bitrateCeilingBps, kOne),
                   KEST_FIELD(entryCount, kOne),
                   KEST_FIELD(entries, field_kind::OwnedArray<&DownlinkNetworkInfo::entryCount>{}));

KEST_RECORD_FIELDS(ClientRoleOptions, "ClientRoleOptions", KEST_FIELD(audienceLatency, kOne));

KEST_RECORD_FIELDS(WlAccStats, "WlAccStats", KEST_FIELD(delayReductionPercent, kTen),
                   KEST_FIELD(frozenReductionPercent, kTen), KEST_FIELD(lossReductionPercent, kTen));

KEST_RECORD_FIELDS(TranscodingVideoStream, "TranscodingVideoStream", KEST_FIELD(sourceKind, kZero),
                   KEST_FIELD(remoteUserId, kTen), KEST_FIELD(imageUrl, kText),
                   KEST_FIELD(mediaPlayerId, kOne), KEST_FIELD(x, kOne), KEST_FIELD(y, kOne),
                   KEST_FIELD(width, kOne), KEST_FIELD(height, kOne), KEST_FIELD(layer, kOne),
                   KEST_FIELD(alpha, kReal), KEST_FIELD(mirrored, kTrue));

KEST_RECORD_FIELDS(RenderingTracingInfo, "RenderingTracingInfo", KEST_FIELD(elapsedMs, kTen),
                   KEST_FIELD(startToJoinMs, kTen), KEST_FIELD(joinToJoinedMs, kTen),
                   KEST_FIELD(joinedToRemoteJoinedMs, kTen), KEST_FIELD(remoteJoinedToViewSetMs, kTen),
                   KEST_FIELD(remoteJoinedToUnmutedMs, kTen), KEST_FIELD(remoteJoinedToFirstPacketMs, kTen));

KEST_RECORD_FIELDS(UserInfo, "UserInfo", KEST_FIELD(userId, kTen), KEST_FIELD(account, kText));

// The bytes belong to Fake<Metadata>.
KEST_RECORD_FIELDS(Metadata, "Metadata", KEST_FIELD(userId, kTen), KEST_FIELD(streamId, kTen),
                   KEST_FIELD(bytes, kOwned),
                   KEST_FIELD(byteCount, locked(field_kind::Fixed<std::size_t>{kFakeBufferBytes})));

KEST_RECORD_FIELDS(DirectCdnStreamingStats, "DirectCdnStreamingStats", KEST_FIELD(videoWidth, kOne),
                   KEST_FIELD(videoHeight, kOne), KEST_FIELD(frameRate, kOne), KEST_FIELD(videoKbps, kOne),
                   KEST_FIELD(audioKbps, kOne));

KEST_RECORD_FIELDS(RecorderInfo, "RecorderInfo", KEST_FIELD(fileName, kText), KEST_FIELD(durationMs, kTen),
                   KEST_FIELD(fileBytes, kTen));

KEST_RECORD_FIELDS(SrcInfo, "SrcInfo", KEST_FIELD(bitrateKbps, kOne), KEST_FIELD(name, kText));

KEST_RECORD_FIELDS(PlayerCacheStats, "PlayerCacheStats", KEST_FIELD(fileCount, kTen),
                   KEST_FIELD(cacheBytes, kTen), KEST_FIELD(hitCount, kTen));

KEST_RECORD_FIELDS(PlayerUpdatedInfo, "PlayerUpdatedInfo", KEST_FIELD(playerId, kText),
                   KEST_FIELD(deviceId, kText), KEST_FIELD(cacheStats, kNested));

KEST_RECORD_FIELDS(FaceRectangle, "FaceRectangle", KEST_FIELD(x, kOne), KEST_FIELD(y, kOne),
                   KEST_FIELD(width, kOne), KEST_FIELD(height, kOne));

KEST_RECORD_FIELDS(AudioEncodedFrameFlags, "AudioEncodedFrameFlags", KEST_FIELD(containsSpeech, kTrue),
                   KEST_FIELD(sendWhenSilent, kTrue));

KEST_RECORD_FIELDS(AudioEncodedFrameInfo, "AudioEncodedFrameInfo", KEST_FIELD(codec, kOne),
                   KEST_FIELD(sampleRateHz, kOne), KEST_FIELD(samplesPerChannel, kOne),
                   KEST_FIELD(channelCount, kOne), KEST_FIELD(flags, kNested),
                   KEST_FIELD(captureTimeMs, kTen));

KEST_RECORD_FIELDS(VideoEncodedFrameInfo, "VideoEncodedFrameInfo", KEST_FIELD(codec, kZero),
                   KEST_FIELD(width, kOne), KEST_FIELD(height, kOne), KEST_FIELD(frameRate, kOne),
                   KEST_FIELD(frameKind, kZero), KEST_FIELD(rotation, kZero), KEST_FIELD(trackId, kOne),
                   KEST_FIELD(captureTimeMs, kTen), KEST_FIELD(decodeTimeMs, kTen), KEST_FIELD(userId, kTen),
                   KEST_FIELD(streamKind, kZero));

// The values belong to Fake<SpectrumData>.
KEST_RECORD_FIELDS(SpectrumData, "SpectrumData", KEST_FIELD(values, kOwned),
                   KEST_FIELD(valueCount, locked(field_kind::Fixed<std::size_t>{kFakeArrayCount})));

// The spectrum belongs to FakeArray<UserSpectrum>.
KEST_RECORD_FIELDS(UserSpectrum, "UserSpectrum", KEST_FIELD(userId, kTen), KEST_FIELD(spectrum, kOwned));

// The samples are kFakeText's bytes: the fields that size them stay as they are.
KEST_RECORD_FIELDS(media::AudioFrame, "AudioFrame", KEST_FIELD(kind, kZero),
                   KEST_FIELD(samplesPerChannel, locked(kOne)), KEST_FIELD(bytesPerSample, locked(kTwo)),
                   KEST_FIELD(channelCount, locked(kOne)), KEST_FIELD(sampleRateHz, kOne),
                   KEST_FIELD(samples, locked(kText)), KEST_FIELD(renderTimeMs, kTen),
                   KEST_FIELD(avSyncKind, kOne), KEST_FIELD(presentationMs, kTen),
                   KEST_FIELD(trackIndex, kKeep), KEST_FIELD(rtpTimestamp, kTen));

KEST_RECORD_FIELDS(media::AudioPcmFrame, "AudioPcmFrame", KEST_FIELD(captureTimeMs, kTen),
                   KEST_FIELD(samplesPerChannel, locked(kTen)), KEST_FIELD(sampleRateHz, kOne),
                   KEST_FIELD(channelCount, locked(kTen)), KEST_FIELD(bytesPerSample, locked(kTwo)),
                   KEST_FIELD(samples, kTen));

// The filled form; the planes and buffers belong to Fake<media::VideoFrame>, and the media player's form
// is that owner's own.
KEST_RECORD_FIELDS(media::VideoFrame, "VideoFrame", KEST_FIELD(pixelFormat, kZero),
                   KEST_FIELD(width, locked(field_kind::Fixed<int32_t>{kFakeVideoWidth})),
                   KEST_FIELD(height, locked(field_kind::Fixed<int32_t>{kFakeVideoHeight})),
                   KEST_FIELD(yStride, locked(field_kind::Fixed<int32_t>{kFakeVideoYStride})),
                   KEST_FIELD(uStride, locked(field_kind::Fixed<int32_t>{kFakeVideoUStride})),
                   KEST_FIELD(vStride, locked(field_kind::Fixed<int32_t>{kFakeVideoVStride})),
                   KEST_FIELD(yPlane, kOwned), KEST_FIELD(uPlane, kOwned), KEST_FIELD(vPlane, kOwned),
                   KEST_FIELD(rotation, kOne), KEST_FIELD(renderTimeMs, kTen), KEST_FIELD(avSyncKind, kOne),
                   KEST_FIELD(metadataBytes, kOwned), KEST_FIELD(metadataSize, locked(kOne)),
                   KEST_FIELD(contextLabel, kText), KEST_FIELD(textureId, kOne),
                   KEST_FIELD(textureHandle, kKeep), KEST_FIELD(transform, kRealFloat),
                   KEST_FIELD(alphaPlane, kOwned), KEST_FIELD(pixelBufferLabel, kText),
                   KEST_FIELD(extraInfoHandle, kKeep));

#undef KEST_FIELD
#undef KEST_RECORD_FIELDS

// Fills the fields the record kind's declaration fills; the others keep what they hold.
template <class Record, std::enable_if_t<kHasRecordFields<Record>, int> = 0>
void fill(Record& record) {
  fillFields(record);
}

// The kinds that allocate are filled out of line, once, in fake_arguments.cpp.
extern template void fillFields(DownlinkEntry& entry);
extern template void fillFields(DownlinkNetworkInfo& info);

// A record in an owner's own storage, handed to the callback by pointer or reference and valid while the
// owner lives. Never copied, so that whatever the record points at has exactly one owner.
template <class Record>
class RecordStorage {
 public:
  RecordStorage(const RecordStorage&) = delete;
  RecordStorage& operator=(const RecordStorage&) = delete;

  Record* get() noexcept { return &record_; }
  Record& operator*() noexcept { return record_; }

 protected:
  RecordStorage() = default;
  ~RecordStorage() = default;

  Record record_{};
};

// A filled record. Records that point at allocations have specialisations below that own those too.
template <class Record>
class Fake : public RecordStorage<Record> {
 public:
  Fake() { fill(this->record_); }
};

// kFakeArrayCount filled elements in one new[]'d block.
template <class Element>
class FakeArray {
 public:
  FakeArray() : elements_(new Element[kFakeArrayCount]()) {
    for (std::size_t i = 0; i < kFakeArrayCount; ++i) {
      if constexpr (std::is_floating_point_v<Element>) {
        fillReal(elements_[i]);
      } else {
        fill(elements_[i]);
      }
    }
  }

  Element* get() const noexcept { return elements_.get(); }
  static constexpr std::size_t size() noexcept { return kFakeArrayCount; }

 private:
  std::unique_ptr<Element[]> elements_;
};

// Owns its values.
template <>
class Fake<SpectrumData> : public RecordStorage<SpectrumData> {
 public:
  Fake();

 private:
  FakeArray<float> values_;
};

// The records in one block, each with a spectrum whose values it owns.
template <>
class FakeArray<UserSpectrum> {
 public:
  FakeArray();

  UserSpectrum* get() const noexcept { return records_.get(); }
  static constexpr std::size_t size() noexcept { return kFakeArrayCount; }

 private:
  std::unique_ptr<UserSpectrum[]> records_;
  std::array<Fake<SpectrumData>, kFakeArrayCount> spectra_;
};

// `bytes` points at kFakeBufferBytes bytes that begin with kFakeText and its terminator.
template <>
class Fake<Metadata> : public RecordStorage<Metadata> {
 public:
  Fake();

 private:
  ByteBuffer bytes_;
};

// On the heap: the frame is nearly 8 KB.
template <>
class Fake<media::AudioPcmFrame> {
 public:
  Fake();
  Fake(const Fake&) = delete;
  Fake& operator=(const Fake&) = delete;

  media::AudioPcmFrame* get() noexcept { return frame_.get(); }
  media::AudioPcmFrame& operator*() noexcept { return *frame_; }

 private:
  std::unique_ptr<media::AudioPcmFrame> frame_;
};

enum class VideoFrameForm {
  kFilled,       // 32 x 16 with planes of 512, 128 and 128 bytes
  kMediaPlayer,  // 1 x 1, every buffer one byte holding kPlayerVideoByte, nothing else set
};

template <>
class Fake<media::VideoFrame> : public RecordStorage<media::VideoFrame> {
 public:
  // The frame's buffers, in the order they are released.
  enum Buffer : std::size_t { kYPlane, kUPlane, kVPlane, kMetadata, kAlphaPlane, kBufferCount };

  explicit Fake(VideoFrameForm form = VideoFrameForm::kFilled);
  ~Fake();

  const ByteBuffer& buffer(Buffer which) const noexcept { return buffers_[which]; }

 private:
  void fillFrame();
  void fillPlayerFrame();

  std::array<ByteBuffer, kBufferCount> buffers_;
};

using FakeVideoFrame = Fake<media::VideoFrame>;
using FakePcmFrame = Fake<media::AudioPcmFrame>;
using FakeMetadata = Fake<Metadata>;
using FakeSpectrum = Fake<SpectrumData>;
using FakeVolumeInfoArray = FakeArray<AudioVolumeInfo>;
using FakeFaceArray = FakeArray<FaceRectangle>;
using FakeUserSpectrumArray = FakeArray<UserSpectrum>;

}  // namespace tevra::rtc

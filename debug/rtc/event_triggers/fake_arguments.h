// The arguments that triggers hand to callbacks: fixed values by field kind, records filled field by field
// in declaration order, and owners for everything allocated on the way, so that a trigger releases it on
// every path, an exception from a later allocation included. A trigger method reads like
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

// Field fillers, one per field kind; each writes its kind's value into every field it is given.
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
template <class... Ints>
void fillTwo(Ints&... fields) {
  fillIntegers<kFakeSampleBytes>(fields...);
}
template <class... Ints>
void fillZero(Ints&... fields) {
  fillIntegers<0>(fields...);
}
template <class... Reals>
void fillReal(Reals&... fields) {
  static_assert((std::is_floating_point_v<Reals> && ...));
  ((fields = static_cast<Reals>(kFakeDouble)), ...);
}
template <class... Texts>
void fillText(Texts&... fields) {
  static_assert((std::is_same_v<Texts, const char*> && ...));
  ((fields = kFakeText), ...);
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

// Record fillers. Fields the record kind leaves alone keep their initialisation.
void fill(RtcConnection& connection);
void fill(RtcStats& stats);
void fill(LocalAudioStats& stats);
void fill(RemoteAudioStats& stats);
void fill(LocalVideoStats& stats);
void fill(RemoteVideoStats& stats);
void fill(AudioVolumeInfo& info);
void fill(LastmileProbeLinkResult& result);
void fill(LastmileProbeResult& result);
void fill(UplinkNetworkInfo& info);
void fill(DownlinkEntry& entry);       // gives the entry a text of its own
void fill(DownlinkNetworkInfo& info);  // gives the record an entry array of its own
void fill(ClientRoleOptions& options);
void fill(WlAccStats& stats);
void fill(TranscodingVideoStream& stream);
void fill(RenderingTracingInfo& info);
void fill(UserInfo& info);
void fill(DirectCdnStreamingStats& stats);
void fill(RecorderInfo& info);
void fill(SrcInfo& info);
void fill(PlayerCacheStats& stats);
void fill(Optional<PlayerCacheStats>& member);
void fill(PlayerUpdatedInfo& info);
void fill(FaceRectangle& face);
void fill(AudioEncodedFrameFlags& flags);
void fill(AudioEncodedFrameInfo& info);
void fill(VideoEncodedFrameInfo& info);
void fill(media::AudioFrame& frame);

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

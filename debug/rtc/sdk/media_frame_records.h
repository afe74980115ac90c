// Records that the raw and encoded media frame observers, the spectrum observer and the face observer
// receive. Layouts are fixed, so every record states its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tevra::media {

inline constexpr int32_t kDefaultBytesPerSample = 2;

// The size check holds with 8-byte pointers: the five leading integers end at offset 20, four
// bytes of padding put `samples` at 24, and the last field ends at 64. It sees only the total, so
// swapping two fields of equal size would still compile and give a reader the wrong values.
struct AudioFrame {
  int32_t kind = 0;
  int32_t samplesPerChannel = 0;
  int32_t bytesPerSample = kDefaultBytesPerSample;
  int32_t channelCount = 0;
  int32_t sampleRateHz = 0;
  // Read-only: may point at constant storage.
  const char* samples = nullptr;
  int64_t renderTimeMs = 0;
  int32_t avSyncKind = 0;
  int64_t presentationMs = 0;
  int32_t trackIndex = 0;
  uint32_t rtpTimestamp = 0;
};
static_assert(sizeof(AudioFrame) == 64);

inline constexpr std::size_t kVideoTransformElements = 16;

// The planes and buffers are borrowed from whoever built the frame.
struct VideoFrame {
  int32_t pixelFormat = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t yStride = 0;
  int32_t uStride = 0;
  int32_t vStride = 0;
  uint8_t* yPlane = nullptr;
  uint8_t* uPlane = nullptr;
  uint8_t* vPlane = nullptr;
  int32_t rotation = 0;
  int64_t renderTimeMs = 0;
  int32_t avSyncKind = 0;
  uint8_t* metadataBytes = nullptr;
  int32_t metadataSize = 0;
  const char* contextLabel = nullptr;
  int32_t textureId = 0;
  uint64_t textureHandle = 0;
  // Starts as sixteen zeros, which is not an identity matrix, so a builder that leaves it alone
  // passes on an all-zero transform.
  float transform[kVideoTransformElements] = {};
  uint8_t* alphaPlane = nullptr;
  const char* pixelBufferLabel = nullptr;
  uint64_t extraInfoHandle = 0;
};
static_assert(sizeof(VideoFrame) == 200);

// Counts values over the channels together, not per channel: two channels leave room for 1920
// samples each, in 7680 bytes.
inline constexpr std::size_t kAudioPcmFrameSamples = 3840;

struct AudioPcmFrame {
  int64_t captureTimeMs = 0;
  uint64_t samplesPerChannel = 0;
  int32_t sampleRateHz = 0;
  uint64_t channelCount = 0;
  int32_t bytesPerSample = kDefaultBytesPerSample;
  // Stored inside the record, so copying the record copies the full array, however few samples are
  // in use. It runs from offset 36 to 7716, and four bytes of tail padding round the size up to
  // 7720, a multiple of 8.
  int16_t samples[kAudioPcmFrameSamples] = {};
};
static_assert(sizeof(AudioPcmFrame) == 7720);

}  // namespace tevra::media

namespace tevra::rtc {

struct AudioEncodedFrameFlags {
  bool containsSpeech = true;
  bool sendWhenSilent = true;
};
static_assert(sizeof(AudioEncodedFrameFlags) == 2);

inline constexpr int32_t kDefaultAudioEncodedCodec = 8;

struct AudioEncodedFrameInfo {
  int32_t codec = kDefaultAudioEncodedCodec;
  int32_t sampleRateHz = 0;
  int32_t samplesPerChannel = 0;
  int32_t channelCount = 0;
  // Two one-byte flags at offset 16; six bytes of padding follow, so that `captureTimeMs` is
  // aligned at 24.
  AudioEncodedFrameFlags flags;
  int64_t captureTimeMs = 0;
};
static_assert(sizeof(AudioEncodedFrameInfo) == 32);

inline constexpr int32_t kDefaultVideoEncodedCodec = 2;

struct VideoEncodedFrameInfo {
  int32_t codec = kDefaultVideoEncodedCodec;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frameRate = 0;
  int32_t frameKind = 0;
  int32_t rotation = 0;
  int32_t trackId = 0;
  int64_t captureTimeMs = 0;
  int64_t decodeTimeMs = 0;
  uint32_t userId = 0;
  int32_t streamKind = 0;
};
static_assert(sizeof(VideoEncodedFrameInfo) == 56);

// `values` is borrowed from whoever built the record.
struct SpectrumData {
  // Without default initializers, a plain local declaration leaves the pointer and the count
  // indeterminate, while `SpectrumData{}` zeroes both.
  const float* values;
  int32_t valueCount;
};
static_assert(sizeof(SpectrumData) == 16);

struct UserSpectrum {
  uint32_t userId;
  SpectrumData spectrum;
};
static_assert(sizeof(UserSpectrum) == 24);

struct FaceRectangle {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
static_assert(sizeof(FaceRectangle) == 16);

}  // namespace tevra::rtc

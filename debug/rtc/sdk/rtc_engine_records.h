// Records that the engine event handlers, the recorder and the CDN streaming observer receive. Layouts are
// fixed (the binding layer reads them field by field), so every record states its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tevra::rtc {

// There is no destructor and copying is the default, so a copy shares the `channelName` pointer,
// and the text must outlive every copy that is still read.
struct RtcConnection {
  const char* channelName;
  uint32_t localUserId;
};
static_assert(sizeof(RtcConnection) == 16);

// Field order sets the padding that a reader by offset has to follow. The seven 32-bit counters
// end at 28 and the seven 16-bit ones at 42, so two bytes of padding come before
// `participantCount` at 44. `gatewayRoundTripMs` at 64 needs four more before the next double at
// 72, and the last field ends at 140, padded to 144.
struct RtcStats {
  uint32_t sessionSeconds;
  // The 32-bit byte counts can express at most 4,294,967,295 bytes, just under 4 GiB.
  uint32_t sentBytes;
  uint32_t receivedBytes;
  uint32_t sentAudioBytes;
  uint32_t sentVideoBytes;
  uint32_t receivedAudioBytes;
  uint32_t receivedVideoBytes;
  // The 16-bit rates reach at most 65,535 kbps; widening one would shift the fields after it.
  uint16_t sendKbps;
  uint16_t receiveKbps;
  uint16_t receiveAudioKbps;
  uint16_t sendAudioKbps;
  uint16_t receiveVideoKbps;
  uint16_t sendVideoKbps;
  uint16_t lastMileDelayMs;
  uint32_t participantCount;
  double appCpuPercent;
  double systemCpuPercent;
  int32_t gatewayRoundTripMs;
  double appMemoryPercent;
  double systemMemoryPercent;
  int32_t appMemoryKb;
  int32_t connectMs;
  int32_t firstAudioPacketMs;
  int32_t firstVideoPacketMs;
  int32_t firstVideoKeyFrameMs;
  int32_t packetsBeforeFirstKeyFrame;
  int32_t firstAudioBlockMs;
  int32_t firstVideoBlockMs;
  int32_t firstVideoFrameMs;
  int32_t firstAudioFrameMs;
  int32_t firstAudioDecodedMs;
  int32_t sendLossPercent;
  int32_t receiveLossPercent;
};
static_assert(sizeof(RtcStats) == 144);

struct LocalAudioStats {
  int32_t channelCount;
  int32_t sendSampleRateHz;
  int32_t sendKbps;
  int32_t internalCodec;
  uint16_t sendLossPercent;
  int32_t earMonitorDelayMs;
};
static_assert(sizeof(LocalAudioStats) == 24);

struct RemoteAudioStats {
  uint32_t userId;
  int32_t quality;
  int32_t networkDelayMs;
  int32_t jitterBufferDelayMs;
  int32_t lossPercent;
  int32_t channelCount;
  int32_t receiveSampleRateHz;
  int32_t receiveKbps;
  int32_t frozenMs;
  int32_t frozenPercent;
  int32_t mosScore;
  int32_t concealedFrameCount;
  int32_t concealedMs;
  int32_t activeMs;
  int32_t publishedMs;
  int32_t experienceQuality;
  int32_t experienceReason;
  int32_t receivedPacketCount;
};
static_assert(sizeof(RemoteAudioStats) == 72);

struct LocalVideoStats {
  uint32_t userId;
  int32_t sendKbps;
  int32_t sendFrameRate;
  int32_t captureFrameRate;
  int32_t captureWidth;
  int32_t captureHeight;
  int32_t adaptedFrameRate;
  int32_t adaptedWidth;
  int32_t adaptedHeight;
  int32_t encoderFrameRate;
  int32_t encodedWidth;
  int32_t encodedHeight;
  int32_t rendererFrameRate;
  int32_t targetKbps;
  int32_t targetFrameRate;
  int32_t adaptationReason;
  int32_t encodedKbps;
  int32_t encodedFrameCount;
  int32_t codec;
  // The one 16-bit field here: two bytes of padding follow it, and three more follow `dualStream`,
  // which puts `encoderAcceleration` at offset 88.
  uint16_t sendLossPercent;
  int32_t captureBrightness;
  bool dualStream;
  int32_t encoderAcceleration;
};
static_assert(sizeof(LocalVideoStats) == 92);

struct RemoteVideoStats {
  uint32_t userId;
  int32_t networkDelayMs;
  int32_t endToEndDelayMs;
  int32_t width;
  int32_t height;
  int32_t receiveKbps;
  int32_t decoderFrameRate;
  int32_t rendererFrameRate;
  int32_t lossPercent;
  int32_t receiveFrameRate;
  int32_t streamKind;
  int32_t frozenMs;
  int32_t frozenPercent;
  int32_t enhancementKind;
  int32_t mosScore;
  int32_t activeMs;
  int32_t publishedMs;
  int32_t receivedPacketCount;
};
static_assert(sizeof(RemoteVideoStats) == 72);

struct AudioVolumeInfo {
  uint32_t userId;
  uint32_t volume;
  uint32_t voiceDetected;
  double pitchHz;
};
static_assert(sizeof(AudioVolumeInfo) == 24);

struct LastmileProbeLinkResult {
  uint32_t lossPercent;
  uint32_t jitterMs;
  uint32_t availableKbps;
};
static_assert(sizeof(LastmileProbeLinkResult) == 12);

// Both link results are embedded by value, so the record holds no pointers and copies whole: 4 +
// 12 + 12 + 4 = 32 bytes, with no padding.
struct LastmileProbeResult {
  int32_t state;
  LastmileProbeLinkResult uplink;
  LastmileProbeLinkResult downlink;
  uint32_t roundTripMs;
};
static_assert(sizeof(LastmileProbeResult) == 32);

struct UplinkNetworkInfo {
  int32_t targetBitrateBps;
};
static_assert(sizeof(UplinkNetworkInfo) == 4);

// Marks a field nobody has filled in, which keeps it distinct from a real zero. Code that does
// arithmetic on such a field has to test for -1 first.
inline constexpr int32_t kDownlinkUnset = -1;

// One remote stream of a DownlinkNetworkInfo. It owns its user id text (a new[]'d copy) and releases it.
struct DownlinkEntry {
  DownlinkEntry() = default;
  // Copying is deleted because two entries holding the same `userId` pointer would each delete it.
  // Declaring these also leaves the type without move operations, so entries are filled in place.
  DownlinkEntry(const DownlinkEntry&) = delete;
  DownlinkEntry& operator=(const DownlinkEntry&) = delete;
  ~DownlinkEntry() { delete[] userId; }

  // Text here, unlike the numeric user ids of the other records. It must be null or come from `new
  // char[]`: a string literal or a borrowed pointer would be passed to `delete[]`. Replacing it
  // means deleting the old text first.
  const char* userId = nullptr;
  int32_t streamKind = 0;
  int32_t currentStreamKind = 0;
  int32_t expectedBitrateBps = kDownlinkUnset;
};
static_assert(sizeof(DownlinkEntry) == 24);

// Owns its entry array (new[]'d, `entryCount` long) and releases it with every entry's text.
struct DownlinkNetworkInfo {
  DownlinkNetworkInfo() = default;
  DownlinkNetworkInfo(const DownlinkNetworkInfo&) = delete;
  DownlinkNetworkInfo& operator=(const DownlinkNetworkInfo&) = delete;
  // `delete[]` runs the destructor of each element, which is what releases the texts; no separate
  // loop is needed, and one that left the pointers in place would free them twice. The array
  // length comes from the allocation, not from `entryCount`, and a null `entries` is a no-op.
  ~DownlinkNetworkInfo() { delete[] entries; }

  int32_t bufferDelayThresholdMs = kDownlinkUnset;
  int32_t bufferLossThresholdPercent = kDownlinkUnset;
  int32_t bitrateCeilingBps = kDownlinkUnset;
  DownlinkEntry* entries = nullptr;
  // Starts at -1 rather than 0 while `entries` is null. A signed loop up to it runs zero times,
  // but converting it to an unsigned type first would give a huge count.
  int32_t entryCount = kDownlinkUnset;
};
static_assert(sizeof(DownlinkNetworkInfo) == 32);

inline constexpr int32_t kDefaultAudienceLatency = 2;

struct ClientRoleOptions {
  int32_t audienceLatency = kDefaultAudienceLatency;
};
static_assert(sizeof(ClientRoleOptions) == 4);

struct WlAccStats {
  uint16_t delayReductionPercent;
  uint16_t frozenReductionPercent;
  uint16_t lossReductionPercent;
};
static_assert(sizeof(WlAccStats) == 6);

inline constexpr double kOpaqueAlpha = 1.0;

struct TranscodingVideoStream {
  int32_t sourceKind = 0;
  uint32_t remoteUserId = 0;
  const char* imageUrl = nullptr;
  int32_t mediaPlayerId = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t layer = 0;
  // Unlike the zero defaults around it, this starts at 1.0, so that a stream whose builder never
  // sets it is opaque rather than invisible.
  double alpha = kOpaqueAlpha;
  bool mirrored = false;
};
static_assert(sizeof(TranscodingVideoStream) == 56);

// Milliseconds between the steps of bringing up the first remote video frame.
struct RenderingTracingInfo {
  int32_t elapsedMs;
  int32_t startToJoinMs;
  int32_t joinToJoinedMs;
  int32_t joinedToRemoteJoinedMs;
  int32_t remoteJoinedToViewSetMs;
  int32_t remoteJoinedToUnmutedMs;
  int32_t remoteJoinedToFirstPacketMs;
};
static_assert(sizeof(RenderingTracingInfo) == 28);

inline constexpr std::size_t kUserAccountCapacity = 256;  // with the terminating NUL

struct UserInfo {
  uint32_t userId;
  // Embedded rather than pointed to, so a copied record keeps its own text. The limit is 255 bytes
  // before the NUL, not 255 characters: text in a multi-byte encoding reaches it sooner.
  char account[kUserAccountCapacity];
};
static_assert(sizeof(UserInfo) == 4 + kUserAccountCapacity);

// `bytes` is borrowed from whoever built the record and holds at least `byteCount` bytes.
struct Metadata {
  uint32_t userId;
  uint32_t streamId;
  uint8_t* bytes;
  uint64_t byteCount;
};
static_assert(sizeof(Metadata) == 24);

struct DirectCdnStreamingStats {
  int32_t videoWidth;
  int32_t videoHeight;
  int32_t frameRate;
  int32_t videoKbps;
  int32_t audioKbps;
};
static_assert(sizeof(DirectCdnStreamingStats) == 20);

struct RecorderInfo {
  const char* fileName;
  // In 32 bits the milliseconds run out after about 49.7 days.
  uint32_t durationMs;
  uint32_t fileBytes;
};
static_assert(sizeof(RecorderInfo) == 16);

}  // namespace tevra::rtc

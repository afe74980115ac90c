/*
 * Checks the fake callback arguments on two sides: what every field holds and which memory an
 * owner takes and gives back. For the first, the rowsOf overloads turn a record into rows of name,
 * offset, width and shown value, which are compared by position with the tables in kRecordCases.
 * For the second, the global operator new and delete are replaced and report to AllocationWatch,
 * which lists blocks and can make a chosen allocation throw. The watch keeps its state in globals,
 * so only one may live at a time, and its lists are read after stop().
 */
#include "debug/rtc/event_triggers/fake_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Every allocation of this program passes through here, so that a test can watch which blocks a build
// takes and gives back, and make the nth one fail.
namespace {

// One watched allocation, with the size the caller asked for, which may be 0.
struct Block {
  const void* address;
  std::size_t size;
};

// The lists are fixed arrays because a growing container would allocate from inside operator new
// and call itself again. A test compares whole lists, so all its blocks must fit: the largest here
// is two builds of FakeUserSpectrumArray, 2 * (1 + kFakeArrayCount).
constexpr std::size_t kWatchCapacity = 64;

std::atomic<long long> gFailCountdown{0};  // > 0: the allocation that brings it to 0 throws
// Gates the recording only. The countdown above works whether or not this is set.
std::atomic<bool> gWatching{false};
std::array<Block, kWatchCapacity> gAllocated;
// Counts on past kWatchCapacity, so heldBlocks() stays right even when the list itself is full.
std::atomic<std::size_t> gAllocatedCount{0};
std::array<const void*, kWatchCapacity> gReleased;
std::atomic<std::size_t> gReleasedCount{0};

void* allocate(std::size_t size) {
  // fetch_sub returns the value before the subtraction, so 1 marks the allocation that fails. With
  // a countdown of 3 the calls see 3, 2 and 1, and the third throws. The counter then rests at 0
  // and the first test keeps it from going negative, so later allocations succeed.
  if (gFailCountdown.load() > 0 && gFailCountdown.fetch_sub(1) == 1) throw std::bad_alloc();
  // malloc(0) may return null, which the next line would take for exhausted memory, whereas
  // operator new must return a usable pointer for size 0.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (gWatching.load()) {
    // The post-increment hands each allocation an index of its own, also when several threads
    // allocate at once.
    const std::size_t index = gAllocatedCount++;
    if (index < kWatchCapacity) gAllocated[index] = {block, size};
  }
  return block;
}

// The nothrow forms must report failure as null, and an exception leaving a noexcept function
// would end the program. Going through allocate() keeps these blocks in the count and the
// countdown.
void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void release(void* block) noexcept {
  // Deleting null is allowed and does nothing. It must not be recorded either, or a release would
  // appear that no allocation matches.
  if (block == nullptr) return;
  if (gWatching.load()) {
    const std::size_t index = gReleasedCount++;
    // Only the address is kept, noted before the block is freed. It is later compared and never
    // followed.
    if (index < kWatchCapacity) gReleased[index] = block;
  }
  std::free(block);
}

}  // namespace

// Array, nothrow and sized forms are all replaced together, so that a block from malloc in
// allocate() meets free in release() whichever pair of forms the code uses.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
// The compiler may choose the sized forms on its own. The size is of no use here, as free needs
// only the address.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace tevra::rtc {
namespace {

// Watches the blocks allocated and released while it lives. Read its lists only after stop(): copying them
// allocates.
class AllocationWatch {
 public:
  // The counters are cleared before recording starts, so blocks from an earlier watch do not leak
  // into this one. Old entries in the arrays may stay, since the counts decide how much is read.
  AllocationWatch() {
    gAllocatedCount = 0;
    gReleasedCount = 0;
    gWatching = true;
  }
  // Also ends the watch when a failed ASSERT leaves the test early, so neither the recording nor a
  // pending failure reaches the next test. A second stop() after an explicit one changes nothing.
  ~AllocationWatch() { stop(); }
  // The state is global, so a copy would share it and the first of the two to be destroyed would
  // end the watch for both.
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  // The nth allocation from now on throws std::bad_alloc.
  void failAllocation(long long nth) { gFailCountdown = nth; }
  // Clearing the countdown matters as much as ending the recording: a failure still pending would
  // otherwise hit the next allocation of the test or of GoogleTest.
  void stop() {
    gWatching = false;
    gFailCountdown = 0;
  }
  // Lets the test allocate for itself without the blocks counting as watched.
  void pause() { gWatching = false; }
  // Unlike building a new watch this keeps the counts, so blocks taken before the pause still
  // match their release after it.
  void resume() { gWatching = true; }

  std::vector<Block> allocated() const {
    // The counter may have run past the array, so it is cut to the entries that were really
    // stored.
    const std::size_t count = std::min(gAllocatedCount.load(), kWatchCapacity);
    return std::vector<Block>(gAllocated.begin(), gAllocated.begin() + count);
  }
  std::vector<const void*> released() const {
    const std::size_t count = std::min(gReleasedCount.load(), kWatchCapacity);
    return std::vector<const void*>(gReleased.begin(), gReleased.begin() + count);
  }
  // Blocks taken while watching less blocks given back while watching.
  long long heldBlocks() const {
    // Both counts are made signed first, because the result may be negative: releasing a block
    // taken before the watch began counts as -1 and does not wrap round.
    return static_cast<long long>(gAllocatedCount.load()) - static_cast<long long>(gReleasedCount.load());
  }
  // Every block taken while watching was given back exactly once, and nothing else was.
  bool releasedAll() const {
    // Equal sizes together with one match for each taken block leave no room for a foreign
    // release. Expects a test to take all its blocks before giving any back: an address that
    // malloc hands out twice would be listed twice and not count as released once.
    const std::vector<const void*> gone = released();
    const std::vector<Block> taken = allocated();
    return gone.size() == taken.size() && std::all_of(taken.begin(), taken.end(), [&](const Block& block) {
             return std::count(gone.begin(), gone.end(), block.address) == 1;
           });
  }
};

// ---- Rendering records field by field -------------------------------------------------------------------

struct Row {
  std::string field;
  // Counted from the start of the outermost record, once append() has added the base of each
  // level.
  std::size_t offset;
  // The size of the member itself. A pointer counts as a pointer, however much it points to.
  std::size_t width;
  std::string value;
};
using Rows = std::vector<Row>;

std::string showReal(double value) {
  char text[32];
  // One decimal is enough to tell the values used here apart, and it keeps whole numbers
  // recognisable as real: 10 shows as 10.0, never as 10.
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Texts show whether they are the shared fake text or a copy of their own; other pointers only whether
// they are set; uniform arrays as "count x value".
template <class T>
std::string show(const T& value) {
  // The order of the branches is part of the result. bool comes before the numbers, or true would
  // show as 1; const char* comes before the other pointers, or texts would show as allocated; char
  // arrays come before the other arrays, or they would be counted and not read.
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, const char*>) {
    if (value == nullptr) return "null";
    // Compares addresses and not characters, which is how the tables tell a field that points at
    // the shared text from one that owns a copy, shown as the text in quotes.
    return value == kFakeText ? "kFakeText" : "\"" + std::string(value) + "\"";
  } else if constexpr (std::is_pointer_v<T>) {
    return value == nullptr ? "null" : "allocated";
  } else if constexpr (std::is_floating_point_v<T>) {
    return showReal(value);
  } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
    // Reads up to the terminator, so the array must hold one. The bytes after it do not show.
    return "\"" + std::string(value) + "\"";
  } else if constexpr (std::is_array_v<T>) {
    // Compares each element with the first, so a single differing element turns the whole array
    // into mixed. A transform of sixteen 10.0 shows as 16 x 10.0.
    const bool uniform =
        std::all_of(std::begin(value), std::end(value), [&](auto e) { return e == value[0]; });
    return uniform ? std::to_string(std::size(value)) + " x " + show(value[0]) : "mixed";
  } else {
    // std::to_string promotes small integers, so a uint8_t of 10 shows as the number 10 and not as
    // a character.
    return std::to_string(value);
  }
}

// The pointer's own type does not say how many values follow, so the caller passes the count.
// values[0] is read in any case, so a pointer that is set needs at least one element behind it.
std::string showValues(const float* values, int32_t count) {
  if (values == nullptr) return "null";
  const bool uniform = std::all_of(values, values + count, [&](float e) { return e == values[0]; });
  return uniform ? "-> " + std::to_string(count) + " x " + showReal(values[0]) : "-> mixed";
}

// Rows of a part placed at `base` inside a larger whole, their names prefixed.
void append(Rows& rows, const std::string& prefix, std::size_t base, const Rows& part) {
  // Shifting by the base is what keeps nested rows comparable with those of the outer record: a
  // field at offset 4 of a part placed at 16 becomes offset 20.
  for (const Row& row : part) rows.push_back({prefix + row.field, base + row.offset, row.width, row.value});
}

// Relies on two names in the function around it: the parameter must be called record and an alias
// Record must name its type, which is why each overload using it starts with that alias. The
// member may be a path such as flags.containsSpeech, which offsetof also takes on the usual
// compilers.
#define KEST_ROW(member) \
  Row { #member, offsetof(Record, member), sizeof(record.member), show(record.member) }

// Base pattern of the overloads below. The rows are matched by position with an entry in
// kRecordCases, so a field added to a record needs a row here and a width and value there, at the
// same place.
Rows rowsOf(const RtcConnection& record) {
  using Record = RtcConnection;
  return {KEST_ROW(channelName), KEST_ROW(localUserId)};
}

// Gives 33 rows, which the RtcStats entry in kRecordCases counts off as 7 + 7 + 1 + 2 + 1 + 2 +
// 13.
Rows rowsOf(const RtcStats& record) {
  using Record = RtcStats;
  return {KEST_ROW(sessionSeconds),       KEST_ROW(sentBytes),
          KEST_ROW(receivedBytes),        KEST_ROW(sentAudioBytes),
          KEST_ROW(sentVideoBytes),       KEST_ROW(receivedAudioBytes),
          KEST_ROW(receivedVideoBytes),   KEST_ROW(sendKbps),
          KEST_ROW(receiveKbps),          KEST_ROW(receiveAudioKbps),
          KEST_ROW(sendAudioKbps),        KEST_ROW(receiveVideoKbps),
          KEST_ROW(sendVideoKbps),        KEST_ROW(lastMileDelayMs),
          KEST_ROW(participantCount),     KEST_ROW(appCpuPercent),
          KEST_ROW(systemCpuPercent),     KEST_ROW(gatewayRoundTripMs),
          KEST_ROW(appMemoryPercent),     KEST_ROW(systemMemoryPercent),
          KEST_ROW(appMemoryKb),          KEST_ROW(connectMs),
          KEST_ROW(firstAudioPacketMs),   KEST_ROW(firstVideoPacketMs),
          KEST_ROW(firstVideoKeyFrameMs), KEST_ROW(packetsBeforeFirstKeyFrame),
          KEST_ROW(firstAudioBlockMs),    KEST_ROW(firstVideoBlockMs),
          KEST_ROW(firstVideoFrameMs),    KEST_ROW(firstAudioFrameMs),
          KEST_ROW(firstAudioDecodedMs),  KEST_ROW(sendLossPercent),
          KEST_ROW(receiveLossPercent)};
}

Rows rowsOf(const LocalAudioStats& record) {
  using Record = LocalAudioStats;
  return {KEST_ROW(channelCount),  KEST_ROW(sendSampleRateHz), KEST_ROW(sendKbps),
          KEST_ROW(internalCodec), KEST_ROW(sendLossPercent),  KEST_ROW(earMonitorDelayMs)};
}

Rows rowsOf(const RemoteAudioStats& record) {
  using Record = RemoteAudioStats;
  return {KEST_ROW(userId),
          KEST_ROW(quality),
          KEST_ROW(networkDelayMs),
          KEST_ROW(jitterBufferDelayMs),
          KEST_ROW(lossPercent),
          KEST_ROW(channelCount),
          KEST_ROW(receiveSampleRateHz),
          KEST_ROW(receiveKbps),
          KEST_ROW(frozenMs),
          KEST_ROW(frozenPercent),
          KEST_ROW(mosScore),
          KEST_ROW(concealedFrameCount),
          KEST_ROW(concealedMs),
          KEST_ROW(activeMs),
          KEST_ROW(publishedMs),
          KEST_ROW(experienceQuality),
          KEST_ROW(experienceReason),
          KEST_ROW(receivedPacketCount)};
}

// Gives 23 rows. The runs in the table break where the value or the width changes, for instance at
// adaptationReason, which is 0 between fields that hold 1.
Rows rowsOf(const LocalVideoStats& record) {
  using Record = LocalVideoStats;
  return {KEST_ROW(userId),
          KEST_ROW(sendKbps),
          KEST_ROW(sendFrameRate),
          KEST_ROW(captureFrameRate),
          KEST_ROW(captureWidth),
          KEST_ROW(captureHeight),
          KEST_ROW(adaptedFrameRate),
          KEST_ROW(adaptedWidth),
          KEST_ROW(adaptedHeight),
          KEST_ROW(encoderFrameRate),
          KEST_ROW(encodedWidth),
          KEST_ROW(encodedHeight),
          KEST_ROW(rendererFrameRate),
          KEST_ROW(targetKbps),
          KEST_ROW(targetFrameRate),
          KEST_ROW(adaptationReason),
          KEST_ROW(encodedKbps),
          KEST_ROW(encodedFrameCount),
          KEST_ROW(codec),
          KEST_ROW(sendLossPercent),
          KEST_ROW(captureBrightness),
          KEST_ROW(dualStream),
          KEST_ROW(encoderAcceleration)};
}

Rows rowsOf(const RemoteVideoStats& record) {
  using Record = RemoteVideoStats;
  return {KEST_ROW(userId),           KEST_ROW(networkDelayMs),
          KEST_ROW(endToEndDelayMs),  KEST_ROW(width),
          KEST_ROW(height),           KEST_ROW(receiveKbps),
          KEST_ROW(decoderFrameRate), KEST_ROW(rendererFrameRate),
          KEST_ROW(lossPercent),      KEST_ROW(receiveFrameRate),
          KEST_ROW(streamKind),       KEST_ROW(frozenMs),
          KEST_ROW(frozenPercent),    KEST_ROW(enhancementKind),
          KEST_ROW(mosScore),         KEST_ROW(activeMs),
          KEST_ROW(publishedMs),      KEST_ROW(receivedPacketCount)};
}

Rows rowsOf(const AudioVolumeInfo& record) {
  using Record = AudioVolumeInfo;
  return {KEST_ROW(userId), KEST_ROW(volume), KEST_ROW(voiceDetected), KEST_ROW(pitchHz)};
}

Rows rowsOf(const LastmileProbeLinkResult& record) {
  using Record = LastmileProbeLinkResult;
  return {KEST_ROW(lossPercent), KEST_ROW(jitterMs), KEST_ROW(availableKbps)};
}

Rows rowsOf(const LastmileProbeResult& record) {
  using Record = LastmileProbeResult;
  Rows rows{KEST_ROW(state)};
  // The offset of the member is the base, so the three link rows land between state and
  // roundTripMs, and the downlink rows come after the uplink ones although both parts have the
  // same inner offsets.
  append(rows, "uplink.", offsetof(Record, uplink), rowsOf(record.uplink));
  append(rows, "downlink.", offsetof(Record, downlink), rowsOf(record.downlink));
  rows.push_back(KEST_ROW(roundTripMs));
  return rows;
}

Rows rowsOf(const UplinkNetworkInfo& record) {
  using Record = UplinkNetworkInfo;
  return {KEST_ROW(targetBitrateBps)};
}

Rows rowsOf(const DownlinkEntry& record) {
  using Record = DownlinkEntry;
  return {KEST_ROW(userId), KEST_ROW(streamKind), KEST_ROW(currentStreamKind), KEST_ROW(expectedBitrateBps)};
}

// The entries follow the record.
Rows rowsOf(const DownlinkNetworkInfo& record) {
  using Record = DownlinkNetworkInfo;
  Rows rows{KEST_ROW(bufferDelayThresholdMs), KEST_ROW(bufferLossThresholdPercent),
            KEST_ROW(bitrateCeilingBps), KEST_ROW(entries), KEST_ROW(entryCount)};
  // Covers the record as it is initialised, with a null array and a count of -1: no entry is read
  // and just the five rows of the record remain.
  for (int32_t i = 0; record.entries != nullptr && i < record.entryCount; ++i) {
    // The entries lie in a block of their own and have no real offset in the record. Placing them
    // behind it, entry i at sizeof(Record) + i * sizeof(DownlinkEntry), keeps the offsets rising
    // as the field test demands.
    append(rows, "entries[" + std::to_string(i) + "].", sizeof(Record) + i * sizeof(DownlinkEntry),
           rowsOf(record.entries[i]));
  }
  return rows;
}

Rows rowsOf(const ClientRoleOptions& record) {
  using Record = ClientRoleOptions;
  return {KEST_ROW(audienceLatency)};
}

Rows rowsOf(const WlAccStats& record) {
  using Record = WlAccStats;
  return {KEST_ROW(delayReductionPercent), KEST_ROW(frozenReductionPercent), KEST_ROW(lossReductionPercent)};
}

Rows rowsOf(const TranscodingVideoStream& record) {
  using Record = TranscodingVideoStream;
  return {KEST_ROW(sourceKind), KEST_ROW(remoteUserId),
          KEST_ROW(imageUrl),   KEST_ROW(mediaPlayerId),
          KEST_ROW(x),          KEST_ROW(y),
          KEST_ROW(width),      KEST_ROW(height),
          KEST_ROW(layer),      KEST_ROW(alpha),
          KEST_ROW(mirrored)};
}

Rows rowsOf(const RenderingTracingInfo& record) {
  using Record = RenderingTracingInfo;
  return {KEST_ROW(elapsedMs),
          KEST_ROW(startToJoinMs),
          KEST_ROW(joinToJoinedMs),
          KEST_ROW(joinedToRemoteJoinedMs),
          KEST_ROW(remoteJoinedToViewSetMs),
          KEST_ROW(remoteJoinedToUnmutedMs),
          KEST_ROW(remoteJoinedToFirstPacketMs)};
}

Rows rowsOf(const UserInfo& record) {
  using Record = UserInfo;
  return {KEST_ROW(userId), KEST_ROW(account)};
}

Rows rowsOf(const Metadata& record) {
  using Record = Metadata;
  return {KEST_ROW(userId), KEST_ROW(streamId), KEST_ROW(bytes), KEST_ROW(byteCount)};
}

Rows rowsOf(const DirectCdnStreamingStats& record) {
  using Record = DirectCdnStreamingStats;
  return {KEST_ROW(videoWidth), KEST_ROW(videoHeight), KEST_ROW(frameRate), KEST_ROW(videoKbps),
          KEST_ROW(audioKbps)};
}

Rows rowsOf(const RecorderInfo& record) {
  using Record = RecorderInfo;
  return {KEST_ROW(fileName), KEST_ROW(durationMs), KEST_ROW(fileBytes)};
}

Rows rowsOf(const SrcInfo& record) {
  using Record = SrcInfo;
  return {KEST_ROW(bitrateKbps), KEST_ROW(name)};
}

Rows rowsOf(const PlayerCacheStats& record) {
  using Record = PlayerCacheStats;
  return {KEST_ROW(fileCount), KEST_ROW(cacheBytes), KEST_ROW(hitCount)};
}

Rows rowsOf(const PlayerUpdatedInfo& record) {
  using Record = PlayerUpdatedInfo;
  // Each optional part is shown as its flag and its value, and the value is listed even when the
  // flag is false. That is how the initialised case can expect false followed by null.
  Rows rows{KEST_ROW(playerId.engaged), KEST_ROW(playerId.value), KEST_ROW(deviceId.engaged),
            KEST_ROW(deviceId.value), KEST_ROW(cacheStats.engaged)};
  append(rows, "cacheStats.value.", offsetof(Record, cacheStats.value), rowsOf(record.cacheStats.value));
  return rows;
}

Rows rowsOf(const FaceRectangle& record) {
  using Record = FaceRectangle;
  return {KEST_ROW(x), KEST_ROW(y), KEST_ROW(width), KEST_ROW(height)};
}

Rows rowsOf(const AudioEncodedFrameInfo& record) {
  using Record = AudioEncodedFrameInfo;
  return {KEST_ROW(codec),        KEST_ROW(sampleRateHz),         KEST_ROW(samplesPerChannel),
          KEST_ROW(channelCount), KEST_ROW(flags.containsSpeech), KEST_ROW(flags.sendWhenSilent),
          KEST_ROW(captureTimeMs)};
}

Rows rowsOf(const VideoEncodedFrameInfo& record) {
  using Record = VideoEncodedFrameInfo;
  return {KEST_ROW(codec),        KEST_ROW(width),    KEST_ROW(height),    KEST_ROW(frameRate),
          KEST_ROW(frameKind),    KEST_ROW(rotation), KEST_ROW(trackId),   KEST_ROW(captureTimeMs),
          KEST_ROW(decodeTimeMs), KEST_ROW(userId),   KEST_ROW(streamKind)};
}

Rows rowsOf(const SpectrumData& record) {
  using Record = SpectrumData;
  // Written out by hand because KEST_ROW would show the pointer merely as allocated. The values
  // behind it are shown instead, while offset and width remain those of the pointer.
  return {{"values", offsetof(Record, values), sizeof(record.values),
           showValues(record.values, record.valueCount)},
          KEST_ROW(valueCount)};
}

Rows rowsOf(const UserSpectrum& record) {
  using Record = UserSpectrum;
  Rows rows{KEST_ROW(userId)};
  // The spectrum is nested in the record, so its pointer and count are shifted by its offset and
  // follow userId.
  append(rows, "spectrum.", offsetof(Record, spectrum), rowsOf(record.spectrum));
  return rows;
}

Rows rowsOf(const media::AudioFrame& record) {
  using Record = media::AudioFrame;
  return {KEST_ROW(kind),         KEST_ROW(samplesPerChannel), KEST_ROW(bytesPerSample),
          KEST_ROW(channelCount), KEST_ROW(sampleRateHz),      KEST_ROW(samples),
          KEST_ROW(renderTimeMs), KEST_ROW(avSyncKind),        KEST_ROW(presentationMs),
          KEST_ROW(trackIndex),   KEST_ROW(rtpTimestamp)};
}

// samples is an array inside the record and not a pointer, so its row is kAudioPcmFrameSamples * 2
// bytes wide and shows as 3840 x 10 when filled.
Rows rowsOf(const media::AudioPcmFrame& record) {
  using Record = media::AudioPcmFrame;
  return {KEST_ROW(captureTimeMs), KEST_ROW(samplesPerChannel), KEST_ROW(sampleRateHz),
          KEST_ROW(channelCount),  KEST_ROW(bytesPerSample),    KEST_ROW(samples)};
}

Rows rowsOf(const media::VideoFrame& record) {
  using Record = media::VideoFrame;
  return {
      KEST_ROW(pixelFormat),    KEST_ROW(width),        KEST_ROW(height),       KEST_ROW(yStride),
      KEST_ROW(uStride),        KEST_ROW(vStride),      KEST_ROW(yPlane),       KEST_ROW(uPlane),
      KEST_ROW(vPlane),         KEST_ROW(rotation),     KEST_ROW(renderTimeMs), KEST_ROW(avSyncKind),
      KEST_ROW(metadataBytes),  KEST_ROW(metadataSize), KEST_ROW(contextLabel), KEST_ROW(textureId),
      KEST_ROW(textureHandle),  KEST_ROW(transform),    KEST_ROW(alphaPlane),   KEST_ROW(pixelBufferLabel),
      KEST_ROW(extraInfoHandle)};
}

#undef KEST_ROW

// Lets owners and plain records go through the same call, so filledRows() and the ownership tests
// need not know which kind they hold.
template <class Record>
Rows rowsOf(Fake<Record>& owner) {
  return rowsOf(*owner);
}

template <class Element>
Rows rowsOf(const FakeArray<Element>& owner) {
  Rows rows;
  for (std::size_t i = 0; i < owner.size(); ++i) {
    // The elements lie side by side, so element i starts at i * sizeof(Element). The index goes
    // into the name, as in [3].userId, and tells a failing row apart from its neighbours.
    append(rows, "[" + std::to_string(i) + "].", i * sizeof(Element), rowsOf(owner.get()[i]));
  }
  return rows;
}

// A bare buffer has no fields, so it becomes one row whose width is the size of the block. The
// value is left empty when the bytes are not all equal.
Rows rowsOf(const ByteBuffer& owner) {
  const bool uniform = std::all_of(owner.get(), owner.get() + owner.size(),
                                   [&](uint8_t byte) { return byte == owner.get()[0]; });
  return {
      {"bytes", 0, owner.size(), uniform ? std::to_string(owner.size()) + " x " + show(owner.get()[0]) : ""}};
}

// ---- What each record kind must hold --------------------------------------------------------------------

struct Field {
  // Carries no name or offset. The name in a failure message comes from the row at the same
  // position, and the offsets are checked against each other.
  std::size_t width;
  std::string value;
};
using Fields = std::vector<Field>;

Fields fields(std::size_t count, std::size_t width, const std::string& value) {
  // The parentheses select the constructor that makes count copies of one field.
  return Fields(count, Field{width, value});
}
Fields field(std::size_t width, const std::string& value) { return fields(1, width, value); }
// Takes the left side by value and grows that copy, so shared parts such as kLastmileLink stay
// unchanged when a table entry adds to them.
Fields operator+(Fields first, const Fields& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
Fields times(std::size_t count, const Fields& part) {
  Fields whole;
  for (std::size_t i = 0; i < count; ++i) whole = whole + part;
  return whole;
}

// Texts and other pointers take the width of the platform the test is built for, so it is not
// written as a number.
constexpr std::size_t kPointer = sizeof(void*);

// The constructor arguments are template arguments, so each instance is a plain function without
// parameters and fits RecordCase::rows. filledRows<FakeVideoFrame, VideoFrameForm::kMediaPlayer>
// thus names the second form of the same owner.
template <class Owner, auto... Arguments>
Rows filledRows() {
  Owner owner{Arguments...};
  // The rows hold strings and numbers of their own, so they remain valid after the owner and its
  // blocks are gone at the end of this function.
  return rowsOf(owner);
}

// Default initialisation alone, to show what the record's own initialisation gives.
template <class Record>
Rows initialRows() {
  const auto record = std::make_unique<Record>();
  return rowsOf(*record);
}

struct RecordCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores, as GoogleTest requires.
  const char* name;
  // A function and not the rows themselves, so the record is built when its test runs and not
  // while the table is set up.
  Rows (*rows)();
  Fields expected;
};

// This and the next two constants must stay above kRecordCases: namespace-scope objects of one
// file are initialised in the order they are defined, and the table copies them.
const Fields kLastmileLink = fields(3, 4, "10");
// The text is expected in quotes, meaning a copy owned by the entry. A pointer to the shared text
// would show as kFakeText and fail.
const Fields kDownlinkEntryFilled = field(kPointer, "\"10\"") + fields(2, 4, "0") + field(4, "1");
const Fields kVolumeInfo = fields(3, 4, "10") + field(8, "10.0");

// Each sum spells out width and value for every row in turn. RtcConnection, for instance, expects
// a pointer to the shared text and then a 4-byte 10. The same type may appear twice, once filled
// and once as initialised, which separates what a filler writes from what the record starts with.
const RecordCase kRecordCases[] = {
    {"RtcConnection", filledRows<Fake<RtcConnection>>, field(kPointer, "kFakeText") + field(4, "10")},
    {"RtcStats", filledRows<Fake<RtcStats>>,
     fields(7, 4, "10") + fields(7, 2, "10") + field(4, "10") + fields(2, 8, "10.0") + field(4, "1") +
         fields(2, 8, "10.0") + fields(13, 4, "1")},
    {"LocalAudioStats", filledRows<Fake<LocalAudioStats>>,
     fields(4, 4, "1") + field(2, "10") + field(4, "1")},
    {"RemoteAudioStats", filledRows<Fake<RemoteAudioStats>>,
     field(4, "10") + fields(10, 4, "1") + fields(2, 4, "10") + fields(4, 4, "1") + field(4, "10")},
    {"LocalVideoStats", filledRows<Fake<LocalVideoStats>>,
     field(4, "10") + fields(14, 4, "1") + field(4, "0") + fields(2, 4, "1") + field(4, "0") +
         field(2, "10") + field(4, "-1") + field(1, "true") + field(4, "1")},
    {"RemoteVideoStats", filledRows<Fake<RemoteVideoStats>>,
     field(4, "10") + fields(9, 4, "1") + field(4, "0") + fields(6, 4, "1") + field(4, "10")},
    {"AudioVolumeInfoArray", filledRows<FakeVolumeInfoArray>, times(kFakeArrayCount, kVolumeInfo)},
    {"LastmileProbeLinkResult", filledRows<Fake<LastmileProbeLinkResult>>, kLastmileLink},
    {"LastmileProbeResult", filledRows<Fake<LastmileProbeResult>>,
     field(4, "1") + kLastmileLink + kLastmileLink + field(4, "10")},
    {"UplinkNetworkInfo", filledRows<Fake<UplinkNetworkInfo>>, field(4, "1")},
    {"DownlinkNetworkInfo", filledRows<Fake<DownlinkNetworkInfo>>,
     fields(3, 4, "1") + field(kPointer, "allocated") + field(4, "1") + kDownlinkEntryFilled},
    {"DownlinkEntry", filledRows<Fake<DownlinkEntry>>, kDownlinkEntryFilled},
    {"ClientRoleOptions", filledRows<Fake<ClientRoleOptions>>, field(4, "1")},
    {"WlAccStats", filledRows<Fake<WlAccStats>>, fields(3, 2, "10")},
    {"TranscodingVideoStream", filledRows<Fake<TranscodingVideoStream>>,
     field(4, "0") + field(4, "10") + field(kPointer, "kFakeText") + fields(6, 4, "1") + field(8, "10.0") +
         field(1, "true")},
    {"RenderingTracingInfo", filledRows<Fake<RenderingTracingInfo>>, fields(7, 4, "10")},
    {"UserInfo", filledRows<Fake<UserInfo>>, field(4, "10") + field(kUserAccountCapacity, "\"10\"")},
    {"Metadata", filledRows<FakeMetadata>,
     fields(2, 4, "10") + field(kPointer, "allocated") + field(8, "10")},
    {"DirectCdnStreamingStats", filledRows<Fake<DirectCdnStreamingStats>>, fields(5, 4, "1")},
    {"RecorderInfo", filledRows<Fake<RecorderInfo>>, field(kPointer, "kFakeText") + fields(2, 4, "10")},
    {"SrcInfo", filledRows<Fake<SrcInfo>>, field(4, "1") + field(kPointer, "kFakeText")},
    {"PlayerUpdatedInfo", filledRows<Fake<PlayerUpdatedInfo>>,
     times(2, field(1, "true") + field(kPointer, "kFakeText")) + field(1, "true") + fields(3, 8, "10")},
    {"FaceRectangleArray", filledRows<FakeFaceArray>, times(kFakeArrayCount, fields(4, 4, "1"))},
    {"AudioEncodedFrameInfo", filledRows<Fake<AudioEncodedFrameInfo>>,
     fields(4, 4, "1") + fields(2, 1, "true") + field(8, "10")},
    {"VideoEncodedFrameInfo", filledRows<Fake<VideoEncodedFrameInfo>>,
     field(4, "0") + fields(3, 4, "1") + fields(2, 4, "0") + field(4, "1") + fields(2, 8, "10") +
         field(4, "10") + field(4, "0")},
    {"AudioFrame", filledRows<Fake<media::AudioFrame>>,
     field(4, "0") + field(4, "1") + field(4, "2") + fields(2, 4, "1") + field(kPointer, "kFakeText") +
         field(8, "10") + field(4, "1") + field(8, "10") + field(4, "0") + field(4, "10")},
    {"AudioPcmFrame", filledRows<FakePcmFrame>,
     fields(2, 8, "10") + field(4, "1") + field(8, "10") + field(4, "2") +
         field(media::kAudioPcmFrameSamples * 2, "3840 x 10")},
    {"VideoFrame", filledRows<FakeVideoFrame>,
     field(4, "0") + field(4, "32") + field(4, "16") + field(4, "32") + fields(2, 4, "16") +
         fields(3, kPointer, "allocated") + field(4, "1") + field(8, "10") + field(4, "1") +
         field(kPointer, "allocated") + field(4, "1") + field(kPointer, "kFakeText") + field(4, "1") +
         field(8, "0") + field(64, "16 x 10.0") + field(kPointer, "allocated") +
         field(kPointer, "kFakeText") + field(8, "0")},
    {"MediaPlayerVideoFrame", filledRows<FakeVideoFrame, VideoFrameForm::kMediaPlayer>,
     field(4, "0") + fields(2, 4, "1") + fields(3, 4, "0") + fields(3, kPointer, "allocated") +
         field(4, "0") + field(8, "0") + field(4, "0") + field(kPointer, "allocated") + field(4, "0") +
         field(kPointer, "null") + field(4, "0") + field(8, "0") + field(64, "16 x 0.0") +
         field(kPointer, "allocated") + field(kPointer, "null") + field(8, "0")},
    {"SpectrumData", filledRows<FakeSpectrum>, field(kPointer, "-> 10 x 10.0") + field(4, "10")},
    {"UserSpectrumArray", filledRows<FakeUserSpectrumArray>,
     times(kFakeArrayCount, field(4, "10") + field(kPointer, "-> 10 x 10.0") + field(4, "10"))},

    // The records' own initialisation, which fields a filler leaves alone keep.
    {"DownlinkNetworkInfoInitialised", initialRows<DownlinkNetworkInfo>,
     fields(3, 4, "-1") + field(kPointer, "null") + field(4, "-1")},
    {"DownlinkEntryInitialised", initialRows<DownlinkEntry>,
     field(kPointer, "null") + fields(2, 4, "0") + field(4, "-1")},
    {"ClientRoleOptionsInitialised", initialRows<ClientRoleOptions>, field(4, "2")},
    {"TranscodingVideoStreamInitialised", initialRows<TranscodingVideoStream>,
     fields(2, 4, "0") + field(kPointer, "null") + fields(6, 4, "0") + field(8, "1.0") + field(1, "false")},
    {"PlayerUpdatedInfoInitialised", initialRows<PlayerUpdatedInfo>,
     times(2, field(1, "false") + field(kPointer, "null")) + field(1, "false") + fields(3, 8, "0")},
    {"AudioEncodedFrameInfoInitialised", initialRows<AudioEncodedFrameInfo>,
     field(4, "8") + fields(3, 4, "0") + fields(2, 1, "true") + field(8, "0")},
    {"VideoEncodedFrameInfoInitialised", initialRows<VideoEncodedFrameInfo>,
     field(4, "2") + fields(6, 4, "0") + fields(2, 8, "0") + fields(2, 4, "0")},
    {"AudioFrameInitialised", initialRows<media::AudioFrame>,
     fields(2, 4, "0") + field(4, "2") + fields(2, 4, "0") + field(kPointer, "null") + field(8, "0") +
         field(4, "0") + field(8, "0") + fields(2, 4, "0")},
    {"AudioPcmFrameInitialised", initialRows<media::AudioPcmFrame>,
     fields(2, 8, "0") + field(4, "0") + field(8, "0") + field(4, "2") +
         field(media::kAudioPcmFrameSamples * 2, "3840 x 0")},
    {"VideoFrameInitialised", initialRows<media::VideoFrame>,
     fields(6, 4, "0") + fields(3, kPointer, "null") + field(4, "0") + field(8, "0") + field(4, "0") +
         field(kPointer, "null") + field(4, "0") + field(kPointer, "null") + field(4, "0") + field(8, "0") +
         field(64, "16 x 0.0") + fields(2, kPointer, "null") + field(8, "0")},
};

// GoogleTest finds this by the type of its argument and prints the name of the case instead of the
// contents of the structure.
void PrintTo(const RecordCase& recordCase, std::ostream* out) { *out << recordCase.name; }

class RecordFieldsTest : public ::testing::TestWithParam<RecordCase> {};

// Rows list the fields in the tables' order; increasing offsets prove that is the declaration order.
TEST_P(RecordFieldsTest, HoldTheirTableFieldByField) {
  const RecordCase& recordCase = GetParam();
  const Rows rows = recordCase.rows();
  // Must stop the test on a mismatch, since the loop reads both lists with the same index.
  ASSERT_EQ(rows.size(), recordCase.expected.size());
  std::size_t end = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].field);
    // Greater is allowed as well as equal, because the compiler may leave padding between fields.
    // A field at offset 8 with width 4 sets end to 12, so the next may start at 12 or 16, but not
    // at 8. Swapped or overlapping rows fail here even if their widths and values agree.
    EXPECT_GE(rows[i].offset, end) << "out of declaration order";
    EXPECT_EQ(rows[i].width, recordCase.expected[i].width);
    EXPECT_EQ(rows[i].value, recordCase.expected[i].value);
    end = rows[i].offset + rows[i].width;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, RecordFieldsTest, ::testing::ValuesIn(kRecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(RecordFillerTest, LeavesFieldsItDoesNotFillAlone) {
  // The value has to be one that the filler does not produce. trackIndex is 0 both in the
  // initialised and in the filled record, so only a different number shows that fill() did not
  // write it.
  constexpr int32_t kCallerValue = 7;
  media::AudioFrame frame;
  frame.trackIndex = kCallerValue;
  fill(frame);
  EXPECT_EQ(frame.trackIndex, kCallerValue);
}

// ---- Buffers ---------------------------------------------------------------------------------------------

using Buffer = FakeVideoFrame::Buffer;

struct VideoFrameCase {
  const char* name;
  VideoFrameForm form;
  // Indexed by Buffer, like bytes below: Y, U and V plane, then metadata, then alpha plane.
  std::array<std::size_t, Buffer::kBufferCount> sizes;
  std::array<std::optional<uint8_t>, Buffer::kBufferCount> bytes;  // every byte, where the form fixes them
  // Entry i names the buffer that the allocation number i must belong to. The order differs
  // between the two forms, while the order of release does not.
  std::array<Buffer, Buffer::kBufferCount> allocationOrder;
  // False for the form whose strides are 0, where the formula would give empty planes.
  bool planesFollowDimensions;
};

// The sizes of the filled form follow from its fields: a stride of 32 times 16 rows gives 512
// bytes for Y, and 16 times 16 halved gives 128 each for U and V.
const VideoFrameCase kVideoFrameCases[] = {
    {"Filled",
     VideoFrameForm::kFilled,
     {512, 128, 128, 1, 1},
     {std::nullopt, std::nullopt, std::nullopt, kFakeByte, kFakeByte},
     {Buffer::kMetadata, Buffer::kAlphaPlane, Buffer::kYPlane, Buffer::kUPlane, Buffer::kVPlane},
     true},
    {"MediaPlayer",
     VideoFrameForm::kMediaPlayer,
     {1, 1, 1, 1, 1},
     {kPlayerVideoByte, kPlayerVideoByte, kPlayerVideoByte, kPlayerVideoByte, kPlayerVideoByte},
     {Buffer::kYPlane, Buffer::kUPlane, Buffer::kVPlane, Buffer::kMetadata, Buffer::kAlphaPlane},
     false},
};

void PrintTo(const VideoFrameCase& frameCase, std::ostream* out) { *out << frameCase.name; }

class VideoFrameBuffersTest : public ::testing::TestWithParam<VideoFrameCase> {};

TEST_P(VideoFrameBuffersTest, OwnsItsBuffersAndReleasesThemInFieldOrder) {
  const VideoFrameCase& frameCase = GetParam();
  AllocationWatch watch;
  // An optional lets the test decide when the owner is built and destroyed, so that both happen
  // while the watch is running.
  std::optional<FakeVideoFrame> owner;
  owner.emplace(frameCase.form);
  const media::VideoFrame& frame = **owner;
  // The pointers are copied out now because frame refers into the owner and is dead after the
  // reset below. Fixed arrays are used since a vector would add a block of its own to the watch.
  const std::array<const uint8_t*, Buffer::kBufferCount> fieldsPointing = {
      frame.yPlane, frame.uPlane, frame.vPlane, frame.metadataBytes, frame.alphaPlane};
  std::array<const void*, Buffer::kBufferCount> addresses{};
  for (std::size_t i = 0; i < Buffer::kBufferCount; ++i) addresses[i] = owner->buffer(Buffer(i)).get();
  owner.reset();
  // Comes before the checks, because GoogleTest may allocate for its messages.
  watch.stop();

  for (std::size_t i = 0; i < Buffer::kBufferCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fieldsPointing[i], addresses[i]);
  }
  const std::vector<Block> allocated = watch.allocated();
  ASSERT_EQ(allocated.size(), std::size_t{Buffer::kBufferCount});
  for (std::size_t i = 0; i < Buffer::kBufferCount; ++i) {
    SCOPED_TRACE(i);
    // In the filled form allocation 0 must be the metadata, so allocated[0] is compared with
    // addresses[3].
    EXPECT_EQ(allocated[i].address, addresses[frameCase.allocationOrder[i]]);
  }
  const std::vector<const void*> released = watch.released();
  // addresses is in field order, so this demands Y, U, V, metadata and alpha in that order for
  // both forms, however they were allocated, and no other release in between.
  EXPECT_EQ(released, std::vector<const void*>(addresses.begin(), addresses.end()));
}

TEST_P(VideoFrameBuffersTest, SizesFollowTheDimensions) {
  const VideoFrameCase& frameCase = GetParam();
  FakeVideoFrame owner(frameCase.form);
  for (std::size_t i = 0; i < Buffer::kBufferCount; ++i) {
    SCOPED_TRACE(i);
    const ByteBuffer& buffer = owner.buffer(Buffer(i));
    EXPECT_EQ(buffer.size(), frameCase.sizes[i]);
    // Without a fixed byte only the size is checked, as for the three planes of the filled form.
    if (frameCase.bytes[i]) {
      EXPECT_TRUE(std::all_of(buffer.get(), buffer.get() + buffer.size(),
                              [&](uint8_t byte) { return byte == *frameCase.bytes[i]; }));
    }
  }
  if (!frameCase.planesFollowDimensions) return;
  // Y covers every row, U and V half of them.
  const media::VideoFrame& frame = *owner;
  // Ties the sizes to the record's own stride and height. The table above gives them as numbers,
  // and a change to the dimensions without the buffers would be caught here.
  EXPECT_EQ(owner.buffer(Buffer::kYPlane).size(), static_cast<std::size_t>(frame.yStride * frame.height));
  EXPECT_EQ(owner.buffer(Buffer::kUPlane).size(), static_cast<std::size_t>(frame.uStride * frame.height / 2));
  EXPECT_EQ(owner.buffer(Buffer::kVPlane).size(), static_cast<std::size_t>(frame.vStride * frame.height / 2));
}

INSTANTIATE_TEST_SUITE_P(Forms, VideoFrameBuffersTest, ::testing::ValuesIn(kVideoFrameCases),
                         [](const ::testing::TestParamInfo<VideoFrameCase>& info) {
                           return info.param.name;
                         });

TEST(ByteBufferTest, FakeTextBufferBeginsWithTheTextAndHoldsAtLeastItsSize) {
  // The last two requests are too small for the text and must be raised to its size, 0 included,
  // so that the comparison below never reads past the block.
  const struct {
    std::size_t requested;
    std::size_t expected;
  } cases[] = {{kFakeBufferBytes, kFakeBufferBytes},
               {sizeof(kFakeText), sizeof(kFakeText)},
               {1, sizeof(kFakeText)},
               {0, sizeof(kFakeText)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    const ByteBuffer buffer = ByteBuffer::withFakeText(c.requested);
    EXPECT_EQ(buffer.size(), c.expected);
    EXPECT_EQ(std::memcmp(buffer.get(), kFakeText, sizeof(kFakeText)), 0);
  }
}

TEST(ByteBufferTest, MovingHandsTheBlockOverAndLeavesTheSourceEmpty) {
  ByteBuffer source(kFakeBufferBytes);
  const uint8_t* block = source.get();
  ByteBuffer target(std::move(source));
  // The same address shows that the block changed hands and was not copied.
  EXPECT_EQ(target.get(), block);
  EXPECT_EQ(target.size(), kFakeBufferBytes);
  EXPECT_EQ(source.get(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(source.size(), 0U);
  // Moves the block back into an object that has just been emptied, which shows that a moved-from
  // buffer can be assigned to again.
  source = std::move(target);
  EXPECT_EQ(source.get(), block);
  EXPECT_EQ(source.size(), kFakeBufferBytes);
  EXPECT_EQ(target.size(), 0U);
}

TEST(ByteBufferTest, ByteBufferFieldFillerGivesOneByteHoldingTen) {
  // Allocated before the watch starts, so the filler finds an owner that already holds something
  // and has to replace it.
  ByteBuffer owner(kFakeBufferBytes);
  uint8_t* field = nullptr;
  AllocationWatch watch;
  fillByteBuffer(field, owner);
  watch.stop();
  EXPECT_EQ(owner.size(), kOneByte);
  EXPECT_EQ(field, owner.get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(*field, kFakeByte);
  // The watch sees one block taken and the older one given back, 1 - 1 = 0. If the old block were
  // kept, this would be 1.
  EXPECT_EQ(watch.heldBlocks(), 0) << "the owner gave back what it held before";
}

TEST(MetadataTest, BytesBeginWithTheTextAndCoverTheStatedCount) {
  AllocationWatch watch;
  FakeMetadata owner;
  watch.stop();
  const Metadata& metadata = *owner;
  const std::vector<Block> allocated = watch.allocated();
  ASSERT_EQ(allocated.size(), 1U);
  // The record must point at the start of the block, or the size check that follows would say
  // nothing about the bytes that can be read.
  EXPECT_EQ(allocated[0].address, metadata.bytes);
  // At least and not equal, because a buffer with the fake text may be larger than requested.
  EXPECT_GE(allocated[0].size, metadata.byteCount);
  EXPECT_EQ(std::memcmp(metadata.bytes, kFakeText, sizeof(kFakeText)), 0);
}

TEST(DownlinkNetworkInfoTest, CountAgreesWithTheEntryArrayAndEveryEntryOwnsItsText) {
  AllocationWatch watch;
  std::optional<Fake<DownlinkNetworkInfo>> owner;
  owner.emplace();
  // The vector below allocates for itself, and its blocks would otherwise be listed between those
  // of the owner.
  watch.pause();
  const DownlinkNetworkInfo& info = **owner;
  // Copied because info refers into the owner and can no longer be read after the reset.
  const int32_t entryCount = info.entryCount;
  const auto count = static_cast<std::size_t>(entryCount);
  std::vector<const void*> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(info.entries[i].userId);
  // Must come before the reset, or the releases would not be recorded and releasedAll() would
  // fail.
  watch.resume();
  owner.reset();
  watch.stop();

  EXPECT_EQ(entryCount, 1);
  const std::vector<Block> allocated = watch.allocated();
  ASSERT_EQ(allocated.size(), 1 + count) << "the array, then one text per entry";
  // The two bounds together say that there is room for count entries but not for one more. An
  // exact size would be too strict, since the compiler may store the element count in front of an
  // array.
  EXPECT_GE(allocated[0].size, count * sizeof(DownlinkEntry));
  EXPECT_LT(allocated[0].size, (count + 1) * sizeof(DownlinkEntry));
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(allocated[1 + i].address, texts[i]);
    EXPECT_EQ(allocated[1 + i].size, sizeof(kFakeText));
    // Each entry must have its own text: releasing an entry gives its text back, which must not
    // happen to the shared constant.
    EXPECT_NE(texts[i], static_cast<const void*>(kFakeText));
  }
  EXPECT_TRUE(watch.releasedAll());
}

TEST(DownlinkNetworkInfoTest, RefillingReleasesWhatTheRecordHeld) {
  DownlinkNetworkInfo info;
  // The first fill lies outside the watch, so what the two later fills release includes blocks the
  // watch never saw being taken.
  fill(info);
  AllocationWatch watch;
  fill(info);
  // Refills a single entry, whose text has to be replaced without touching the array around it.
  fill(info.entries[0]);
  watch.stop();
  // As many blocks went back as were taken. A refill that dropped the old array or an old text
  // would leave a positive number.
  EXPECT_EQ(watch.heldBlocks(), 0);
  EXPECT_STREQ(info.entries[0].userId, kFakeText);
}

// These records own the blocks they point to. A member-by-member copy would leave two owners
// releasing the same blocks, so the types must refuse to be copied.
static_assert(!std::is_copy_constructible_v<DownlinkNetworkInfo> &&
              !std::is_copy_assignable_v<DownlinkNetworkInfo>);
static_assert(!std::is_copy_constructible_v<DownlinkEntry> && !std::is_copy_assignable_v<DownlinkEntry>);
static_assert(!std::is_copy_constructible_v<FakeVideoFrame> && !std::is_copy_constructible_v<FakeMetadata>);

TEST(SpectrumTest, EveryUserSpectrumHasAnArrayOfItsOwn) {
  FakeUserSpectrumArray spectra;
  std::set<const float*> arrays;
  // A set keeps equal addresses once, so two spectra sharing an array would leave it smaller than
  // kFakeArrayCount.
  for (std::size_t i = 0; i < spectra.size(); ++i) arrays.insert(spectra.get()[i].spectrum.values);
  EXPECT_EQ(arrays.size(), kFakeArrayCount);
}

// ---- Ownership of every allocating owner ------------------------------------------------------------------

template <class OwnerType, std::size_t Blocks, auto... Arguments>
struct OwnerCase {
  using Owner = OwnerType;
  // The exact number of allocations in one build. FakeUserSpectrumArray, for example, takes one
  // block for the array and one more for the values of each element.
  static constexpr long long kBlocks = Blocks;
  // Constructs the owner in place, so no temporary adds blocks to the count, and owners that
  // cannot be copied fit too.
  static void build(std::optional<Owner>& slot) { slot.emplace(Arguments...); }
};

template <class Case>
class OwnerTest : public ::testing::Test {};

using AllocatingOwners =
    ::testing::Types<OwnerCase<ByteBuffer, 1, kFakeBufferBytes>, OwnerCase<FakeVolumeInfoArray, 1>,
                     OwnerCase<FakeFaceArray, 1>, OwnerCase<FakeSpectrum, 1>,
                     OwnerCase<FakeUserSpectrumArray, 1 + kFakeArrayCount>, OwnerCase<FakePcmFrame, 1>,
                     OwnerCase<FakeMetadata, 1>, OwnerCase<Fake<DownlinkNetworkInfo>, 2>,
                     OwnerCase<FakeVideoFrame, Buffer::kBufferCount>,
                     OwnerCase<FakeVideoFrame, Buffer::kBufferCount, VideoFrameForm::kMediaPlayer>>;
TYPED_TEST_SUITE(OwnerTest, AllocatingOwners);

TYPED_TEST(OwnerTest, TwoBuildsGiveEqualValuesInBlocksOfTheirOwnThatAreGoneAfterwards) {
  AllocationWatch watch;
  std::optional<typename TypeParam::Owner> first;
  std::optional<typename TypeParam::Owner> second;
  TypeParam::build(first);
  TypeParam::build(second);
  // Reads only the two counters and allocates nothing, so it may be called while the watch is
  // running.
  const long long heldWhileBuilt = watch.heldBlocks();
  // Building rows creates strings and vectors, which must not count as blocks of the owners.
  watch.pause();
  const Rows firstRows = rowsOf(*first);
  const Rows secondRows = rowsOf(*second);
  watch.resume();
  first.reset();
  second.reset();
  watch.stop();

  // Both owners are alive at this point, so the blocks of the second build come on top of the
  // first: 2 * 2 = 4 for Fake<DownlinkNetworkInfo>.
  EXPECT_EQ(heldWhileBuilt, 2 * TypeParam::kBlocks);
  EXPECT_TRUE(watch.releasedAll());
  ASSERT_EQ(firstRows.size(), secondRows.size());
  // Compares what the rows show, where a plain pointer is only null or allocated, so the two
  // builds may differ in their addresses.
  for (std::size_t i = 0; i < firstRows.size(); ++i) EXPECT_EQ(firstRows[i].value, secondRows[i].value);
}

TYPED_TEST(OwnerTest, FailedAllocationReleasesEveryEarlierOne) {
  // Goes one step past the last block. With two blocks, rounds 1 and 2 must fail and round 3 must
  // succeed, which also proves that kBlocks is not too small.
  for (long long nth = 1; nth <= TypeParam::kBlocks + 1; ++nth) {
    SCOPED_TRACE(nth);
    AllocationWatch watch;
    std::optional<typename TypeParam::Owner> slot;
    bool failed = false;
    // Set directly before the build, because any allocation in between would use up part of the
    // countdown.
    watch.failAllocation(nth);
    try {
      TypeParam::build(slot);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    const bool built = slot.has_value();
    // Does nothing after a failed build. In the last round it destroys the complete owner, so the
    // same check on releases applies to all rounds.
    slot.reset();
    // In the last round the countdown still stands at 1 here, so without this the next allocation,
    // perhaps one by GoogleTest, would throw.
    watch.stop();

    EXPECT_EQ(failed, nth <= TypeParam::kBlocks) << "every block is allocated while building";
    EXPECT_EQ(built, !failed);
    // In round 1 nothing was taken and both lists are empty. From round 2 on, the blocks taken
    // before the failure must have been returned by the unfinished build itself, since no owner
    // exists to release them.
    EXPECT_TRUE(watch.releasedAll());
  }
}

}  // namespace
}  // namespace tevra::rtc

// Records that a media player's source observer receives.
#pragma once

#include <cstdint>

namespace tevra::rtc {

struct SrcInfo {
  int32_t bitrateKbps;
  const char* name;
};
static_assert(sizeof(SrcInfo) == 16);

// A value that may be absent, laid out as an engaged flag (one byte) followed by the value, so that the
// binding layer can read it without knowing the standard library's layout.
template <class T>
struct Optional {
  bool engaged = false;
  T value{};

  bool hasValue() const noexcept { return engaged; }
  void emplace(const T& newValue) {
    value = newValue;
    engaged = true;
  }
};

struct PlayerCacheStats {
  int64_t fileCount;
  int64_t cacheBytes;
  int64_t hitCount;
};
static_assert(sizeof(PlayerCacheStats) == 24);

struct PlayerUpdatedInfo {
  Optional<const char*> playerId;
  Optional<const char*> deviceId;
  Optional<PlayerCacheStats> cacheStats;
};
static_assert(sizeof(PlayerUpdatedInfo) == 64);

}  // namespace tevra::rtc

// The media player: opens a source, plays it, and reports to the observers registered on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ref_count.h"

namespace tevra::rtc {
class IMediaPlayerCustomDataProvider;
class IMediaPlayerSourceObserver;
}  // namespace tevra::rtc

namespace tevra::media {
class IAudioPcmFrameSink;
class IMediaPlayerVideoFrameObserver;
class IAudioSpectrumObserver;
}  // namespace tevra::media

namespace tevra::rtc {

// Where a player reads its media from: a location, or the caller's own data provider.
struct MediaSource {
  const char* url = nullptr;
  int64_t startPositionMs = 0;
  bool autoPlay = false;
  bool enableCache = false;
  int32_t retryCount = 0;
  const char* cacheFilePath = nullptr;
  IMediaPlayerCustomDataProvider* provider = nullptr;  // not owned
};

// Players read the provider at this offset whatever else the record holds.
inline constexpr std::size_t kMediaSourceProviderOffset = 32;
static_assert(offsetof(MediaSource, provider) == kMediaSourceProviderOffset);

// Observers and providers are never owned: the player only keeps the pointer it is given.
class IMediaPlayer : public RefCountInterface {
 public:
  // slots 0 to 3: RefCountInterface
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "imedia_player_slots.inc"
#undef TEVRA_SLOT
};

}  // namespace tevra::rtc

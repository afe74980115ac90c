// What a media player reports about its source, and the provider a player reads the caller's own media
// from.
#pragma once

#include <cstdint>

#include "media_player_records.h"

namespace tevra::rtc {

// Every callback does nothing unless overridden.
class IMediaPlayerSourceObserver {
 public:
  // slot 0
  virtual ~IMediaPlayerSourceObserver() {}
  // slot 1
  virtual void onPlayerSourceStateChanged(int32_t /*state*/, int32_t /*reason*/) {}
  // slot 2
  virtual void onPositionChanged(int64_t /*position_ms*/) {}
  // slot 3
  virtual void onPlayerEvent(int32_t /*eventCode*/, int64_t /*elapsedTime*/, const char* /*message*/) {}
  // slot 4: `data` holds at least `length` bytes, valid until the callback returns.
  virtual void onMetaData(const uint8_t* /*data*/, int32_t /*length*/) {}
  // slot 5
  virtual void onPlayBufferUpdated(int64_t /*playCachedBuffer*/) {}
  // slot 6
  virtual void onPreloadEvent(const char* /*src*/, int32_t /*event*/) {}
  // slot 7
  virtual void onCompleted() {}
  // slot 8
  virtual void onTevraCDNTokenWillExpire() {}
  // slot 9
  virtual void onPlayerSrcInfoChanged(const SrcInfo& /*from*/, const SrcInfo& /*to*/) {}
  // slot 10
  virtual void onPlayerInfoUpdated(const PlayerUpdatedInfo& /*info*/) {}
  // slot 11
  virtual void onAudioVolumeIndication(int32_t /*volume*/) {}
};

// Feeds a player from the caller's own storage. The player keeps the pointer it is given and never owns
// or deletes the provider, so the interface has no destructor slot. Unless overridden it provides nothing.
class IMediaPlayerCustomDataProvider {
 public:
  // slot 0: copies at most `bufferSize` bytes into `buffer`; answers how many, 0 at the end.
  virtual int32_t onReadData(uint8_t* /*buffer*/, int32_t /*bufferSize*/) { return 0; }
  // slot 1: moves the read position as `whence` says; answers the new position, or the total size.
  virtual int64_t onSeek(int64_t /*offset*/, int32_t /*whence*/) { return 0; }

 protected:
  ~IMediaPlayerCustomDataProvider() = default;
};

}  // namespace tevra::rtc

// The fake music player: one object seen through two views. Its IMusicPlayer view answers every slot with
// the defaults and stores nothing; its FakeIMediaPlayer view is a working fake media player, so the id and
// the observers live there.
#pragma once

#include <cstdint>

#include "debug/rtc/fakes/fake_imedia_player.h"
#include "debug/rtc/sdk/imusic_content_center.h"

namespace tevra::rtc {

// Defaults for slots 3 to 63; the reference operations stay pure, so it cannot be created by itself.
class FakeIMusicPlayerInternal : public MediaPlayerSlotDefaults<IMusicPlayer> {
 public:
  int32_t openSong(int64_t /*trackCode*/, int64_t /*startPositionMs*/) override {  // slot 62
    return fakes::zeroAnswer<int32_t>();
  }
  int32_t setSongPlaybackMode(int32_t /*mode*/) override { return fakes::zeroAnswer<int32_t>(); }  // slot 63
};

// Slots 0 to 3 and 5 are overridden here and so answer alike in both views; every other slot keeps the
// answer of the view it is called through.
class FakeIMusicPlayer : public FakeIMusicPlayerInternal, public FakeIMediaPlayer {
 public:
  explicit FakeIMusicPlayer(int32_t playerId) : FakeIMediaPlayer(playerId) {}
  ~FakeIMusicPlayer() override = default;  // slot 3

  void addReference() override;         // slot 0
  int32_t releaseReference() override;  // slot 1
  bool hasReferences() override;        // slot 2
  int32_t getMediaPlayerId() override;  // slot 5
};

}  // namespace tevra::rtc

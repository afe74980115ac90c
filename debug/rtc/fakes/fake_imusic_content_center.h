// The fake music content center: keeps the event handler that the music trigger family fires and hands out
// fake music players; everything else answers at once.
#pragma once

#include <cstdint>

#include "debug/rtc/fakes/fake_string.h"
#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/imusic_content_center.h"

namespace tevra::rtc {

class FakeIMusicPlayer;

// Every slot answers its default; string slots hand out a new FakeString.
class FakeIMusicContentCenterInternal : public IMusicContentCenter {
 public:
#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/imusic_content_center_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// The handler is stored as given, null included, and never owned. Music players are never freed: their
// reference operations count nothing and the content center keeps none of them.
class FakeIMusicContentCenter : public FakeIMusicContentCenterInternal {
 public:
  ~FakeIMusicContentCenter() override = default;  // slot 0

  int32_t initialize(const MusicContentCenterConfiguration& configuration) override;  // slot 1
  int32_t setEventHandler(IMusicContentCenterEventHandler* handler) override;         // slot 4
  RefHolder<IMusicPlayer> createMusicPlayer() override;                               // slot 6
  int32_t translateTrackCode(int64_t trackCode, const char* options,
                             int64_t* internalCode) override;  // slot 18

  virtual IMusicContentCenterEventHandler* getEventHandler();  // slot 19

  // Forgets the handler registered, as if none ever was; music player ids go on.
  void clearRegistrations();

  int32_t nextMusicPlayerId = 0;
  IMusicContentCenterEventHandler* eventHandler = nullptr;

 private:
  // The one allocation of a music player, which is never freed by design (leak checks name it).
  static FakeIMusicPlayer* newMusicPlayer(int32_t playerId);
};

}  // namespace tevra::rtc

#include "debug/rtc/fakes/fake_imusic_content_center.h"

#include "debug/rtc/fake_values.h"
#include "debug/rtc/fakes/fake_imusic_player.h"

namespace tevra::rtc {
namespace {

constexpr int32_t kDone = 0;

}  // namespace

int32_t FakeIMusicContentCenter::initialize(const MusicContentCenterConfiguration& configuration) {
  eventHandler = configuration.eventHandler;
  return kDone;
}

int32_t FakeIMusicContentCenter::setEventHandler(IMusicContentCenterEventHandler* handler) {
  eventHandler = handler;
  return kDone;
}

// Ids are the content center's own, counted apart from the engine's media players.
RefHolder<IMusicPlayer> FakeIMusicContentCenter::createMusicPlayer() {
  ++nextMusicPlayerId;
  return RefHolder<IMusicPlayer>(newMusicPlayer(nextMusicPlayerId));
}

// A null out-pointer gets nothing written rather than a crash.
int32_t FakeIMusicContentCenter::translateTrackCode(int64_t /*trackCode*/, const char* /*options*/,
                                                    int64_t* internalCode) {
  if (internalCode) *internalCode = kFakeValue;
  return kDone;
}

IMusicContentCenterEventHandler* FakeIMusicContentCenter::getEventHandler() { return eventHandler; }

void FakeIMusicContentCenter::clearRegistrations() { eventHandler = nullptr; }

FakeIMusicPlayer* FakeIMusicContentCenter::newMusicPlayer(int32_t playerId) {
  return new FakeIMusicPlayer(playerId);
}

}  // namespace tevra::rtc

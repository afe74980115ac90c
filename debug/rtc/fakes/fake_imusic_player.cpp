#include "debug/rtc/fakes/fake_imusic_player.h"

namespace tevra::rtc {

void FakeIMusicPlayer::addReference() { FakeIMediaPlayerInternal::addReference(); }

int32_t FakeIMusicPlayer::releaseReference() { return FakeIMediaPlayerInternal::releaseReference(); }

// A music player is uncounted in both views, although its media player view alone would say otherwise.
bool FakeIMusicPlayer::hasReferences() { return FakeIMediaPlayerInternal::hasReferences(); }

int32_t FakeIMusicPlayer::getMediaPlayerId() { return FakeIMediaPlayer::getMediaPlayerId(); }

}  // namespace tevra::rtc

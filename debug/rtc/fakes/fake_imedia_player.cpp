#include "debug/rtc/fakes/fake_imedia_player.h"

namespace tevra::rtc {
namespace {

// Every registration succeeds: nothing is checked.
constexpr int32_t kStored = 0;

}  // namespace

// Unlike the bare defaults, a real player reports that it is referenced.
bool FakeIMediaPlayer::hasReferences() { return true; }

int32_t FakeIMediaPlayer::getMediaPlayerId() { return playerId; }

int32_t FakeIMediaPlayer::setCustomDataProvider(int64_t /*startMs*/,
                                                IMediaPlayerCustomDataProvider* provider) {
  customDataProvider = provider;
  return kStored;
}

// There is no slot that clears the provider: a source without one empties it.
int32_t FakeIMediaPlayer::setCustomDataProviderFromSource(const MediaSource& source) {
  customDataProvider = source.provider;
  return kStored;
}

int32_t FakeIMediaPlayer::setSourceObserver(IMediaPlayerSourceObserver* observer) {
  sourceObserver = observer;
  return kStored;
}

// Clearing slots clear whatever is stored, whichever observer the caller names.
int32_t FakeIMediaPlayer::clearSourceObserver(IMediaPlayerSourceObserver* /*observer*/) {
  sourceObserver = nullptr;
  return kStored;
}

// Both overloads keep the one sink: the delivery mode makes no difference to the triggers.
int32_t FakeIMediaPlayer::setAudioPcmFrameSink(media::IAudioPcmFrameSink* sink) {
  audioPcmFrameSink = sink;
  return kStored;
}

int32_t FakeIMediaPlayer::setAudioPcmFrameSink(media::IAudioPcmFrameSink* sink, int32_t /*deliveryMode*/) {
  audioPcmFrameSink = sink;
  return kStored;
}

int32_t FakeIMediaPlayer::clearAudioPcmFrameSink(media::IAudioPcmFrameSink* /*sink*/) {
  audioPcmFrameSink = nullptr;
  return kStored;
}

int32_t FakeIMediaPlayer::setVideoFrameObserver(media::IMediaPlayerVideoFrameObserver* observer) {
  videoFrameObserver = observer;
  return kStored;
}

int32_t FakeIMediaPlayer::clearVideoFrameObserver(media::IMediaPlayerVideoFrameObserver* /*observer*/) {
  videoFrameObserver = nullptr;
  return kStored;
}

int32_t FakeIMediaPlayer::setAudioSpectrumObserver(media::IAudioSpectrumObserver* observer,
                                                   int32_t /*periodMs*/) {
  audioSpectrumObserver = observer;
  return kStored;
}

int32_t FakeIMediaPlayer::clearAudioSpectrumObserver(media::IAudioSpectrumObserver* /*observer*/) {
  audioSpectrumObserver = nullptr;
  return kStored;
}

IMediaPlayerCustomDataProvider* FakeIMediaPlayer::getCustomDataProvider() { return customDataProvider; }
IMediaPlayerSourceObserver* FakeIMediaPlayer::getSourceObserver() { return sourceObserver; }
media::IAudioPcmFrameSink* FakeIMediaPlayer::getAudioPcmFrameSink() { return audioPcmFrameSink; }
media::IMediaPlayerVideoFrameObserver* FakeIMediaPlayer::getVideoFrameObserver() {
  return videoFrameObserver;
}
media::IAudioSpectrumObserver* FakeIMediaPlayer::getAudioSpectrumObserver() { return audioSpectrumObserver; }

void FakeIMediaPlayer::clearRegistrations() {
  customDataProvider = nullptr;
  sourceObserver = nullptr;
  audioPcmFrameSink = nullptr;
  videoFrameObserver = nullptr;
  audioSpectrumObserver = nullptr;
}

}  // namespace tevra::rtc

// The fake media player: plays nothing, reports the id it was made with, and keeps the five observers that
// the media player trigger families fire.
#pragma once

#include <cstdint>

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/imedia_player.h"

namespace tevra::rtc {

// The default answer of every media player operation (slots 4 to 61) over `Interface`, which is
// IMediaPlayer or an interface derived from it. The reference operations stay for the derived fake.
template <class Interface>
class MediaPlayerSlotDefaults : public Interface {
 public:
#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/imedia_player_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

// A media player that answers every slot at once and keeps nothing.
class FakeIMediaPlayerInternal : public MediaPlayerSlotDefaults<IMediaPlayer> {
 public:
  // Nothing is counted, so a release never lets the player go.
  static constexpr int32_t kUncountedRelease = 1;

  void addReference() override {}                                    // slot 0
  int32_t releaseReference() override { return kUncountedRelease; }  // slot 1
  bool hasReferences() override { return false; }                    // slot 2
};

// The media player the engine creates: registration slots store the pointer they are given, null included,
// without taking a reference, and slots 62 to 66 hand the stored pointers to the trigger dispatcher.
class FakeIMediaPlayer : public FakeIMediaPlayerInternal {
 public:
  explicit FakeIMediaPlayer(int32_t playerId) : playerId(playerId) {}
  ~FakeIMediaPlayer() override = default;  // slot 3

  bool hasReferences() override;        // slot 2
  int32_t getMediaPlayerId() override;  // slot 5
  int32_t setCustomDataProvider(int64_t startMs,
                                IMediaPlayerCustomDataProvider* provider) override;              // slot 7
  int32_t setCustomDataProviderFromSource(const MediaSource& source) override;                   // slot 8
  int32_t setSourceObserver(IMediaPlayerSourceObserver* observer) override;                      // slot 37
  int32_t clearSourceObserver(IMediaPlayerSourceObserver* observer) override;                    // slot 38
  int32_t setAudioPcmFrameSink(media::IAudioPcmFrameSink* sink) override;                        // slot 39
  int32_t setAudioPcmFrameSink(media::IAudioPcmFrameSink* sink, int32_t deliveryMode) override;  // slot 40
  int32_t clearAudioPcmFrameSink(media::IAudioPcmFrameSink* sink) override;                      // slot 41
  int32_t setVideoFrameObserver(media::IMediaPlayerVideoFrameObserver* observer) override;       // slot 42
  int32_t clearVideoFrameObserver(media::IMediaPlayerVideoFrameObserver* observer) override;     // slot 43
  int32_t setAudioSpectrumObserver(media::IAudioSpectrumObserver* observer,
                                   int32_t periodMs) override;                           // slot 44
  int32_t clearAudioSpectrumObserver(media::IAudioSpectrumObserver* observer) override;  // slot 45

  virtual IMediaPlayerCustomDataProvider* getCustomDataProvider();         // slot 62
  virtual IMediaPlayerSourceObserver* getSourceObserver();                 // slot 63
  virtual media::IAudioPcmFrameSink* getAudioPcmFrameSink();               // slot 64
  virtual media::IMediaPlayerVideoFrameObserver* getVideoFrameObserver();  // slot 65
  virtual media::IAudioSpectrumObserver* getAudioSpectrumObserver();       // slot 66

  // Forgets every observer, sink and provider registered, as if none ever was; the id stays.
  void clearRegistrations();

  int32_t playerId;
  IMediaPlayerCustomDataProvider* customDataProvider = nullptr;
  IMediaPlayerSourceObserver* sourceObserver = nullptr;
  media::IAudioPcmFrameSink* audioPcmFrameSink = nullptr;
  media::IMediaPlayerVideoFrameObserver* videoFrameObserver = nullptr;
  media::IAudioSpectrumObserver* audioSpectrumObserver = nullptr;
};

}  // namespace tevra::rtc

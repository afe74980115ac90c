// Observers of raw and encoded media frames, of a media player's decoded output, of detected faces and of
// audio spectra. Every callback does nothing unless overridden; queries then answer zero, false or an
// all-zero record. Frames and buffers handed to a callback are valid until it returns and must not be kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_frame_records.h"

namespace tevra::rtc {

// The audio format an observer asks the engine to deliver at one observation point.
struct AudioParams {
  int32_t sampleRateHz = 0;
  int32_t channelCount = 0;
  int32_t accessMode = 0;  // read only, or read and write back into the stream
  int32_t samplesPerCall = 0;
};

}  // namespace tevra::rtc

namespace tevra::media {

class IAudioFrameObserver {
 public:
  // slot 0
  virtual ~IAudioFrameObserver() {}
  // slot 1
  virtual void onRecordAudioFrame(const char* /*channelId*/, AudioFrame& /*audioFrame*/) {}
  // slot 2
  virtual void onPlaybackAudioFrame(const char* /*channelId*/, AudioFrame& /*audioFrame*/) {}
  // slot 3
  virtual void onMixedAudioFrame(const char* /*channelId*/, AudioFrame& /*audioFrame*/) {}
  // slot 4
  virtual void onEarMonitoringAudioFrame(AudioFrame& /*audioFrame*/) {}
  // slot 5: one remote user's audio before mixing, the user named by the account text.
  virtual void onPlaybackAudioFrameBeforeMixing(const char* /*channelId*/, const char* /*userId*/,
                                                AudioFrame& /*audioFrame*/) {}
  // slot 6: a bit set of the observation points the observer wants frames from.
  virtual uint32_t getObservedAudioFramePosition() { return 0; }
  // slot 7
  virtual rtc::AudioParams getPlaybackAudioParams() { return {}; }
  // slot 8
  virtual rtc::AudioParams getRecordAudioParams() { return {}; }
  // slot 9
  virtual rtc::AudioParams getMixedAudioParams() { return {}; }
  // slot 10
  virtual rtc::AudioParams getEarMonitoringAudioParams() { return {}; }
  // slot 11: the same, the user named by the numeric id. An observer overriding one form should bring the
  // other into scope (`using`), or it is hidden.
  virtual void onPlaybackAudioFrameBeforeMixing(const char* /*channelId*/, uint32_t /*uid*/,
                                                AudioFrame& /*audioFrame*/) {}
};

class IVideoFrameObserver {
 public:
  // slot 0
  virtual ~IVideoFrameObserver() {}
  // slot 1
  virtual void onCaptureVideoFrame(int32_t /*sourceType*/, VideoFrame& /*videoFrame*/) {}
  // slot 2
  virtual void onPreEncodeVideoFrame(int32_t /*sourceType*/, VideoFrame& /*videoFrame*/) {}
  // slot 3
  virtual void onMediaPlayerVideoFrame(VideoFrame& /*videoFrame*/, int32_t /*mediaPlayerId*/) {}
  // slot 4
  virtual void onRenderVideoFrame(const char* /*channelId*/, uint32_t /*remoteUid*/,
                                  VideoFrame& /*videoFrame*/) {}
  // slot 5
  virtual void onTranscodedVideoFrame(VideoFrame& /*videoFrame*/) {}
  // slot 6: whether frames are only read, or processed and handed back.
  virtual int32_t getVideoFrameProcessMode() { return 0; }
  // slot 7: the pixel format the observer wants frames in.
  virtual int32_t getVideoFormatPreference() { return 0; }
  // slot 8
  virtual bool getRotationApplied() { return false; }
  // slot 9
  virtual bool getMirrorApplied() { return false; }
  // slot 10: a bit set of the observation points the observer wants frames from.
  virtual uint32_t getObservedFramePosition() { return 0; }
  // slot 11: whether the observer is fed frames of an external source.
  virtual bool isExternal() { return false; }
};

// Observers without a destructor slot: the engine keeps the pointer it is given and never deletes one, so
// the first callback is slot 0.
class IAudioEncodedFrameObserver {
 public:
  // slot 0: `frameBuffer` holds `length` bytes.
  virtual void onRecordAudioEncodedFrame(const uint8_t* /*frameBuffer*/, std::size_t /*length*/,
                                         const rtc::AudioEncodedFrameInfo& /*audioEncodedFrameInfo*/) {}
  // slot 1
  virtual void onPlaybackAudioEncodedFrame(const uint8_t* /*frameBuffer*/, std::size_t /*length*/,
                                           const rtc::AudioEncodedFrameInfo& /*audioEncodedFrameInfo*/) {}
  // slot 2
  virtual void onMixedAudioEncodedFrame(const uint8_t* /*frameBuffer*/, std::size_t /*length*/,
                                        const rtc::AudioEncodedFrameInfo& /*audioEncodedFrameInfo*/) {}

 protected:
  ~IAudioEncodedFrameObserver() = default;
};

class IVideoEncodedFrameObserver {
 public:
  // slot 0: `imageBuffer` holds `length` bytes.
  virtual void onEncodedVideoFrameReceived(uint32_t /*uid*/, const uint8_t* /*imageBuffer*/,
                                           std::size_t /*length*/,
                                           const rtc::VideoEncodedFrameInfo& /*videoEncodedFrameInfo*/) {}

 protected:
  ~IVideoEncodedFrameObserver() = default;
};

// Receives a media player's decoded audio.
class IAudioPcmFrameSink {
 public:
  // slot 0
  virtual void onFrame(const AudioPcmFrame& /*frame*/) {}

 protected:
  ~IAudioPcmFrameSink() = default;
};

// Receives a media player's decoded video.
class IMediaPlayerVideoFrameObserver {
 public:
  // slot 0
  virtual void onFrame(const VideoFrame& /*frame*/) {}

 protected:
  ~IMediaPlayerVideoFrameObserver() = default;
};

class IFaceInfoObserver {
 public:
  // slot 0: `outFaceInfo` describes the detected faces as JSON text. True when the observer used it.
  virtual bool onFaceInfo(const char* /*outFaceInfo*/) { return false; }

 protected:
  ~IFaceInfoObserver() = default;
};

class IAudioSpectrumObserver {
 public:
  // slot 0
  virtual ~IAudioSpectrumObserver() {}
  // slot 1
  virtual void onLocalAudioSpectrum(const rtc::SpectrumData& /*data*/) {}
  // slot 2: `spectrums` holds `spectrumNumber` records.
  virtual void onRemoteAudioSpectrum(const rtc::UserSpectrum* /*spectrums*/, uint32_t /*spectrumNumber*/) {}
};

}  // namespace tevra::media

// Forwarders of the raw and encoded frame observers, the media player's frame sink and video observer, the
// face observer and the spectrum observer.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "debug/rtc/sdk/media_frame_observers.h"
#include "wrapper/event_sink.h"
#include "wrapper/forwarders.h"

namespace tevra_wrapper {
namespace {

using nlohmann::json;
namespace media = tevra::media;
namespace rtc = tevra::rtc;

// Chroma planes of the engine's frames carry half as many rows as the luma plane.
constexpr int64_t kChromaRowDivisor = 2;
// The frame states no size for its alpha plane, so only its first byte is shown.
constexpr std::size_t kAlphaPlaneShownBytes = 1;

// A product of record dimensions read as a byte count; any negative factor means no readable bytes.
std::size_t byteCount(int64_t size) { return size > 0 ? static_cast<std::size_t>(size) : 0; }

// A null plane becomes JSON null, while a plane that exists but has size 0 still goes through
// bufferJson. That keeps an absent plane apart from a present one with no readable bytes. The
// explicit json(nullptr) gives both branches of the conditional the same type.
json planeJson(const void* plane, std::size_t size) {
  return plane == nullptr ? json(nullptr) : bufferJson(plane, size);
}

// Builds the record shared by the AudioFrameForwarder callbacks that carry a frame. The frame is
// only read, although those callbacks receive it as a non-const reference.
json audioFrameJson(const media::AudioFrame& frame) {
  // The first factor is widened to 64 bits so that the whole product is computed in 64 bits rather
  // than overflowing a narrower type. For example, 480 samples per channel, 2 channels and 2 bytes
  // per sample give 1920 bytes. A zero in any factor gives 0.
  const int64_t sampleBytes = int64_t{frame.samplesPerChannel} * frame.channelCount * frame.bytesPerSample;
  // A braced list whose elements are all pairs starting with a string becomes a JSON object. An
  // entry of another shape would turn the whole record into an array, so each addition must stay a
  // key and value pair.
  return {{"kind", frame.kind},
          {"samplesPerChannel", frame.samplesPerChannel},
          {"bytesPerSample", frame.bytesPerSample},
          {"channelCount", frame.channelCount},
          {"sampleRateHz", frame.sampleRateHz},
          {"samples", planeJson(frame.samples, byteCount(sampleBytes))},
          {"renderTimeMs", frame.renderTimeMs},
          {"avSyncKind", frame.avSyncKind},
          {"presentationMs", frame.presentationMs},
          {"trackIndex", frame.trackIndex},
          {"rtpTimestamp", frame.rtpTimestamp}};
}

// Serves both VideoFrameForwarder and MediaPlayerVideoFrameForwarder, so a key changed here
// changes in the events of both. The plane sizes are worked out first, because the frame carries
// strides and a height but no byte counts for its Y, U and V planes.
json videoFrameJson(const media::VideoFrame& frame) {
  // The stride is used instead of the width, so any padding at the end of a row is counted. With a
  // yStride of 704, a width of 640 and a height of 480 this gives 337920 bytes. A negative height
  // makes the product negative, and byteCount then turns it into 0.
  const int64_t lumaBytes = int64_t{frame.yStride} * frame.height;
  // The product is taken before the division, so only the final result is rounded. A uStride of
  // 320 and a height of 480 give 153600 / 2 = 76800 bytes.
  const int64_t uBytes = int64_t{frame.uStride} * frame.height / kChromaRowDivisor;
  // Uses the V plane's own stride, since the two chroma strides are separate fields and need not
  // be equal.
  const int64_t vBytes = int64_t{frame.vStride} * frame.height / kChromaRowDivisor;
  // Each plane is tested for null on its own, so a frame that has only some of its planes set
  // still gives a full record, with null for the rest. The transform is copied element by element
  // into a vector, which becomes a JSON array of numbers.
  return {{"pixelFormat", frame.pixelFormat},
          {"width", frame.width},
          {"height", frame.height},
          {"yStride", frame.yStride},
          {"uStride", frame.uStride},
          {"vStride", frame.vStride},
          {"yPlane", planeJson(frame.yPlane, byteCount(lumaBytes))},
          {"uPlane", planeJson(frame.uPlane, byteCount(uBytes))},
          {"vPlane", planeJson(frame.vPlane, byteCount(vBytes))},
          {"rotation", frame.rotation},
          {"renderTimeMs", frame.renderTimeMs},
          {"avSyncKind", frame.avSyncKind},
          {"metadataBytes", planeJson(frame.metadataBytes, byteCount(frame.metadataSize))},
          {"metadataSize", frame.metadataSize},
          {"contextLabel", textJson(frame.contextLabel)},
          {"textureId", frame.textureId},
          {"textureHandle", frame.textureHandle},
          {"transform", std::vector<float>(std::begin(frame.transform), std::end(frame.transform))},
          {"alphaPlane", planeJson(frame.alphaPlane, kAlphaPlaneShownBytes)},
          {"pixelBufferLabel", textJson(frame.pixelBufferLabel)},
          {"extraInfoHandle", frame.extraInfoHandle}};
}

// The samples are the frame's own storage, so all of them are shown, as the transform of a video frame is.
json pcmFrameJson(const media::AudioPcmFrame& frame) {
  // The length of the samples list comes from the storage itself, not from samplesPerChannel times
  // channelCount. The two can differ, so the counts are reported next to the list.
  return {{"captureTimeMs", frame.captureTimeMs},
          {"samplesPerChannel", frame.samplesPerChannel},
          {"sampleRateHz", frame.sampleRateHz},
          {"channelCount", frame.channelCount},
          {"bytesPerSample", frame.bytesPerSample},
          {"samples", std::vector<int16_t>(std::begin(frame.samples), std::end(frame.samples))}};
}

// The flags form a nested object, so the two booleans are read under "flags" and not at the top
// level of the record.
json audioEncodedInfoJson(const rtc::AudioEncodedFrameInfo& info) {
  return {{"codec", info.codec},
          {"sampleRateHz", info.sampleRateHz},
          {"samplesPerChannel", info.samplesPerChannel},
          {"channelCount", info.channelCount},
          {"flags",
           {{"containsSpeech", info.flags.containsSpeech}, {"sendWhenSilent", info.flags.sendWhenSilent}}},
          {"captureTimeMs", info.captureTimeMs}};
}

// Describes only the encoded frame's properties. The payload and its length are added by the
// forwarder that calls this.
json videoEncodedInfoJson(const rtc::VideoEncodedFrameInfo& info) {
  return {{"codec", info.codec},
          {"width", info.width},
          {"height", info.height},
          {"frameRate", info.frameRate},
          {"frameKind", info.frameKind},
          {"rotation", info.rotation},
          {"trackId", info.trackId},
          {"captureTimeMs", info.captureTimeMs},
          {"decodeTimeMs", info.decodeTimeMs},
          {"userId", info.userId},
          {"streamKind", info.streamKind}};
}

// Turns one spectrum into a list plus its stated count. Used directly for local audio and through
// userSpectrumsJson for each remote user.
json spectrumJson(const rtc::SpectrumData& data) {
  json values = json::array();
  // The null test sits in the loop condition, so a null pointer ends the loop before the first
  // read. A zero or negative valueCount also leaves the array empty.
  for (int32_t i = 0; data.values != nullptr && i < data.valueCount; ++i) values.push_back(data.values[i]);
  // valueCount is passed on as received and not taken from the list. With null values and a count
  // of 256, the record holds an empty list and the number 256, so a reader can see the mismatch.
  return {{"values", values}, {"valueCount", data.valueCount}};
}

// Keeps the order of the input, one record per entry, and does not merge entries that repeat a
// userId. A null pointer gives an empty array whatever the count.
json userSpectrumsJson(const rtc::UserSpectrum* spectrums, uint32_t count) {
  json records = json::array();
  for (uint32_t i = 0; spectrums != nullptr && i < count; ++i) {
    // The outer braces hold two pairs that each start with a string, so what is appended to the
    // array is one object with the keys userId and spectrum.
    records.push_back({{"userId", spectrums[i].userId}, {"spectrum", spectrumJson(spectrums[i].spectrum)}});
  }
  return records;
}

// Queries take no arguments.
json noArguments() { return json::object(); }

// Holds no data members, so nothing of a frame is kept here between callbacks. Frame callbacks
// emit the channel, where there is one, together with the frame record. Query callbacks emit an
// event with an empty object and then return a fixed default, so the answer does not depend on
// whoever receives the event.
class AudioFrameForwarder final : public media::IAudioFrameObserver {
 public:
  void onRecordAudioFrame(const char* channelId, media::AudioFrame& audioFrame) override {
    emitEvent("AudioFrameObserver_onRecordAudioFrame",
              {{"channelId", textJson(channelId)}, {"audioFrame", audioFrameJson(audioFrame)}});
  }
  void onPlaybackAudioFrame(const char* channelId, media::AudioFrame& audioFrame) override {
    emitEvent("AudioFrameObserver_onPlaybackAudioFrame",
              {{"channelId", textJson(channelId)}, {"audioFrame", audioFrameJson(audioFrame)}});
  }
  void onMixedAudioFrame(const char* channelId, media::AudioFrame& audioFrame) override {
    emitEvent("AudioFrameObserver_onMixedAudioFrame",
              {{"channelId", textJson(channelId)}, {"audioFrame", audioFrameJson(audioFrame)}});
  }
  void onEarMonitoringAudioFrame(media::AudioFrame& audioFrame) override {
    emitEvent("AudioFrameObserver_onEarMonitoringAudioFrame", {{"audioFrame", audioFrameJson(audioFrame)}});
  }
  void onPlaybackAudioFrameBeforeMixing(const char* channelId, const char* userId,
                                        media::AudioFrame& audioFrame) override {
    // This overload identifies the user by a string. Its event name ends in 2 to keep it apart
    // from the overload that takes a numeric uid, because an event name carries no parameter
    // types.
    emitEvent("AudioFrameObserver_onPlaybackAudioFrameBeforeMixing2",
              {{"channelId", textJson(channelId)},
               {"userId", textJson(userId)},
               {"audioFrame", audioFrameJson(audioFrame)}});
  }
  uint32_t getObservedAudioFramePosition() override {
    emitEvent("AudioFrameObserver_getObservedAudioFramePosition", noArguments());
    return 0;
  }
  rtc::AudioParams getPlaybackAudioParams() override {
    emitEvent("AudioFrameObserver_getPlaybackAudioParams", noArguments());
    // Empty braces return a value-initialized AudioParams, as do the other parameter queries of
    // this class.
    return {};
  }
  rtc::AudioParams getRecordAudioParams() override {
    emitEvent("AudioFrameObserver_getRecordAudioParams", noArguments());
    return {};
  }
  rtc::AudioParams getMixedAudioParams() override {
    emitEvent("AudioFrameObserver_getMixedAudioParams", noArguments());
    return {};
  }
  rtc::AudioParams getEarMonitoringAudioParams() override {
    emitEvent("AudioFrameObserver_getEarMonitoringAudioParams", noArguments());
    return {};
  }
  void onPlaybackAudioFrameBeforeMixing(const char* channelId, uint32_t uid,
                                        media::AudioFrame& audioFrame) override {
    // The numeric overload uses the name without a suffix and sends "uid" as a number, where the
    // other overload sends "userId" as text.
    emitEvent("AudioFrameObserver_onPlaybackAudioFrameBeforeMixing",
              {{"channelId", textJson(channelId)}, {"uid", uid}, {"audioFrame", audioFrameJson(audioFrame)}});
  }
};

// Follows the same pattern as the audio forwarder: frames are read and reported but not changed,
// and queries emit an event before returning 0 or false. The keys of each event match the
// callback's parameter names, so renaming a key alters what receivers of the event see.
class VideoFrameForwarder final : public media::IVideoFrameObserver {
 public:
  void onCaptureVideoFrame(int32_t sourceType, media::VideoFrame& videoFrame) override {
    emitEvent("VideoFrameObserver_onCaptureVideoFrame",
              {{"sourceType", sourceType}, {"videoFrame", videoFrameJson(videoFrame)}});
  }
  void onPreEncodeVideoFrame(int32_t sourceType, media::VideoFrame& videoFrame) override {
    emitEvent("VideoFrameObserver_onPreEncodeVideoFrame",
              {{"sourceType", sourceType}, {"videoFrame", videoFrameJson(videoFrame)}});
  }
  void onMediaPlayerVideoFrame(media::VideoFrame& videoFrame, int32_t mediaPlayerId) override {
    emitEvent("VideoFrameObserver_onMediaPlayerVideoFrame",
              {{"videoFrame", videoFrameJson(videoFrame)}, {"mediaPlayerId", mediaPlayerId}});
  }
  void onRenderVideoFrame(const char* channelId, uint32_t remoteUid, media::VideoFrame& videoFrame) override {
    emitEvent("VideoFrameObserver_onRenderVideoFrame", {{"channelId", textJson(channelId)},
                                                        {"remoteUid", remoteUid},
                                                        {"videoFrame", videoFrameJson(videoFrame)}});
  }
  void onTranscodedVideoFrame(media::VideoFrame& videoFrame) override {
    emitEvent("VideoFrameObserver_onTranscodedVideoFrame", {{"videoFrame", videoFrameJson(videoFrame)}});
  }
  int32_t getVideoFrameProcessMode() override {
    emitEvent("VideoFrameObserver_getVideoFrameProcessMode", noArguments());
    return 0;
  }
  int32_t getVideoFormatPreference() override {
    emitEvent("VideoFrameObserver_getVideoFormatPreference", noArguments());
    return 0;
  }
  bool getRotationApplied() override {
    emitEvent("VideoFrameObserver_getRotationApplied", noArguments());
    return false;
  }
  bool getMirrorApplied() override {
    emitEvent("VideoFrameObserver_getMirrorApplied", noArguments());
    return false;
  }
  uint32_t getObservedFramePosition() override {
    emitEvent("VideoFrameObserver_getObservedFramePosition", noArguments());
    return 0;
  }
  bool isExternal() override {
    emitEvent("VideoFrameObserver_isExternal", noArguments());
    return false;
  }
};

// Shared by the three callbacks of AudioEncodedFrameForwarder, which differ only in their event
// name. The length is sent as its own field beside the buffer.
json audioEncodedJson(const uint8_t* frameBuffer, std::size_t length,
                      const rtc::AudioEncodedFrameInfo& info) {
  return {{"frameBuffer", bufferJson(frameBuffer, length)},
          {"length", length},
          {"audioEncodedFrameInfo", audioEncodedInfoJson(info)}};
}

class AudioEncodedFrameForwarder final : public media::IAudioEncodedFrameObserver {
 public:
  void onRecordAudioEncodedFrame(const uint8_t* frameBuffer, std::size_t length,
                                 const rtc::AudioEncodedFrameInfo& audioEncodedFrameInfo) override {
    emitEvent("AudioEncodedFrameObserver_onRecordAudioEncodedFrame",
              audioEncodedJson(frameBuffer, length, audioEncodedFrameInfo));
  }
  void onPlaybackAudioEncodedFrame(const uint8_t* frameBuffer, std::size_t length,
                                   const rtc::AudioEncodedFrameInfo& audioEncodedFrameInfo) override {
    emitEvent("AudioEncodedFrameObserver_onPlaybackAudioEncodedFrame",
              audioEncodedJson(frameBuffer, length, audioEncodedFrameInfo));
  }
  void onMixedAudioEncodedFrame(const uint8_t* frameBuffer, std::size_t length,
                                const rtc::AudioEncodedFrameInfo& audioEncodedFrameInfo) override {
    emitEvent("AudioEncodedFrameObserver_onMixedAudioEncodedFrame",
              audioEncodedJson(frameBuffer, length, audioEncodedFrameInfo));
  }
};

// Builds its arguments in place, since it has a single callback. The uid is the callback's own
// parameter, and the userId inside the info record is a separate value, so both are reported.
class VideoEncodedFrameForwarder final : public media::IVideoEncodedFrameObserver {
 public:
  void onEncodedVideoFrameReceived(uint32_t uid, const uint8_t* imageBuffer, std::size_t length,
                                   const rtc::VideoEncodedFrameInfo& videoEncodedFrameInfo) override {
    emitEvent("VideoEncodedFrameObserver_onEncodedVideoFrameReceived",
              {{"uid", uid},
               {"imageBuffer", bufferJson(imageBuffer, length)},
               {"length", length},
               {"videoEncodedFrameInfo", videoEncodedInfoJson(videoEncodedFrameInfo)}});
  }
};

// The frame arrives as a const reference and its samples are written out as numbers, unlike the
// raw audio frames above, whose samples go through bufferJson.
class AudioPcmFrameSinkForwarder final : public media::IAudioPcmFrameSink {
 public:
  void onFrame(const media::AudioPcmFrame& frame) override {
    emitEvent("AudioPcmFrameSink_onFrame", {{"frame", pcmFrameJson(frame)}});
  }
};

// Reuses videoFrameJson, so its "frame" record has the same layout as the "videoFrame" record of
// VideoFrameForwarder. Only the key and the event name differ.
class MediaPlayerVideoFrameForwarder final : public media::IMediaPlayerVideoFrameObserver {
 public:
  void onFrame(const media::VideoFrame& frame) override {
    emitEvent("MediaPlayerVideoFrameObserver_onFrame", {{"frame", videoFrameJson(frame)}});
  }
};

class FaceInfoForwarder final : public media::IFaceInfoObserver {
 public:
  bool onFaceInfo(const char* outFaceInfo) override {
    emitEvent("FaceInfoObserver_onFaceInfo", {{"outFaceInfo", textJson(outFaceInfo)}});
    // The result is fixed and does not depend on the text received or on how the event was
    // handled.
    return false;
  }
};

class AudioSpectrumForwarder final : public media::IAudioSpectrumObserver {
 public:
  void onLocalAudioSpectrum(const rtc::SpectrumData& data) override {
    emitEvent("AudioSpectrumObserver_onLocalAudioSpectrum", {{"data", spectrumJson(data)}});
  }
  // spectrumNumber is used as the bound for reading the array and is also reported unchanged. With
  // a null array and a count of 3, the event carries an empty list and the number 3.
  void onRemoteAudioSpectrum(const rtc::UserSpectrum* spectrums, uint32_t spectrumNumber) override {
    emitEvent(
        "AudioSpectrumObserver_onRemoteAudioSpectrum",
        {{"spectrums", userSpectrumsJson(spectrums, spectrumNumber)}, {"spectrumNumber", spectrumNumber}});
  }
};

}  // namespace

// The accessors from here on return the address of the object that lasting refers to, typed as the
// engine's interface. The forwarder classes are local to this source, so these functions are the
// way for other code to reach them. The pointer is not a fresh allocation handed over to the
// caller, so it must not be deleted.
media::IAudioFrameObserver* audioFrameForwarder() {
  return &lasting<AudioFrameForwarder>();
}

media::IVideoFrameObserver* videoFrameForwarder() {
  return &lasting<VideoFrameForwarder>();
}

media::IAudioEncodedFrameObserver* audioEncodedFrameForwarder() {
  return &lasting<AudioEncodedFrameForwarder>();
}

media::IVideoEncodedFrameObserver* videoEncodedFrameForwarder() {
  return &lasting<VideoEncodedFrameForwarder>();
}

media::IAudioPcmFrameSink* audioPcmFrameSinkForwarder() {
  return &lasting<AudioPcmFrameSinkForwarder>();
}

media::IMediaPlayerVideoFrameObserver* mediaPlayerVideoFrameForwarder() {
  return &lasting<MediaPlayerVideoFrameForwarder>();
}

media::IFaceInfoObserver* faceInfoForwarder() {
  return &lasting<FaceInfoForwarder>();
}

// A new forwarder class needs an accessor of this form as well, because its type cannot be named
// outside the unnamed namespace's source.
media::IAudioSpectrumObserver* audioSpectrumForwarder() {
  return &lasting<AudioSpectrumForwarder>();
}

}  // namespace tevra_wrapper

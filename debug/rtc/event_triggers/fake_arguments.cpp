#include "debug/rtc/event_triggers/fake_arguments.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace tevra::rtc {

ByteBuffer::ByteBuffer(std::size_t size, uint8_t value) : bytes_(new uint8_t[size]), size_(size) {
  std::fill_n(bytes_.get(), size_, value);
}

ByteBuffer ByteBuffer::withFakeText(std::size_t size) {
  ByteBuffer buffer(std::max(size, sizeof(kFakeText)), 0);
  std::memcpy(buffer.get(), kFakeText, sizeof(kFakeText));
  return buffer;
}

void fillByteBuffer(uint8_t*& field, ByteBuffer& owner) {
  owner = ByteBuffer(kOneByte);
  field = owner.get();
}

void fill(RtcConnection& connection) {
  fillText(connection.channelName);
  fillTen(connection.localUserId);
}

void fill(RtcStats& stats) {
  fillTen(stats.sessionSeconds, stats.sentBytes, stats.receivedBytes, stats.sentAudioBytes,
          stats.sentVideoBytes, stats.receivedAudioBytes, stats.receivedVideoBytes);
  fillTen(stats.sendKbps, stats.receiveKbps, stats.receiveAudioKbps, stats.sendAudioKbps,
          stats.receiveVideoKbps, stats.sendVideoKbps, stats.lastMileDelayMs);
  fillTen(stats.participantCount);
  fillReal(stats.appCpuPercent, stats.systemCpuPercent);
  fillOne(stats.gatewayRoundTripMs);
  fillReal(stats.appMemoryPercent, stats.systemMemoryPercent);
  fillOne(stats.appMemoryKb, stats.connectMs, stats.firstAudioPacketMs, stats.firstVideoPacketMs,
          stats.firstVideoKeyFrameMs, stats.packetsBeforeFirstKeyFrame, stats.firstAudioBlockMs,
          stats.firstVideoBlockMs, stats.firstVideoFrameMs, stats.firstAudioFrameMs,
          stats.firstAudioDecodedMs, stats.sendLossPercent, stats.receiveLossPercent);
}

void fill(LocalAudioStats& stats) {
  fillOne(stats.channelCount, stats.sendSampleRateHz, stats.sendKbps, stats.internalCodec);
  fillTen(stats.sendLossPercent);
  fillOne(stats.earMonitorDelayMs);
}

void fill(RemoteAudioStats& stats) {
  fillTen(stats.userId);
  fillOne(stats.quality, stats.networkDelayMs, stats.jitterBufferDelayMs, stats.lossPercent,
          stats.channelCount, stats.receiveSampleRateHz, stats.receiveKbps, stats.frozenMs,
          stats.frozenPercent, stats.mosScore);
  fillTen(stats.concealedFrameCount, stats.concealedMs);
  fillOne(stats.activeMs, stats.publishedMs, stats.experienceQuality, stats.experienceReason);
  fillTen(stats.receivedPacketCount);
}

void fill(LocalVideoStats& stats) {
  fillTen(stats.userId);
  fillOne(stats.sendKbps, stats.sendFrameRate, stats.captureFrameRate, stats.captureWidth,
          stats.captureHeight, stats.adaptedFrameRate, stats.adaptedWidth, stats.adaptedHeight,
          stats.encoderFrameRate, stats.encodedWidth, stats.encodedHeight, stats.rendererFrameRate,
          stats.targetKbps, stats.targetFrameRate);
  stats.adaptationReason = 0;
  fillOne(stats.encodedKbps, stats.encodedFrameCount);
  fillZero(stats.codec);
  fillTen(stats.sendLossPercent);
  stats.captureBrightness = kFakeNegativeValue;
  stats.dualStream = true;
  fillOne(stats.encoderAcceleration);
}

void fill(RemoteVideoStats& stats) {
  fillTen(stats.userId);
  fillOne(stats.networkDelayMs, stats.endToEndDelayMs, stats.width, stats.height, stats.receiveKbps,
          stats.decoderFrameRate, stats.rendererFrameRate, stats.lossPercent, stats.receiveFrameRate);
  fillZero(stats.streamKind);
  fillOne(stats.frozenMs, stats.frozenPercent, stats.enhancementKind, stats.mosScore, stats.activeMs,
          stats.publishedMs);
  fillTen(stats.receivedPacketCount);
}

void fill(AudioVolumeInfo& info) {
  fillTen(info.userId, info.volume, info.voiceDetected);
  fillReal(info.pitchHz);
}

void fill(LastmileProbeLinkResult& result) {
  fillTen(result.lossPercent, result.jitterMs, result.availableKbps);
}

void fill(LastmileProbeResult& result) {
  result.state = kFakeSmallValue;
  fill(result.uplink);
  fill(result.downlink);
  result.roundTripMs = kFakeValue;
}

void fill(UplinkNetworkInfo& info) { fillOne(info.targetBitrateBps); }

void fill(DownlinkEntry& entry) {
  std::unique_ptr<char[]> userId(new char[sizeof(kFakeText)]);
  std::memcpy(userId.get(), kFakeText, sizeof(kFakeText));
  delete[] std::exchange(entry.userId, userId.release());
  fillZero(entry.streamKind);
  entry.currentStreamKind = 0;
  fillOne(entry.expectedBitrateBps);
}

void fill(DownlinkNetworkInfo& info) {
  fillOne(info.bufferDelayThresholdMs, info.bufferLossThresholdPercent, info.bitrateCeilingBps);
  fillOne(info.entryCount);
  // Stored before the entries are filled, so the record releases them if a later text allocation fails.
  const auto count = static_cast<std::size_t>(info.entryCount);
  delete[] std::exchange(info.entries, new DownlinkEntry[count]);
  std::for_each(info.entries, info.entries + count, [](DownlinkEntry& entry) { fill(entry); });
}

void fill(ClientRoleOptions& options) { fillOne(options.audienceLatency); }

void fill(WlAccStats& stats) {
  fillTen(stats.delayReductionPercent, stats.frozenReductionPercent, stats.lossReductionPercent);
}

void fill(TranscodingVideoStream& stream) {
  fillZero(stream.sourceKind);
  fillTen(stream.remoteUserId);
  fillText(stream.imageUrl);
  fillOne(stream.mediaPlayerId, stream.x, stream.y, stream.width, stream.height, stream.layer);
  fillReal(stream.alpha);
  stream.mirrored = true;
}

void fill(RenderingTracingInfo& info) {
  fillTen(info.elapsedMs, info.startToJoinMs, info.joinToJoinedMs, info.joinedToRemoteJoinedMs,
          info.remoteJoinedToViewSetMs, info.remoteJoinedToUnmutedMs, info.remoteJoinedToFirstPacketMs);
}

void fill(UserInfo& info) {
  fillTen(info.userId);
  std::fill(std::begin(info.account), std::end(info.account), '\0');
  std::memcpy(info.account, kFakeText, sizeof(kFakeText));
}

void fill(DirectCdnStreamingStats& stats) {
  fillOne(stats.videoWidth, stats.videoHeight, stats.frameRate, stats.videoKbps, stats.audioKbps);
}

void fill(RecorderInfo& info) {
  fillText(info.fileName);
  fillTen(info.durationMs, info.fileBytes);
}

void fill(SrcInfo& info) {
  fillOne(info.bitrateKbps);
  fillText(info.name);
}

void fill(PlayerCacheStats& stats) { fillTen(stats.fileCount, stats.cacheBytes, stats.hitCount); }

void fill(Optional<PlayerCacheStats>& member) {
  PlayerCacheStats stats{};
  fill(stats);
  member.emplace(stats);
}

void fill(PlayerUpdatedInfo& info) {
  info.playerId.emplace(kFakeText);
  info.deviceId.emplace(kFakeText);
  fill(info.cacheStats);
}

void fill(FaceRectangle& face) { fillOne(face.x, face.y, face.width, face.height); }

void fill(AudioEncodedFrameFlags& flags) {
  flags.containsSpeech = true;
  flags.sendWhenSilent = true;
}

void fill(AudioEncodedFrameInfo& info) {
  fillOne(info.codec, info.sampleRateHz, info.samplesPerChannel, info.channelCount);
  fill(info.flags);
  fillTen(info.captureTimeMs);
}

void fill(VideoEncodedFrameInfo& info) {
  fillZero(info.codec);
  fillOne(info.width, info.height, info.frameRate);
  info.frameKind = 0;
  info.rotation = 0;
  fillOne(info.trackId);
  fillTen(info.captureTimeMs, info.decodeTimeMs);
  fillTen(info.userId);
  fillZero(info.streamKind);
}

void fill(media::AudioFrame& frame) {
  frame.kind = 0;
  fillOne(frame.samplesPerChannel);
  fillTwo(frame.bytesPerSample);
  fillOne(frame.channelCount, frame.sampleRateHz);
  fillText(frame.samples);
  fillTen(frame.renderTimeMs);
  fillOne(frame.avSyncKind);
  fillTen(frame.presentationMs);
  // trackIndex keeps its initialisation.
  fillTen(frame.rtpTimestamp);
}

Fake<SpectrumData>::Fake() {
  record_.values = values_.get();
  record_.valueCount = static_cast<int32_t>(values_.size());
}

FakeArray<UserSpectrum>::FakeArray() : records_(new UserSpectrum[kFakeArrayCount]()) {
  for (std::size_t i = 0; i < kFakeArrayCount; ++i) {
    fillTen(records_[i].userId);
    records_[i].spectrum = *spectra_[i];
  }
}

Fake<Metadata>::Fake() : bytes_(ByteBuffer::withFakeText(kFakeBufferBytes)) {
  fillTen(record_.userId, record_.streamId);
  record_.bytes = bytes_.get();
  record_.byteCount = kFakeBufferBytes;
}

Fake<media::AudioPcmFrame>::Fake() : frame_(std::make_unique<media::AudioPcmFrame>()) {
  media::AudioPcmFrame& frame = *frame_;
  fillTen(frame.captureTimeMs, frame.samplesPerChannel);
  fillOne(frame.sampleRateHz);
  fillTen(frame.channelCount);
  fillTwo(frame.bytesPerSample);
  for (int16_t& sample : frame.samples) fillTen(sample);
}

Fake<media::VideoFrame>::Fake(VideoFrameForm form) {
  if (form == VideoFrameForm::kMediaPlayer) {
    fillPlayerFrame();
  } else {
    fillFrame();
  }
}

Fake<media::VideoFrame>::~Fake() {
  for (ByteBuffer& buffer : buffers_) buffer = ByteBuffer();
}

void Fake<media::VideoFrame>::fillFrame() {
  media::VideoFrame& frame = record_;
  frame.pixelFormat = 0;
  fillOne(frame.rotation);
  fillTen(frame.renderTimeMs);
  fillOne(frame.avSyncKind);
  fillByteBuffer(frame.metadataBytes, buffers_[kMetadata]);
  fillOne(frame.metadataSize);
  fillText(frame.contextLabel);
  fillOne(frame.textureId);
  // textureHandle keeps its initialisation.
  std::fill(std::begin(frame.transform), std::end(frame.transform), kFakeFloat);
  fillByteBuffer(frame.alphaPlane, buffers_[kAlphaPlane]);
  fillText(frame.pixelBufferLabel);
  // extraInfoHandle keeps its initialisation.

  frame.width = kFakeVideoWidth;
  frame.height = kFakeVideoHeight;
  frame.yStride = kFakeVideoYStride;
  frame.uStride = kFakeVideoUStride;
  frame.vStride = kFakeVideoVStride;

  // Chroma planes cover half the rows.
  constexpr int32_t kChromaRowDivisor = 2;
  const auto planeBytes = [&frame](int32_t stride) {
    return static_cast<std::size_t>(stride * frame.height);
  };
  buffers_[kYPlane] = ByteBuffer(planeBytes(frame.yStride));
  frame.yPlane = buffers_[kYPlane].get();
  buffers_[kUPlane] = ByteBuffer(planeBytes(frame.uStride) / kChromaRowDivisor);
  frame.uPlane = buffers_[kUPlane].get();
  buffers_[kVPlane] = ByteBuffer(planeBytes(frame.vStride) / kChromaRowDivisor);
  frame.vPlane = buffers_[kVPlane].get();
}

void Fake<media::VideoFrame>::fillPlayerFrame() {
  for (ByteBuffer& buffer : buffers_) buffer = ByteBuffer(kOneByte, kPlayerVideoByte);
  record_.yPlane = buffers_[kYPlane].get();
  record_.uPlane = buffers_[kUPlane].get();
  record_.vPlane = buffers_[kVPlane].get();
  record_.metadataBytes = buffers_[kMetadata].get();
  record_.alphaPlane = buffers_[kAlphaPlane].get();
  record_.width = kPlayerVideoSide;
  record_.height = kPlayerVideoSide;
}

}  // namespace tevra::rtc

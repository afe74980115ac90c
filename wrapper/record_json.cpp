/*
 * Turns the engine's records into JSON objects through one recordJson overload per record type.
 * Each overload lists its fields with a macro that pairs the field's name with fieldJson of its
 * value. fieldJson sends texts to textJson, passes numbers through and hands anything else back to
 * recordJson, so nested records convert recursively. Arrays take a different path, through the
 * recordsJson template in the header, because they need a count. No state is kept, and the result
 * holds copies, so it can outlive the record.
 */
#include "wrapper/record_json.h"

#include <type_traits>

#include "wrapper/event_sink.h"

namespace tevra_wrapper {

namespace rtc = tevra::rtc;

namespace {

// A plain function wins over the template below when both match equally well, which is how const
// char* fields end up here. Through the template, a pointer would fail the arithmetic test and
// find no recordJson to take it.
nlohmann::json fieldJson(const char* text) { return textJson(text); }

template <class Value>
nlohmann::json fieldJson(const Value& value) {
  // Has to be `if constexpr`: an ordinary `if` would compile both branches for every type, and
  // there is no recordJson for an int. bool counts as arithmetic and becomes true or false; an
  // enum does not, so an enum field would fail to compile here without an overload of its own.
  if constexpr (std::is_arithmetic_v<Value>) {
    return value;
  } else {
    // Finds the overloads through their declarations in record_json.h, which precede this
    // template. The records live in tevra::rtc, so argument-dependent lookup does not search this
    // namespace; an overload that is only defined further down would not be found.
    return recordJson(value);
  }
}

}  // namespace

// TEVRA_WRAPPER_FIELD(userId) expands to { "userId", fieldJson(record.userId) }. The parameter of
// each overload must therefore be called `record`, and renaming a struct field also renames its
// JSON key.
#define TEVRA_WRAPPER_FIELD(name) \
  { #name, fieldJson(record.name) }

nlohmann::json recordJson(const rtc::RtcConnection& record) {
  return {TEVRA_WRAPPER_FIELD(channelName), TEVRA_WRAPPER_FIELD(localUserId)};
}

// The list is written by hand and nothing checks it against the struct: a field added to the
// record stays out of the JSON until it is added here. The order is free, since json sorts the
// keys.
nlohmann::json recordJson(const rtc::RtcStats& record) {
  return {TEVRA_WRAPPER_FIELD(sessionSeconds),       TEVRA_WRAPPER_FIELD(sentBytes),
          TEVRA_WRAPPER_FIELD(receivedBytes),        TEVRA_WRAPPER_FIELD(sentAudioBytes),
          TEVRA_WRAPPER_FIELD(sentVideoBytes),       TEVRA_WRAPPER_FIELD(receivedAudioBytes),
          TEVRA_WRAPPER_FIELD(receivedVideoBytes),   TEVRA_WRAPPER_FIELD(sendKbps),
          TEVRA_WRAPPER_FIELD(receiveKbps),          TEVRA_WRAPPER_FIELD(receiveAudioKbps),
          TEVRA_WRAPPER_FIELD(sendAudioKbps),        TEVRA_WRAPPER_FIELD(receiveVideoKbps),
          TEVRA_WRAPPER_FIELD(sendVideoKbps),        TEVRA_WRAPPER_FIELD(lastMileDelayMs),
          TEVRA_WRAPPER_FIELD(participantCount),     TEVRA_WRAPPER_FIELD(appCpuPercent),
          TEVRA_WRAPPER_FIELD(systemCpuPercent),     TEVRA_WRAPPER_FIELD(gatewayRoundTripMs),
          TEVRA_WRAPPER_FIELD(appMemoryPercent),     TEVRA_WRAPPER_FIELD(systemMemoryPercent),
          TEVRA_WRAPPER_FIELD(appMemoryKb),          TEVRA_WRAPPER_FIELD(connectMs),
          TEVRA_WRAPPER_FIELD(firstAudioPacketMs),   TEVRA_WRAPPER_FIELD(firstVideoPacketMs),
          TEVRA_WRAPPER_FIELD(firstVideoKeyFrameMs), TEVRA_WRAPPER_FIELD(packetsBeforeFirstKeyFrame),
          TEVRA_WRAPPER_FIELD(firstAudioBlockMs),    TEVRA_WRAPPER_FIELD(firstVideoBlockMs),
          TEVRA_WRAPPER_FIELD(firstVideoFrameMs),    TEVRA_WRAPPER_FIELD(firstAudioFrameMs),
          TEVRA_WRAPPER_FIELD(firstAudioDecodedMs),  TEVRA_WRAPPER_FIELD(sendLossPercent),
          TEVRA_WRAPPER_FIELD(receiveLossPercent)};
}

nlohmann::json recordJson(const rtc::LocalAudioStats& record) {
  return {TEVRA_WRAPPER_FIELD(channelCount),    TEVRA_WRAPPER_FIELD(sendSampleRateHz),
          TEVRA_WRAPPER_FIELD(sendKbps),        TEVRA_WRAPPER_FIELD(internalCodec),
          TEVRA_WRAPPER_FIELD(sendLossPercent), TEVRA_WRAPPER_FIELD(earMonitorDelayMs)};
}

nlohmann::json recordJson(const rtc::RemoteAudioStats& record) {
  return {TEVRA_WRAPPER_FIELD(userId),
          TEVRA_WRAPPER_FIELD(quality),
          TEVRA_WRAPPER_FIELD(networkDelayMs),
          TEVRA_WRAPPER_FIELD(jitterBufferDelayMs),
          TEVRA_WRAPPER_FIELD(lossPercent),
          TEVRA_WRAPPER_FIELD(channelCount),
          TEVRA_WRAPPER_FIELD(receiveSampleRateHz),
          TEVRA_WRAPPER_FIELD(receiveKbps),
          TEVRA_WRAPPER_FIELD(frozenMs),
          TEVRA_WRAPPER_FIELD(frozenPercent),
          TEVRA_WRAPPER_FIELD(mosScore),
          TEVRA_WRAPPER_FIELD(concealedFrameCount),
          TEVRA_WRAPPER_FIELD(concealedMs),
          TEVRA_WRAPPER_FIELD(activeMs),
          TEVRA_WRAPPER_FIELD(publishedMs),
          TEVRA_WRAPPER_FIELD(experienceQuality),
          TEVRA_WRAPPER_FIELD(experienceReason),
          TEVRA_WRAPPER_FIELD(receivedPacketCount)};
}

// Capture, adapted and encoded sizes have keys of their own, so the values of one stage never
// replace those of another.
nlohmann::json recordJson(const rtc::LocalVideoStats& record) {
  return {TEVRA_WRAPPER_FIELD(userId),
          TEVRA_WRAPPER_FIELD(sendKbps),
          TEVRA_WRAPPER_FIELD(sendFrameRate),
          TEVRA_WRAPPER_FIELD(captureFrameRate),
          TEVRA_WRAPPER_FIELD(captureWidth),
          TEVRA_WRAPPER_FIELD(captureHeight),
          TEVRA_WRAPPER_FIELD(adaptedFrameRate),
          TEVRA_WRAPPER_FIELD(adaptedWidth),
          TEVRA_WRAPPER_FIELD(adaptedHeight),
          TEVRA_WRAPPER_FIELD(encoderFrameRate),
          TEVRA_WRAPPER_FIELD(encodedWidth),
          TEVRA_WRAPPER_FIELD(encodedHeight),
          TEVRA_WRAPPER_FIELD(rendererFrameRate),
          TEVRA_WRAPPER_FIELD(targetKbps),
          TEVRA_WRAPPER_FIELD(targetFrameRate),
          TEVRA_WRAPPER_FIELD(adaptationReason),
          TEVRA_WRAPPER_FIELD(encodedKbps),
          TEVRA_WRAPPER_FIELD(encodedFrameCount),
          TEVRA_WRAPPER_FIELD(codec),
          TEVRA_WRAPPER_FIELD(sendLossPercent),
          TEVRA_WRAPPER_FIELD(captureBrightness),
          TEVRA_WRAPPER_FIELD(dualStream),
          TEVRA_WRAPPER_FIELD(encoderAcceleration)};
}

nlohmann::json recordJson(const rtc::RemoteVideoStats& record) {
  return {TEVRA_WRAPPER_FIELD(userId),           TEVRA_WRAPPER_FIELD(networkDelayMs),
          TEVRA_WRAPPER_FIELD(endToEndDelayMs),  TEVRA_WRAPPER_FIELD(width),
          TEVRA_WRAPPER_FIELD(height),           TEVRA_WRAPPER_FIELD(receiveKbps),
          TEVRA_WRAPPER_FIELD(decoderFrameRate), TEVRA_WRAPPER_FIELD(rendererFrameRate),
          TEVRA_WRAPPER_FIELD(lossPercent),      TEVRA_WRAPPER_FIELD(receiveFrameRate),
          TEVRA_WRAPPER_FIELD(streamKind),       TEVRA_WRAPPER_FIELD(frozenMs),
          TEVRA_WRAPPER_FIELD(frozenPercent),    TEVRA_WRAPPER_FIELD(enhancementKind),
          TEVRA_WRAPPER_FIELD(mosScore),         TEVRA_WRAPPER_FIELD(activeMs),
          TEVRA_WRAPPER_FIELD(publishedMs),      TEVRA_WRAPPER_FIELD(receivedPacketCount)};
}

nlohmann::json recordJson(const rtc::AudioVolumeInfo& record) {
  return {TEVRA_WRAPPER_FIELD(userId), TEVRA_WRAPPER_FIELD(volume), TEVRA_WRAPPER_FIELD(voiceDetected),
          TEVRA_WRAPPER_FIELD(pitchHz)};
}

nlohmann::json recordJson(const rtc::LastmileProbeLinkResult& record) {
  return {TEVRA_WRAPPER_FIELD(lossPercent), TEVRA_WRAPPER_FIELD(jitterMs),
          TEVRA_WRAPPER_FIELD(availableKbps)};
}

// A field that is itself a record becomes a nested object through its own overload, with no
// special handling here.
nlohmann::json recordJson(const rtc::LastmileProbeResult& record) {
  return {TEVRA_WRAPPER_FIELD(state), TEVRA_WRAPPER_FIELD(uplink), TEVRA_WRAPPER_FIELD(downlink),
          TEVRA_WRAPPER_FIELD(roundTripMs)};
}

nlohmann::json recordJson(const rtc::UplinkNetworkInfo& record) {
  // Even one field gives an object: after expansion the outer braces hold a single name and value
  // pair, so 500000 yields {"targetBitrateBps":500000} and not a two-element array.
  return {TEVRA_WRAPPER_FIELD(targetBitrateBps)};
}

nlohmann::json recordJson(const rtc::DownlinkEntry& record) {
  return {TEVRA_WRAPPER_FIELD(userId), TEVRA_WRAPPER_FIELD(streamKind),
          TEVRA_WRAPPER_FIELD(currentStreamKind), TEVRA_WRAPPER_FIELD(expectedBitrateBps)};
}

nlohmann::json recordJson(const rtc::DownlinkNetworkInfo& record) {
  // `entries` is spelled out because the macro passes a single value to fieldJson and has no place
  // for a length. recordsJson walks entryCount elements; with null entries and a count of 2 the
  // result has "entries":[] and still "entryCount":2.
  return {TEVRA_WRAPPER_FIELD(bufferDelayThresholdMs),
          TEVRA_WRAPPER_FIELD(bufferLossThresholdPercent),
          TEVRA_WRAPPER_FIELD(bitrateCeilingBps),
          {"entries", recordsJson(record.entries, record.entryCount)},
          TEVRA_WRAPPER_FIELD(entryCount)};
}

nlohmann::json recordJson(const rtc::ClientRoleOptions& record) {
  return {TEVRA_WRAPPER_FIELD(audienceLatency)};
}

nlohmann::json recordJson(const rtc::WlAccStats& record) {
  return {TEVRA_WRAPPER_FIELD(delayReductionPercent), TEVRA_WRAPPER_FIELD(frozenReductionPercent),
          TEVRA_WRAPPER_FIELD(lossReductionPercent)};
}

// A text field that is null keeps its key with a null value, so a reader can tell it from an empty
// text.
nlohmann::json recordJson(const rtc::TranscodingVideoStream& record) {
  return {TEVRA_WRAPPER_FIELD(sourceKind), TEVRA_WRAPPER_FIELD(remoteUserId),
          TEVRA_WRAPPER_FIELD(imageUrl),   TEVRA_WRAPPER_FIELD(mediaPlayerId),
          TEVRA_WRAPPER_FIELD(x),          TEVRA_WRAPPER_FIELD(y),
          TEVRA_WRAPPER_FIELD(width),      TEVRA_WRAPPER_FIELD(height),
          TEVRA_WRAPPER_FIELD(layer),      TEVRA_WRAPPER_FIELD(alpha),
          TEVRA_WRAPPER_FIELD(mirrored)};
}

nlohmann::json recordJson(const rtc::RenderingTracingInfo& record) {
  return {TEVRA_WRAPPER_FIELD(elapsedMs),
          TEVRA_WRAPPER_FIELD(startToJoinMs),
          TEVRA_WRAPPER_FIELD(joinToJoinedMs),
          TEVRA_WRAPPER_FIELD(joinedToRemoteJoinedMs),
          TEVRA_WRAPPER_FIELD(remoteJoinedToViewSetMs),
          TEVRA_WRAPPER_FIELD(remoteJoinedToUnmutedMs),
          TEVRA_WRAPPER_FIELD(remoteJoinedToFirstPacketMs)};
}

// The macro is undefined right after this overload, so a new one that uses it belongs above that
// point.
nlohmann::json recordJson(const rtc::UserInfo& record) {
  return {TEVRA_WRAPPER_FIELD(userId), TEVRA_WRAPPER_FIELD(account)};
}

#undef TEVRA_WRAPPER_FIELD

}  // namespace tevra_wrapper

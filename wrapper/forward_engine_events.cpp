// The engine-wide callbacks of the stand-in's engine event handler.
#include "wrapper/forward_engine_events.h"

#include "wrapper/event_sink.h"
#include "wrapper/record_json.h"

namespace tevra_wrapper {
namespace {

// Turns the engine-wide callbacks into named JSON events for the sink. A callback builds an object
// keyed by its parameter names, with numbers and bools as they are, texts through textJson, raw
// bytes through bufferJson and structs through recordJson or recordsJson. emitEvent then runs the
// sink on the same thread, before the callback returns. The object is built even when no sink is
// set; only its dump to text is skipped then. These methods keep no state, and emitEvent holds no
// lock while the sink runs, so events from several threads may overlap. noArguments exists because
// bare braces would make a JSON null.
nlohmann::json noArguments() { return nlohmann::json::object(); }

}  // namespace

// The one callback here with a result: the event goes out first, then the empty braces give an
// int32_t of 0. The sink cannot influence that answer, since emitEvent returns nothing.
int32_t EngineEventForwarder::eventHandlerType() {
  emitEvent("RtcEngineEventHandler_eventHandlerType", noArguments());
  return {};
}

// For channel "room", uid 7 and elapsed 120 the sink receives
// {"channel":"room","elapsed":120,"uid":7}. nlohmann::json keeps its keys sorted by name, so the
// order of the pairs in the code does not reach the text, and a sink must look values up by key.
void EngineEventForwarder::onJoinChannelSuccess(const char* channel, uint32_t uid, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onJoinChannelSuccess",
            {{"channel", textJson(channel)}, {"uid", uid}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onRejoinChannelSuccess(const char* channel, uint32_t uid, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onRejoinChannelSuccess",
            {{"channel", textJson(channel)}, {"uid", uid}, {"elapsed", elapsed}});
}

// Either text may be null without the other, and then stands as a JSON null under its key. The key
// itself is not dropped, so a sink finds all five keys in this event.
void EngineEventForwarder::onProxyConnected(const char* channel, uint32_t uid, int32_t proxyType,
                                            const char* localProxyIp, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onProxyConnected", {{"channel", textJson(channel)},
                                                       {"uid", uid},
                                                       {"proxyType", proxyType},
                                                       {"localProxyIp", textJson(localProxyIp)},
                                                       {"elapsed", elapsed}});
}

// A null msg gives {"err":5,"msg":null} and an empty one gives {"err":5,"msg":""}, so a sink can
// tell the two apart. No description is looked up for the number when the text is null.
void EngineEventForwarder::onError(int32_t err, const char* msg) {
  emitEvent("RtcEngineEventHandler_onError", {{"err", err}, {"msg", textJson(msg)}});
}

// delay and lost are unsigned 16-bit values, so they arrive as numbers from 0 to 65535. quality is
// signed and keeps its sign.
void EngineEventForwarder::onAudioQuality(uint32_t uid, int32_t quality, uint16_t delay, uint16_t lost) {
  emitEvent("RtcEngineEventHandler_onAudioQuality",
            {{"uid", uid}, {"quality", quality}, {"delay", delay}, {"lost", lost}});
}

// The struct is converted while the argument list is built, before emitEvent runs. What the sink
// gets is a text of its own, so nothing refers to `result` once this callback has returned.
void EngineEventForwarder::onLastmileProbeResult(const LastmileProbeResult& result) {
  emitEvent("RtcEngineEventHandler_onLastmileProbeResult", {{"result", recordJson(result)}});
}

// speakers points to the first of speakerNumber records, and recordsJson has only that count to
// know where the run ends, so pointer and count must be passed on together. The count is also sent
// under its own key, beside the records.
void EngineEventForwarder::onAudioVolumeIndication(const AudioVolumeInfo* speakers, uint32_t speakerNumber,
                                                   int32_t totalVolume) {
  emitEvent("RtcEngineEventHandler_onAudioVolumeIndication",
            {{"speakers", recordsJson(speakers, speakerNumber)},
             {"speakerNumber", speakerNumber},
             {"totalVolume", totalVolume}});
}

// Carries the same RtcStats type as onRtcStats under the same key, "stats", so only the event name
// marks these numbers as the ones given on leaving.
void EngineEventForwarder::onLeaveChannel(const RtcStats& stats) {
  emitEvent("RtcEngineEventHandler_onLeaveChannel", {{"stats", recordJson(stats)}});
}

void EngineEventForwarder::onRtcStats(const RtcStats& stats) {
  emitEvent("RtcEngineEventHandler_onRtcStats", {{"stats", recordJson(stats)}});
}

// deviceType and deviceState stay plain integers, with no table of names and no range check, so a
// value that the engine adds later reaches the sink without a change to this method.
void EngineEventForwarder::onAudioDeviceStateChanged(const char* deviceId, int32_t deviceType,
                                                     int32_t deviceState) {
  emitEvent("RtcEngineEventHandler_onAudioDeviceStateChanged",
            {{"deviceId", textJson(deviceId)}, {"deviceType", deviceType}, {"deviceState", deviceState}});
}

void EngineEventForwarder::onAudioMixingPositionChanged(int32_t positionMs) {
  // The outer braces are the object and the inner ones its single pair. With one level less,
  // {"positionMs", 500} would become the array ["positionMs",500], and a sink looking up the key
  // would not find it.
  emitEvent("RtcEngineEventHandler_onAudioMixingPositionChanged", {{"positionMs", positionMs}});
}

void EngineEventForwarder::onAudioMixingFinished() {
  // An event without parameters still carries the text {}, so a sink can parse it as an object
  // just like the events that have some.
  emitEvent("RtcEngineEventHandler_onAudioMixingFinished", noArguments());
}

void EngineEventForwarder::onAudioEffectFinished(int32_t soundId) {
  emitEvent("RtcEngineEventHandler_onAudioEffectFinished", {{"soundId", soundId}});
}

void EngineEventForwarder::onVideoDeviceStateChanged(const char* deviceId, int32_t deviceType,
                                                     int32_t deviceState) {
  emitEvent("RtcEngineEventHandler_onVideoDeviceStateChanged",
            {{"deviceId", textJson(deviceId)}, {"deviceType", deviceType}, {"deviceState", deviceState}});
}

void EngineEventForwarder::onNetworkQuality(uint32_t uid, int32_t txQuality, int32_t rxQuality) {
  emitEvent("RtcEngineEventHandler_onNetworkQuality",
            {{"uid", uid}, {"txQuality", txQuality}, {"rxQuality", rxQuality}});
}

void EngineEventForwarder::onIntraRequestReceived() {
  emitEvent("RtcEngineEventHandler_onIntraRequestReceived", noArguments());
}

// UplinkNetworkInfo here and DownlinkNetworkInfo in the next callback are different types under
// the same key, "info". The argument's type selects the conversion at compile time, and the type
// is not written by this method, so a sink must choose its reader by event name.
void EngineEventForwarder::onUplinkNetworkInfoUpdated(const UplinkNetworkInfo& info) {
  emitEvent("RtcEngineEventHandler_onUplinkNetworkInfoUpdated", {{"info", recordJson(info)}});
}

void EngineEventForwarder::onDownlinkNetworkInfoUpdated(const DownlinkNetworkInfo& info) {
  emitEvent("RtcEngineEventHandler_onDownlinkNetworkInfoUpdated", {{"info", recordJson(info)}});
}

void EngineEventForwarder::onLastmileQuality(int32_t quality) {
  emitEvent("RtcEngineEventHandler_onLastmileQuality", {{"quality", quality}});
}

void EngineEventForwarder::onFirstLocalVideoFrame(int32_t source, int32_t width, int32_t height,
                                                  int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstLocalVideoFrame",
            {{"source", source}, {"width", width}, {"height", height}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onFirstLocalVideoFramePublished(int32_t source, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstLocalVideoFramePublished",
            {{"source", source}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onFirstRemoteVideoDecoded(uint32_t uid, int32_t width, int32_t height,
                                                     int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstRemoteVideoDecoded",
            {{"uid", uid}, {"width", width}, {"height", height}, {"elapsed", elapsed}});
}

// Width and height are forwarded as they came, without being swapped for the rotation: 640 by 360
// with rotation 90 arrives as width 640, height 360 and rotation 90. Any turning of the picture's
// size is left to the sink.
void EngineEventForwarder::onVideoSizeChanged(int32_t sourceType, uint32_t uid, int32_t width, int32_t height,
                                              int32_t rotation) {
  emitEvent("RtcEngineEventHandler_onVideoSizeChanged", {{"sourceType", sourceType},
                                                         {"uid", uid},
                                                         {"width", width},
                                                         {"height", height},
                                                         {"rotation", rotation}});
}

// The last key is "error" here but "errorCode" in the overload that takes a connection, which has
// no source either. The keys are literals that follow each signature, and the compiler does not
// compare them with the parameter names.
void EngineEventForwarder::onLocalVideoStateChanged(int32_t source, int32_t state, int32_t error) {
  emitEvent("RtcEngineEventHandler_onLocalVideoStateChanged",
            {{"source", source}, {"state", state}, {"error", error}});
}

void EngineEventForwarder::onRemoteVideoStateChanged(uint32_t uid, int32_t state, int32_t reason,
                                                     int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onRemoteVideoStateChanged",
            {{"uid", uid}, {"state", state}, {"reason", reason}, {"elapsed", elapsed}});
}

// The user is under "userId" here, while onFirstRemoteVideoDecoded, whose other keys are the same,
// uses "uid". onUserMuteVideo and onUserMuteAudio differ in the same way. A sink that reads one
// key for both events of such a pair misses the user in one of them.
void EngineEventForwarder::onFirstRemoteVideoFrame(uint32_t userId, int32_t width, int32_t height,
                                                   int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstRemoteVideoFrame",
            {{"userId", userId}, {"width", width}, {"height", height}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onUserJoined(uint32_t uid, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onUserJoined", {{"uid", uid}, {"elapsed", elapsed}});
}

// uid stays unsigned on its way into JSON. An id of 4000000000 is written as just that; passed
// through an int32_t it would turn into -294967296 and no longer match the id in other events.
void EngineEventForwarder::onUserOffline(uint32_t uid, int32_t reason) {
  emitEvent("RtcEngineEventHandler_onUserOffline", {{"uid", uid}, {"reason", reason}});
}

// muted is a C++ bool and is written as true or false, not as 1 or 0, so a sink must read it as a
// JSON boolean.
void EngineEventForwarder::onUserMuteAudio(uint32_t uid, bool muted) {
  emitEvent("RtcEngineEventHandler_onUserMuteAudio", {{"uid", uid}, {"muted", muted}});
}

void EngineEventForwarder::onUserMuteVideo(uint32_t userId, bool muted) {
  emitEvent("RtcEngineEventHandler_onUserMuteVideo", {{"userId", userId}, {"muted", muted}});
}

void EngineEventForwarder::onUserEnableVideo(uint32_t uid, bool enabled) {
  emitEvent("RtcEngineEventHandler_onUserEnableVideo", {{"uid", uid}, {"enabled", enabled}});
}

void EngineEventForwarder::onUserStateChanged(uint32_t uid, uint32_t state) {
  emitEvent("RtcEngineEventHandler_onUserStateChanged", {{"uid", uid}, {"state", state}});
}

void EngineEventForwarder::onUserEnableLocalVideo(uint32_t uid, bool enabled) {
  emitEvent("RtcEngineEventHandler_onUserEnableLocalVideo", {{"uid", uid}, {"enabled", enabled}});
}

void EngineEventForwarder::onLocalAudioStats(const LocalAudioStats& stats) {
  emitEvent("RtcEngineEventHandler_onLocalAudioStats", {{"stats", recordJson(stats)}});
}

void EngineEventForwarder::onRemoteAudioStats(const RemoteAudioStats& stats) {
  emitEvent("RtcEngineEventHandler_onRemoteAudioStats", {{"stats", recordJson(stats)}});
}

// Of the four engine-wide stats events for local and remote audio and video, this is the one that
// names a source beside the record; the other three send "stats" alone.
void EngineEventForwarder::onLocalVideoStats(int32_t source, const LocalVideoStats& stats) {
  emitEvent("RtcEngineEventHandler_onLocalVideoStats", {{"source", source}, {"stats", recordJson(stats)}});
}

void EngineEventForwarder::onRemoteVideoStats(const RemoteVideoStats& stats) {
  emitEvent("RtcEngineEventHandler_onRemoteVideoStats", {{"stats", recordJson(stats)}});
}

void EngineEventForwarder::onCameraReady() {
  emitEvent("RtcEngineEventHandler_onCameraReady", noArguments());
}

void EngineEventForwarder::onCameraFocusAreaChanged(int32_t x, int32_t y, int32_t width, int32_t height) {
  emitEvent("RtcEngineEventHandler_onCameraFocusAreaChanged",
            {{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

void EngineEventForwarder::onCameraExposureAreaChanged(int32_t x, int32_t y, int32_t width, int32_t height) {
  emitEvent("RtcEngineEventHandler_onCameraExposureAreaChanged",
            {{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

void EngineEventForwarder::onVideoStopped() {
  emitEvent("RtcEngineEventHandler_onVideoStopped", noArguments());
}

void EngineEventForwarder::onAudioMixingStateChanged(int32_t state, int32_t reason) {
  emitEvent("RtcEngineEventHandler_onAudioMixingStateChanged", {{"state", state}, {"reason", reason}});
}

void EngineEventForwarder::onRhythmPlayerStateChanged(int32_t state, int32_t errorCode) {
  emitEvent("RtcEngineEventHandler_onRhythmPlayerStateChanged", {{"state", state}, {"errorCode", errorCode}});
}

// The empty object names no channel or user. Where several connections exist, the overload taking
// an RtcConnection is the one whose event says which of them was lost.
void EngineEventForwarder::onConnectionLost() {
  emitEvent("RtcEngineEventHandler_onConnectionLost", noArguments());
}

void EngineEventForwarder::onConnectionInterrupted() {
  emitEvent("RtcEngineEventHandler_onConnectionInterrupted", noArguments());
}

void EngineEventForwarder::onConnectionBanned() {
  emitEvent("RtcEngineEventHandler_onConnectionBanned", noArguments());
}

// data is a run of bytes with a length, not a text: it may hold zeros, at which textJson would
// stop, so it goes through bufferJson. That keeps the full size but at most the first 8 bytes. A
// 20-byte message gives a length of 20 and a head of 8 numbers, and the other 12 bytes do not
// reach the sink. The bytes FF 00 01 give {"head":[255,0,1],"length":3}, since they are read as
// unsigned.
void EngineEventForwarder::onStreamMessage(uint32_t userId, int32_t streamId, const char* data,
                                           uint64_t length, uint64_t sentTs) {
  emitEvent("RtcEngineEventHandler_onStreamMessage", {{"userId", userId},
                                                      {"streamId", streamId},
                                                      {"data", bufferJson(data, length)},
                                                      {"length", length},
                                                      {"sentTs", sentTs}});
}

void EngineEventForwarder::onStreamMessageError(uint32_t userId, int32_t streamId, int32_t code,
                                                int32_t missed, int32_t cached) {
  emitEvent(
      "RtcEngineEventHandler_onStreamMessageError",
      {{"userId", userId}, {"streamId", streamId}, {"code", code}, {"missed", missed}, {"cached", cached}});
}

void EngineEventForwarder::onRequestToken() {
  emitEvent("RtcEngineEventHandler_onRequestToken", noArguments());
}

void EngineEventForwarder::onTokenPrivilegeWillExpire(const char* token) {
  emitEvent("RtcEngineEventHandler_onTokenPrivilegeWillExpire", {{"token", textJson(token)}});
}

void EngineEventForwarder::onLicenseValidationFailure(int32_t error) {
  emitEvent("RtcEngineEventHandler_onLicenseValidationFailure", {{"error", error}});
}

void EngineEventForwarder::onFirstLocalAudioFramePublished(int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstLocalAudioFramePublished", {{"elapsed", elapsed}});
}

void EngineEventForwarder::onFirstRemoteAudioFrame(uint32_t uid, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstRemoteAudioFrame", {{"uid", uid}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onFirstRemoteAudioDecoded(uint32_t uid, int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onFirstRemoteAudioDecoded", {{"uid", uid}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onLocalAudioStateChanged(int32_t state, int32_t error) {
  emitEvent("RtcEngineEventHandler_onLocalAudioStateChanged", {{"state", state}, {"error", error}});
}

void EngineEventForwarder::onRemoteAudioStateChanged(uint32_t uid, int32_t state, int32_t reason,
                                                     int32_t elapsed) {
  emitEvent("RtcEngineEventHandler_onRemoteAudioStateChanged",
            {{"uid", uid}, {"state", state}, {"reason", reason}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onActiveSpeaker(uint32_t userId) {
  emitEvent("RtcEngineEventHandler_onActiveSpeaker", {{"userId", userId}});
}

void EngineEventForwarder::onContentInspectResult(int32_t result) {
  emitEvent("RtcEngineEventHandler_onContentInspectResult", {{"result", result}});
}

// Sent whatever errCode holds, with no branch on it, so a sink should look at errCode before it
// relies on filePath, width or height, and must expect that the path can be null.
void EngineEventForwarder::onSnapshotTaken(uint32_t uid, const char* filePath, int32_t width, int32_t height,
                                           int32_t errCode) {
  emitEvent("RtcEngineEventHandler_onSnapshotTaken", {{"uid", uid},
                                                      {"filePath", textJson(filePath)},
                                                      {"width", width},
                                                      {"height", height},
                                                      {"errCode", errCode}});
}

// newRoleOptions comes by reference, so there is always a record to convert. It is nested under
// its own key instead of being spread beside oldRole and newRole.
void EngineEventForwarder::onClientRoleChanged(int32_t oldRole, int32_t newRole,
                                               const ClientRoleOptions& newRoleOptions) {
  emitEvent("RtcEngineEventHandler_onClientRoleChanged",
            {{"oldRole", oldRole}, {"newRole", newRole}, {"newRoleOptions", recordJson(newRoleOptions)}});
}

void EngineEventForwarder::onClientRoleChangeFailed(int32_t reason, int32_t currentRole) {
  emitEvent("RtcEngineEventHandler_onClientRoleChangeFailed",
            {{"reason", reason}, {"currentRole", currentRole}});
}

void EngineEventForwarder::onAudioDeviceVolumeChanged(int32_t deviceType, int32_t volume, bool muted) {
  emitEvent("RtcEngineEventHandler_onAudioDeviceVolumeChanged",
            {{"deviceType", deviceType}, {"volume", volume}, {"muted", muted}});
}

void EngineEventForwarder::onRtmpStreamingStateChanged(const char* url, int32_t state, int32_t errCode) {
  emitEvent("RtcEngineEventHandler_onRtmpStreamingStateChanged",
            {{"url", textJson(url)}, {"state", state}, {"errCode", errCode}});
}

void EngineEventForwarder::onRtmpStreamingEvent(const char* url, int32_t eventCode) {
  emitEvent("RtcEngineEventHandler_onRtmpStreamingEvent", {{"url", textJson(url)}, {"eventCode", eventCode}});
}

void EngineEventForwarder::onTranscodingUpdated() {
  emitEvent("RtcEngineEventHandler_onTranscodingUpdated", noArguments());
}

void EngineEventForwarder::onAudioRoutingChanged(int32_t deviceType, int32_t routing) {
  // The name ends in 2 because two engine-wide overloads share this callback name. Without the
  // suffix both would be sent as RtcEngineEventHandler_onAudioRoutingChanged, and a sink could
  // tell them apart only by whether deviceType is present. The one-argument form keeps the plain
  // name.
  emitEvent("RtcEngineEventHandler_onAudioRoutingChanged2",
            {{"deviceType", deviceType}, {"routing", routing}});
}

void EngineEventForwarder::onAudioRoutingChanged(int32_t routing) {
  emitEvent("RtcEngineEventHandler_onAudioRoutingChanged", {{"routing", routing}});
}

// "code" is also the key in onChannelMediaRelayEvent, so a sink must read the number together with
// the event name.
void EngineEventForwarder::onChannelMediaRelayStateChanged(int32_t state, int32_t code) {
  emitEvent("RtcEngineEventHandler_onChannelMediaRelayStateChanged", {{"state", state}, {"code", code}});
}

void EngineEventForwarder::onChannelMediaRelayEvent(int32_t code) {
  emitEvent("RtcEngineEventHandler_onChannelMediaRelayEvent", {{"code", code}});
}

void EngineEventForwarder::onLocalPublishFallbackToAudioOnly(bool isFallbackOrRecover) {
  emitEvent("RtcEngineEventHandler_onLocalPublishFallbackToAudioOnly",
            {{"isFallbackOrRecover", isFallbackOrRecover}});
}

void EngineEventForwarder::onRemoteSubscribeFallbackToAudioOnly(uint32_t uid, bool isFallbackOrRecover) {
  emitEvent("RtcEngineEventHandler_onRemoteSubscribeFallbackToAudioOnly",
            {{"uid", uid}, {"isFallbackOrRecover", isFallbackOrRecover}});
}

void EngineEventForwarder::onRemoteAudioTransportStats(uint32_t uid, uint16_t delay, uint16_t lost,
                                                       uint16_t rxKBitRate) {
  emitEvent("RtcEngineEventHandler_onRemoteAudioTransportStats",
            {{"uid", uid}, {"delay", delay}, {"lost", lost}, {"rxKBitRate", rxKBitRate}});
}

void EngineEventForwarder::onRemoteVideoTransportStats(uint32_t uid, uint16_t delay, uint16_t lost,
                                                       uint16_t rxKBitRate) {
  emitEvent("RtcEngineEventHandler_onRemoteVideoTransportStats",
            {{"uid", uid}, {"delay", delay}, {"lost", lost}, {"rxKBitRate", rxKBitRate}});
}

void EngineEventForwarder::onConnectionStateChanged(int32_t state, int32_t reason) {
  emitEvent("RtcEngineEventHandler_onConnectionStateChanged", {{"state", state}, {"reason", reason}});
}

void EngineEventForwarder::onWlAccMessage(int32_t reason, int32_t action, const char* wlAccMsg) {
  emitEvent("RtcEngineEventHandler_onWlAccMessage",
            {{"reason", reason}, {"action", action}, {"wlAccMsg", textJson(wlAccMsg)}});
}

// Both records have the same type and are told apart only by their keys. Exchanging the two
// variables would still compile, and the sink would then take averages for current values.
void EngineEventForwarder::onWlAccStats(WlAccStats currentStats, WlAccStats averageStats) {
  emitEvent("RtcEngineEventHandler_onWlAccStats",
            {{"currentStats", recordJson(currentStats)}, {"averageStats", recordJson(averageStats)}});
}

void EngineEventForwarder::onNetworkTypeChanged(int32_t type) {
  emitEvent("RtcEngineEventHandler_onNetworkTypeChanged", {{"type", type}});
}

void EngineEventForwarder::onEncryptionError(int32_t errorType) {
  emitEvent("RtcEngineEventHandler_onEncryptionError", {{"errorType", errorType}});
}

void EngineEventForwarder::onPermissionError(int32_t permissionType) {
  emitEvent("RtcEngineEventHandler_onPermissionError", {{"permissionType", permissionType}});
}

void EngineEventForwarder::onLocalUserRegistered(uint32_t uid, const char* userAccount) {
  emitEvent("RtcEngineEventHandler_onLocalUserRegistered",
            {{"uid", uid}, {"userAccount", textJson(userAccount)}});
}

void EngineEventForwarder::onUserInfoUpdated(uint32_t uid, const UserInfo& info) {
  emitEvent("RtcEngineEventHandler_onUserInfoUpdated", {{"uid", uid}, {"info", recordJson(info)}});
}

void EngineEventForwarder::onUploadLogResult(const char* requestId, bool success, int32_t reason) {
  emitEvent("RtcEngineEventHandler_onUploadLogResult",
            {{"requestId", textJson(requestId)}, {"success", success}, {"reason", reason}});
}

// The old state and the time since the last change are taken from the engine's call. This class
// remembers no earlier state, so a sink can read a transition from this one event.
void EngineEventForwarder::onAudioSubscribeStateChanged(const char* channel, uint32_t uid, int32_t oldState,
                                                        int32_t newState, int32_t elapseSinceLastState) {
  emitEvent("RtcEngineEventHandler_onAudioSubscribeStateChanged",
            {{"channel", textJson(channel)},
             {"uid", uid},
             {"oldState", oldState},
             {"newState", newState},
             {"elapseSinceLastState", elapseSinceLastState}});
}

void EngineEventForwarder::onVideoSubscribeStateChanged(const char* channel, uint32_t uid, int32_t oldState,
                                                        int32_t newState, int32_t elapseSinceLastState) {
  emitEvent("RtcEngineEventHandler_onVideoSubscribeStateChanged",
            {{"channel", textJson(channel)},
             {"uid", uid},
             {"oldState", oldState},
             {"newState", newState},
             {"elapseSinceLastState", elapseSinceLastState}});
}

// Has no uid, unlike the two subscribe events. The video form that follows adds a source, so the
// publish events need separate readers as well.
void EngineEventForwarder::onAudioPublishStateChanged(const char* channel, int32_t oldState, int32_t newState,
                                                      int32_t elapseSinceLastState) {
  emitEvent("RtcEngineEventHandler_onAudioPublishStateChanged",
            {{"channel", textJson(channel)},
             {"oldState", oldState},
             {"newState", newState},
             {"elapseSinceLastState", elapseSinceLastState}});
}

void EngineEventForwarder::onVideoPublishStateChanged(int32_t source, const char* channel, int32_t oldState,
                                                      int32_t newState, int32_t elapseSinceLastState) {
  emitEvent("RtcEngineEventHandler_onVideoPublishStateChanged",
            {{"source", source},
             {"channel", textJson(channel)},
             {"oldState", oldState},
             {"newState", newState},
             {"elapseSinceLastState", elapseSinceLastState}});
}

// Each of the four texts may be null. key and value are data, not JSON structure: key "gain" with
// value "3" gives "key":"gain" and "value":"3", the value staying a string. If the value is itself
// JSON text, it is escaped inside that string, and a sink must parse it a second time.
void EngineEventForwarder::onExtensionEvent(const char* provider, const char* extension, const char* key,
                                            const char* value) {
  emitEvent("RtcEngineEventHandler_onExtensionEvent", {{"provider", textJson(provider)},
                                                       {"extension", textJson(extension)},
                                                       {"key", textJson(key)},
                                                       {"value", textJson(value)}});
}

void EngineEventForwarder::onExtensionStarted(const char* provider, const char* extension) {
  emitEvent("RtcEngineEventHandler_onExtensionStarted",
            {{"provider", textJson(provider)}, {"extension", textJson(extension)}});
}

void EngineEventForwarder::onExtensionStopped(const char* provider, const char* extension) {
  emitEvent("RtcEngineEventHandler_onExtensionStopped",
            {{"provider", textJson(provider)}, {"extension", textJson(extension)}});
}

// The explaining text is under "message", whereas onError uses "msg". It may be null like the
// other texts, so error is the one value here that is sure to be a number.
void EngineEventForwarder::onExtensionError(const char* provider, const char* extension, int32_t error,
                                            const char* message) {
  emitEvent("RtcEngineEventHandler_onExtensionError", {{"provider", textJson(provider)},
                                                       {"extension", textJson(extension)},
                                                       {"error", error},
                                                       {"message", textJson(message)}});
}

void EngineEventForwarder::onUserAccountUpdated(uint32_t uid, const char* userAccount) {
  emitEvent("RtcEngineEventHandler_onUserAccountUpdated",
            {{"uid", uid}, {"userAccount", textJson(userAccount)}});
}

void EngineEventForwarder::onLocalVideoTranscoderError(const TranscodingVideoStream& stream, int32_t error) {
  emitEvent("RtcEngineEventHandler_onLocalVideoTranscoderError",
            {{"stream", recordJson(stream)}, {"error", error}});
}

// tracingInfo is converted whole, whatever currentEvent holds. No field is picked by that number
// here, so it is up to the sink to decide which of them matter for it.
void EngineEventForwarder::onVideoRenderingTracingResult(uint32_t uid, int32_t currentEvent,
                                                         const RenderingTracingInfo& tracingInfo) {
  emitEvent("RtcEngineEventHandler_onVideoRenderingTracingResult",
            {{"uid", uid}, {"currentEvent", currentEvent}, {"tracingInfo", recordJson(tracingInfo)}});
}

}  // namespace tevra_wrapper

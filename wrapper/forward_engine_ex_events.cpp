// The connection-scoped callbacks of the stand-in's engine event handler, and the factory of its one
// instance.
#include "wrapper/event_sink.h"
#include "wrapper/forward_engine_events.h"
#include "wrapper/forwarders.h"
#include "wrapper/record_json.h"

namespace tevra_wrapper {

// Forwards the overloads that take an RtcConnection and hands out the single handler object. Their
// events carry the prefix RtcEngineEventHandlerEx_ and hold the connection as a nested record
// under "connection". The other keys follow each overload's own parameter names, which differ in
// places from the engine-wide ones, so one reader does not fit both prefixes. Arguments are
// converted to JSON first, then emitEvent runs the sink before the callback returns.
// engineEventForwarder makes the object on its first call and returns the same one afterwards.
void EngineEventForwarder::onJoinChannelSuccess(const RtcConnection& connection, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onJoinChannelSuccess",
            {{"connection", recordJson(connection)}, {"elapsed", elapsed}});
}

// The channel and uid that the engine-wide event sends under keys of their own have no such keys
// here; what identifies the call is the record under "connection".
void EngineEventForwarder::onRejoinChannelSuccess(const RtcConnection& connection, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onRejoinChannelSuccess",
            {{"connection", recordJson(connection)}, {"elapsed", elapsed}});
}

// The user is under "remoteUid" here and under "uid" in the engine-wide event, so a reader shared
// by both prefixes has to map the one to the other.
void EngineEventForwarder::onAudioQuality(const RtcConnection& connection, uint32_t remoteUid,
                                          int32_t quality, uint16_t delay, uint16_t lost) {
  emitEvent("RtcEngineEventHandlerEx_onAudioQuality", {{"connection", recordJson(connection)},
                                                       {"remoteUid", remoteUid},
                                                       {"quality", quality},
                                                       {"delay", delay},
                                                       {"lost", lost}});
}

// Uses both converters: recordJson for the one connection, recordsJson for the run of speakers.
// The latter gets the pointer together with speakerNumber, the only word on how many records
// follow, so the count must be the one that came with the pointer.
void EngineEventForwarder::onAudioVolumeIndication(const RtcConnection& connection,
                                                   const AudioVolumeInfo* speakers, uint32_t speakerNumber,
                                                   int32_t totalVolume) {
  emitEvent("RtcEngineEventHandlerEx_onAudioVolumeIndication",
            {{"connection", recordJson(connection)},
             {"speakers", recordsJson(speakers, speakerNumber)},
             {"speakerNumber", speakerNumber},
             {"totalVolume", totalVolume}});
}

// The two records sit side by side as nested values. Merged into one flat object, fields with the
// same name in both would collide and one of them would be lost.
void EngineEventForwarder::onLeaveChannel(const RtcConnection& connection, const RtcStats& stats) {
  emitEvent("RtcEngineEventHandlerEx_onLeaveChannel",
            {{"connection", recordJson(connection)}, {"stats", recordJson(stats)}});
}

void EngineEventForwarder::onRtcStats(const RtcConnection& connection, const RtcStats& stats) {
  emitEvent("RtcEngineEventHandlerEx_onRtcStats",
            {{"connection", recordJson(connection)}, {"stats", recordJson(stats)}});
}

void EngineEventForwarder::onNetworkQuality(const RtcConnection& connection, uint32_t remoteUid,
                                            int32_t txQuality, int32_t rxQuality) {
  emitEvent("RtcEngineEventHandlerEx_onNetworkQuality", {{"connection", recordJson(connection)},
                                                         {"remoteUid", remoteUid},
                                                         {"txQuality", txQuality},
                                                         {"rxQuality", rxQuality}});
}

// The engine-wide form sends an empty object, but here there is a connection to report, so the
// event has one pair and noArguments is not needed.
void EngineEventForwarder::onIntraRequestReceived(const RtcConnection& connection) {
  emitEvent("RtcEngineEventHandlerEx_onIntraRequestReceived", {{"connection", recordJson(connection)}});
}

// The engine-wide event also sends a source. This overload receives none, so a sink cannot tell
// from the keys here which local source the frame came from.
void EngineEventForwarder::onFirstLocalVideoFramePublished(const RtcConnection& connection, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onFirstLocalVideoFramePublished",
            {{"connection", recordJson(connection)}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onFirstRemoteVideoDecoded(const RtcConnection& connection, uint32_t remoteUid,
                                                     int32_t width, int32_t height, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onFirstRemoteVideoDecoded", {{"connection", recordJson(connection)},
                                                                  {"remoteUid", remoteUid},
                                                                  {"width", width},
                                                                  {"height", height},
                                                                  {"elapsed", elapsed}});
}

// sourceType is present in this overload too, whereas onLocalVideoStateChanged loses its source
// when it takes a connection. Width, height and rotation are again sent unadjusted.
void EngineEventForwarder::onVideoSizeChanged(const RtcConnection& connection, int32_t sourceType,
                                              uint32_t uid, int32_t width, int32_t height, int32_t rotation) {
  emitEvent("RtcEngineEventHandlerEx_onVideoSizeChanged", {{"connection", recordJson(connection)},
                                                           {"sourceType", sourceType},
                                                           {"uid", uid},
                                                           {"width", width},
                                                           {"height", height},
                                                           {"rotation", rotation}});
}

// The number is under "errorCode" here but under "error" in the engine-wide event; a sink that
// looks for "error" in this event finds no such key.
void EngineEventForwarder::onLocalVideoStateChanged(const RtcConnection& connection, int32_t state,
                                                    int32_t errorCode) {
  emitEvent("RtcEngineEventHandlerEx_onLocalVideoStateChanged",
            {{"connection", recordJson(connection)}, {"state", state}, {"errorCode", errorCode}});
}

// state, reason and elapsed are all int32_t, so the compiler cannot catch a mix-up between them.
// With state 2 and reason 5 the object must read "state":2 and "reason":5. When this pattern is
// copied for a new callback, each key has to be checked against its variable by eye.
void EngineEventForwarder::onRemoteVideoStateChanged(const RtcConnection& connection, uint32_t remoteUid,
                                                     int32_t state, int32_t reason, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onRemoteVideoStateChanged", {{"connection", recordJson(connection)},
                                                                  {"remoteUid", remoteUid},
                                                                  {"state", state},
                                                                  {"reason", reason},
                                                                  {"elapsed", elapsed}});
}

// Has the same keys as onFirstRemoteVideoDecoded in this half, "remoteUid" included. The
// engine-wide pair is less even, with "userId" in one and "uid" in the other.
void EngineEventForwarder::onFirstRemoteVideoFrame(const RtcConnection& connection, uint32_t remoteUid,
                                                   int32_t width, int32_t height, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onFirstRemoteVideoFrame", {{"connection", recordJson(connection)},
                                                                {"remoteUid", remoteUid},
                                                                {"width", width},
                                                                {"height", height},
                                                                {"elapsed", elapsed}});
}

void EngineEventForwarder::onUserJoined(const RtcConnection& connection, uint32_t remoteUid,
                                        int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onUserJoined",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"elapsed", elapsed}});
}

// Carries a reason but no elapsed, unlike onUserJoined. A sink that needs the time of leaving can
// take it on arrival, since it is called directly from within this callback and not through a
// queue.
void EngineEventForwarder::onUserOffline(const RtcConnection& connection, uint32_t remoteUid,
                                         int32_t reason) {
  emitEvent("RtcEngineEventHandlerEx_onUserOffline",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"reason", reason}});
}

void EngineEventForwarder::onUserMuteAudio(const RtcConnection& connection, uint32_t remoteUid, bool muted) {
  emitEvent("RtcEngineEventHandlerEx_onUserMuteAudio",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"muted", muted}});
}

void EngineEventForwarder::onUserMuteVideo(const RtcConnection& connection, uint32_t remoteUid, bool muted) {
  emitEvent("RtcEngineEventHandlerEx_onUserMuteVideo",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"muted", muted}});
}

void EngineEventForwarder::onUserEnableVideo(const RtcConnection& connection, uint32_t remoteUid,
                                             bool enabled) {
  emitEvent("RtcEngineEventHandlerEx_onUserEnableVideo",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"enabled", enabled}});
}

void EngineEventForwarder::onUserEnableLocalVideo(const RtcConnection& connection, uint32_t remoteUid,
                                                  bool enabled) {
  emitEvent("RtcEngineEventHandlerEx_onUserEnableLocalVideo",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"enabled", enabled}});
}

void EngineEventForwarder::onUserStateChanged(const RtcConnection& connection, uint32_t remoteUid,
                                              uint32_t state) {
  emitEvent("RtcEngineEventHandlerEx_onUserStateChanged",
            {{"connection", recordJson(connection)}, {"remoteUid", remoteUid}, {"state", state}});
}

// This event and the next three send four different record types under the same key, "stats".
// These methods add no type name, so the event name is what tells a sink which fields to expect.
void EngineEventForwarder::onLocalAudioStats(const RtcConnection& connection, const LocalAudioStats& stats) {
  emitEvent("RtcEngineEventHandlerEx_onLocalAudioStats",
            {{"connection", recordJson(connection)}, {"stats", recordJson(stats)}});
}

void EngineEventForwarder::onRemoteAudioStats(const RtcConnection& connection,
                                              const RemoteAudioStats& stats) {
  emitEvent("RtcEngineEventHandlerEx_onRemoteAudioStats",
            {{"connection", recordJson(connection)}, {"stats", recordJson(stats)}});
}

// Has no source key, though the engine-wide event sends one beside the record. A sink that sorts
// local video statistics by that key can do so for the engine-wide event alone.
void EngineEventForwarder::onLocalVideoStats(const RtcConnection& connection, const LocalVideoStats& stats) {
  emitEvent("RtcEngineEventHandlerEx_onLocalVideoStats",
            {{"connection", recordJson(connection)}, {"stats", recordJson(stats)}});
}

void EngineEventForwarder::onRemoteVideoStats(const RtcConnection& connection,
                                              const RemoteVideoStats& stats) {
  emitEvent("RtcEngineEventHandlerEx_onRemoteVideoStats",
            {{"connection", recordJson(connection)}, {"stats", recordJson(stats)}});
}

// Says which connection was lost, where the engine-wide event has an empty object. The connection
// is converted before the sink runs, so a sink that copies the text may go on using it after the
// engine has dropped the connection.
void EngineEventForwarder::onConnectionLost(const RtcConnection& connection) {
  emitEvent("RtcEngineEventHandlerEx_onConnectionLost", {{"connection", recordJson(connection)}});
}

void EngineEventForwarder::onConnectionInterrupted(const RtcConnection& connection) {
  emitEvent("RtcEngineEventHandlerEx_onConnectionInterrupted", {{"connection", recordJson(connection)}});
}

void EngineEventForwarder::onConnectionBanned(const RtcConnection& connection) {
  emitEvent("RtcEngineEventHandlerEx_onConnectionBanned", {{"connection", recordJson(connection)}});
}

// The message is not sent whole: bufferJson keeps its size and up to 8 leading bytes as numbers
// from 0 to 255. The bytes 72, 105, 200 give a head of [72,105,200]; a message of 1000 bytes gives
// a head of 8 numbers and a length of 1000. A null data gives an empty head, but still the length
// that was passed in.
void EngineEventForwarder::onStreamMessage(const RtcConnection& connection, uint32_t remoteUid,
                                           int32_t streamId, const char* data, uint64_t length,
                                           uint64_t sentTs) {
  // length and sentTs are unsigned 64-bit values and are written with all their digits. A sink
  // whose JSON reader holds numbers as doubles can count on exact values only up to
  // 9007199254740992, which is 2 to the power of 53.
  emitEvent("RtcEngineEventHandlerEx_onStreamMessage", {{"connection", recordJson(connection)},
                                                        {"remoteUid", remoteUid},
                                                        {"streamId", streamId},
                                                        {"data", bufferJson(data, length)},
                                                        {"length", length},
                                                        {"sentTs", sentTs}});
}

// streamId, code, missed and cached are four int32_t in a row, so a wrong order in the call or in
// the object would go unnoticed by the compiler; the keys alone give the numbers their sense.
void EngineEventForwarder::onStreamMessageError(const RtcConnection& connection, uint32_t remoteUid,
                                                int32_t streamId, int32_t code, int32_t missed,
                                                int32_t cached) {
  emitEvent("RtcEngineEventHandlerEx_onStreamMessageError", {{"connection", recordJson(connection)},
                                                             {"remoteUid", remoteUid},
                                                             {"streamId", streamId},
                                                             {"code", code},
                                                             {"missed", missed},
                                                             {"cached", cached}});
}

// The event gives the engine no answer, since emitEvent returns nothing and so does this callback.
// A sink that wants to supply a token has to do it through a separate call, using the connection
// record to know where it belongs.
void EngineEventForwarder::onRequestToken(const RtcConnection& connection) {
  emitEvent("RtcEngineEventHandlerEx_onRequestToken", {{"connection", recordJson(connection)}});
}

void EngineEventForwarder::onTokenPrivilegeWillExpire(const RtcConnection& connection, const char* token) {
  emitEvent("RtcEngineEventHandlerEx_onTokenPrivilegeWillExpire",
            {{"connection", recordJson(connection)}, {"token", textJson(token)}});
}

// The number that the engine-wide event has under "error" is under "reason" here.
void EngineEventForwarder::onLicenseValidationFailure(const RtcConnection& connection, int32_t reason) {
  emitEvent("RtcEngineEventHandlerEx_onLicenseValidationFailure",
            {{"connection", recordJson(connection)}, {"reason", reason}});
}

void EngineEventForwarder::onFirstLocalAudioFramePublished(const RtcConnection& connection, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onFirstLocalAudioFramePublished",
            {{"connection", recordJson(connection)}, {"elapsed", elapsed}});
}

// Keyed by "userId", while the next event has "uid" and onFirstRemoteVideoFrame has "remoteUid".
// The engine-wide event for this same callback uses "uid", so neither half can be guessed from the
// other.
void EngineEventForwarder::onFirstRemoteAudioFrame(const RtcConnection& connection, uint32_t userId,
                                                   int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onFirstRemoteAudioFrame",
            {{"connection", recordJson(connection)}, {"userId", userId}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onFirstRemoteAudioDecoded(const RtcConnection& connection, uint32_t uid,
                                                     int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onFirstRemoteAudioDecoded",
            {{"connection", recordJson(connection)}, {"uid", uid}, {"elapsed", elapsed}});
}

void EngineEventForwarder::onLocalAudioStateChanged(const RtcConnection& connection, int32_t state,
                                                    int32_t error) {
  emitEvent("RtcEngineEventHandlerEx_onLocalAudioStateChanged",
            {{"connection", recordJson(connection)}, {"state", state}, {"error", error}});
}

void EngineEventForwarder::onRemoteAudioStateChanged(const RtcConnection& connection, uint32_t remoteUid,
                                                     int32_t state, int32_t reason, int32_t elapsed) {
  emitEvent("RtcEngineEventHandlerEx_onRemoteAudioStateChanged", {{"connection", recordJson(connection)},
                                                                  {"remoteUid", remoteUid},
                                                                  {"state", state},
                                                                  {"reason", reason},
                                                                  {"elapsed", elapsed}});
}

// The reverse of the engine-wide event: "uid" here, "userId" there.
void EngineEventForwarder::onActiveSpeaker(const RtcConnection& connection, uint32_t uid) {
  emitEvent("RtcEngineEventHandlerEx_onActiveSpeaker",
            {{"connection", recordJson(connection)}, {"uid", uid}});
}

// There is no key for the options of the old role, so a sink that wants to compare them must have
// kept them from an earlier event.
void EngineEventForwarder::onClientRoleChanged(const RtcConnection& connection, int32_t oldRole,
                                               int32_t newRole, const ClientRoleOptions& newRoleOptions) {
  emitEvent("RtcEngineEventHandlerEx_onClientRoleChanged", {{"connection", recordJson(connection)},
                                                            {"oldRole", oldRole},
                                                            {"newRole", newRole},
                                                            {"newRoleOptions", recordJson(newRoleOptions)}});
}

// currentRole comes with the engine's call and is not remembered here, so this event can be read
// by itself, without a preceding onClientRoleChanged.
void EngineEventForwarder::onClientRoleChangeFailed(const RtcConnection& connection, int32_t reason,
                                                    int32_t currentRole) {
  emitEvent("RtcEngineEventHandlerEx_onClientRoleChangeFailed",
            {{"connection", recordJson(connection)}, {"reason", reason}, {"currentRole", currentRole}});
}

// Differs from onRemoteVideoTransportStats only in its event name. When one of the two gets a new
// key, the other has to be looked at too, as they share no code that would keep them alike.
void EngineEventForwarder::onRemoteAudioTransportStats(const RtcConnection& connection, uint32_t remoteUid,
                                                       uint16_t delay, uint16_t lost, uint16_t rxKBitRate) {
  emitEvent("RtcEngineEventHandlerEx_onRemoteAudioTransportStats", {{"connection", recordJson(connection)},
                                                                    {"remoteUid", remoteUid},
                                                                    {"delay", delay},
                                                                    {"lost", lost},
                                                                    {"rxKBitRate", rxKBitRate}});
}

void EngineEventForwarder::onRemoteVideoTransportStats(const RtcConnection& connection, uint32_t remoteUid,
                                                       uint16_t delay, uint16_t lost, uint16_t rxKBitRate) {
  emitEvent("RtcEngineEventHandlerEx_onRemoteVideoTransportStats", {{"connection", recordJson(connection)},
                                                                    {"remoteUid", remoteUid},
                                                                    {"delay", delay},
                                                                    {"lost", lost},
                                                                    {"rxKBitRate", rxKBitRate}});
}

void EngineEventForwarder::onConnectionStateChanged(const RtcConnection& connection, int32_t state,
                                                    int32_t reason) {
  emitEvent("RtcEngineEventHandlerEx_onConnectionStateChanged",
            {{"connection", recordJson(connection)}, {"state", state}, {"reason", reason}});
}

// wlAccMsg must go through textJson. Put straight into the braces, the pointer would be used to
// build a string, which needs a non-null pointer; textJson checks for null first and yields a JSON
// null.
void EngineEventForwarder::onWlAccMessage(const RtcConnection& connection, int32_t reason, int32_t action,
                                          const char* wlAccMsg) {
  emitEvent("RtcEngineEventHandlerEx_onWlAccMessage", {{"connection", recordJson(connection)},
                                                       {"reason", reason},
                                                       {"action", action},
                                                       {"wlAccMsg", textJson(wlAccMsg)}});
}

void EngineEventForwarder::onWlAccStats(const RtcConnection& connection, WlAccStats currentStats,
                                        WlAccStats averageStats) {
  emitEvent("RtcEngineEventHandlerEx_onWlAccStats", {{"connection", recordJson(connection)},
                                                     {"currentStats", recordJson(currentStats)},
                                                     {"averageStats", recordJson(averageStats)}});
}

void EngineEventForwarder::onNetworkTypeChanged(const RtcConnection& connection, int32_t type) {
  emitEvent("RtcEngineEventHandlerEx_onNetworkTypeChanged",
            {{"connection", recordJson(connection)}, {"type", type}});
}

void EngineEventForwarder::onEncryptionError(const RtcConnection& connection, int32_t errorType) {
  emitEvent("RtcEngineEventHandlerEx_onEncryptionError",
            {{"connection", recordJson(connection)}, {"errorType", errorType}});
}

// reason is sent whether success is true or false, so its presence does not mean that the upload
// failed; a sink has to read success for that.
void EngineEventForwarder::onUploadLogResult(const RtcConnection& connection, const char* requestId,
                                             bool success, int32_t reason) {
  emitEvent("RtcEngineEventHandlerEx_onUploadLogResult", {{"connection", recordJson(connection)},
                                                          {"requestId", textJson(requestId)},
                                                          {"success", success},
                                                          {"reason", reason}});
}

void EngineEventForwarder::onUserAccountUpdated(const RtcConnection& connection, uint32_t remoteUid,
                                                const char* userAccount) {
  emitEvent("RtcEngineEventHandlerEx_onUserAccountUpdated", {{"connection", recordJson(connection)},
                                                             {"remoteUid", remoteUid},
                                                             {"userAccount", textJson(userAccount)}});
}

// Keyed by "uid" and not "remoteUid", as are onVideoSizeChanged, onFirstRemoteAudioDecoded,
// onActiveSpeaker and onVideoRenderingTracingResult in this half.
void EngineEventForwarder::onSnapshotTaken(const RtcConnection& connection, uint32_t uid,
                                           const char* filePath, int32_t width, int32_t height,
                                           int32_t errCode) {
  emitEvent("RtcEngineEventHandlerEx_onSnapshotTaken", {{"connection", recordJson(connection)},
                                                        {"uid", uid},
                                                        {"filePath", textJson(filePath)},
                                                        {"width", width},
                                                        {"height", height},
                                                        {"errCode", errCode}});
}

// currentEvent is a number from the engine and has nothing to do with the event name given to
// emitEvent. It stays beside the nested tracingInfo, so a sink can branch on it without opening
// the record.
void EngineEventForwarder::onVideoRenderingTracingResult(const RtcConnection& connection, uint32_t uid,
                                                         int32_t currentEvent,
                                                         const RenderingTracingInfo& tracingInfo) {
  emitEvent("RtcEngineEventHandlerEx_onVideoRenderingTracingResult",
            {{"connection", recordJson(connection)},
             {"uid", uid},
             {"currentEvent", currentEvent},
             {"tracingInfo", recordJson(tracingInfo)}});
}

// Returns the same object on every call. lasting makes it with new in a static local, whose
// initialisation the language runs once even if two threads arrive together. The object is not
// freed, so the pointer stays valid for the life of the process, and a caller must not delete it.
// The class declares no fields of its own, which lets callbacks on several threads use the one
// object without a lock here.
tevra::rtc::IRtcEngineEventHandlerEx* engineEventForwarder() {
  return &lasting<EngineEventForwarder>();
}

}  // namespace tevra_wrapper

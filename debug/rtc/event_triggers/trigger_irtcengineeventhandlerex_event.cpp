/*
 * Describes the connection-scoped callbacks of the engine event handler as a constant list, one
 * row per event with its slot and arguments, and runs events against it. The constructor calls
 * sharedTable, which on first use has addEvents turn the list into a table; later objects point at
 * that same table and add just their own observer pointer. Call then passes the table, the object,
 * the event name and the data to callTrigger, whose return value goes back to the caller
 * unchanged. A new event of the same kind needs a row in the list and no change to the methods.
 */
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.h"

#include <cstdint>

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

using Observer = IRtcEngineEventHandlerEx;

// Each connection-scoped callback overloads the engine-wide one of its name; of the two, only it is a member
// of Observer itself taking the connection first, so deduction picks it without restating its signature.
template <class... Args>
constexpr auto withConnection(void (Observer::*callback)(const RtcConnection&, Args...)) {
  // The pointer comes back unchanged, since the parameter type does the choosing. For
  // &Observer::onConnectionLost, Args is empty; for &Observer::onLeaveChannel it holds one type,
  // that of the stats. The pattern accepts only a non-const member function of Observer that
  // returns void and takes a const RtcConnection& first, so a callback of another shape stops the
  // build instead of registering the wrong overload.
  return callback;
}
// KEST_EVENT_NAMED takes the callback pointer as an argument of its own, which lets withConnection
// settle the overload here. The macro covers only the first pair of parentheses in a row: the
// second pair, with the argument descriptors, is applied to what the macro yields.
#define KEST_EX_EVENT(CALLBACK, SLOT) \
  KEST_EVENT_NAMED(CALLBACK, CALLBACK, withConnection(&Observer::CALLBACK), SLOT)

// Every row but the first opens with record("connection"), matching the RtcConnection that
// withConnection demands as first parameter; eventHandlerType has no such parameter and uses the
// plain KEST_EVENT. A descriptor can name two values: fakeTextBytes covers data and length, so the
// five descriptors of onStreamMessage stand for connection, remoteUid, streamId, data, length and
// sentTs. The list has to stay constexpr because it serves as a template argument below.
constexpr auto kEvents = declarationList(
    KEST_EVENT(eventHandlerType, 1)(),  // a query: the handler's answer is not the trigger's result
    KEST_EX_EVENT(onJoinChannelSuccess, 95)(record("connection"), arg("elapsed", kOne)),
    KEST_EX_EVENT(onRejoinChannelSuccess, 96)(record("connection"), arg("elapsed", kOne)),
    KEST_EX_EVENT(onAudioQuality, 97)(record("connection"), arg("remoteUid", kTen), arg("quality", kOne),
                                      arg("delay", kTen), arg("lost", kTen)),
    KEST_EX_EVENT(onAudioVolumeIndication, 98)(record("connection"), array("speakers", "speakerNumber"),
                                               arg("totalVolume", kOne)),
    KEST_EX_EVENT(onLeaveChannel, 99)(record("connection"), record("stats")),
    KEST_EX_EVENT(onRtcStats, 100)(record("connection"), record("stats")),
    KEST_EX_EVENT(onNetworkQuality, 101)(record("connection"), arg("remoteUid", kTen), arg("txQuality", kOne),
                                         arg("rxQuality", kOne)),
    KEST_EX_EVENT(onIntraRequestReceived, 102)(record("connection")),
    KEST_EX_EVENT(onFirstLocalVideoFramePublished, 103)(record("connection"), arg("elapsed", kOne)),
    KEST_EX_EVENT(onFirstRemoteVideoDecoded, 104)(record("connection"), arg("remoteUid", kTen),
                                                  arg("width", kOne), arg("height", kOne),
                                                  arg("elapsed", kOne)),
    KEST_EX_EVENT(onVideoSizeChanged, 105)(record("connection"), arg("sourceType", kPrimaryCameraSource),
                                           arg("uid", kTen), arg("width", kOne), arg("height", kOne),
                                           arg("rotation", kOne)),
    KEST_EX_EVENT(onLocalVideoStateChanged, 106)(record("connection"), arg("state", kStateIdle),
                                                 arg("errorCode", kErrorNone)),
    KEST_EX_EVENT(onRemoteVideoStateChanged, 107)(record("connection"), arg("remoteUid", kTen),
                                                  arg("state", kStateIdle), arg("reason", kReasonNone),
                                                  arg("elapsed", kOne)),
    KEST_EX_EVENT(onFirstRemoteVideoFrame, 108)(record("connection"), arg("remoteUid", kTen),
                                                arg("width", kOne), arg("height", kOne),
                                                arg("elapsed", kOne)),
    KEST_EX_EVENT(onUserJoined, 109)(record("connection"), arg("remoteUid", kTen), arg("elapsed", kOne)),
    KEST_EX_EVENT(onUserOffline, 110)(record("connection"), arg("remoteUid", kTen),
                                      arg("reason", kReasonNone)),
    KEST_EX_EVENT(onUserMuteAudio, 111)(record("connection"), arg("remoteUid", kTen), arg("muted", kTrue)),
    KEST_EX_EVENT(onUserMuteVideo, 112)(record("connection"), arg("remoteUid", kTen), arg("muted", kTrue)),
    KEST_EX_EVENT(onUserEnableVideo, 113)(record("connection"), arg("remoteUid", kTen),
                                          arg("enabled", kTrue)),
    KEST_EX_EVENT(onUserEnableLocalVideo, 114)(record("connection"), arg("remoteUid", kTen),
                                               arg("enabled", kTrue)),
    KEST_EX_EVENT(onUserStateChanged, 115)(record("connection"), arg("remoteUid", kTen), arg("state", kOne)),
    KEST_EX_EVENT(onLocalAudioStats, 116)(record("connection"), record("stats")),
    KEST_EX_EVENT(onRemoteAudioStats, 117)(record("connection"), record("stats")),
    KEST_EX_EVENT(onLocalVideoStats, 118)(record("connection"), record("stats")),
    KEST_EX_EVENT(onRemoteVideoStats, 119)(record("connection"), record("stats")),
    KEST_EX_EVENT(onConnectionLost, 120)(record("connection")),
    KEST_EX_EVENT(onConnectionInterrupted, 121)(record("connection")),
    KEST_EX_EVENT(onConnectionBanned, 122)(record("connection")),
    KEST_EX_EVENT(onStreamMessage, 123)(record("connection"), arg("remoteUid", kTen), arg("streamId", kOne),
                                        fakeTextBytes("data", "length", kFakeBufferBytes, kFakeBufferBytes),
                                        arg("sentTs", kOne)),
    KEST_EX_EVENT(onStreamMessageError, 124)(record("connection"), arg("remoteUid", kTen),
                                             arg("streamId", kOne), arg("code", kOne), arg("missed", kOne),
                                             arg("cached", kOne)),
    KEST_EX_EVENT(onRequestToken, 125)(record("connection")),
    KEST_EX_EVENT(onLicenseValidationFailure, 127)(record("connection"), arg("reason", kOne)),
    KEST_EX_EVENT(onTokenPrivilegeWillExpire, 126)(record("connection"), arg("token", kText)),
    KEST_EX_EVENT(onFirstLocalAudioFramePublished, 128)(record("connection"), arg("elapsed", kOne)),
    KEST_EX_EVENT(onFirstRemoteAudioFrame, 129)(record("connection"), arg("userId", kTen),
                                                arg("elapsed", kOne)),
    KEST_EX_EVENT(onFirstRemoteAudioDecoded, 130)(record("connection"), arg("uid", kTen),
                                                  arg("elapsed", kOne)),
    KEST_EX_EVENT(onLocalAudioStateChanged, 131)(record("connection"), arg("state", kStateIdle),
                                                 arg("error", kErrorNone)),
    KEST_EX_EVENT(onRemoteAudioStateChanged, 132)(record("connection"), arg("remoteUid", kTen),
                                                  arg("state", kStateIdle), arg("reason", kReasonNone),
                                                  arg("elapsed", kOne)),
    KEST_EX_EVENT(onActiveSpeaker, 133)(record("connection"), arg("uid", kTen)),
    KEST_EX_EVENT(onClientRoleChanged, 134)(record("connection"), arg("oldRole", kOne), arg("newRole", kOne),
                                            record("newRoleOptions")),
    KEST_EX_EVENT(onClientRoleChangeFailed, 135)(record("connection"), arg("reason", kOne),
                                                 arg("currentRole", kOne)),
    KEST_EX_EVENT(onRemoteAudioTransportStats, 136)(record("connection"), arg("remoteUid", kTen),
                                                    arg("delay", kTen), arg("lost", kTen),
                                                    arg("rxKBitRate", kTen)),
    KEST_EX_EVENT(onRemoteVideoTransportStats, 137)(record("connection"), arg("remoteUid", kTen),
                                                    arg("delay", kTen), arg("lost", kTen),
                                                    arg("rxKBitRate", kTen)),
    KEST_EX_EVENT(onConnectionStateChanged, 138)(record("connection"), arg("state", kOne),
                                                 arg("reason", kReasonNone)),
    KEST_EX_EVENT(onWlAccMessage, 139)(record("connection"), arg("reason", kReasonNone),
                                       arg("action", kWlAccActionNone), arg("wlAccMsg", kText)),
    KEST_EX_EVENT(onWlAccStats, 140)(record("connection"), record("currentStats"), record("averageStats")),
    KEST_EX_EVENT(onNetworkTypeChanged, 141)(record("connection"), arg("type", kNetworkTypeUnknown)),
    KEST_EX_EVENT(onEncryptionError, 142)(record("connection"), arg("errorType", kEncryptionErrorInternal)),
    KEST_EX_EVENT(onUploadLogResult, 143)(record("connection"), arg("requestId", kText),
                                          arg("success", kTrue), arg("reason", kReasonNone)),
    KEST_EX_EVENT(onUserAccountUpdated, 144)(record("connection"), arg("remoteUid", kTen),
                                             arg("userAccount", kText)),
    KEST_EX_EVENT(onSnapshotTaken, 145)(record("connection"), arg("uid", kTen), arg("filePath", kText),
                                        arg("width", kOne), arg("height", kOne), arg("errCode", kOne)),
    KEST_EX_EVENT(onVideoRenderingTracingResult, 146)(record("connection"), arg("uid", kTen),
                                                      arg("currentEvent", kTracingEventStart),
                                                      record("tracingInfo")));

#undef KEST_EX_EVENT

}  // namespace

// The record is written once the table stands, so that it marks an object ready to run events.
TriggerIRtcEngineEventHandlerExEvent::TriggerIRtcEngineEventHandlerExEvent(IRtcEngineEventHandlerEx* observer)
    : observer(observer), table(&sharedTable()) {
  // Inside the constructor the name observer means the parameter, which hides the field; both hold
  // the same address. No check stands before the call, so a null observer is passed on as well.
  logObserverAddress(KEST_LOG_SITE(), observer);
}

// The table depends on the class and not on an observer, which is why one copy can serve trigger
// objects with different observers.
const TriggerTable& TriggerIRtcEngineEventHandlerExEvent::sharedTable() {
  // addEvents is passed as a template argument, so this family gets an instantiation of its own;
  // the function is private and can be named here because sharedTable is a member. The count is
  // taken from the list itself: one row for slot 1 and 52 rows for slots 95 to 146 make 53, with
  // no number to adjust by hand when a row is added.
  return sharedTriggerTable<&TriggerIRtcEngineEventHandlerExEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

// Receives the table to fill but no trigger object, so nothing it adds can be tied to one
// observer. The object comes in later, with each Call.
void TriggerIRtcEngineEventHandlerExEvent::addEvents(TriggerTable& events) {
  // Reads the same kEvents that the count is derived from, so the number announced and the events
  // added cannot drift apart.
  addDeclaredEvents<TriggerIRtcEngineEventHandlerExEvent, kEvents>(events);
}

// data is measured by length, while event comes without one and so has to end in a null character.
// result is a reference: a caller must supply a string even if it has no use for the text.
int32_t TriggerIRtcEngineEventHandlerExEvent::Call(const char* event, const char* data, uint64_t length,
                                                   std::string& result) {
  // table is dereferenced unchecked, which holds because the constructor sets it from a reference;
  // code that assigns the public field must keep it non-null. Passing this is what brings the
  // observer along.
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

/*
 * Fires an engine event handler's callbacks by event name, with fixed numbers, fake text and fake
 * records as arguments. Each entry of kEvents ties an event name to a callback and its argument
 * list, and two entries declare a name without a callback. The first use of sharedTable leads to
 * addEvents, which registers the list; the constructor keeps a pointer to the resulting table.
 * Call then passes the table, the object and the caller's event to callTrigger, so the table
 * serves many objects while the handler stays with each one.
 */
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.h"

#include "debug/rtc/event_triggers/event_declarations.h"

namespace tevra::rtc {
namespace {

// Enumerations the events report at their first value, beyond those both engine families share.
constexpr field_kind::Fixed<int32_t> kProxyNone{0};
// Goes out with onPermissionError only. onPermissionGranted is declared without a callback and so
// carries no permission value.
constexpr field_kind::Fixed<int32_t> kPermissionRecordAudio{0};

// Unlike the enumerations above, this one is sent as a negative number. It is the deviceType of
// the audio and video device state events and of onAudioDeviceVolumeChanged;
// onAudioRoutingChanged2 also has a deviceType argument but sends kOne there.
constexpr field_kind::Fixed<int32_t> kUnknownDeviceType{kFakeNegativeValue};
// Mixing state has its own constant instead of the kStateIdle used for device, audio and video
// states, so a change to that shared constant does not alter onAudioMixingStateChanged.
constexpr field_kind::Fixed<int32_t> kFakeAudioMixingState{710};
// Travels with the mixing state in a single event: the handler gets state 710 and reason 701. Both
// are Fixed<int32_t>, so the compiler would not notice if the two were swapped in the list.
constexpr field_kind::Fixed<int32_t> kFakeAudioMixingReason{701};
// onRhythmPlayerStateChanged sends this 810 as the state, with kErrorNone as its errorCode.
constexpr field_kind::Fixed<int32_t> kFakeRhythmPlayerState{810};

// The message begins with kFakeText; all of its bytes are told.
constexpr std::size_t kFakeMessageLength = kFakeBufferBytes;

using Observer = IRtcEngineEventHandler;
// Numbers 1 to 94 each appear once and follow the list's order, except that onAudioRoutingChanged
// has 68 and stands before onAudioRoutingChanged2 with 67. That pair consists of overloads of one
// method: the static_cast picks the signature, since a bare &Observer::onAudioRoutingChanged would
// be ambiguous, and the suffix 2 gives the second overload its own event name. The two
// KEST_EVENT_WITHOUT_CALLBACK entries take no number. onStreamMessage passes kFakeMessageLength
// twice so that the buffer's size and the length told to the handler agree.
constexpr auto kEvents = declarationList(
    KEST_EVENT(eventHandlerType, 1)(),  // the handler's answer to the query is not the trigger's result
    KEST_EVENT(onJoinChannelSuccess, 2)(arg("channel", kText), arg("uid", kTen), arg("elapsed", kOne)),
    KEST_EVENT(onRejoinChannelSuccess, 3)(arg("channel", kText), arg("uid", kTen), arg("elapsed", kOne)),
    KEST_EVENT(onProxyConnected, 4)(arg("channel", kText), arg("uid", kTen), arg("proxyType", kProxyNone),
                                    arg("localProxyIp", kText), arg("elapsed", kOne)),
    KEST_EVENT(onError, 5)(arg("err", kOne), arg("msg", kText)),
    KEST_EVENT(onAudioQuality, 6)(arg("uid", kTen), arg("quality", kOne), arg("delay", kTen),
                                  arg("lost", kTen)),
    KEST_EVENT(onLastmileProbeResult, 7)(record("result")),
    KEST_EVENT(onAudioVolumeIndication, 8)(array("speakers", "speakerNumber"), arg("totalVolume", kOne)),
    KEST_EVENT(onLeaveChannel, 9)(record("stats")), KEST_EVENT(onRtcStats, 10)(record("stats")),
    KEST_EVENT(onAudioDeviceStateChanged, 11)(arg("deviceId", kText), arg("deviceType", kUnknownDeviceType),
                                              arg("deviceState", kStateIdle)),
    KEST_EVENT(onAudioMixingPositionChanged, 12)(arg("positionMs", kTen)),
    KEST_EVENT(onAudioMixingFinished, 13)(), KEST_EVENT(onAudioEffectFinished, 14)(arg("soundId", kOne)),
    KEST_EVENT(onVideoDeviceStateChanged, 15)(arg("deviceId", kText), arg("deviceType", kUnknownDeviceType),
                                              arg("deviceState", kStateIdle)),
    KEST_EVENT(onNetworkQuality, 16)(arg("uid", kTen), arg("txQuality", kOne), arg("rxQuality", kOne)),
    KEST_EVENT(onIntraRequestReceived, 17)(), KEST_EVENT(onUplinkNetworkInfoUpdated, 18)(record("info")),
    KEST_EVENT(onDownlinkNetworkInfoUpdated, 19)(record("info")),
    KEST_EVENT(onLastmileQuality, 20)(arg("quality", kOne)),
    KEST_EVENT(onFirstLocalVideoFrame, 21)(arg("source", kPrimaryCameraSource), arg("width", kOne),
                                           arg("height", kOne), arg("elapsed", kOne)),
    KEST_EVENT(onFirstLocalVideoFramePublished, 22)(arg("source", kPrimaryCameraSource),
                                                    arg("elapsed", kOne)),
    KEST_EVENT(onFirstRemoteVideoDecoded, 23)(arg("uid", kTen), arg("width", kOne), arg("height", kOne),
                                              arg("elapsed", kOne)),
    KEST_EVENT(onVideoSizeChanged, 24)(arg("sourceType", kPrimaryCameraSource), arg("uid", kTen),
                                       arg("width", kOne), arg("height", kOne), arg("rotation", kOne)),
    KEST_EVENT(onLocalVideoStateChanged, 25)(arg("source", kPrimaryCameraSource), arg("state", kStateIdle),
                                             arg("error", kErrorNone)),
    KEST_EVENT(onRemoteVideoStateChanged, 26)(arg("uid", kTen), arg("state", kStateIdle),
                                              arg("reason", kReasonNone), arg("elapsed", kOne)),
    KEST_EVENT(onFirstRemoteVideoFrame, 27)(arg("userId", kTen), arg("width", kOne), arg("height", kOne),
                                            arg("elapsed", kOne)),
    KEST_EVENT(onUserJoined, 28)(arg("uid", kTen), arg("elapsed", kOne)),
    KEST_EVENT(onUserOffline, 29)(arg("uid", kTen), arg("reason", kReasonNone)),
    KEST_EVENT(onUserMuteAudio, 30)(arg("uid", kTen), arg("muted", kTrue)),
    KEST_EVENT(onUserMuteVideo, 31)(arg("userId", kTen), arg("muted", kTrue)),
    KEST_EVENT(onUserEnableVideo, 32)(arg("uid", kTen), arg("enabled", kTrue)),
    KEST_EVENT(onUserStateChanged, 33)(arg("uid", kTen), arg("state", kOne)),
    KEST_EVENT(onUserEnableLocalVideo, 34)(arg("uid", kTen), arg("enabled", kTrue)),
    KEST_EVENT(onLocalAudioStats, 35)(record("stats")), KEST_EVENT(onRemoteAudioStats, 36)(record("stats")),
    KEST_EVENT(onLocalVideoStats, 37)(arg("source", kPrimaryCameraSource), record("stats")),
    KEST_EVENT(onRemoteVideoStats, 38)(record("stats")), KEST_EVENT(onCameraReady, 39)(),
    KEST_EVENT(onCameraFocusAreaChanged, 40)(arg("x", kOne), arg("y", kOne), arg("width", kOne),
                                             arg("height", kOne)),
    KEST_EVENT(onCameraExposureAreaChanged, 41)(arg("x", kOne), arg("y", kOne), arg("width", kOne),
                                                arg("height", kOne)),
    KEST_EVENT_WITHOUT_CALLBACK(onFacePositionChanged)(), KEST_EVENT(onVideoStopped, 42)(),
    KEST_EVENT(onAudioMixingStateChanged, 43)(arg("state", kFakeAudioMixingState),
                                              arg("reason", kFakeAudioMixingReason)),
    KEST_EVENT(onRhythmPlayerStateChanged, 44)(arg("state", kFakeRhythmPlayerState),
                                               arg("errorCode", kErrorNone)),
    KEST_EVENT(onConnectionLost, 45)(), KEST_EVENT(onConnectionInterrupted, 46)(),
    KEST_EVENT(onConnectionBanned, 47)(),
    KEST_EVENT(onStreamMessage, 48)(arg("userId", kTen), arg("streamId", kOne),
                                    fakeTextBytes("data", "length", kFakeMessageLength, kFakeMessageLength),
                                    arg("sentTs", kOne)),
    KEST_EVENT(onStreamMessageError, 49)(arg("userId", kTen), arg("streamId", kOne), arg("code", kOne),
                                         arg("missed", kOne), arg("cached", kOne)),
    KEST_EVENT(onRequestToken, 50)(), KEST_EVENT(onTokenPrivilegeWillExpire, 51)(arg("token", kText)),
    KEST_EVENT(onLicenseValidationFailure, 52)(arg("error", kOne)),
    KEST_EVENT(onFirstLocalAudioFramePublished, 53)(arg("elapsed", kOne)),
    KEST_EVENT(onFirstRemoteAudioFrame, 54)(arg("uid", kTen), arg("elapsed", kOne)),
    KEST_EVENT(onFirstRemoteAudioDecoded, 55)(arg("uid", kTen), arg("elapsed", kOne)),
    KEST_EVENT(onLocalAudioStateChanged, 56)(arg("state", kStateIdle), arg("error", kErrorNone)),
    KEST_EVENT(onRemoteAudioStateChanged, 57)(arg("uid", kTen), arg("state", kStateIdle),
                                              arg("reason", kReasonNone), arg("elapsed", kOne)),
    KEST_EVENT(onActiveSpeaker, 58)(arg("userId", kTen)),
    KEST_EVENT(onContentInspectResult, 59)(arg("result", kOne)),
    KEST_EVENT(onSnapshotTaken, 60)(arg("uid", kTen), arg("filePath", kText), arg("width", kOne),
                                    arg("height", kOne), arg("errCode", kOne)),
    KEST_EVENT(onClientRoleChanged, 61)(arg("oldRole", kOne), arg("newRole", kOne), record("newRoleOptions")),
    KEST_EVENT(onClientRoleChangeFailed, 62)(arg("reason", kOne), arg("currentRole", kOne)),
    KEST_EVENT(onAudioDeviceVolumeChanged, 63)(arg("deviceType", kUnknownDeviceType), arg("volume", kOne),
                                               arg("muted", kTrue)),
    KEST_EVENT(onRtmpStreamingStateChanged, 64)(arg("url", kText), arg("state", kStateIdle),
                                                arg("errCode", kErrorNone)),
    KEST_EVENT(onRtmpStreamingEvent, 65)(arg("url", kText), arg("eventCode", kOne)),
    KEST_EVENT(onTranscodingUpdated, 66)(),
    KEST_EVENT_NAMED(onAudioRoutingChanged, onAudioRoutingChanged,
                     static_cast<void (Observer::*)(int32_t)>(&Observer::onAudioRoutingChanged),
                     68)(arg("routing", kOne)),
    KEST_EVENT_NAMED(onAudioRoutingChanged2, onAudioRoutingChanged,
                     static_cast<void (Observer::*)(int32_t, int32_t)>(&Observer::onAudioRoutingChanged),
                     67)(arg("deviceType", kOne), arg("routing", kOne)),
    KEST_EVENT(onChannelMediaRelayStateChanged, 69)(arg("state", kOne), arg("code", kOne)),
    KEST_EVENT(onChannelMediaRelayEvent, 70)(arg("code", kOne)),
    KEST_EVENT(onLocalPublishFallbackToAudioOnly, 71)(arg("isFallbackOrRecover", kTrue)),
    KEST_EVENT(onRemoteSubscribeFallbackToAudioOnly, 72)(arg("uid", kTen), arg("isFallbackOrRecover", kTrue)),
    KEST_EVENT(onRemoteAudioTransportStats, 73)(arg("uid", kTen), arg("delay", kTen), arg("lost", kTen),
                                                arg("rxKBitRate", kTen)),
    KEST_EVENT(onRemoteVideoTransportStats, 74)(arg("uid", kTen), arg("delay", kTen), arg("lost", kTen),
                                                arg("rxKBitRate", kTen)),
    KEST_EVENT(onConnectionStateChanged, 75)(arg("state", kOne), arg("reason", kReasonNone)),
    KEST_EVENT(onWlAccMessage, 76)(arg("reason", kReasonNone), arg("action", kWlAccActionNone),
                                   arg("wlAccMsg", kText)),
    KEST_EVENT(onWlAccStats, 77)(record("currentStats"), record("averageStats")),
    KEST_EVENT(onNetworkTypeChanged, 78)(arg("type", kNetworkTypeUnknown)),
    KEST_EVENT(onEncryptionError, 79)(arg("errorType", kEncryptionErrorInternal)),
    KEST_EVENT(onPermissionError, 80)(arg("permissionType", kPermissionRecordAudio)),
    KEST_EVENT_WITHOUT_CALLBACK(onPermissionGranted)(),
    KEST_EVENT(onLocalUserRegistered, 81)(arg("uid", kTen), arg("userAccount", kText)),
    KEST_EVENT(onUserInfoUpdated, 82)(arg("uid", kTen), record("info")),
    KEST_EVENT(onUploadLogResult, 83)(arg("requestId", kText), arg("success", kTrue),
                                      arg("reason", kReasonNone)),
    KEST_EVENT(onAudioSubscribeStateChanged, 84)(arg("channel", kText), arg("uid", kTen),
                                                 arg("oldState", kStateIdle), arg("newState", kStateIdle),
                                                 arg("elapseSinceLastState", kOne)),
    KEST_EVENT(onVideoSubscribeStateChanged, 85)(arg("channel", kText), arg("uid", kTen),
                                                 arg("oldState", kStateIdle), arg("newState", kStateIdle),
                                                 arg("elapseSinceLastState", kOne)),
    KEST_EVENT(onAudioPublishStateChanged, 86)(arg("channel", kText), arg("oldState", kStateIdle),
                                               arg("newState", kStateIdle),
                                               arg("elapseSinceLastState", kOne)),
    KEST_EVENT(onVideoPublishStateChanged, 87)(arg("source", kPrimaryCameraSource), arg("channel", kText),
                                               arg("oldState", kStateIdle), arg("newState", kStateIdle),
                                               arg("elapseSinceLastState", kOne)),
    KEST_EVENT(onExtensionEvent, 88)(arg("provider", kText), arg("extension", kText), arg("key", kText),
                                     arg("value", kText)),
    KEST_EVENT(onExtensionStarted, 89)(arg("provider", kText), arg("extension", kText)),
    KEST_EVENT(onExtensionStopped, 90)(arg("provider", kText), arg("extension", kText)),
    KEST_EVENT(onExtensionError, 91)(arg("provider", kText), arg("extension", kText), arg("error", kOne),
                                     arg("message", kText)),
    KEST_EVENT(onUserAccountUpdated, 92)(arg("uid", kTen), arg("userAccount", kText)),
    KEST_EVENT(onLocalVideoTranscoderError, 93)(record("stream"), arg("error", kOne)),
    KEST_EVENT(onVideoRenderingTracingResult, 94)(arg("uid", kTen), arg("currentEvent", kTracingEventStart),
                                                  record("tracingInfo")));

}  // namespace

// Stores the handler pointer as given, so the handler has to stay alive for as long as Call may be
// used on this object. Taking the table here means that constructing the first object can trigger
// the table's build, before any event is fired.
TriggerIRtcEngineEventHandlerEvent::TriggerIRtcEngineEventHandlerEvent(IRtcEngineEventHandler* observer)
    : observer(observer), table(&sharedTable()) {}

// Returns a reference whose address the constructor keeps, so the table must outlive every trigger
// object; it cannot be replaced by a table local to this function.
const TriggerTable& TriggerIRtcEngineEventHandlerEvent::sharedTable() {
  // addEvents is passed as a template argument, which gives this class its own instantiation of
  // sharedTriggerTable, separate from those of the other observer families. The event count is
  // taken from kEvents at compile time, so adding a declaration needs no number to be updated by
  // hand.
  return sharedTriggerTable<&TriggerIRtcEngineEventHandlerEvent::addEvents>(kDeclaredEventCount<kEvents>);
}

// Static and given only the table, so no particular handler can be bound into the entries. That is
// what allows one table to be shared between objects.
void TriggerIRtcEngineEventHandlerEvent::addEvents(TriggerTable& events) {
  // kEvents is a template argument, so the list has to stay constexpr. The class argument must
  // match the type of the pointer that Call passes as this, because the entries registered here
  // are run against that object.
  addDeclaredEvents<TriggerIRtcEngineEventHandlerEvent, kEvents>(events);
}

// Adds no handling of its own: the status from callTrigger is returned unchanged, and result is
// passed on by reference so that it refers to the caller's string throughout.
int32_t TriggerIRtcEngineEventHandlerEvent::Call(const char* event, const char* data, uint64_t length,
                                                 std::string& result) {
  // The table holds no handler, so this has to go with it on each call. KEST_LOG_SITE() is
  // expanded here and not inside the shared callTrigger, so the site belongs to this class's
  // method; moving it into a common helper would make the families share one site.
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

}  // namespace tevra::rtc

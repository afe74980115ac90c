#include "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 96;

// Enumerations the events report at their first value.
constexpr int32_t kPrimaryCameraSource = 0;
constexpr int32_t kStateIdle = 0;
constexpr int32_t kReasonNone = 0;
constexpr int32_t kErrorNone = 0;
constexpr int32_t kProxyNone = 0;
constexpr int32_t kWlAccActionNone = 0;
constexpr int32_t kEncryptionErrorInternal = 0;
constexpr int32_t kPermissionRecordAudio = 0;
constexpr int32_t kTracingEventStart = 0;

constexpr int32_t kUnknownDeviceType = kFakeNegativeValue;
constexpr int32_t kNetworkTypeUnknown = kFakeNegativeValue;
constexpr int32_t kFakeAudioMixingState = 710;
constexpr int32_t kFakeAudioMixingReason = 701;
constexpr int32_t kFakeRhythmPlayerState = 810;

constexpr uint64_t kFakeMessageLength = kFakeBufferBytes;
constexpr uint64_t kFakeSentTimestamp = kFakeSmallValue;

}  // namespace

TriggerIRtcEngineEventHandlerEvent::TriggerIRtcEngineEventHandlerEvent(IRtcEngineEventHandler* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIRtcEngineEventHandlerEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIRtcEngineEventHandlerEvent::addEvents>(kEventCount);
}

void TriggerIRtcEngineEventHandlerEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIRtcEngineEventHandlerEvent;
  events.add("RtcEngineEventHandler_eventHandlerType", bindTrigger<&Self::triggerEventHandlerType>());
  events.add("RtcEngineEventHandler_onJoinChannelSuccess", bindTrigger<&Self::triggerOnJoinChannelSuccess>());
  events.add("RtcEngineEventHandler_onRejoinChannelSuccess",
             bindTrigger<&Self::triggerOnRejoinChannelSuccess>());
  events.add("RtcEngineEventHandler_onProxyConnected", bindTrigger<&Self::triggerOnProxyConnected>());
  events.add("RtcEngineEventHandler_onError", bindTrigger<&Self::triggerOnError>());
  events.add("RtcEngineEventHandler_onAudioQuality", bindTrigger<&Self::triggerOnAudioQuality>());
  events.add("RtcEngineEventHandler_onLastmileProbeResult",
             bindTrigger<&Self::triggerOnLastmileProbeResult>());
  events.add("RtcEngineEventHandler_onAudioVolumeIndication",
             bindTrigger<&Self::triggerOnAudioVolumeIndication>());
  events.add("RtcEngineEventHandler_onLeaveChannel", bindTrigger<&Self::triggerOnLeaveChannel>());
  events.add("RtcEngineEventHandler_onRtcStats", bindTrigger<&Self::triggerOnRtcStats>());
  events.add("RtcEngineEventHandler_onAudioDeviceStateChanged",
             bindTrigger<&Self::triggerOnAudioDeviceStateChanged>());
  events.add("RtcEngineEventHandler_onAudioMixingPositionChanged",
             bindTrigger<&Self::triggerOnAudioMixingPositionChanged>());
  events.add("RtcEngineEventHandler_onAudioMixingFinished",
             bindTrigger<&Self::triggerOnAudioMixingFinished>());
  events.add("RtcEngineEventHandler_onAudioEffectFinished",
             bindTrigger<&Self::triggerOnAudioEffectFinished>());
  events.add("RtcEngineEventHandler_onVideoDeviceStateChanged",
             bindTrigger<&Self::triggerOnVideoDeviceStateChanged>());
  events.add("RtcEngineEventHandler_onNetworkQuality", bindTrigger<&Self::triggerOnNetworkQuality>());
  events.add("RtcEngineEventHandler_onIntraRequestReceived",
             bindTrigger<&Self::triggerOnIntraRequestReceived>());
  events.add("RtcEngineEventHandler_onUplinkNetworkInfoUpdated",
             bindTrigger<&Self::triggerOnUplinkNetworkInfoUpdated>());
  events.add("RtcEngineEventHandler_onDownlinkNetworkInfoUpdated",
             bindTrigger<&Self::triggerOnDownlinkNetworkInfoUpdated>());
  events.add("RtcEngineEventHandler_onLastmileQuality", bindTrigger<&Self::triggerOnLastmileQuality>());
  events.add("RtcEngineEventHandler_onFirstLocalVideoFrame",
             bindTrigger<&Self::triggerOnFirstLocalVideoFrame>());
  events.add("RtcEngineEventHandler_onFirstLocalVideoFramePublished",
             bindTrigger<&Self::triggerOnFirstLocalVideoFramePublished>());
  events.add("RtcEngineEventHandler_onFirstRemoteVideoDecoded",
             bindTrigger<&Self::triggerOnFirstRemoteVideoDecoded>());
  events.add("RtcEngineEventHandler_onVideoSizeChanged", bindTrigger<&Self::triggerOnVideoSizeChanged>());
  events.add("RtcEngineEventHandler_onLocalVideoStateChanged",
             bindTrigger<&Self::triggerOnLocalVideoStateChanged>());
  events.add("RtcEngineEventHandler_onRemoteVideoStateChanged",
             bindTrigger<&Self::triggerOnRemoteVideoStateChanged>());
  events.add("RtcEngineEventHandler_onFirstRemoteVideoFrame",
             bindTrigger<&Self::triggerOnFirstRemoteVideoFrame>());
  events.add("RtcEngineEventHandler_onUserJoined", bindTrigger<&Self::triggerOnUserJoined>());
  events.add("RtcEngineEventHandler_onUserOffline", bindTrigger<&Self::triggerOnUserOffline>());
  events.add("RtcEngineEventHandler_onUserMuteAudio", bindTrigger<&Self::triggerOnUserMuteAudio>());
  events.add("RtcEngineEventHandler_onUserMuteVideo", bindTrigger<&Self::triggerOnUserMuteVideo>());
  events.add("RtcEngineEventHandler_onUserEnableVideo", bindTrigger<&Self::triggerOnUserEnableVideo>());
  events.add("RtcEngineEventHandler_onUserStateChanged", bindTrigger<&Self::triggerOnUserStateChanged>());
  events.add("RtcEngineEventHandler_onUserEnableLocalVideo",
             bindTrigger<&Self::triggerOnUserEnableLocalVideo>());
  events.add("RtcEngineEventHandler_onLocalAudioStats", bindTrigger<&Self::triggerOnLocalAudioStats>());
  events.add("RtcEngineEventHandler_onRemoteAudioStats", bindTrigger<&Self::triggerOnRemoteAudioStats>());
  events.add("RtcEngineEventHandler_onLocalVideoStats", bindTrigger<&Self::triggerOnLocalVideoStats>());
  events.add("RtcEngineEventHandler_onRemoteVideoStats", bindTrigger<&Self::triggerOnRemoteVideoStats>());
  events.add("RtcEngineEventHandler_onCameraReady", bindTrigger<&Self::triggerOnCameraReady>());
  events.add("RtcEngineEventHandler_onCameraFocusAreaChanged",
             bindTrigger<&Self::triggerOnCameraFocusAreaChanged>());
  events.add("RtcEngineEventHandler_onCameraExposureAreaChanged",
             bindTrigger<&Self::triggerOnCameraExposureAreaChanged>());
  events.add("RtcEngineEventHandler_onFacePositionChanged",
             bindTrigger<&Self::triggerOnFacePositionChanged>());
  events.add("RtcEngineEventHandler_onVideoStopped", bindTrigger<&Self::triggerOnVideoStopped>());
  events.add("RtcEngineEventHandler_onAudioMixingStateChanged",
             bindTrigger<&Self::triggerOnAudioMixingStateChanged>());
  events.add("RtcEngineEventHandler_onRhythmPlayerStateChanged",
             bindTrigger<&Self::triggerOnRhythmPlayerStateChanged>());
  events.add("RtcEngineEventHandler_onConnectionLost", bindTrigger<&Self::triggerOnConnectionLost>());
  events.add("RtcEngineEventHandler_onConnectionInterrupted",
             bindTrigger<&Self::triggerOnConnectionInterrupted>());
  events.add("RtcEngineEventHandler_onConnectionBanned", bindTrigger<&Self::triggerOnConnectionBanned>());
  events.add("RtcEngineEventHandler_onStreamMessage", bindTrigger<&Self::triggerOnStreamMessage>());
  events.add("RtcEngineEventHandler_onStreamMessageError", bindTrigger<&Self::triggerOnStreamMessageError>());
  events.add("RtcEngineEventHandler_onRequestToken", bindTrigger<&Self::triggerOnRequestToken>());
  events.add("RtcEngineEventHandler_onTokenPrivilegeWillExpire",
             bindTrigger<&Self::triggerOnTokenPrivilegeWillExpire>());
  events.add("RtcEngineEventHandler_onLicenseValidationFailure",
             bindTrigger<&Self::triggerOnLicenseValidationFailure>());
  events.add("RtcEngineEventHandler_onFirstLocalAudioFramePublished",
             bindTrigger<&Self::triggerOnFirstLocalAudioFramePublished>());
  events.add("RtcEngineEventHandler_onFirstRemoteAudioFrame",
             bindTrigger<&Self::triggerOnFirstRemoteAudioFrame>());
  events.add("RtcEngineEventHandler_onFirstRemoteAudioDecoded",
             bindTrigger<&Self::triggerOnFirstRemoteAudioDecoded>());
  events.add("RtcEngineEventHandler_onLocalAudioStateChanged",
             bindTrigger<&Self::triggerOnLocalAudioStateChanged>());
  events.add("RtcEngineEventHandler_onRemoteAudioStateChanged",
             bindTrigger<&Self::triggerOnRemoteAudioStateChanged>());
  events.add("RtcEngineEventHandler_onActiveSpeaker", bindTrigger<&Self::triggerOnActiveSpeaker>());
  events.add("RtcEngineEventHandler_onContentInspectResult",
             bindTrigger<&Self::triggerOnContentInspectResult>());
  events.add("RtcEngineEventHandler_onSnapshotTaken", bindTrigger<&Self::triggerOnSnapshotTaken>());
  events.add("RtcEngineEventHandler_onClientRoleChanged", bindTrigger<&Self::triggerOnClientRoleChanged>());
  events.add("RtcEngineEventHandler_onClientRoleChangeFailed",
             bindTrigger<&Self::triggerOnClientRoleChangeFailed>());
  events.add("RtcEngineEventHandler_onAudioDeviceVolumeChanged",
             bindTrigger<&Self::triggerOnAudioDeviceVolumeChanged>());
  events.add("RtcEngineEventHandler_onRtmpStreamingStateChanged",
             bindTrigger<&Self::triggerOnRtmpStreamingStateChanged>());
  events.add("RtcEngineEventHandler_onRtmpStreamingEvent", bindTrigger<&Self::triggerOnRtmpStreamingEvent>());
  events.add("RtcEngineEventHandler_onTranscodingUpdated", bindTrigger<&Self::triggerOnTranscodingUpdated>());
  events.add("RtcEngineEventHandler_onAudioRoutingChanged",
             bindTrigger<&Self::triggerOnAudioRoutingChanged>());
  events.add("RtcEngineEventHandler_onAudioRoutingChanged2",
             bindTrigger<&Self::triggerOnAudioRoutingChanged2>());
  events.add("RtcEngineEventHandler_onChannelMediaRelayStateChanged",
             bindTrigger<&Self::triggerOnChannelMediaRelayStateChanged>());
  events.add("RtcEngineEventHandler_onChannelMediaRelayEvent",
             bindTrigger<&Self::triggerOnChannelMediaRelayEvent>());
  events.add("RtcEngineEventHandler_onLocalPublishFallbackToAudioOnly",
             bindTrigger<&Self::triggerOnLocalPublishFallbackToAudioOnly>());
  events.add("RtcEngineEventHandler_onRemoteSubscribeFallbackToAudioOnly",
             bindTrigger<&Self::triggerOnRemoteSubscribeFallbackToAudioOnly>());
  events.add("RtcEngineEventHandler_onRemoteAudioTransportStats",
             bindTrigger<&Self::triggerOnRemoteAudioTransportStats>());
  events.add("RtcEngineEventHandler_onRemoteVideoTransportStats",
             bindTrigger<&Self::triggerOnRemoteVideoTransportStats>());
  events.add("RtcEngineEventHandler_onConnectionStateChanged",
             bindTrigger<&Self::triggerOnConnectionStateChanged>());
  events.add("RtcEngineEventHandler_onWlAccMessage", bindTrigger<&Self::triggerOnWlAccMessage>());
  events.add("RtcEngineEventHandler_onWlAccStats", bindTrigger<&Self::triggerOnWlAccStats>());
  events.add("RtcEngineEventHandler_onNetworkTypeChanged", bindTrigger<&Self::triggerOnNetworkTypeChanged>());
  events.add("RtcEngineEventHandler_onEncryptionError", bindTrigger<&Self::triggerOnEncryptionError>());
  events.add("RtcEngineEventHandler_onPermissionError", bindTrigger<&Self::triggerOnPermissionError>());
  events.add("RtcEngineEventHandler_onPermissionGranted", bindTrigger<&Self::triggerOnPermissionGranted>());
  events.add("RtcEngineEventHandler_onLocalUserRegistered",
             bindTrigger<&Self::triggerOnLocalUserRegistered>());
  events.add("RtcEngineEventHandler_onUserInfoUpdated", bindTrigger<&Self::triggerOnUserInfoUpdated>());
  events.add("RtcEngineEventHandler_onUploadLogResult", bindTrigger<&Self::triggerOnUploadLogResult>());
  events.add("RtcEngineEventHandler_onAudioSubscribeStateChanged",
             bindTrigger<&Self::triggerOnAudioSubscribeStateChanged>());
  events.add("RtcEngineEventHandler_onVideoSubscribeStateChanged",
             bindTrigger<&Self::triggerOnVideoSubscribeStateChanged>());
  events.add("RtcEngineEventHandler_onAudioPublishStateChanged",
             bindTrigger<&Self::triggerOnAudioPublishStateChanged>());
  events.add("RtcEngineEventHandler_onVideoPublishStateChanged",
             bindTrigger<&Self::triggerOnVideoPublishStateChanged>());
  events.add("RtcEngineEventHandler_onExtensionEvent", bindTrigger<&Self::triggerOnExtensionEvent>());
  events.add("RtcEngineEventHandler_onExtensionStarted", bindTrigger<&Self::triggerOnExtensionStarted>());
  events.add("RtcEngineEventHandler_onExtensionStopped", bindTrigger<&Self::triggerOnExtensionStopped>());
  events.add("RtcEngineEventHandler_onExtensionError", bindTrigger<&Self::triggerOnExtensionError>());
  events.add("RtcEngineEventHandler_onUserAccountUpdated", bindTrigger<&Self::triggerOnUserAccountUpdated>());
  events.add("RtcEngineEventHandler_onLocalVideoTranscoderError",
             bindTrigger<&Self::triggerOnLocalVideoTranscoderError>());
  events.add("RtcEngineEventHandler_onVideoRenderingTracingResult",
             bindTrigger<&Self::triggerOnVideoRenderingTracingResult>());
}

int32_t TriggerIRtcEngineEventHandlerEvent::Call(const char* event, const char* data, uint64_t length,
                                                 std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

// The handler's answer to the query is not the trigger's result.
int32_t TriggerIRtcEngineEventHandlerEvent::triggerEventHandlerType(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->eventHandlerType();  // slot 1
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnJoinChannelSuccess(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onJoinChannelSuccess(kFakeText, kFakeValue, kFakeSmallValue);  // slot 2
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRejoinChannelSuccess(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRejoinChannelSuccess(kFakeText, kFakeValue, kFakeSmallValue);  // slot 3
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnProxyConnected(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onProxyConnected(kFakeText, kFakeValue, kProxyNone, kFakeText, kFakeSmallValue);  // slot 4
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnError(const char* data, uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onError(kFakeSmallValue, kFakeText);  // slot 5
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioQuality(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioQuality(kFakeValue, kFakeSmallValue, kFakeValue, kFakeValue);  // slot 6
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLastmileProbeResult(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<LastmileProbeResult> result;
    observer->onLastmileProbeResult(*result);  // slot 7
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioVolumeIndication(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    FakeVolumeInfoArray speakers;
    observer->onAudioVolumeIndication(speakers.get(), speakers.size(), kFakeSmallValue);  // slot 8
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLeaveChannel(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcStats> stats;
    observer->onLeaveChannel(*stats);  // slot 9
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRtcStats(const char* data, uint64_t length,
                                                              std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcStats> stats;
    observer->onRtcStats(*stats);  // slot 10
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioDeviceStateChanged(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioDeviceStateChanged(kFakeText, kUnknownDeviceType, kStateIdle);  // slot 11
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioMixingPositionChanged(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioMixingPositionChanged(kFakeValue);  // slot 12
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioMixingFinished(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioMixingFinished();  // slot 13
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioEffectFinished(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioEffectFinished(kFakeSmallValue);  // slot 14
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnVideoDeviceStateChanged(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onVideoDeviceStateChanged(kFakeText, kUnknownDeviceType, kStateIdle);  // slot 15
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnNetworkQuality(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onNetworkQuality(kFakeValue, kFakeSmallValue, kFakeSmallValue);  // slot 16
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnIntraRequestReceived(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onIntraRequestReceived();  // slot 17
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUplinkNetworkInfoUpdated(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<UplinkNetworkInfo> info;
    observer->onUplinkNetworkInfoUpdated(*info);  // slot 18
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnDownlinkNetworkInfoUpdated(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<DownlinkNetworkInfo> info;
    observer->onDownlinkNetworkInfoUpdated(*info);  // slot 19
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLastmileQuality(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLastmileQuality(kFakeSmallValue);  // slot 20
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstLocalVideoFrame(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstLocalVideoFrame(kPrimaryCameraSource, kFakeSmallValue, kFakeSmallValue,
                                     kFakeSmallValue);  // slot 21
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstLocalVideoFramePublished(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstLocalVideoFramePublished(kPrimaryCameraSource, kFakeSmallValue);  // slot 22
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstRemoteVideoDecoded(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstRemoteVideoDecoded(kFakeValue, kFakeSmallValue, kFakeSmallValue,
                                        kFakeSmallValue);  // slot 23
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnVideoSizeChanged(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onVideoSizeChanged(kPrimaryCameraSource, kFakeValue, kFakeSmallValue, kFakeSmallValue,
                                 kFakeSmallValue);  // slot 24
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalVideoStateChanged(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLocalVideoStateChanged(kPrimaryCameraSource, kStateIdle, kErrorNone);  // slot 25
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteVideoStateChanged(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRemoteVideoStateChanged(kFakeValue, kStateIdle, kReasonNone, kFakeSmallValue);  // slot 26
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstRemoteVideoFrame(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstRemoteVideoFrame(kFakeValue, kFakeSmallValue, kFakeSmallValue,
                                      kFakeSmallValue);  // slot 27
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserJoined(const char* data, uint64_t length,
                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserJoined(kFakeValue, kFakeSmallValue);  // slot 28
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserOffline(const char* data, uint64_t length,
                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserOffline(kFakeValue, kReasonNone);  // slot 29
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserMuteAudio(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserMuteAudio(kFakeValue, true);  // slot 30
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserMuteVideo(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserMuteVideo(kFakeValue, true);  // slot 31
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserEnableVideo(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserEnableVideo(kFakeValue, true);  // slot 32
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserStateChanged(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserStateChanged(kFakeValue, kFakeSmallValue);  // slot 33
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserEnableLocalVideo(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserEnableLocalVideo(kFakeValue, true);  // slot 34
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalAudioStats(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<LocalAudioStats> stats;
    observer->onLocalAudioStats(*stats);  // slot 35
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteAudioStats(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RemoteAudioStats> stats;
    observer->onRemoteAudioStats(*stats);  // slot 36
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalVideoStats(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<LocalVideoStats> stats;
    observer->onLocalVideoStats(kPrimaryCameraSource, *stats);  // slot 37
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteVideoStats(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RemoteVideoStats> stats;
    observer->onRemoteVideoStats(*stats);  // slot 38
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnCameraReady(const char* data, uint64_t length,
                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onCameraReady();  // slot 39
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnCameraFocusAreaChanged(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onCameraFocusAreaChanged(kFakeSmallValue, kFakeSmallValue, kFakeSmallValue,
                                       kFakeSmallValue);  // slot 40
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnCameraExposureAreaChanged(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onCameraExposureAreaChanged(kFakeSmallValue, kFakeSmallValue, kFakeSmallValue,
                                          kFakeSmallValue);  // slot 41
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFacePositionChanged(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [] {});  // the handler has no such callback
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnVideoStopped(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onVideoStopped();  // slot 42
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioMixingStateChanged(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioMixingStateChanged(kFakeAudioMixingState, kFakeAudioMixingReason);  // slot 43
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRhythmPlayerStateChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRhythmPlayerStateChanged(kFakeRhythmPlayerState, kErrorNone);  // slot 44
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnConnectionLost(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onConnectionLost();  // slot 45
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnConnectionInterrupted(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onConnectionInterrupted();  // slot 46
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnConnectionBanned(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onConnectionBanned();  // slot 47
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnStreamMessage(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    const ByteBuffer message = ByteBuffer::withFakeText(kFakeBufferBytes);
    observer->onStreamMessage(kFakeValue, kFakeSmallValue, reinterpret_cast<const char*>(message.get()),
                              kFakeMessageLength, kFakeSentTimestamp);  // slot 48
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnStreamMessageError(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onStreamMessageError(kFakeValue, kFakeSmallValue, kFakeSmallValue, kFakeSmallValue,
                                   kFakeSmallValue);  // slot 49
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRequestToken(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRequestToken();  // slot 50
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnTokenPrivilegeWillExpire(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onTokenPrivilegeWillExpire(kFakeText);  // slot 51
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLicenseValidationFailure(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLicenseValidationFailure(kFakeSmallValue);  // slot 52
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstLocalAudioFramePublished(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstLocalAudioFramePublished(kFakeSmallValue);  // slot 53
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstRemoteAudioFrame(const char* data, uint64_t length,
                                                                           std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstRemoteAudioFrame(kFakeValue, kFakeSmallValue);  // slot 54
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnFirstRemoteAudioDecoded(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onFirstRemoteAudioDecoded(kFakeValue, kFakeSmallValue);  // slot 55
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalAudioStateChanged(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLocalAudioStateChanged(kStateIdle, kErrorNone);  // slot 56
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteAudioStateChanged(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRemoteAudioStateChanged(kFakeValue, kStateIdle, kReasonNone, kFakeSmallValue);  // slot 57
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnActiveSpeaker(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onActiveSpeaker(kFakeValue);  // slot 58
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnContentInspectResult(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onContentInspectResult(kFakeSmallValue);  // slot 59
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnSnapshotTaken(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onSnapshotTaken(kFakeValue, kFakeText, kFakeSmallValue, kFakeSmallValue,
                              kFakeSmallValue);  // slot 60
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnClientRoleChanged(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<ClientRoleOptions> newRoleOptions;
    observer->onClientRoleChanged(kFakeSmallValue, kFakeSmallValue, *newRoleOptions);  // slot 61
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnClientRoleChangeFailed(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onClientRoleChangeFailed(kFakeSmallValue, kFakeSmallValue);  // slot 62
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioDeviceVolumeChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioDeviceVolumeChanged(kUnknownDeviceType, kFakeSmallValue, true);  // slot 63
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRtmpStreamingStateChanged(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRtmpStreamingStateChanged(kFakeText, kStateIdle, kErrorNone);  // slot 64
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRtmpStreamingEvent(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRtmpStreamingEvent(kFakeText, kFakeSmallValue);  // slot 65
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnTranscodingUpdated(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onTranscodingUpdated();  // slot 66
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioRoutingChanged(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioRoutingChanged(kFakeSmallValue);  // slot 68
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioRoutingChanged2(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioRoutingChanged(kFakeSmallValue, kFakeSmallValue);  // slot 67
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnChannelMediaRelayStateChanged(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onChannelMediaRelayStateChanged(kFakeSmallValue, kFakeSmallValue);  // slot 69
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnChannelMediaRelayEvent(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onChannelMediaRelayEvent(kFakeSmallValue);  // slot 70
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalPublishFallbackToAudioOnly(const char* data,
                                                                                     uint64_t length,
                                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLocalPublishFallbackToAudioOnly(true);  // slot 71
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteSubscribeFallbackToAudioOnly(const char* data,
                                                                                        uint64_t length,
                                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRemoteSubscribeFallbackToAudioOnly(kFakeValue, true);  // slot 72
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteAudioTransportStats(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRemoteAudioTransportStats(kFakeValue, kFakeValue, kFakeValue, kFakeValue);  // slot 73
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnRemoteVideoTransportStats(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onRemoteVideoTransportStats(kFakeValue, kFakeValue, kFakeValue, kFakeValue);  // slot 74
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnConnectionStateChanged(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onConnectionStateChanged(kFakeSmallValue, kReasonNone);  // slot 75
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnWlAccMessage(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onWlAccMessage(kReasonNone, kWlAccActionNone, kFakeText);  // slot 76
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnWlAccStats(const char* data, uint64_t length,
                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<WlAccStats> currentStats;
    Fake<WlAccStats> averageStats;
    observer->onWlAccStats(*currentStats, *averageStats);  // slot 77
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnNetworkTypeChanged(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onNetworkTypeChanged(kNetworkTypeUnknown);  // slot 78
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnEncryptionError(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onEncryptionError(kEncryptionErrorInternal);  // slot 79
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnPermissionError(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onPermissionError(kPermissionRecordAudio);  // slot 80
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnPermissionGranted(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [] {});  // the handler has no such callback
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalUserRegistered(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onLocalUserRegistered(kFakeValue, kFakeText);  // slot 81
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserInfoUpdated(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<UserInfo> info;
    observer->onUserInfoUpdated(kFakeValue, *info);  // slot 82
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUploadLogResult(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUploadLogResult(kFakeText, true, kReasonNone);  // slot 83
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioSubscribeStateChanged(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioSubscribeStateChanged(kFakeText, kFakeValue, kStateIdle, kStateIdle,
                                           kFakeSmallValue);  // slot 84
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnVideoSubscribeStateChanged(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onVideoSubscribeStateChanged(kFakeText, kFakeValue, kStateIdle, kStateIdle,
                                           kFakeSmallValue);  // slot 85
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnAudioPublishStateChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onAudioPublishStateChanged(kFakeText, kStateIdle, kStateIdle, kFakeSmallValue);  // slot 86
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnVideoPublishStateChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onVideoPublishStateChanged(kPrimaryCameraSource, kFakeText, kStateIdle, kStateIdle,
                                         kFakeSmallValue);  // slot 87
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnExtensionEvent(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onExtensionEvent(kFakeText, kFakeText, kFakeText, kFakeText);  // slot 88
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnExtensionStarted(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onExtensionStarted(kFakeText, kFakeText);  // slot 89
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnExtensionStopped(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onExtensionStopped(kFakeText, kFakeText);  // slot 90
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnExtensionError(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onExtensionError(kFakeText, kFakeText, kFakeSmallValue, kFakeText);  // slot 91
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnUserAccountUpdated(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onUserAccountUpdated(kFakeValue, kFakeText);  // slot 92
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnLocalVideoTranscoderError(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<TranscodingVideoStream> stream;
    observer->onLocalVideoTranscoderError(*stream, kFakeSmallValue);  // slot 93
  });
}

int32_t TriggerIRtcEngineEventHandlerEvent::triggerOnVideoRenderingTracingResult(const char* data,
                                                                                 uint64_t length,
                                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RenderingTracingInfo> tracingInfo;
    observer->onVideoRenderingTracingResult(kFakeValue, kTracingEventStart, *tracingInfo);  // slot 94
  });
}

}  // namespace tevra::rtc

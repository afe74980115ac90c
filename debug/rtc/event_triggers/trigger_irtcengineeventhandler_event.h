// Fires the engine event handler's engine-wide callbacks ("RtcEngineEventHandler_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace tevra::rtc {

class TriggerIRtcEngineEventHandlerEvent {
 public:
  // `observer` may be null; nothing may be triggered then.
  explicit TriggerIRtcEngineEventHandlerEvent(IRtcEngineEventHandler* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  // One per event, in table order.
  int32_t triggerEventHandlerType(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnJoinChannelSuccess(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRejoinChannelSuccess(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnProxyConnected(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioQuality(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLastmileProbeResult(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioVolumeIndication(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLeaveChannel(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRtcStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioDeviceStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioMixingPositionChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioMixingFinished(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioEffectFinished(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoDeviceStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnNetworkQuality(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnIntraRequestReceived(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUplinkNetworkInfoUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnDownlinkNetworkInfoUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLastmileQuality(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstLocalVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstLocalVideoFramePublished(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstRemoteVideoDecoded(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoSizeChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalVideoStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteVideoStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstRemoteVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserJoined(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserOffline(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserMuteAudio(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserMuteVideo(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserEnableVideo(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserEnableLocalVideo(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalAudioStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteAudioStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalVideoStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteVideoStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnCameraReady(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnCameraFocusAreaChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnCameraExposureAreaChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFacePositionChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoStopped(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioMixingStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRhythmPlayerStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionLost(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionInterrupted(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionBanned(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnStreamMessage(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnStreamMessageError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRequestToken(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnTokenPrivilegeWillExpire(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLicenseValidationFailure(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstLocalAudioFramePublished(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstRemoteAudioFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstRemoteAudioDecoded(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalAudioStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteAudioStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnActiveSpeaker(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnContentInspectResult(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnSnapshotTaken(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnClientRoleChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnClientRoleChangeFailed(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioDeviceVolumeChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRtmpStreamingStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRtmpStreamingEvent(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnTranscodingUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioRoutingChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioRoutingChanged2(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnChannelMediaRelayStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnChannelMediaRelayEvent(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalPublishFallbackToAudioOnly(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteSubscribeFallbackToAudioOnly(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteAudioTransportStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteVideoTransportStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnWlAccMessage(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnWlAccStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnNetworkTypeChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnEncryptionError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPermissionError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPermissionGranted(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalUserRegistered(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserInfoUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUploadLogResult(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioSubscribeStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoSubscribeStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioPublishStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoPublishStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnExtensionEvent(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnExtensionStarted(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnExtensionStopped(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnExtensionError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserAccountUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalVideoTranscoderError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoRenderingTracingResult(const char* data, uint64_t length, std::string& result);

  IRtcEngineEventHandler* observer;  // not owned
  const TriggerTable* table;         // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

// Fires the engine event handler's connection-scoped callbacks ("RtcEngineEventHandlerEx_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace tevra::rtc {

class TriggerIRtcEngineEventHandlerExEvent {
 public:
  // `observer` may be null; nothing may be triggered then. Writes one info record with the observer's
  // address, every time, once the object holds the family's table.
  explicit TriggerIRtcEngineEventHandlerExEvent(IRtcEngineEventHandlerEx* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  // One per event, in table order.
  int32_t triggerEventHandlerType(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnJoinChannelSuccess(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRejoinChannelSuccess(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioQuality(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnAudioVolumeIndication(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLeaveChannel(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRtcStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnNetworkQuality(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnIntraRequestReceived(const char* data, uint64_t length, std::string& result);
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
  int32_t triggerOnUserEnableLocalVideo(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalAudioStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteAudioStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalVideoStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteVideoStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionLost(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionInterrupted(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionBanned(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnStreamMessage(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnStreamMessageError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRequestToken(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLicenseValidationFailure(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnTokenPrivilegeWillExpire(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstLocalAudioFramePublished(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstRemoteAudioFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnFirstRemoteAudioDecoded(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnLocalAudioStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteAudioStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnActiveSpeaker(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnClientRoleChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnClientRoleChangeFailed(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteAudioTransportStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRemoteVideoTransportStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnConnectionStateChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnWlAccMessage(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnWlAccStats(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnNetworkTypeChanged(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnEncryptionError(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUploadLogResult(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnUserAccountUpdated(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnSnapshotTaken(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnVideoRenderingTracingResult(const char* data, uint64_t length, std::string& result);

  IRtcEngineEventHandlerEx* observer;  // not owned
  const TriggerTable* table;           // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

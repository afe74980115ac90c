#include "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/fake_arguments.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 53;

// Enumerations the events report at their first value.
constexpr int32_t kPrimaryCameraSource = 0;
constexpr int32_t kStateIdle = 0;
constexpr int32_t kReasonNone = 0;
constexpr int32_t kErrorNone = 0;
constexpr int32_t kWlAccActionNone = 0;
constexpr int32_t kEncryptionErrorInternal = 0;
constexpr int32_t kTracingEventStart = 0;
constexpr int32_t kNetworkTypeUnknown = kFakeNegativeValue;

// Arguments whose width the handler fixes at 16 or 64 bits.
constexpr uint16_t kFakeValue16 = kFakeValue;
constexpr uint64_t kFakeMessageLength = kFakeBufferBytes;
constexpr uint64_t kFakeSentTimestamp = kFakeSmallValue;

}  // namespace

// The record is written once the table stands, so that it marks an object ready to run events.
TriggerIRtcEngineEventHandlerExEvent::TriggerIRtcEngineEventHandlerExEvent(IRtcEngineEventHandlerEx* observer)
    : observer(observer), table(&sharedTable()) {
  logObserverAddress(KEST_LOG_SITE(), observer);
}

const TriggerTable& TriggerIRtcEngineEventHandlerExEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIRtcEngineEventHandlerExEvent::addEvents>(kEventCount);
}

void TriggerIRtcEngineEventHandlerExEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIRtcEngineEventHandlerExEvent;
  events.add("RtcEngineEventHandlerEx_eventHandlerType", bindTrigger<&Self::triggerEventHandlerType>());
  events.add("RtcEngineEventHandlerEx_onJoinChannelSuccess",
             bindTrigger<&Self::triggerOnJoinChannelSuccess>());
  events.add("RtcEngineEventHandlerEx_onRejoinChannelSuccess",
             bindTrigger<&Self::triggerOnRejoinChannelSuccess>());
  events.add("RtcEngineEventHandlerEx_onAudioQuality", bindTrigger<&Self::triggerOnAudioQuality>());
  events.add("RtcEngineEventHandlerEx_onAudioVolumeIndication",
             bindTrigger<&Self::triggerOnAudioVolumeIndication>());
  events.add("RtcEngineEventHandlerEx_onLeaveChannel", bindTrigger<&Self::triggerOnLeaveChannel>());
  events.add("RtcEngineEventHandlerEx_onRtcStats", bindTrigger<&Self::triggerOnRtcStats>());
  events.add("RtcEngineEventHandlerEx_onNetworkQuality", bindTrigger<&Self::triggerOnNetworkQuality>());
  events.add("RtcEngineEventHandlerEx_onIntraRequestReceived",
             bindTrigger<&Self::triggerOnIntraRequestReceived>());
  events.add("RtcEngineEventHandlerEx_onFirstLocalVideoFramePublished",
             bindTrigger<&Self::triggerOnFirstLocalVideoFramePublished>());
  events.add("RtcEngineEventHandlerEx_onFirstRemoteVideoDecoded",
             bindTrigger<&Self::triggerOnFirstRemoteVideoDecoded>());
  events.add("RtcEngineEventHandlerEx_onVideoSizeChanged", bindTrigger<&Self::triggerOnVideoSizeChanged>());
  events.add("RtcEngineEventHandlerEx_onLocalVideoStateChanged",
             bindTrigger<&Self::triggerOnLocalVideoStateChanged>());
  events.add("RtcEngineEventHandlerEx_onRemoteVideoStateChanged",
             bindTrigger<&Self::triggerOnRemoteVideoStateChanged>());
  events.add("RtcEngineEventHandlerEx_onFirstRemoteVideoFrame",
             bindTrigger<&Self::triggerOnFirstRemoteVideoFrame>());
  events.add("RtcEngineEventHandlerEx_onUserJoined", bindTrigger<&Self::triggerOnUserJoined>());
  events.add("RtcEngineEventHandlerEx_onUserOffline", bindTrigger<&Self::triggerOnUserOffline>());
  events.add("RtcEngineEventHandlerEx_onUserMuteAudio", bindTrigger<&Self::triggerOnUserMuteAudio>());
  events.add("RtcEngineEventHandlerEx_onUserMuteVideo", bindTrigger<&Self::triggerOnUserMuteVideo>());
  events.add("RtcEngineEventHandlerEx_onUserEnableVideo", bindTrigger<&Self::triggerOnUserEnableVideo>());
  events.add("RtcEngineEventHandlerEx_onUserEnableLocalVideo",
             bindTrigger<&Self::triggerOnUserEnableLocalVideo>());
  events.add("RtcEngineEventHandlerEx_onUserStateChanged", bindTrigger<&Self::triggerOnUserStateChanged>());
  events.add("RtcEngineEventHandlerEx_onLocalAudioStats", bindTrigger<&Self::triggerOnLocalAudioStats>());
  events.add("RtcEngineEventHandlerEx_onRemoteAudioStats", bindTrigger<&Self::triggerOnRemoteAudioStats>());
  events.add("RtcEngineEventHandlerEx_onLocalVideoStats", bindTrigger<&Self::triggerOnLocalVideoStats>());
  events.add("RtcEngineEventHandlerEx_onRemoteVideoStats", bindTrigger<&Self::triggerOnRemoteVideoStats>());
  events.add("RtcEngineEventHandlerEx_onConnectionLost", bindTrigger<&Self::triggerOnConnectionLost>());
  events.add("RtcEngineEventHandlerEx_onConnectionInterrupted",
             bindTrigger<&Self::triggerOnConnectionInterrupted>());
  events.add("RtcEngineEventHandlerEx_onConnectionBanned", bindTrigger<&Self::triggerOnConnectionBanned>());
  events.add("RtcEngineEventHandlerEx_onStreamMessage", bindTrigger<&Self::triggerOnStreamMessage>());
  events.add("RtcEngineEventHandlerEx_onStreamMessageError",
             bindTrigger<&Self::triggerOnStreamMessageError>());
  events.add("RtcEngineEventHandlerEx_onRequestToken", bindTrigger<&Self::triggerOnRequestToken>());
  events.add("RtcEngineEventHandlerEx_onLicenseValidationFailure",
             bindTrigger<&Self::triggerOnLicenseValidationFailure>());
  events.add("RtcEngineEventHandlerEx_onTokenPrivilegeWillExpire",
             bindTrigger<&Self::triggerOnTokenPrivilegeWillExpire>());
  events.add("RtcEngineEventHandlerEx_onFirstLocalAudioFramePublished",
             bindTrigger<&Self::triggerOnFirstLocalAudioFramePublished>());
  events.add("RtcEngineEventHandlerEx_onFirstRemoteAudioFrame",
             bindTrigger<&Self::triggerOnFirstRemoteAudioFrame>());
  events.add("RtcEngineEventHandlerEx_onFirstRemoteAudioDecoded",
             bindTrigger<&Self::triggerOnFirstRemoteAudioDecoded>());
  events.add("RtcEngineEventHandlerEx_onLocalAudioStateChanged",
             bindTrigger<&Self::triggerOnLocalAudioStateChanged>());
  events.add("RtcEngineEventHandlerEx_onRemoteAudioStateChanged",
             bindTrigger<&Self::triggerOnRemoteAudioStateChanged>());
  events.add("RtcEngineEventHandlerEx_onActiveSpeaker", bindTrigger<&Self::triggerOnActiveSpeaker>());
  events.add("RtcEngineEventHandlerEx_onClientRoleChanged", bindTrigger<&Self::triggerOnClientRoleChanged>());
  events.add("RtcEngineEventHandlerEx_onClientRoleChangeFailed",
             bindTrigger<&Self::triggerOnClientRoleChangeFailed>());
  events.add("RtcEngineEventHandlerEx_onRemoteAudioTransportStats",
             bindTrigger<&Self::triggerOnRemoteAudioTransportStats>());
  events.add("RtcEngineEventHandlerEx_onRemoteVideoTransportStats",
             bindTrigger<&Self::triggerOnRemoteVideoTransportStats>());
  events.add("RtcEngineEventHandlerEx_onConnectionStateChanged",
             bindTrigger<&Self::triggerOnConnectionStateChanged>());
  events.add("RtcEngineEventHandlerEx_onWlAccMessage", bindTrigger<&Self::triggerOnWlAccMessage>());
  events.add("RtcEngineEventHandlerEx_onWlAccStats", bindTrigger<&Self::triggerOnWlAccStats>());
  events.add("RtcEngineEventHandlerEx_onNetworkTypeChanged",
             bindTrigger<&Self::triggerOnNetworkTypeChanged>());
  events.add("RtcEngineEventHandlerEx_onEncryptionError", bindTrigger<&Self::triggerOnEncryptionError>());
  events.add("RtcEngineEventHandlerEx_onUploadLogResult", bindTrigger<&Self::triggerOnUploadLogResult>());
  events.add("RtcEngineEventHandlerEx_onUserAccountUpdated",
             bindTrigger<&Self::triggerOnUserAccountUpdated>());
  events.add("RtcEngineEventHandlerEx_onSnapshotTaken", bindTrigger<&Self::triggerOnSnapshotTaken>());
  events.add("RtcEngineEventHandlerEx_onVideoRenderingTracingResult",
             bindTrigger<&Self::triggerOnVideoRenderingTracingResult>());
}

int32_t TriggerIRtcEngineEventHandlerExEvent::Call(const char* event, const char* data, uint64_t length,
                                                   std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

// The handler's answer to the query is not the trigger's result.
int32_t TriggerIRtcEngineEventHandlerExEvent::triggerEventHandlerType(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->eventHandlerType();  // slot 1
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnJoinChannelSuccess(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onJoinChannelSuccess(*connection, kFakeSmallValue);  // slot 95
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRejoinChannelSuccess(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onRejoinChannelSuccess(*connection, kFakeSmallValue);  // slot 96
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnAudioQuality(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onAudioQuality(*connection, kFakeValue, kFakeSmallValue, kFakeValue16,
                             kFakeValue16);  // slot 97
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnAudioVolumeIndication(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    FakeVolumeInfoArray speakers;
    observer->onAudioVolumeIndication(*connection, speakers.get(), speakers.size(),
                                      kFakeSmallValue);  // slot 98
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnLeaveChannel(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<RtcStats> stats;
    observer->onLeaveChannel(*connection, *stats);  // slot 99
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRtcStats(const char* data, uint64_t length,
                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<RtcStats> stats;
    observer->onRtcStats(*connection, *stats);  // slot 100
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnNetworkQuality(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onNetworkQuality(*connection, kFakeValue, kFakeSmallValue, kFakeSmallValue);  // slot 101
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnIntraRequestReceived(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onIntraRequestReceived(*connection);  // slot 102
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnFirstLocalVideoFramePublished(const char* data,
                                                                                     uint64_t length,
                                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onFirstLocalVideoFramePublished(*connection, kFakeSmallValue);  // slot 103
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnFirstRemoteVideoDecoded(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onFirstRemoteVideoDecoded(*connection, kFakeValue, kFakeSmallValue, kFakeSmallValue,
                                        kFakeSmallValue);  // slot 104
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnVideoSizeChanged(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onVideoSizeChanged(*connection, kPrimaryCameraSource, kFakeValue, kFakeSmallValue,
                                 kFakeSmallValue, kFakeSmallValue);  // slot 105
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnLocalVideoStateChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onLocalVideoStateChanged(*connection, kStateIdle, kErrorNone);  // slot 106
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRemoteVideoStateChanged(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onRemoteVideoStateChanged(*connection, kFakeValue, kStateIdle, kReasonNone,
                                        kFakeSmallValue);  // slot 107
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnFirstRemoteVideoFrame(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onFirstRemoteVideoFrame(*connection, kFakeValue, kFakeSmallValue, kFakeSmallValue,
                                      kFakeSmallValue);  // slot 108
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserJoined(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserJoined(*connection, kFakeValue, kFakeSmallValue);  // slot 109
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserOffline(const char* data, uint64_t length,
                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserOffline(*connection, kFakeValue, kReasonNone);  // slot 110
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserMuteAudio(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserMuteAudio(*connection, kFakeValue, true);  // slot 111
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserMuteVideo(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserMuteVideo(*connection, kFakeValue, true);  // slot 112
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserEnableVideo(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserEnableVideo(*connection, kFakeValue, true);  // slot 113
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserEnableLocalVideo(const char* data, uint64_t length,
                                                                            std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserEnableLocalVideo(*connection, kFakeValue, true);  // slot 114
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserStateChanged(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserStateChanged(*connection, kFakeValue, kFakeSmallValue);  // slot 115
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnLocalAudioStats(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<LocalAudioStats> stats;
    observer->onLocalAudioStats(*connection, *stats);  // slot 116
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRemoteAudioStats(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<RemoteAudioStats> stats;
    observer->onRemoteAudioStats(*connection, *stats);  // slot 117
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnLocalVideoStats(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<LocalVideoStats> stats;
    observer->onLocalVideoStats(*connection, *stats);  // slot 118
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRemoteVideoStats(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<RemoteVideoStats> stats;
    observer->onRemoteVideoStats(*connection, *stats);  // slot 119
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnConnectionLost(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onConnectionLost(*connection);  // slot 120
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnConnectionInterrupted(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onConnectionInterrupted(*connection);  // slot 121
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnConnectionBanned(const char* data, uint64_t length,
                                                                        std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onConnectionBanned(*connection);  // slot 122
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnStreamMessage(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    const ByteBuffer message = ByteBuffer::withFakeText(kFakeBufferBytes);
    observer->onStreamMessage(*connection, kFakeValue, kFakeSmallValue,
                              reinterpret_cast<const char*>(message.get()), kFakeMessageLength,
                              kFakeSentTimestamp);  // slot 123
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnStreamMessageError(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onStreamMessageError(*connection, kFakeValue, kFakeSmallValue, kFakeSmallValue, kFakeSmallValue,
                                   kFakeSmallValue);  // slot 124
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRequestToken(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onRequestToken(*connection);  // slot 125
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnLicenseValidationFailure(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onLicenseValidationFailure(*connection, kFakeSmallValue);  // slot 127
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnTokenPrivilegeWillExpire(const char* data,
                                                                                uint64_t length,
                                                                                std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onTokenPrivilegeWillExpire(*connection, kFakeText);  // slot 126
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnFirstLocalAudioFramePublished(const char* data,
                                                                                     uint64_t length,
                                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onFirstLocalAudioFramePublished(*connection, kFakeSmallValue);  // slot 128
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnFirstRemoteAudioFrame(const char* data,
                                                                             uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onFirstRemoteAudioFrame(*connection, kFakeValue, kFakeSmallValue);  // slot 129
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnFirstRemoteAudioDecoded(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onFirstRemoteAudioDecoded(*connection, kFakeValue, kFakeSmallValue);  // slot 130
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnLocalAudioStateChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onLocalAudioStateChanged(*connection, kStateIdle, kErrorNone);  // slot 131
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRemoteAudioStateChanged(const char* data,
                                                                               uint64_t length,
                                                                               std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onRemoteAudioStateChanged(*connection, kFakeValue, kStateIdle, kReasonNone,
                                        kFakeSmallValue);  // slot 132
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnActiveSpeaker(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onActiveSpeaker(*connection, kFakeValue);  // slot 133
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnClientRoleChanged(const char* data, uint64_t length,
                                                                         std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<ClientRoleOptions> newRoleOptions;
    observer->onClientRoleChanged(*connection, kFakeSmallValue, kFakeSmallValue,
                                  *newRoleOptions);  // slot 134
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnClientRoleChangeFailed(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onClientRoleChangeFailed(*connection, kFakeSmallValue, kFakeSmallValue);  // slot 135
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRemoteAudioTransportStats(const char* data,
                                                                                 uint64_t length,
                                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onRemoteAudioTransportStats(*connection, kFakeValue, kFakeValue, kFakeValue16,
                                          kFakeValue16);  // slot 136
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnRemoteVideoTransportStats(const char* data,
                                                                                 uint64_t length,
                                                                                 std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onRemoteVideoTransportStats(*connection, kFakeValue, kFakeValue, kFakeValue16,
                                          kFakeValue16);  // slot 137
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnConnectionStateChanged(const char* data,
                                                                              uint64_t length, std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onConnectionStateChanged(*connection, kFakeSmallValue, kReasonNone);  // slot 138
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnWlAccMessage(const char* data, uint64_t length,
                                                                    std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onWlAccMessage(*connection, kReasonNone, kWlAccActionNone, kFakeText);  // slot 139
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnWlAccStats(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<WlAccStats> currentStats;
    Fake<WlAccStats> averageStats;
    observer->onWlAccStats(*connection, *currentStats, *averageStats);  // slot 140
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnNetworkTypeChanged(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onNetworkTypeChanged(*connection, kNetworkTypeUnknown);  // slot 141
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnEncryptionError(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onEncryptionError(*connection, kEncryptionErrorInternal);  // slot 142
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUploadLogResult(const char* data, uint64_t length,
                                                                       std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUploadLogResult(*connection, kFakeText, true, kReasonNone);  // slot 143
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnUserAccountUpdated(const char* data, uint64_t length,
                                                                          std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onUserAccountUpdated(*connection, kFakeValue, kFakeText);  // slot 144
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnSnapshotTaken(const char* data, uint64_t length,
                                                                     std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    observer->onSnapshotTaken(*connection, kFakeValue, kFakeText, kFakeSmallValue, kFakeSmallValue,
                              kFakeSmallValue);  // slot 145
  });
}

int32_t TriggerIRtcEngineEventHandlerExEvent::triggerOnVideoRenderingTracingResult(const char* data,
                                                                                   uint64_t length,
                                                                                   std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    Fake<RtcConnection> connection;
    Fake<RenderingTracingInfo> tracingInfo;
    observer->onVideoRenderingTracingResult(*connection, kFakeValue, kTracingEventStart,
                                            *tracingInfo);  // slot 146
  });
}

}  // namespace tevra::rtc

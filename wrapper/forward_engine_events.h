// The stand-in's engine event handler: every callback, engine-wide and connection-scoped, becomes an event
// "RtcEngineEventHandler_<callback>" or "RtcEngineEventHandlerEx_<callback>" with its arguments as JSON.
#pragma once

#include <cstdint>

#include "debug/rtc/sdk/irtc_engine_event_handler.h"

namespace tevra_wrapper {

// Engine-wide callbacks are in forward_engine_events.cpp, connection-scoped ones (and the factory) in
// forward_engine_ex_events.cpp.
class EngineEventForwarder : public tevra::rtc::IRtcEngineEventHandlerEx {
 public:
  using RtcConnection = tevra::rtc::RtcConnection;
  using RtcStats = tevra::rtc::RtcStats;
  using LocalAudioStats = tevra::rtc::LocalAudioStats;
  using RemoteAudioStats = tevra::rtc::RemoteAudioStats;
  using LocalVideoStats = tevra::rtc::LocalVideoStats;
  using RemoteVideoStats = tevra::rtc::RemoteVideoStats;
  using AudioVolumeInfo = tevra::rtc::AudioVolumeInfo;
  using LastmileProbeResult = tevra::rtc::LastmileProbeResult;
  using UplinkNetworkInfo = tevra::rtc::UplinkNetworkInfo;
  using DownlinkNetworkInfo = tevra::rtc::DownlinkNetworkInfo;
  using ClientRoleOptions = tevra::rtc::ClientRoleOptions;
  using WlAccStats = tevra::rtc::WlAccStats;
  using UserInfo = tevra::rtc::UserInfo;
  using TranscodingVideoStream = tevra::rtc::TranscodingVideoStream;
  using RenderingTracingInfo = tevra::rtc::RenderingTracingInfo;

#define TEVRA_SLOT(slot, Result, name, parameters) Result name parameters override;
  // The connection-scoped half comes first so that the class's vtable is emitted beside the factory.
#include "debug/rtc/sdk/irtc_engine_event_handler_ex_slots.inc"
#include "debug/rtc/sdk/irtc_engine_event_handler_slots.inc"
#undef TEVRA_SLOT
};

}  // namespace tevra_wrapper

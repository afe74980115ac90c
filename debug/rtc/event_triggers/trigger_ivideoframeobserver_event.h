// Fires the raw video frame observer's callbacks and queries ("VideoFrameObserver_" events).
#pragma once

#include <cstdint>
#include <string>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/sdk/media_frame_observers.h"

namespace tevra::rtc {

class TriggerIVideoFrameObserverEvent {
 public:
  explicit TriggerIVideoFrameObserverEvent(media::IVideoFrameObserver* observer);

  int32_t Call(const char* event, const char* data, uint64_t length, std::string& result);

  int32_t triggerOnCaptureVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnPreEncodeVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnMediaPlayerVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnRenderVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerOnTranscodedVideoFrame(const char* data, uint64_t length, std::string& result);
  int32_t triggerGetVideoFrameProcessMode(const char* data, uint64_t length, std::string& result);
  int32_t triggerGetVideoFormatPreference(const char* data, uint64_t length, std::string& result);
  int32_t triggerGetRotationApplied(const char* data, uint64_t length, std::string& result);
  int32_t triggerGetMirrorApplied(const char* data, uint64_t length, std::string& result);
  int32_t triggerGetObservedFramePosition(const char* data, uint64_t length, std::string& result);
  int32_t triggerIsExternal(const char* data, uint64_t length, std::string& result);

  media::IVideoFrameObserver* observer;  // not owned
  const TriggerTable* table;             // the family's, shared by all its trigger objects

  // Built on first use, once per process.
  static const TriggerTable& sharedTable();

 private:
  static void addEvents(TriggerTable& events);
};

}  // namespace tevra::rtc

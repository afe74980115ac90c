// The real-time engine: channels, capture and playout, mixing, effects, streaming, and the registration of
// the handlers and observers that receive its reports. IRtcEngineEx adds the operations that address one
// connection of an engine that is in several channels at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "iengine_base.h"
#include "imedia_player.h"
#include "imedia_recorder.h"
#include "istring.h"
#include "ref_count.h"
#include "rtc_engine_records.h"

namespace tevra::rtc {
class IRtcEngineEventHandler;
class IMetadataObserver;
class IDirectCdnStreamingEventHandler;
}  // namespace tevra::rtc

namespace tevra::media {
class IAudioEncodedFrameObserver;
class IAudioSpectrumObserver;
}  // namespace tevra::media

namespace tevra::rtc {

// What initialize sets the engine up with. Handlers are never owned: the engine only keeps the pointer.
struct RtcEngineContext {
  IRtcEngineEventHandler* eventHandler = nullptr;
  const char* appId = nullptr;
  void* platformContext = nullptr;  // the application's context on platforms that need one
  int32_t channelMode = 0;
  int32_t audioScenario = 0;
  uint32_t regionMask = 0;
  const char* logFilePath = nullptr;
};
// Engines read the handler from the front of the record whatever else it holds.
static_assert(offsetof(RtcEngineContext, eventHandler) == 0);

// Which encoded audio an encoded audio frame observer receives.
struct EncodedAudioOptions {
  int32_t capturePosition = 0;
  int32_t encoding = 0;
};

// Both interfaces declare their slot lists as pure operations.
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#define TEVRA_STRING_SLOT(slot, name) virtual int32_t name(util::StringHolder& value) = 0;

class IRtcEngine : public base::IEngineBase {
 public:
  // slots 0 and 1: IEngineBase
#include "irtc_engine_slots.inc"
};

class IRtcEngineEx : public IRtcEngine {
 public:
  // slots 0 to 259: IRtcEngine
#include "irtc_engine_ex_slots.inc"
};

#undef TEVRA_STRING_SLOT
#undef TEVRA_SLOT

}  // namespace tevra::rtc

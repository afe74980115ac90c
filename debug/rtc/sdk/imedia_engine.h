// The media engine: raw and encoded frames in and out of the engine, and the frame observers that see them.
#pragma once

#include <cstdint>

namespace tevra::media {

class IAudioFrameObserver;
class IVideoFrameObserver;
class IVideoEncodedFrameObserver;
class IFaceInfoObserver;

// Observers and renderers are never owned: the engine only keeps the pointer it is given.
class IMediaEngine {
 public:
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "imedia_engine_slots.inc"
#undef TEVRA_SLOT
  virtual ~IMediaEngine() {}  // slot 20
};

}  // namespace tevra::media

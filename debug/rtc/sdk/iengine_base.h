// The root of the engine object: finding its further interfaces by id.
#pragma once

#include <cstdint>

namespace tevra::base {

// The ids that lookupInterface understands; any other id finds nothing.
inline constexpr int32_t kAudioDeviceManagerInterfaceId = 1;
inline constexpr int32_t kVideoDeviceManagerInterfaceId = 2;
inline constexpr int32_t kParameterInterfaceId = 3;
inline constexpr int32_t kMediaEngineInterfaceId = 4;
inline constexpr int32_t kLocalSpatialAudioEngineInterfaceId = 11;
inline constexpr int32_t kMusicContentCenterInterfaceId = 15;

class IEngineBase {
 public:
  // Writes the interface with `id` to `out` when there is one; the engine keeps ownership of it.
  virtual int32_t lookupInterface(int32_t id, void** out) = 0;  // slot 0
  virtual ~IEngineBase() {}                                     // slot 1
};

}  // namespace tevra::base

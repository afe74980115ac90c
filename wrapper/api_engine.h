// The stand-in's API engine: one CallApi that runs a named API on the native engine it was built over.
#pragma once

#include <cstdint>
#include <map>

#include "debug/rtc/sdk/imedia_player.h"
#include "debug/rtc/sdk/ref_count.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace tevra::rtc {
class IRtcEngineEx;
}

namespace tevra_wrapper {

inline constexpr int32_t kApiOk = 0;
inline constexpr int32_t kApiFailed = -1;
// Malformed JSON, or a parameter missing, of the wrong type or naming nothing (an unknown player id).
inline constexpr int32_t kApiInvalidArgument = -2;
inline constexpr int32_t kApiUnknown = -4;
// No native engine, or no record.
inline constexpr int32_t kApiNoEngine = -7;

// The players an API engine created, by id, each held by one reference until the API engine goes.
using PlayerRegistry = std::map<int32_t, tevra::RefHolder<tevra::rtc::IMediaPlayer>>;

class ApiEngine : public IApiEngineBase {
 public:
  // `engine` is not owned and may be null: then every call answers kApiNoEngine.
  explicit ApiEngine(tevra::rtc::IRtcEngineEx* engine) : engine_(engine) {}
  ApiEngine(const ApiEngine&) = delete;
  ApiEngine& operator=(const ApiEngine&) = delete;

  // Runs `params->name` with the JSON object `params->data` and writes {"result":<value>} with its
  // terminating NUL to `params->result` (nothing when that is null). Nothing is written on failure.
  int32_t CallApi(ApiCallParams* params) override;

 private:
  tevra::rtc::IRtcEngineEx* engine_;
  PlayerRegistry players_;
};

}  // namespace tevra_wrapper

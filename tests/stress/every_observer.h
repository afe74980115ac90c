// Registers the stand-in's forwarder for every observer family on the native engine behind an API engine,
// through API calls as a binding layer makes them, so that every trigger family finds its observer.
// Shared by the stress test, the fuzz targets and the soak benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::test {

// Calls `api` on `engine` with `json`; the code, and the result text in `result`.
inline int32_t callApi(IApiEngineBase& engine, const char* api, const std::string& json,
                       std::string& result) {
  char buffer[TEVRA_WRAPPER_RESULT_CAPACITY] = {};
  ApiCallParams params{};
  params.name = api;
  params.data = json.c_str();
  params.result = buffer;
  const int32_t code = engine.CallApi(&params);
  result = buffer;
  return code;
}

// The API calls that failed (empty: every family has its observer). The player's calls address the player
// that the registration creates, which becomes the engine's current one.
inline std::vector<std::string> registerEveryObserver(IApiEngineBase& engine) {
  static const char* const kEngineApis[] = {
      "RtcEngine_initialize",
      "RtcEngine_registerAudioEncodedFrameObserver",
      "RtcEngine_registerAudioSpectrumObserver",
      "RtcEngine_registerMediaMetadataObserver",
      "RtcEngine_registerDirectCdnStreamingEventHandler",
      "MediaEngine_registerAudioFrameObserver",
      "MediaEngine_registerVideoFrameObserver",
      "MediaEngine_registerVideoEncodedFrameObserver",
      "MediaEngine_registerFaceInfoObserver",
      "MediaRecorder_registerMediaRecorderObserver",
      "MusicContentCenter_initialize",
  };
  static const char* const kPlayerApis[] = {
      "MediaPlayer_registerPlayerSourceObserver",
      "MediaPlayer_registerCustomDataProvider",
      "MediaPlayer_registerAudioFrameObserver",
      "MediaPlayer_registerVideoFrameObserver",
      "MediaPlayer_registerMediaPlayerAudioSpectrumObserver",
  };
  static const std::string kResultPrefix = "{\"result\":";

  std::vector<std::string> failed;
  std::string result;
  for (const char* api : kEngineApis) {
    if (callApi(engine, api, "{}", result) != 0) failed.emplace_back(api);
  }
  if (callApi(engine, "RtcEngine_createMediaPlayer", "{}", result) != 0 ||
      result.compare(0, kResultPrefix.size(), kResultPrefix) != 0) {
    failed.emplace_back("RtcEngine_createMediaPlayer");
    return failed;
  }
  const std::string playerId = result.substr(kResultPrefix.size(), result.size() - kResultPrefix.size() - 1);
  for (const char* api : kPlayerApis) {
    if (callApi(engine, api, "{\"playerId\":" + playerId + "}", result) != 0) failed.emplace_back(api);
  }
  return failed;
}

}  // namespace kest::test

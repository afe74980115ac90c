/*
 * Holds the table from API names to handlers and the handlers themselves. A handler reads its
 * parameters from the call's JSON, reaches its target (the engine, an interface looked up on it, a
 * recorder or a player created earlier) and runs one native method there, handing over a forwarder
 * where callbacks are to be received. An unreachable target or a bad player id gives a failure
 * code, while the native method's own answer becomes the value of a successful call. Player APIs
 * depend on an earlier createMediaPlayer call, which fills the registry they search.
 */
#include "wrapper/api_table.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "debug/rtc/sdk/iengine_base.h"
#include "debug/rtc/sdk/imedia_engine.h"
#include "debug/rtc/sdk/imedia_recorder.h"
#include "debug/rtc/sdk/imusic_content_center.h"
#include "debug/rtc/sdk/irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "wrapper/forwarders.h"

namespace tevra_wrapper {
namespace {

using tevra::media::IMediaEngine;
using tevra::rtc::IMediaPlayer;
using tevra::rtc::IMediaRecorder;
using tevra::rtc::IMusicContentCenter;
using tevra::rtc::IRtcEngineEx;

// Parameters the binding layer sends when the caller leaves them out.
constexpr int32_t kDefaultSpectrumIntervalMs = 100;
constexpr int32_t kDefaultMetadataKind = 0;
constexpr int32_t kUnset = 0;

// Empty both when the key is missing and when its value is not a JSON integer, so 5.0 and "5"
// count as absent. Callers that must tell a missing parameter from a default use this instead of
// integerParamOr.
std::optional<int64_t> integerParam(const ApiCall& call, const char* key) {
  const auto found = call.params.find(key);
  if (found == call.params.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<int64_t>();
}

// A value of the wrong type falls back silently as well: an intervalMs of "200" yields the default
// of 100, not an error.
int32_t integerParamOr(const ApiCall& call, const char* key, int32_t fallback) {
  return static_cast<int32_t>(integerParam(call, key).value_or(fallback));
}

// Returns a copy, so a handler that passes c_str() to the engine has to keep the string in a local
// until the native call is over.
std::string textParamOr(const ApiCall& call, const char* key, const char* fallback) {
  const auto found = call.params.find(key);
  return found != call.params.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Leaves the value empty: CallApi returns on any code but kApiOk before it looks at the value.
ApiOutcome failed(int32_t code) { return {code, {}}; }

// The cast from void* is unchecked, so `id` must be the one that belongs to Interface. The
// lookup's own return code is not used; a pointer still null afterwards is what tells callers that
// it failed.
template <class Interface>
Interface* lookupInterface(IRtcEngineEx& engine, int32_t id) {
  void* found = nullptr;
  engine.lookupInterface(id, &found);
  return static_cast<Interface*>(found);
}

// Each runs `operation` on one object reached from the native engine and answers its result; an object
// that cannot be reached fails the call.
template <class Operation>
ApiOutcome onEngine(ApiCall& call, Operation operation) {
  // The native answer is a value, never the call's code: if the operation answers -7, CallApi
  // returns 0 and the result reads {"result":-7}.
  return {kApiOk, operation(call.engine)};
}

// The interface is looked up again on every call and not kept between calls, so nothing here has
// to track its lifetime.
template <class Operation>
ApiOutcome onMediaEngine(ApiCall& call, Operation operation) {
  IMediaEngine* mediaEngine =
      lookupInterface<IMediaEngine>(call.engine, tevra::base::kMediaEngineInterfaceId);
  if (mediaEngine == nullptr) return failed(kApiFailed);
  return {kApiOk, operation(*mediaEngine)};
}

template <class Operation>
ApiOutcome onContentCenter(ApiCall& call, Operation operation) {
  auto* center =
      lookupInterface<IMusicContentCenter>(call.engine, tevra::base::kMusicContentCenterInterfaceId);
  if (center == nullptr) return failed(kApiFailed);
  return {kApiOk, operation(*center)};
}

template <class Operation>
ApiOutcome onRecorder(ApiCall& call, Operation operation) {
  // The holder keeps its reference while the operation runs on the recorder and gives it up when
  // this function returns.
  const tevra::RefHolder<IMediaRecorder> recorder = call.engine.obtainMediaRecorder();
  if (!recorder) return failed(kApiFailed);
  return {kApiOk, operation(*recorder)};
}

// The player named by "playerId", among those this API engine created.
template <class Operation>
ApiOutcome onPlayer(ApiCall& call, Operation operation) {
  const std::optional<int64_t> id = integerParam(call, "playerId");
  if (!id) return failed(kApiInvalidArgument);
  // Checked before narrowing, because 4294967297 would otherwise turn into 1 and reach player 1
  // instead of being refused.
  if (*id < std::numeric_limits<int32_t>::min() || *id > std::numeric_limits<int32_t>::max()) {
    return failed(kApiInvalidArgument);
  }
  const auto found = call.players.find(static_cast<int32_t>(*id));
  if (found == call.players.end()) return failed(kApiInvalidArgument);
  return {kApiOk, operation(*found->second)};
}

// The context only borrows the text of `appId`, so the string is a local that outlives it. That is
// enough for the call itself, as onEngine runs the lambda before it returns.
ApiOutcome initializeEngine(ApiCall& call) {
  const std::string appId = textParamOr(call, "appId", "");
  tevra::rtc::RtcEngineContext context;
  context.eventHandler = engineEventForwarder();
  context.appId = appId.c_str();
  context.channelMode = integerParamOr(call, "channelMode", kUnset);
  context.audioScenario = integerParamOr(call, "audioScenario", kUnset);
  return onEngine(call, [&](IRtcEngineEx& engine) { return engine.initialize(context); });
}

// The engine answers setting and clearing its event handler with a bool that tells nothing of the outcome
// (false, the handler set or cleared all the same): the binding answers 0, as every other registration.
constexpr int32_t kRegistered = 0;

ApiOutcome registerEventHandler(ApiCall& call) {
  call.engine.setEventHandler(engineEventForwarder());
  return {kApiOk, kRegistered};
}

ApiOutcome unregisterEventHandler(ApiCall& call) {
  call.engine.clearEventHandler(engineEventForwarder());
  return {kApiOk, kRegistered};
}

// The id answered here is the "playerId" that the MediaPlayer APIs expect. Storing the holder in
// the registry is what keeps the player referenced after this call; without it the reference would
// end with the local.
ApiOutcome createMediaPlayer(ApiCall& call) {
  tevra::RefHolder<IMediaPlayer> player = call.engine.createMediaPlayer();
  if (!player) return failed(kApiFailed);
  // Read before the holder is moved into the registry, since `player` must not be used after that.
  const int32_t id = player->getMediaPlayerId();
  call.players[id] = std::move(player);
  return {kApiOk, id};
}

ApiOutcome enterChannel(ApiCall& call) {
  const std::string token = textParamOr(call, "token", "");
  const std::string channel = textParamOr(call, "channel", "");
  // Converted straight from 64 bits, so a uid above the signed 32-bit range, such as 4000000000,
  // arrives unchanged. A missing uid is sent as 0.
  const auto localUid = static_cast<uint32_t>(integerParam(call, "localUid").value_or(kUnset));
  return onEngine(call, [&](IRtcEngineEx& engine) {
    return engine.enterChannel(token.c_str(), channel.c_str(), localUid);
  });
}

// Without an integer "mode" the overload that takes only the sink is called, which leaves the
// choice of mode to the SDK rather than to a default made up here.
ApiOutcome registerPlayerAudioFrameObserver(ApiCall& call) {
  const std::optional<int64_t> mode = integerParam(call, "mode");
  return onPlayer(call, [&](IMediaPlayer& player) {
    return mode ? player.setAudioPcmFrameSink(audioPcmFrameSinkForwarder(), static_cast<int32_t>(*mode))
                : player.setAudioPcmFrameSink(audioPcmFrameSinkForwarder());
  });
}

// `source` points into the local `url`, which therefore has to live until onPlayer returns. The
// player id is checked only inside onPlayer, so with a bad id the source is built but no native
// method is called.
ApiOutcome registerCustomDataProviderFromSource(ApiCall& call) {
  const std::string url = textParamOr(call, "url", "");
  tevra::rtc::MediaSource source;
  source.url = url.c_str();
  source.provider = customDataProviderForwarder();
  return onPlayer(call, [&](IMediaPlayer& player) { return player.setCustomDataProviderFromSource(source); });
}

// Both strings are locals for the same reason as in initializeEngine: the configuration holds bare
// pointers to their text while initialize runs.
ApiOutcome initializeContentCenter(ApiCall& call) {
  const std::string appId = textParamOr(call, "appId", "");
  const std::string token = textParamOr(call, "token", "");
  tevra::rtc::MusicContentCenterConfiguration configuration;
  configuration.applicationId = appId.c_str();
  configuration.accessToken = token.c_str();
  configuration.eventHandler = musicContentCenterForwarder();
  return onContentCenter(call, [&](IMusicContentCenter& center) { return center.initialize(configuration); });
}

using ApiTable = std::map<std::string_view, ApiHandler, std::less<>>;

// One row per API: its name and what it runs. ON(target, Type, expression) runs `expression` on `object`,
// the Type that `target` reaches, and answers its result.
const ApiTable& apiTable() {
// The inner lambda captures `call` by reference, so an expression may use `call` as well as
// `object`, as the rows that read intervalMs do. Commas in an expression have to stand inside
// parentheses; braces do not shield them, and the preprocessor would split the argument there.
#define ON(target, Type, expression) \
  [](ApiCall& call) { return target(call, [&](Type& object) { return (expression); }); }
  // Built once, on the first lookup or listing, and constant from then on. The keys are views of
  // string literals, so they stay valid for the whole run. Were a name listed twice, the map would
  // keep the first row and drop the second.
  static const ApiTable table{
      {"RtcEngine_initialize", initializeEngine},
      {"RtcEngine_registerEventHandler", registerEventHandler},
      {"RtcEngine_unregisterEventHandler", unregisterEventHandler},
      {"RtcEngine_registerAudioEncodedFrameObserver",
       ON(onEngine, IRtcEngineEx,
          object.setAudioEncodedFrameObserver(tevra::rtc::EncodedAudioOptions{},
                                              audioEncodedFrameForwarder()))},
      {"RtcEngine_registerAudioSpectrumObserver",
       ON(onEngine, IRtcEngineEx,
          object.setAudioSpectrumObserver(audioSpectrumForwarder(),
                                          integerParamOr(call, "intervalMs", kDefaultSpectrumIntervalMs)))},
      {"RtcEngine_unregisterAudioSpectrumObserver",
       ON(onEngine, IRtcEngineEx, object.clearAudioSpectrumObserver(audioSpectrumForwarder()))},
      {"RtcEngine_registerMediaMetadataObserver",
       ON(onEngine, IRtcEngineEx,
          object.setMetadataObserver(metadataForwarder(),
                                     integerParamOr(call, "type", kDefaultMetadataKind)))},
      {"RtcEngine_unregisterMediaMetadataObserver",
       ON(onEngine, IRtcEngineEx,
          object.clearMetadataObserver(metadataForwarder(),
                                       integerParamOr(call, "type", kDefaultMetadataKind)))},
      {"RtcEngine_registerDirectCdnStreamingEventHandler",
       ON(onEngine, IRtcEngineEx, object.setDirectCdnStreamingEventHandler(directCdnStreamingForwarder()))},
      {"RtcEngine_createMediaPlayer", createMediaPlayer},
      {"RtcEngine_enterChannel", enterChannel},
      {"RtcEngine_queryHardwareEncoderAvailable",
       ON(onEngine, IRtcEngineEx, object.queryHardwareEncoderAvailable())},

      {"MediaPlayer_registerPlayerSourceObserver",
       ON(onPlayer, IMediaPlayer, object.setSourceObserver(mediaPlayerSourceForwarder()))},
      {"MediaPlayer_unregisterPlayerSourceObserver",
       ON(onPlayer, IMediaPlayer, object.clearSourceObserver(mediaPlayerSourceForwarder()))},
      {"MediaPlayer_registerCustomDataProvider",
       ON(onPlayer, IMediaPlayer,
          object.setCustomDataProvider(integerParamOr(call, "startMs", kUnset),
                                       customDataProviderForwarder()))},
      {"MediaPlayer_registerCustomDataProviderFromSource", registerCustomDataProviderFromSource},
      {"MediaPlayer_registerAudioFrameObserver", registerPlayerAudioFrameObserver},
      {"MediaPlayer_unregisterAudioFrameObserver",
       ON(onPlayer, IMediaPlayer, object.clearAudioPcmFrameSink(audioPcmFrameSinkForwarder()))},
      {"MediaPlayer_registerVideoFrameObserver",
       ON(onPlayer, IMediaPlayer, object.setVideoFrameObserver(mediaPlayerVideoFrameForwarder()))},
      {"MediaPlayer_unregisterVideoFrameObserver",
       ON(onPlayer, IMediaPlayer, object.clearVideoFrameObserver(mediaPlayerVideoFrameForwarder()))},
      {"MediaPlayer_registerMediaPlayerAudioSpectrumObserver",
       ON(onPlayer, IMediaPlayer,
          object.setAudioSpectrumObserver(audioSpectrumForwarder(),
                                          integerParamOr(call, "intervalMs", kDefaultSpectrumIntervalMs)))},
      {"MediaPlayer_unregisterMediaPlayerAudioSpectrumObserver",
       ON(onPlayer, IMediaPlayer, object.clearAudioSpectrumObserver(audioSpectrumForwarder()))},

      {"MediaEngine_registerAudioFrameObserver",
       ON(onMediaEngine, IMediaEngine, object.setAudioFrameObserver(audioFrameForwarder()))},
      {"MediaEngine_registerVideoFrameObserver",
       ON(onMediaEngine, IMediaEngine, object.setVideoFrameObserver(videoFrameForwarder()))},
      {"MediaEngine_registerVideoEncodedFrameObserver",
       ON(onMediaEngine, IMediaEngine, object.setVideoEncodedFrameObserver(videoEncodedFrameForwarder()))},
      {"MediaEngine_registerFaceInfoObserver",
       ON(onMediaEngine, IMediaEngine, object.setFaceInfoObserver(faceInfoForwarder()))},

      {"MediaRecorder_registerMediaRecorderObserver",
       ON(onRecorder, IMediaRecorder, object.setMediaRecorderObserver(mediaRecorderForwarder()))},

      {"MusicContentCenter_initialize", initializeContentCenter},
      {"MusicContentCenter_registerEventHandler",
       ON(onContentCenter, IMusicContentCenter, object.setEventHandler(musicContentCenterForwarder()))},
  };
#undef ON
  return table;
}

}  // namespace

// Names match exactly, case included: "RtcEngine_Initialize" finds nothing. CallApi passes an
// empty view for a null name, and as no row has an empty name, that ends as an unknown API too.
ApiHandler findApi(std::string_view name) {
  const ApiTable& table = apiTable();
  const auto found = table.find(name);
  return found == table.end() ? nullptr : found->second;
}

// The names come in the map's sorted order, not in the order of the rows: index 0 is
// MediaEngine_registerAudioFrameObserver, though RtcEngine_initialize is written first. A new row
// can therefore shift the index of others, so an index should not be stored in place of a name.
std::vector<std::string_view> apiNames() {
  std::vector<std::string_view> names;
  for (const auto& entry : apiTable()) names.push_back(entry.first);
  return names;
}

}  // namespace tevra_wrapper

#include "tools/tool_session.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::tool {
namespace {

constexpr std::string_view kNoData = "{}";
constexpr std::string_view kCreateMediaPlayer = "RtcEngine_createMediaPlayer";

// The registrations that give every engine-side family an observer. Initializing the engine registers
// the one engine event handler, which serves both engine families.
constexpr std::string_view kEngineRegistrations[] = {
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
    "MusicContentCenter_registerEventHandler",
};

// The player families, registered on the player that kCreateMediaPlayer made (the engine's current one).
constexpr std::string_view kPlayerRegistrations[] = {
    "MediaPlayer_registerPlayerSourceObserver",
    "MediaPlayer_registerCustomDataProvider",
    "MediaPlayer_registerAudioFrameObserver",
    "MediaPlayer_registerVideoFrameObserver",
    "MediaPlayer_registerMediaPlayerAudioSpectrumObserver",
};

// One debug engine for the whole process, never destroyed: the binding layer's API engine inside it is
// never freed by the debugger either, and this keeps both reachable until exit.
IApiEngineBase* processDebugEngine() {
  static IApiEngineBase* const engine = CreateDebugApiEngine();
  return engine;
}

// A call record over its own copies of the name and the JSON text, with a zeroed result buffer.
class CallRecord {
 public:
  CallRecord(std::string_view name, std::string_view data, std::size_t resultCapacity)
      : name_(name), data_(data), result_(resultCapacity, '\0') {
    params.name = name_.c_str();
    params.data = data_.c_str();
    params.result = result_.data();
  }
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;

  // Up to the first NUL: empty when nothing was written.
  std::string resultText() const { return {result_.data(), strnlen(result_.data(), result_.size())}; }

  ApiCallParams params{};

 private:
  std::string name_;
  std::string data_;
  std::vector<char> result_;
};

void requireSuccess(std::string_view api, const CallOutcome& outcome) {
  if (outcome.code != 0) {
    throw std::runtime_error("registering the forwarders: " + std::string(api) + " answered " +
                             std::to_string(outcome.code));
  }
}

}  // namespace

std::string_view triggerCodeMeaning(int32_t code) {
  switch (code) {
    case tevra::rtc::kTriggerDelivered:
      return "delivered";
    case tevra::rtc::kTriggerNoObserver:
      return "no observer";
    case tevra::rtc::kTriggerUnknownEvent:
      return "unknown event";
    case tevra::rtc::kTriggerNotHandled:
      return "not handled";
    case tevra::rtc::kTriggerFailed:
      return "failed";
    default:
      return "unexpected code";
  }
}

Session::Session() : engine_(processDebugEngine()), resultCapacity_(TEVRA_WRAPPER_RESULT_CAPACITY) {
  TevraWrapperSetEventSink(&Session::receive, this);
}

Session::~Session() { TevraWrapperSetEventSink(nullptr, nullptr); }

void Session::receive(void* user, const char* event, const char* json) {
  ForwardedEvent forwarded{event == nullptr ? "" : event, nullptr};
  const std::string_view text = json == nullptr ? "" : json;
  forwarded.data = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (forwarded.data.is_discarded()) forwarded.data = std::string(text);
  static_cast<Session*>(user)->received_.push_back(std::move(forwarded));
}

CallOutcome Session::call(std::string_view api, std::string_view data) {
  // The debugger copies a mocked result without a bound, so the buffer holds the longest one mocked.
  CallRecord record(api, data, resultCapacity_);
  received_.clear();
  const int32_t code = engine_->CallApi(&record.params);
  return {code, record.resultText(), std::exchange(received_, {})};
}

TriggerOutcome Session::trigger(std::string_view event, std::string_view data) {
  CallRecord record(event, data, TEVRA_WRAPPER_RESULT_CAPACITY);
  received_.clear();
  const int32_t code = TriggerEventWithFakeApiEngine(engine_, &record.params);
  return {code, std::exchange(received_, {})};
}

TriggerOutcome Session::triggerWithArguments(std::string_view event, std::string_view arguments) {
  CallRecord record(event, arguments, TEVRA_WRAPPER_RESULT_CAPACITY);
  received_.clear();
  const int32_t code = KestTriggerEventWithArguments(engine_, &record.params);
  return {code, std::exchange(received_, {})};
}

std::optional<Json> Session::describe(std::string_view event) {
  const std::string name(event);
  const int32_t length = KestDescribeEventJson(name.c_str(), nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  KestDescribeEventJson(name.c_str(), text.data(), static_cast<int32_t>(text.size()));
  text.resize(static_cast<std::size_t>(length));
  return Json::parse(text);
}

void Session::mockResult(std::string_view api, std::string_view text, MockLifetime lifetime) {
  const std::string name(api);
  const std::string terminated(text);  // c_str() carries the NUL that the mock copies with the text
  const std::size_t length = terminated.size() + 1;
  if (length > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("mocked result of " + name + " is too long");
  }
  resultCapacity_ = std::max(resultCapacity_, length);
  const auto record = lifetime == MockLifetime::kOnce ? &KestMockApiResultOnce : &MockApiResult;
  record(name.c_str(), terminated.c_str(), static_cast<int32_t>(length));
}

void Session::mockReturnCode(std::string_view api, int32_t code, MockLifetime lifetime) {
  const std::string name(api);
  const auto record = lifetime == MockLifetime::kOnce ? &KestMockApiReturnCodeOnce : &MockApiReturnCode;
  record(name.c_str(), code);
}

void Session::clearMocks(std::optional<std::string_view> api) {
  if (!api) {
    KestClearMocks();
    return;
  }
  const std::string name(*api);
  KestClearMock(name.c_str());
}

int32_t Session::pendingOnceMocks() const { return KestPendingOnceMocks(nullptr); }

void Session::resetEngine() { KestResetFakeEngine(); }

void Session::registerEveryFamily() {
  for (std::string_view api : kEngineRegistrations) requireSuccess(api, call(api, kNoData));

  const CallOutcome created = call(kCreateMediaPlayer, kNoData);
  requireSuccess(kCreateMediaPlayer, created);
  const nlohmann::json answer = nlohmann::json::parse(created.result, nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object() || !answer.contains("result") || !answer["result"].is_number_integer()) {
    throw std::runtime_error("registering the forwarders: " + std::string(kCreateMediaPlayer) +
                             " gave no player id but '" + created.result + "'");
  }
  const std::string player = nlohmann::json{{"playerId", answer["result"]}}.dump();
  for (std::string_view api : kPlayerRegistrations) requireSuccess(api, call(api, player));
}

}  // namespace kest::tool

#include "tools/tool_session.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "debug/json_read.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "tools/tool_output.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::tool {
namespace {

constexpr std::string_view kNoData = "{}";
constexpr std::string_view kCreateMediaPlayer = "RtcEngine_createMediaPlayer";
// Room for entries the delivery thread appends between measuring the journal and reading it.
constexpr std::size_t kJournalSlack = 4096;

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

// The whole text one of the library's snprintf-style exports writes. The delivery thread may append to the
// journal while it is read, so a text cut short is read again.
template <class Write>
std::string wholeText(const char* what, Write write) {
  std::string text;
  for (;;) {
    const int32_t length = write(nullptr, 0);
    if (length < 0) throw std::runtime_error(std::string(what) + " answered " + std::to_string(length));
    text.assign(static_cast<std::size_t>(length) + kJournalSlack, '\0');
    const int32_t written = write(text.data(), static_cast<int32_t>(text.size()));
    if (written >= 0 && static_cast<std::size_t>(written) < text.size()) {
      text.resize(static_cast<std::size_t>(written));
      return text;
    }
  }
}

// The journal's entries, oldest first.
nlohmann::json journalEntries() {
  return nlohmann::json::parse(wholeText("the journal", KestJournalJson)).at("entries");
}

// The journal entries' kinds and the member that ties a trigger to its delivery.
constexpr std::string_view kEntryKind = "kind";
constexpr std::string_view kTriggerEntry = "trigger";
constexpr std::string_view kDeliveryEntry = "delivery";
constexpr std::string_view kDeliveryNumber = "delivery";
constexpr std::string_view kCallEntry = "call";
constexpr std::string_view kSeq = "seq";
constexpr std::string_view kRule = "rule";
constexpr std::string_view kCausedBy = "causedBy";
constexpr std::string_view kDelayMs = "delayMs";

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

std::string_view deliveryModeName(DeliveryMode mode) {
  return mode == DeliveryMode::kThread ? "thread" : "caller";
}

std::optional<DeliveryMode> deliveryModeNamed(std::string_view name) {
  for (const DeliveryMode mode : {DeliveryMode::kCaller, DeliveryMode::kThread}) {
    if (deliveryModeName(mode) == name) return mode;
  }
  return std::nullopt;
}

std::string_view waitCodeMeaning(int32_t code) {
  switch (code) {
    case 0:
      return "done";
    case KEST_TIMED_OUT:
      return "timed out";
    default:
      return "unexpected code";
  }
}

std::string_view clockName(Clock clock) { return clock == Clock::kManual ? "manual" : "real"; }

std::optional<Clock> clockNamed(std::string_view name) {
  for (const Clock clock : {Clock::kReal, Clock::kManual}) {
    if (clockName(clock) == name) return clock;
  }
  return std::nullopt;
}

Session::Session()
    : engine_(processDebugEngine()),
      resultCapacity_(TEVRA_WRAPPER_RESULT_CAPACITY),
      thread_(std::this_thread::get_id()) {
  TevraWrapperSetEventSink(&Session::receive, this);
}

// Back in mode 0 no callback is left to run after the session; unsetting the sink then waits for any call
// of it still in flight.
Session::~Session() {
  if (KestDeliveryMode() != KEST_DELIVER_ON_CALLER) KestSetDeliveryMode(KEST_DELIVER_ON_CALLER);
  if (KestClock() != KEST_REAL_CLOCK) KestSetClock(KEST_REAL_CLOCK);
  TevraWrapperSetEventSink(nullptr, nullptr);
}

void Session::receive(void* user, const char* event, const char* json) {
  auto* session = static_cast<Session*>(user);
  ForwardedEvent forwarded{event == nullptr ? "" : event, nullptr,
                           std::this_thread::get_id() != session->thread_};
  const std::string_view text = json == nullptr ? "" : json;
  forwarded.data = kest::readJsonOrDiscarded<Json>(text);
  if (forwarded.data.is_discarded()) forwarded.data = std::string(text);
  const std::lock_guard<std::mutex> lock(session->receivedMutex_);
  (forwarded.onDeliveryThread ? session->delivered_ : session->received_).push_back(std::move(forwarded));
}

std::vector<ForwardedEvent> Session::takeReceived() {
  const std::lock_guard<std::mutex> lock(receivedMutex_);
  return std::exchange(received_, {});
}

CallOutcome Session::call(std::string_view api, std::string_view data) {
  // The debugger copies a mocked result without a bound, so the buffer holds the longest one mocked.
  CallRecord record(api, data, resultCapacity_);
  takeReceived();
  const int32_t code = engine_->CallApi(&record.params);
  CallOutcome outcome{code, record.resultText(), takeReceived(), std::nullopt, {}};
  if (rulesAdded_) readRuleEffects(outcome);
  return outcome;
}

// Calls are made on this session's thread only, so the newest call entry is this call's; its emits are
// journaled after it, with the deliveries' ends of mode 1 interleaved.
void Session::readRuleEffects(CallOutcome& outcome) {
  const nlohmann::json entries = journalEntries();
  const auto call = std::find_if(entries.rbegin(), entries.rend(), [](const nlohmann::json& candidate) {
    return candidate.value(kEntryKind, "") == kCallEntry;
  });
  if (call == entries.rend() || !call->contains(kRule)) return;
  outcome.rule = call->at(kRule).get<int32_t>();
  const nlohmann::json& seq = call->at(kSeq);
  for (auto entry = call.base(); entry != entries.end(); ++entry) {
    if (entry->value(kEntryKind, "") != kTriggerEntry || entry->value(kCausedBy, nlohmann::json()) != seq)
      continue;
    const nlohmann::json& name = entry->at("name");
    Emitted emitted{name.is_string() ? name.get<std::string>() : "", entry->at("code").get<int32_t>(),
                    std::nullopt, std::nullopt};
    if (entry->contains(kDeliveryNumber)) {
      emitted.delivery = entry->at(kDeliveryNumber).get<uint64_t>();
      queued_.insert(*emitted.delivery);
    }
    if (entry->contains(kDelayMs)) emitted.delayMs = entry->at(kDelayMs).get<int32_t>();
    outcome.emitted.push_back(std::move(emitted));
  }
}

TriggerOutcome Session::trigger(std::string_view event, std::string_view data) {
  CallRecord record(event, data, TEVRA_WRAPPER_RESULT_CAPACITY);
  takeReceived();
  return triggered(event, TriggerEventWithFakeApiEngine(engine_, &record.params));
}

TriggerOutcome Session::triggerWithArguments(std::string_view event, std::string_view arguments,
                                             std::optional<int32_t> delayMs) {
  CallRecord record(event, arguments, TEVRA_WRAPPER_RESULT_CAPACITY);
  takeReceived();
  return triggered(event, delayMs ? KestTriggerEventWithArgumentsDelayed(engine_, &record.params, *delayMs)
                                  : KestTriggerEventWithArguments(engine_, &record.params));
}

// A trigger queued in mode 1 answers 0 and its journal entry, the newest trigger entry, names the delivery.
TriggerOutcome Session::triggered(std::string_view event, int32_t code) {
  TriggerOutcome outcome{code, takeReceived(), std::nullopt};
  if (KestDeliveryMode() != KEST_DELIVER_ON_ENGINE_THREAD) return outcome;
  if (!outcome.events.empty()) {
    throw std::runtime_error("a callback of " + std::string(event) +
                             " ran on the caller's thread, not on the library's delivery thread");
  }
  if (code != tevra::rtc::kTriggerDelivered) return outcome;
  const nlohmann::json entries = journalEntries();
  const auto entry = std::find_if(entries.rbegin(), entries.rend(), [](const nlohmann::json& candidate) {
    return candidate.value(kEntryKind, "") == kTriggerEntry;
  });
  if (entry == entries.rend() || !entry->contains(kDeliveryNumber)) {
    throw std::runtime_error("a trigger was queued but the journal names no delivery for it");
  }
  outcome.delivery = entry->at(kDeliveryNumber).get<uint64_t>();
  queued_.insert(*outcome.delivery);
  return outcome;
}

int32_t Session::setDeliveryMode(DeliveryMode mode) {
  return KestSetDeliveryMode(static_cast<int32_t>(mode));
}

int32_t Session::waitForDeliveries(int32_t timeoutMs) { return KestWaitForDeliveries(timeoutMs); }

int32_t Session::pendingDeliveries() const { return KestPendingDeliveries(); }

int32_t Session::setPoison(bool on) { return KestSetPoison(on ? 1 : 0); }

// The journal is read before the events are taken: a delivery's callback runs before its end is journaled,
// so every delivery reported as ended has its events among those taken.
Settled Session::settle() {
  Settled settled;
  if (!queued_.empty()) {
    for (const nlohmann::json& entry : journalEntries()) {
      if (entry.value(kEntryKind, "") != kDeliveryEntry) continue;
      const auto number = entry.at(kDeliveryNumber).get<uint64_t>();
      if (queued_.erase(number) == 0) continue;
      const nlohmann::json& name = entry.at("name");
      settled.ended.push_back({number, name.is_string() ? name.get<std::string>() : "",
                               entry.at("outcome").get<std::string>(), entry.at("code").get<int32_t>()});
    }
  }
  const std::lock_guard<std::mutex> lock(receivedMutex_);
  settled.events = std::exchange(delivered_, {});
  return settled;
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

DrawnEvent Session::randomEvent(uint32_t seed, int32_t index, const std::string& prefix) {
  // Drawn into a buffer kept from the last event, so that most events are drawn once, not measured first.
  static std::string buffer(kJournalSlack, '\0');
  for (;;) {
    const int32_t length =
        KestRandomEventJson(seed, index, prefix.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()));
    if (length < 0) throw std::runtime_error("the random event answered " + std::to_string(length));
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string_view text(buffer.data(), static_cast<std::size_t>(length));
      Json drawn = kest::readJson<Json>(text);
      DrawnEvent event{drawn.at("event").get<std::string>(), {}, std::move(drawn.at("args"))};
      // The library writes {"args":ARGS,"event":NAME}: ARGS are taken as written rather than written again.
      constexpr std::string_view kHead = "{\"args\":";
      const std::string tail = ",\"event\":" + jsonText(event.event) + "}";
      const bool asExpected = text.size() >= kHead.size() + tail.size() &&
                              text.substr(0, kHead.size()) == kHead &&
                              text.substr(text.size() - tail.size()) == tail;
      event.argumentsText =
          asExpected ? std::string(text.substr(kHead.size(), text.size() - kHead.size() - tail.size()))
                     : jsonText(event.arguments);
      return event;
    }
    buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
  }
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

// A rule's result text is copied as a mocked one is, without a bound: the buffer grows to hold it.
int32_t Session::addRule(std::string_view rule) {
  const std::string text(rule);
  const nlohmann::json given = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (given.is_object() && given.contains("result") && given["result"].is_string())
    resultCapacity_ = std::max(resultCapacity_, given["result"].get_ref<const std::string&>().size() + 1);
  const int32_t id = KestAddRule(text.c_str());
  rulesAdded_ = rulesAdded_ || id > 0;
  return id;
}

int32_t Session::setClock(Clock clock) { return KestSetClock(static_cast<int32_t>(clock)); }

int32_t Session::advanceClock(int32_t ms) { return KestAdvanceClock(ms); }

int32_t Session::waitForJournal(std::string_view filter, int32_t count, int32_t timeoutMs) {
  const std::string text(filter);
  return KestWaitForJournal(text.c_str(), count, timeoutMs);
}

std::vector<nlohmann::json> Session::journalEntriesNamed(const std::optional<std::string>& name) {
  std::vector<nlohmann::json> named;
  for (nlohmann::json& entry : journalEntries()) {
    if (!name || entry.value("name", nlohmann::json()) == *name) named.push_back(std::move(entry));
  }
  return named;
}

std::vector<nlohmann::json> Session::findJournal(const std::string& filter) {
  const std::string found = wholeText("the journal filter", [&](char* out, int32_t capacity) {
    return KestFindJournalJson(filter.c_str(), out, capacity);
  });
  return nlohmann::json::parse(found).at("entries").get<std::vector<nlohmann::json>>();
}

nlohmann::json Session::nearMisses(const std::string& filter) {
  const std::string found = wholeText("the journal filter", [&](char* out, int32_t capacity) {
    return KestNearMissJson(filter.c_str(), out, capacity);
  });
  return nlohmann::json::parse(found).at("nearMisses");
}

std::string Session::snapshot() { return wholeText("the journal snapshot", KestJournalSnapshotJson); }

nlohmann::json Session::surface() { return nlohmann::json::parse(wholeText("the surface", KestSurfaceJson)); }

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

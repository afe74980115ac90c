// KestDebugger for C++ tests: a header-only layer over the harness library (libKestHarness.so, declared in
// kest_harness.h). Installed as <kest/kest.hpp>; the CMake target KestDebugger::Kest brings it with the
// harness library, the binding library and nlohmann_json. The GoogleTest fixture is in <kest/gtest.hpp>.
//
//   kest::DebugEngine engine;                           // hand engine.get() to the binding under test
//   engine.call("RtcEngine_initialize", {{"appId", "test"}});
//   kest::EventRecorder events;                          // what the stand-in's observers forward
//   EXPECT_EQ(engine.trigger("RtcEngineEventHandler_onJoinChannelSuccess", {{"uid", 42}}).code,
//             kest::kDelivered);
//   EXPECT_EQ(events.last().args()["uid"], 42);
//
// Bad input (a JSON value that is not an object, a text containing NUL, a mocked result longer than the
// result buffer) throws std::invalid_argument or std::length_error before the library is called; the codes
// the library answers are returned as they are.
#ifndef KEST_KEST_HPP_
#define KEST_KEST_HPP_

#include <dlfcn.h>
#include <kest/kest_harness.h>
#include <kest/tevra_rtc_wrapper.h>

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// ---- Codes ----

// What the trigger calls answer (TriggerEventWithFakeApiEngine and every Kest trigger).
inline constexpr int32_t kDelivered = 0;       // the callback ran
inline constexpr int32_t kQueued = 0;          // in delivery mode 1: queued for the delivery thread
inline constexpr int32_t kNotHandled = -1;     // the family has no such event
inline constexpr int32_t kFailed = -2;         // malformed JSON, refused arguments, or the callback raised
inline constexpr int32_t kNoObserver = -7;     // nothing registered for the family (or no engine)
inline constexpr int32_t kUnknownEvent = -10086;  // no family has the name's prefix

// The meaning of a trigger code, for messages.
inline const char* triggerCodeName(int32_t code) {
  switch (code) {
    case kDelivered: return "delivered";
    case kNotHandled: return "not handled: the family has no such event";
    case kFailed: return "failed: malformed JSON, refused arguments or the callback raised";
    case kNoObserver: return "no observer registered";
    case kUnknownEvent: return "unknown event: no family has this prefix";
    default: return "not a trigger code";
  }
}

// What a debug engine's CallApi made of one call: the code it answered and the result text (the result
// buffer up to its first NUL).
struct CallResult {
  int32_t code = 0;
  std::string result;

  nlohmann::json json() const { return nlohmann::json::parse(result); }
};

// What a trigger answered, and what that code means.
struct TriggerResult {
  int32_t code = 0;
  std::string text;
};

inline std::ostream& operator<<(std::ostream& out, const CallResult& call) {
  return out << "code " << call.code << ", result " << call.result;
}

inline std::ostream& operator<<(std::ostream& out, const TriggerResult& trigger) {
  return out << trigger.code << " (" << trigger.text << ")";
}

namespace detail {

// Texts reach the library NUL-terminated: one with a NUL inside would be cut short there.
inline std::string cText(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos) {
    throw std::invalid_argument(std::string(what) + " contains a NUL character");
  }
  return std::string(text);
}

inline std::string objectText(const nlohmann::json& value, const char* what) {
  if (!value.is_object()) {
    throw std::invalid_argument(std::string(what) + " must be a JSON object, got " + value.type_name() +
                                " (pass a raw JSON text to the *Text variant)");
  }
  return value.dump();
}

inline TriggerResult triggerResult(int32_t code) { return {code, triggerCodeName(code)}; }

// One call record over texts that outlive it.
inline ApiCallParams record(const std::string& name, const std::string& data, char* result) {
  ApiCallParams params{};
  params.name = name.c_str();
  params.data = data.c_str();
  params.result = result;
  return params;
}

// A snprintf-style text export of the harness library read whole, however long it has grown meanwhile.
template <class Export>
std::string readText(Export text) {
  std::string out;
  for (int32_t length = text(nullptr, 0); length >= 0;) {
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    const int32_t written = text(out.data(), static_cast<int32_t>(out.size()));
    if (written < 0) break;
    if (written < static_cast<int32_t>(out.size())) {
      out.resize(static_cast<std::size_t>(written));
      return out;
    }
    length = written;
  }
  throw std::runtime_error("the harness library refused to write a text");
}

}  // namespace detail

// Result buffers of DebugEngine::call hold this many bytes; the mock helpers refuse longer results.
inline constexpr std::size_t kResultCapacity = 4096;

// ---- The debug engine ----

// A debug API engine (CreateDebugApiEngine) for the whole of this object's life. Hand get() to the binding
// layer under test in place of its own API engine. Destroying it frees neither the binding library's API
// engine inside it nor the process-wide fake engine (see kest_debugger.h).
class DebugEngine {
 public:
  DebugEngine() : engine_(CreateDebugApiEngine()) {
    if (engine_ == nullptr) throw std::runtime_error("CreateDebugApiEngine failed");
  }
  ~DebugEngine() { delete engine_; }
  DebugEngine(const DebugEngine&) = delete;
  DebugEngine& operator=(const DebugEngine&) = delete;
  DebugEngine(DebugEngine&& other) noexcept : engine_(std::exchange(other.engine_, nullptr)) {}
  DebugEngine& operator=(DebugEngine&& other) noexcept {
    std::swap(engine_, other.engine_);
    return *this;
  }

  IApiEngineBase* get() const { return engine_; }

  // Slot 2: the process-wide fake engine, a tevra::rtc::IRtcEngineEx*, which the binding library's API
  // engine drives and TriggerEventWithFakeRtcEngine accepts.
  void* nativeEngine() const { return GetNativeEngine(engine_); }

  // Runs API `api` through the debug engine with `params` (a JSON object) as its parameter text.
  CallResult call(std::string_view api, const nlohmann::json& params = nlohmann::json::object()) const {
    return callText(api, detail::objectText(params, "call parameters"));
  }

  // As call, with the parameter text as given (malformed JSON included).
  CallResult callText(std::string_view api, std::string_view data) const {
    const std::string name = detail::cText(api, "API name");
    const std::string text = detail::cText(data, "parameter text");
    std::vector<char> buffer(kResultCapacity, '\0');
    ApiCallParams params = detail::record(name, text, buffer.data());
    const int32_t code = engine_->CallApi(&params);
    return {code, std::string(buffer.data(), strnlen(buffer.data(), buffer.size()))};
  }

  // Fires `event` on the fake engine with its fixed arguments.
  TriggerResult trigger(std::string_view event) const { return triggerText(event, "{}"); }

  // Fires `event` with the arguments `args` names (a JSON object: parameter names and their values; see
  // KestTriggerEventWithArguments); the parameters not named keep their fixed values.
  TriggerResult trigger(std::string_view event, const nlohmann::json& args) const {
    const std::string name = detail::cText(event, "event name");
    const std::string text = detail::objectText(args, "trigger arguments");
    const ApiCallParams params = detail::record(name, text, nullptr);
    return detail::triggerResult(KestTriggerEventWithArguments(engine_, &params));
  }

  // As trigger with arguments, delivered `delayMs` milliseconds later on the delivery thread (delivery mode
  // KEST_DELIVER_ON_ENGINE_THREAD only: kFailed otherwise).
  TriggerResult triggerDelayed(std::string_view event, const nlohmann::json& args, int32_t delayMs) const {
    const std::string name = detail::cText(event, "event name");
    const std::string text = detail::objectText(args, "trigger arguments");
    const ApiCallParams params = detail::record(name, text, nullptr);
    return detail::triggerResult(KestTriggerEventWithArgumentsDelayed(engine_, &params, delayMs));
  }

  // The plain trigger (TriggerEventWithFakeApiEngine) with the JSON text as given.
  TriggerResult triggerText(std::string_view event, std::string_view data) const {
    const std::string name = detail::cText(event, "event name");
    const std::string text = detail::cText(data, "event text");
    const ApiCallParams params = detail::record(name, text, nullptr);
    return detail::triggerResult(TriggerEventWithFakeApiEngine(engine_, &params));
  }

 private:
  IApiEngineBase* engine_;
};

// ---- Mocks (process-wide, for every debug engine) ----

namespace detail {
// Records a result mock through `mock` (MockApiResult or KestMockApiResultOnce): the text and its NUL.
inline void mockText(void (*mock)(const char*, const void*, int32_t), std::string_view api,
                     std::string_view result) {
  const std::string name = cText(api, "API name");
  const std::string text = cText(result, "mocked result");
  if (text.size() + 1 > kResultCapacity) {
    throw std::length_error("a mocked result of " + std::to_string(text.size()) +
                            " bytes does not fit DebugEngine::call's result buffer");
  }
  mock(name.c_str(), text.c_str(), static_cast<int32_t>(text.size() + 1));
}
}  // namespace detail

// Later calls of `api` that succeed read back `result` as their result text.
inline void mockResult(std::string_view api, std::string_view result) {
  detail::mockText(&MockApiResult, api, result);
}

// Later calls of `api` that succeed answer `code`.
inline void mockCode(std::string_view api, int32_t code) {
  MockApiReturnCode(detail::cText(api, "API name").c_str(), code);
}

// The next call of `api` that succeeds reads back `result` (queued behind earlier one-shot mocks).
inline void mockResultOnce(std::string_view api, std::string_view result) {
  detail::mockText(&KestMockApiResultOnce, api, result);
}

// The next call of `api` that succeeds answers `code`.
inline void mockCodeOnce(std::string_view api, int32_t code) {
  KestMockApiReturnCodeOnce(detail::cText(api, "API name").c_str(), code);
}

// ---- Rules, the clock and waits (process-wide) ----

// Adds a rule (see kest_harness.h: "api", "when", "times", "code", "result", "emit"); its id. Throws
// std::invalid_argument when the library refuses it: its "exception: ..." record says why.
inline int32_t addRule(const nlohmann::json& rule) {
  const int32_t id = KestAddRule(detail::objectText(rule, "a rule").c_str());
  if (id < 0) throw std::invalid_argument("the library refused the rule (see its log record): " + rule.dump());
  return id;
}

// Removes rule `id`; false if it was not listed.
inline bool removeRule(int32_t id) { return KestRemoveRule(id) == 0; }

inline void clearRules() { KestClearRules(); }

// The rules as the library lists them: {"rules":[{"id":..,"rule":..,"hits":..,"remaining":..}, ...]}.
inline nlohmann::json rules() { return nlohmann::json::parse(detail::readText(&KestRulesJson)); }

// Poisoning (see kest_harness.h): once a callback returns, every text, buffer, array and record the trigger
// handed it reads 0xDD bytes, so a binding that keeps a pointer past its callback fails the same way every run.
inline void setPoison(bool on) { KestSetPoison(on ? 1 : 0); }
inline bool poison() { return KestPoison() == 1; }

enum class Clock : int32_t { kReal = KEST_REAL_CLOCK, kManual = KEST_MANUAL_CLOCK };

// Throws std::logic_error on the delivery thread, where the clock cannot change.
inline void setClock(Clock clock) {
  if (KestSetClock(static_cast<int32_t>(clock)) != 0) throw std::logic_error("the clock cannot change here");
}

// Moves the manual clock `ms` on, delivering what falls due; how many deliveries it started. Throws
// std::logic_error under the real clock or on the delivery thread, std::invalid_argument for a negative ms.
inline int32_t advance(int32_t ms) {
  if (ms < 0) throw std::invalid_argument("advance: a negative number of milliseconds");
  const int32_t started = KestAdvanceClock(ms);
  if (started < 0) throw std::logic_error("advance: the clock is not manual, or called on the delivery thread");
  return started;
}

// Waits until `count` journal entries match `filter` (see kest_harness.h), for at most `timeoutMs`: how many
// match, or nothing at the timeout. Throws std::invalid_argument for a filter the library refuses.
inline std::optional<int32_t> waitFor(const nlohmann::json& filter, int32_t count = 1, int32_t timeoutMs = 5000) {
  const int32_t matched = KestWaitForJournal(detail::objectText(filter, "a journal filter").c_str(), count, timeoutMs);
  if (matched == KEST_TIMED_OUT) return std::nullopt;
  if (matched < 0) throw std::invalid_argument("the library refused the wait (see its log record): " + filter.dump());
  return matched;
}

// ---- The journal ----

// One journal entry (see kest_harness.h for every field). Fields the entry's kind does not have are empty;
// `raw` holds the entry as the library wrote it, fields added in later versions included.
struct JournalEntry {
  int64_t seq = 0;
  std::string kind;                 // "call", "trigger" or "delivery"
  std::optional<std::string> name;  // null stays empty
  std::optional<std::string> data;
  int32_t code = 0;
  std::optional<int32_t> engine;      // the debug engine's id
  std::optional<int32_t> fakeEngine;  // TriggerEventWithFakeRtcEngine: the fake engine's id
  std::optional<int32_t> realCode;    // a call: what the binding's CallApi answered
  std::string mock;                   // a call: "none", "result", "code", "resultOnce" or "codeOnce"
  std::optional<int64_t> bufferCount;
  bool arguments = false;           // a trigger with chosen arguments
  std::optional<int64_t> delivery;  // delivery mode 1: the delivery's number
  std::optional<int64_t> delayMs;
  std::string outcome;  // a delivery: "delivered", "observerGone", "raised" or "dropped"
  std::optional<int32_t> rule;       // a call: the rule that applied; an emit: the rule that emitted it
  std::optional<int64_t> causedBy;  // an emit and its delivery: the seq of the call whose rule emitted it
  std::optional<int64_t> callbackUs;  // a trigger (mode 0) or delivery whose callback ran: how long, in µs
  bool inCallback = false;            // a call the binding made from inside one of its callbacks
  nlohmann::json raw;
};

struct Journal {
  int64_t dropped = 0;  // entries lost to the limit since the last clear
  std::vector<JournalEntry> entries;
};

namespace detail {
template <class T>
std::optional<T> optionalField(const nlohmann::json& entry, const char* field) {
  const auto found = entry.find(field);
  if (found == entry.end() || found->is_null()) return std::nullopt;
  return found->get<T>();
}
}  // namespace detail

inline JournalEntry journalEntry(const nlohmann::json& raw) {
  JournalEntry entry;
  entry.seq = raw.at("seq").get<int64_t>();
  entry.kind = raw.at("kind").get<std::string>();
  entry.name = detail::optionalField<std::string>(raw, "name");
  entry.data = detail::optionalField<std::string>(raw, "data");
  entry.code = raw.at("code").get<int32_t>();
  entry.engine = detail::optionalField<int32_t>(raw, "engine");
  entry.fakeEngine = detail::optionalField<int32_t>(raw, "fakeEngine");
  entry.realCode = detail::optionalField<int32_t>(raw, "realCode");
  entry.mock = detail::optionalField<std::string>(raw, "mock").value_or("");
  entry.bufferCount = detail::optionalField<int64_t>(raw, "bufferCount");
  entry.arguments = detail::optionalField<bool>(raw, "arguments").value_or(false);
  entry.delivery = detail::optionalField<int64_t>(raw, "delivery");
  entry.delayMs = detail::optionalField<int64_t>(raw, "delayMs");
  entry.outcome = detail::optionalField<std::string>(raw, "outcome").value_or("");
  entry.rule = detail::optionalField<int32_t>(raw, "rule");
  entry.callbackUs = detail::optionalField<int64_t>(raw, "callbackUs");
  entry.inCallback = detail::optionalField<bool>(raw, "inCallback").value_or(false);
  entry.causedBy = detail::optionalField<int64_t>(raw, "causedBy");
  entry.raw = raw;
  return entry;
}

// The journal now, oldest entry first.
inline Journal journal() {
  const nlohmann::json whole = nlohmann::json::parse(detail::readText(&KestJournalJson));
  Journal out;
  out.dropped = whole.at("dropped").get<int64_t>();
  for (const nlohmann::json& entry : whole.at("entries")) out.entries.push_back(journalEntry(entry));
  return out;
}

// One line per entry, for failure messages: "#12 call RtcEngine_initialize -> 0 (real 0, mock none)".
inline std::ostream& operator<<(std::ostream& out, const JournalEntry& entry) {
  out << '#' << entry.seq << ' ' << entry.kind << ' ' << entry.name.value_or("(null)") << " -> " << entry.code;
  if (entry.kind == "call") out << " (real " << entry.realCode.value_or(0) << ", mock " << entry.mock << ')';
  if (!entry.outcome.empty()) out << " (" << entry.outcome << ')';
  if (entry.data && *entry.data != "{}") out << ' ' << *entry.data;
  return out;
}

// ---- Events the binding library forwards ----

// An event as the stand-in's observers forward it: its name and the callback's arguments as a JSON text.
struct Event {
  std::string name;
  std::string json;

  nlohmann::json args() const { return nlohmann::json::parse(json); }
};

// Keeps every event the binding library's observers forward, from construction to destruction, by setting
// the stand-in's process-wide event sink (TevraWrapperSetEventSink); one recorder at a time. Looked up at
// run time, so that a binding library without that C helper still links: available() is then false and
// nothing is recorded. Safe for the delivery thread (delivery mode 1) to record into.
class EventRecorder {
 public:
  EventRecorder() : setSink_(findSetSink()) {
    if (setSink_ != nullptr) setSink_(&EventRecorder::keep, this);
  }
  ~EventRecorder() {
    // Once it returns, the sink is never called again with this recorder.
    if (setSink_ != nullptr) setSink_(nullptr, nullptr);
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // Whether the binding library has the event sink.
  bool available() const { return setSink_ != nullptr; }

  std::vector<Event> events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

  // The events named `name`, oldest first.
  std::vector<Event> named(std::string_view name) const {
    std::vector<Event> found;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Event& event : events_) {
      if (event.name == name) found.push_back(event);
    }
    return found;
  }

  std::size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
  }

  // The latest event; std::out_of_range when none arrived.
  Event last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) throw std::out_of_range("no event was recorded");
    return events_.back();
  }

  // Whether an event arrived that could not be kept (memory ran out).
  bool lost() const { return lost_; }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  using SetSink = void (*)(TevraEventSink sink, void* user);

  static SetSink findSetSink() {
    return reinterpret_cast<SetSink>(dlsym(RTLD_DEFAULT, "TevraWrapperSetEventSink"));
  }

  static void keep(void* user, const char* event, const char* json) {
    auto* const self = static_cast<EventRecorder*>(user);
    try {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->events_.push_back({event != nullptr ? event : "", json != nullptr ? json : ""});
    } catch (...) {
      // Called from the binding library: nothing may escape. The event is lost only when memory ran out.
      self->lost_ = true;
    }
  }

  SetSink setSink_;
  std::atomic<bool> lost_{false};
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace kest

#endif  // KEST_KEST_HPP_

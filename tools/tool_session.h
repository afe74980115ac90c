// One harness session: a debug API engine over the harness library's fake engine, driven through the
// exported functions and the stand-in binding library exactly as a binding layer's test harness drives them.
// The stand-in's forwarders report every event they receive to this session, on the thread the callback ran
// on: the caller's, or the library's delivery thread in delivery mode 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "debug/kest_harness.h"

namespace kest::tool {

// Records keep their keys in the order they were written: arguments read in the callback's order.
using Json = nlohmann::ordered_json;

// The stand-in's answer for an API name it does not know.
inline constexpr int32_t kUnknownApi = -4;

// One event that a forwarder of the stand-in handed to the event sink.
struct ForwardedEvent {
  std::string name;
  Json data;                      // the callback's arguments; the raw text when it is not JSON
  bool onDeliveryThread = false;  // the sink ran on a thread other than the session's own
};

// A trigger a rule's emit made during a call, from its journal entry.
struct Emitted {
  std::string event;
  int32_t code = 0;
  std::optional<uint64_t> delivery;  // in delivery mode 1, the journal's number of the queued delivery
  std::optional<int32_t> delayMs;
};

struct CallOutcome {
  int32_t code = 0;
  std::string result;  // the result buffer up to its first NUL: empty when nothing was written
  std::vector<ForwardedEvent> events;
  std::optional<int32_t> rule;   // the id of the rule that applied to the call
  std::vector<Emitted> emitted;  // the triggers its emits made, in order
};

struct TriggerOutcome {
  int32_t code = 0;
  std::vector<ForwardedEvent> events;  // forwarded on the session's thread, during the trigger call
  std::optional<uint64_t> delivery;    // in delivery mode 1, the journal's number of the queued delivery
};

// What a trigger call's code means: "delivered", "no observer", "unknown event", "not handled", "failed".
std::string_view triggerCodeMeaning(int32_t code);

// How a queued delivery ended, from its journal entry: "delivered", "observerGone", "raised" or "dropped".
struct DeliveryEnd {
  uint64_t number = 0;
  std::string event;
  std::string outcome;
  int32_t code = 0;
};
inline constexpr std::string_view kOutcomeDelivered = "delivered";

// What the delivery thread did since it was last asked: the events it forwarded, and the deliveries this
// session queued that ended, in the order they ended.
struct Settled {
  std::vector<ForwardedEvent> events;
  std::vector<DeliveryEnd> ended;
};

enum class DeliveryMode : int32_t {
  kCaller = KEST_DELIVER_ON_CALLER,
  kThread = KEST_DELIVER_ON_ENGINE_THREAD,
};

// "caller" or "thread": how scenarios and the tool's records name a mode.
std::string_view deliveryModeName(DeliveryMode mode);
std::optional<DeliveryMode> deliveryModeNamed(std::string_view name);

// What KestWaitForDeliveries' answer means: "done", "timed out".
std::string_view waitCodeMeaning(int32_t code);

enum class Clock : int32_t {
  kReal = KEST_REAL_CLOCK,
  kManual = KEST_MANUAL_CLOCK,
};

// "real" or "manual".
std::string_view clockName(Clock clock);
std::optional<Clock> clockNamed(std::string_view name);

enum class MockLifetime { kStanding, kOnce };

// An event drawn at random: its name and its arguments, both as the library wrote them and read.
struct DrawnEvent {
  std::string event;
  std::string argumentsText;
  Json arguments;
};

// The event sink is process-wide, so only one session may exist at a time.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // One API call through the debug engine; `data` is the call's JSON text, passed as it stands. Once a rule
  // was added, the call's journal entry tells which rule applied and what its emits made; in delivery mode 1
  // the deliveries they queued are this session's to settle, as a trigger's are.
  CallOutcome call(std::string_view api, std::string_view data);
  // One event through TriggerEventWithFakeApiEngine; `data` is its JSON text, passed as it stands.
  TriggerOutcome trigger(std::string_view event, std::string_view data);
  // One event through KestTriggerEventWithArguments, or KestTriggerEventWithArgumentsDelayed given a
  // delay; `arguments` is its JSON text, passed as it stands.
  TriggerOutcome triggerWithArguments(std::string_view event, std::string_view arguments,
                                      std::optional<int32_t> delayMs = std::nullopt);
  // The event's description (KestDescribeEventJson); nothing for an unknown event.
  static std::optional<Json> describe(std::string_view event);
  // KestRandomEventJson's event. Throws std::runtime_error when the library refuses (a prefix no event name
  // starts with).
  static DrawnEvent randomEvent(uint32_t seed, int32_t index, const std::string& prefix);

  // Mocks are process-wide. A standing mock replaces the one recorded before for the same API; a one-shot
  // mock queues behind the API's earlier ones and is used up by one successful call. A result text is
  // mocked with its terminating NUL, so that a successful call reads back exactly `text`.
  void mockResult(std::string_view api, std::string_view text, MockLifetime lifetime);
  void mockReturnCode(std::string_view api, int32_t code, MockLifetime lifetime);
  // Every mock of every API, or (given one) every mock of `api`: standing and queued.
  void clearMocks(std::optional<std::string_view> api);
  // One-shot mocks still queued, for every API.
  int32_t pendingOnceMocks() const;

  // KestAddRule's answer: the rule's id, or -2 with the library's record (on its log).
  int32_t addRule(std::string_view rule);
  // KestSetClock's and KestAdvanceClock's answers (the latter: how many deliveries started).
  int32_t setClock(Clock clock);
  int32_t advanceClock(int32_t ms);
  // KestWaitForJournal's answer: how many entries match `filter` (a JSON text), or KEST_TIMED_OUT.
  int32_t waitForJournal(std::string_view filter, int32_t count, int32_t timeoutMs);
  // The journal's entries named `name`, oldest first; every entry without a name.
  static std::vector<nlohmann::json> journalEntriesNamed(const std::optional<std::string>& name);

  // The journal's entries `filter` (a JSON text the library takes) selects, oldest first; the library's near
  // misses of it (KestNearMissJson's "nearMisses"); the surface counts (KestSurfaceJson's). A filter the
  // library refuses throws std::runtime_error.
  static std::vector<nlohmann::json> findJournal(const std::string& filter);
  static nlohmann::json nearMisses(const std::string& filter);
  static nlohmann::json surface();
  // The journal as a snapshot, KestJournalSnapshotJson's text.
  static std::string snapshot();
  // Forgets every registration of the fake engine: triggers answer -7 until the binding layer registers
  // again. Players and their ids stay.
  void resetEngine();

  // KestSetDeliveryMode's answer. Back in mode 0, what was queued is dropped, and settle() reports it.
  int32_t setDeliveryMode(DeliveryMode mode);
  // KestWaitForDeliveries' answer: 0, or KEST_TIMED_OUT.
  int32_t waitForDeliveries(int32_t timeoutMs);
  int32_t pendingDeliveries() const;
  // KestSetPoison's answer: what the triggers hand the callbacks is overwritten once each returns.
  int32_t setPoison(bool on);
  // Takes what the delivery thread forwarded, and the ends of this session's deliveries, since the last call.
  Settled settle();
  // Deliveries this session queued whose end settle() has not reported yet.
  std::size_t unsettledDeliveries() const { return queued_.size(); }

  // Registers the stand-in's forwarder for every event family through the stand-in's own APIs, creating a
  // media player for the player families. Throws std::runtime_error naming the first call that fails.
  void registerEveryFamily();

 private:
  static void receive(void* user, const char* event, const char* json);
  // The events forwarded on this session's thread since the last call.
  std::vector<ForwardedEvent> takeReceived();
  // The trigger's outcome; in delivery mode 1, a queued trigger's delivery is looked up and remembered.
  TriggerOutcome triggered(std::string_view event, int32_t code);

  IApiEngineBase* engine_;
  std::size_t resultCapacity_;
  const std::thread::id thread_;
  // The call's rule and emitted triggers, from the newest call entry and the trigger entries it caused.
  void readRuleEffects(CallOutcome& outcome);

  bool rulesAdded_ = false;                // a call's rule effects are read only once a rule exists
  std::set<uint64_t> queued_;              // deliveries queued and not yet settled
  std::mutex receivedMutex_;               // the sink runs on the delivery thread too
  std::vector<ForwardedEvent> received_;   // on this session's thread
  std::vector<ForwardedEvent> delivered_;  // on any other thread
};

}  // namespace kest::tool

// One harness session: a debug API engine over the harness library's fake engine, driven through the
// exported functions and the stand-in binding library exactly as a binding layer's test harness drives them.
// The stand-in's forwarders report every event they receive to this session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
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
  Json data;  // the callback's arguments; the raw text when it is not JSON
};

struct CallOutcome {
  int32_t code = 0;
  std::string result;  // the result buffer up to its first NUL: empty when nothing was written
  std::vector<ForwardedEvent> events;
};

struct TriggerOutcome {
  int32_t code = 0;
  std::vector<ForwardedEvent> events;
};

// What a trigger call's code means: "delivered", "no observer", "unknown event", "not handled", "failed".
std::string_view triggerCodeMeaning(int32_t code);

enum class MockLifetime { kStanding, kOnce };

// The event sink is process-wide, so only one session may exist at a time.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // One API call through the debug engine; `data` is the call's JSON text, passed as it stands.
  CallOutcome call(std::string_view api, std::string_view data);
  // One event through TriggerEventWithFakeApiEngine; `data` is its JSON text, passed as it stands.
  TriggerOutcome trigger(std::string_view event, std::string_view data);
  // One event through KestTriggerEventWithArguments; `arguments` is its JSON text, passed as it stands.
  TriggerOutcome triggerWithArguments(std::string_view event, std::string_view arguments);
  // The event's description (KestDescribeEventJson); nothing for an unknown event.
  static std::optional<Json> describe(std::string_view event);

  // Mocks are process-wide. A standing mock replaces the one recorded before for the same API; a one-shot
  // mock queues behind the API's earlier ones and is used up by one successful call. A result text is
  // mocked with its terminating NUL, so that a successful call reads back exactly `text`.
  void mockResult(std::string_view api, std::string_view text, MockLifetime lifetime);
  void mockReturnCode(std::string_view api, int32_t code, MockLifetime lifetime);
  // Every mock of every API, or (given one) every mock of `api`: standing and queued.
  void clearMocks(std::optional<std::string_view> api);
  // One-shot mocks still queued, for every API.
  int32_t pendingOnceMocks() const;

  // Forgets every registration of the fake engine: triggers answer -7 until the binding layer registers
  // again. Players and their ids stay.
  void resetEngine();

  // Registers the stand-in's forwarder for every event family through the stand-in's own APIs, creating a
  // media player for the player families. Throws std::runtime_error naming the first call that fails.
  void registerEveryFamily();

 private:
  static void receive(void* user, const char* event, const char* json);

  IApiEngineBase* engine_;
  std::size_t resultCapacity_;
  std::vector<ForwardedEvent> received_;
};

}  // namespace kest::tool

// One harness for the family tests: a fake engine on which the stand-in registers its forwarder for every
// family through its own API engine, events fired through the exported trigger call, and the checks every
// family shares.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "debug/kest_debugger.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "log_capture.h"

namespace kest::test {

// Where a family's trigger object lives, and how many observers one of its events reaches.
struct TriggerFamily {
  std::string_view prefix;
  std::string_view source;
  std::string_view className;  // qualified, "tevra::rtc::Trigger...Event"
  std::size_t deliveries;
};

// The family whose prefix begins `event`; fails the test (and answers a family of no prefix) for none.
const TriggerFamily& familyOf(std::string_view event);

// "MetadataObserver_getMaxMetadataSize" is run by tevra::rtc::TriggerIMetadataObserverEvent::
// triggerGetMaxMetadataSize.
std::string triggerFunctionOf(std::string_view event);

// The event names of a table of rows that each have an `event`.
template <class Rows>
std::vector<std::string> eventsOf(const Rows& rows) {
  std::vector<std::string> events;
  for (const auto& row : rows) events.push_back(row.event);
  return events;
}

struct ForwardedEvent {
  std::string event;
  nlohmann::json arguments;
};

struct Fired {
  int32_t code;
  std::vector<ForwardedEvent> forwarded;
};

class ForwardedEventsTest : public ::testing::Test {
 protected:
  ForwardedEventsTest();
  ~ForwardedEventsTest() override;

  // Fires `event` with `data` through TriggerEventWithFakeRtcEngine and collects what the forwarders emit.
  Fired fire(const std::string& event, const std::string& data);

  // Delivered, and every observer the event reaches forwards `forwardedEvent` with `arguments`; a null
  // `arguments` means the forwarder has no such callback and forwards nothing.
  void expectForwards(const std::string& event, const std::string& data, const std::string& forwardedEvent,
                      const nlohmann::json& arguments);

  // Each event with each text: kTriggerFailed, nothing forwarded, and one error record per delivery naming
  // the family's source file and the event's trigger method.
  void expectMalformedJsonFails(const std::vector<std::string>& events,
                                const std::vector<std::string>& texts);

  // Each event, with an observer whose callback raises `message`: kTriggerFailed, nothing forwarded, and
  // one error record per delivery quoting the message and naming the event's trigger method.
  void expectCallbackFails(const std::vector<std::string>& events, const std::string& message);

  // kTriggerNotHandled with valid and with malformed JSON, nothing forwarded, nothing logged but the
  // records a trigger object writes when it is built.
  void expectNotHandled(const std::vector<std::string>& events);

  // The tables of the families of `prefixes`, as the dispatcher lists them, hold exactly `events`.
  static void expectTablesHoldExactly(const std::vector<std::string_view>& prefixes,
                                      const std::vector<std::string>& events);

  // Drops the records that trigger objects write when they are built.
  static std::vector<LogRecord> withoutConstructionRecords(const std::vector<LogRecord>& records);

  tevra::rtc::FakeIRtcEngine engine;

 private:
  struct ApiEngineDeleter {
    void operator()(IApiEngineBase* apiEngine) const;
  };
  static void collect(void* user, const char* event, const char* arguments);

  std::unique_ptr<IApiEngineBase, ApiEngineDeleter> apiEngine_;
  std::vector<ForwardedEvent> forwarded_;

 protected:
  LogCapture logs;  // after the registration, so it holds only what the test itself causes
};

// The harness with `Handler` as the engine's event handler in place of the stand-in's forwarder; `fire`
// sends an event with an empty JSON object and answers its code.
template <class Handler>
class EventHandlerTest : public ForwardedEventsTest {
 protected:
  EventHandlerTest() { engine.setEventHandler(&handler); }
  ~EventHandlerTest() override { engine.clearEventHandler(&handler); }

  int32_t fire(const std::string& event) { return ForwardedEventsTest::fire(event, "{}").code; }

  Handler handler;
};

}  // namespace kest::test

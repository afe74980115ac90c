/*
 * Drives trigger events by name through a fake RTC engine and checks what comes back: the return
 * code, the events forwarded to the wrapper's sink, and the log records. The constructor registers
 * the forwarders on the engine and then installs a sink that appends to `forwarded_`; `fire`
 * empties that vector, triggers one event and hands the collected events to the expectation
 * helpers. Those helpers take the expected delivery counts, source paths and function names from
 * one table of trigger families, looked up by event prefix.
 */
#include "tests/event_triggers/forwarded_events.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "tests/stress/every_observer.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::test {
namespace {

using nlohmann::json;

constexpr std::size_t kResultCapacity = TEVRA_WRAPPER_RESULT_CAPACITY;
constexpr std::size_t kOneObserver = 1;
constexpr std::size_t kPlayerAndEngine = 2;  // spectrum events reach the player's observer and the engine's

// Each row holds the event prefix, the source path, the qualified class name and the number of
// observers an event reaches. The path and class name are compared with log records character by
// character, so they must follow any move or rename. The trailing underscore keeps prefixes apart:
// without it, "RtcEngineEventHandler" would also match events of "RtcEngineEventHandlerEx_".
const TriggerFamily kTriggerFamilies[] = {
    {"RtcEngineEventHandler_", "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.cpp",
     "tevra::rtc::TriggerIRtcEngineEventHandlerEvent", kOneObserver},
    {"RtcEngineEventHandlerEx_", "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.cpp",
     "tevra::rtc::TriggerIRtcEngineEventHandlerExEvent", kOneObserver},
    {"DirectCdnStreamingEventHandler_",
     "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.cpp",
     "tevra::rtc::TriggerIDirectCdnStreamingEventHandlerEvent", kOneObserver},
    {"AudioSpectrumObserver_", "debug/rtc/event_triggers/trigger_iaudiospectrumobserver_event.cpp",
     "tevra::rtc::TriggerIAudioSpectrumObserverEvent", kPlayerAndEngine},
    {"AudioPcmFrameSink_", "debug/rtc/event_triggers/trigger_iaudiopcmframesink_event.cpp",
     "tevra::rtc::TriggerIAudioPcmFrameSinkEvent", kOneObserver},
    {"MediaPlayerVideoFrameObserver_",
     "debug/rtc/event_triggers/trigger_imediaplayervideoframeobserver_event.cpp",
     "tevra::rtc::TriggerIMediaPlayerVideoFrameObserverEvent", kOneObserver},
    {"MediaPlayerCustomDataProvider_",
     "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.cpp",
     "tevra::rtc::TriggerIMediaPlayerCustomDataProviderEvent", kOneObserver},
    {"MediaPlayerSourceObserver_", "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.cpp",
     "tevra::rtc::TriggerIMediaPlayerSourceObserverEvent", kOneObserver},
    {"MediaRecorderObserver_", "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.cpp",
     "tevra::rtc::TriggerIMediaRecorderObserverEvent", kOneObserver},
    {"MetadataObserver_", "debug/rtc/event_triggers/trigger_imetadataobserver_event.cpp",
     "tevra::rtc::TriggerIMetadataObserverEvent", kOneObserver},
    {"MusicContentCenterEventHandler_", "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.cpp",
     "tevra::rtc::TriggerIMusicContentCenterEventHandlerEvent", kOneObserver},
    {"VideoEncodedFrameObserver_", "debug/rtc/event_triggers/trigger_ivideoencodedframeobserver_event.cpp",
     "tevra::rtc::TriggerIVideoEncodedFrameObserverEvent", kOneObserver},
    {"VideoFrameObserver_", "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.cpp",
     "tevra::rtc::TriggerIVideoFrameObserverEvent", kOneObserver},
    {"AudioEncodedFrameObserver_", "debug/rtc/event_triggers/trigger_iaudioencodedframeobserver_event.cpp",
     "tevra::rtc::TriggerIAudioEncodedFrameObserverEvent", kOneObserver},
    {"AudioFrameObserver_", "debug/rtc/event_triggers/trigger_iaudioframeobserver_event.cpp",
     "tevra::rtc::TriggerIAudioFrameObserverEvent", kOneObserver},
    {"FaceInfoObserver_", "debug/rtc/event_triggers/trigger_ifaceinfoobserver_event.cpp",
     "tevra::rtc::TriggerIFaceInfoObserverEvent", kOneObserver},
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "tevra::rtc::TriggerIMetadataObserverEvent::TriggerIMetadataObserverEvent", where its records come from.
std::string constructorOf(const TriggerFamily& family) {
  // The last "::" separates namespace from class, and adding 2 skips it. The class name must
  // therefore be qualified, as it is in each table row.
  const std::string_view name = family.className.substr(family.className.rfind("::") + 2);
  return std::string(family.className) + "::" + std::string(name);
}

// The stand-in's API engine over `engine`, with the forwarder of every family registered through it.
IApiEngineBase* registerEveryForwarder(tevra::rtc::FakeIRtcEngine& engine) {
  IApiEngineBase* apiEngine = CreateKestApiEngine(&engine);
  // A non-fatal check is needed because gtest's ASSERT macros cannot be used in a function that
  // returns a value. The engine is returned even when a registration failed.
  EXPECT_THAT(registerEveryObserver(*apiEngine), ::testing::IsEmpty()) << "registrations that failed";
  return apiEngine;
}

}  // namespace

// Returns the first row whose prefix starts the event name. A bare prefix also finds its own row,
// which `expectTablesHoldExactly` relies on.
const TriggerFamily& familyOf(std::string_view event) {
  for (const TriggerFamily& family : kTriggerFamilies) {
    if (startsWith(event, family.prefix)) return family;
  }
  ADD_FAILURE() << "no family for " << event;
  // The function returns a reference, so the fallback must outlive the call. The test is already
  // marked failed here, and callers carry on with an empty prefix and class name.
  static const TriggerFamily kNone{};
  return kNone;
}

// Builds the function name expected in a log record by dropping the prefix, raising the first
// letter and adding "trigger". For example, "MetadataObserver_onX" gives
// "tevra::rtc::TriggerIMetadataObserverEvent::triggerOnX".
std::string triggerFunctionOf(std::string_view event) {
  const TriggerFamily& family = familyOf(event);
  std::string callback(event.substr(family.prefix.size()));
  if (!callback.empty()) {
    // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    callback[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(callback[0])));
  }
  return std::string(family.className) + "::trigger" + callback;
}

void ForwardedEventsTest::ApiEngineDeleter::operator()(IApiEngineBase* apiEngine) const {
  TevraWrapperDestroyApiEngine(apiEngine);
}

// Registration runs in the initializer, before the sink is set in the body, so `forwarded_`
// collects nothing from it. `engine` must already be constructed at that point.
ForwardedEventsTest::ForwardedEventsTest() : apiEngine_(registerEveryForwarder(engine)) {
  TevraWrapperSetEventSink(&ForwardedEventsTest::collect, &forwarded_);
}

// The destructor body runs before the members are destroyed, so the sink is detached while
// `forwarded_` still exists.
ForwardedEventsTest::~ForwardedEventsTest() { TevraWrapperSetEventSink(nullptr, nullptr); }

// `user` is the address of `forwarded_` given to the sink setter. The arguments must be valid JSON
// text, or the parse throws.
void ForwardedEventsTest::collect(void* user, const char* event, const char* arguments) {
  static_cast<std::vector<ForwardedEvent>*>(user)->push_back({event, json::parse(arguments)});
}

// Triggers one event synchronously and returns its code with whatever the sink collected
// meanwhile. Clearing first drops leftovers and also gives the vector a known state after the move
// at the end of the previous call.
Fired ForwardedEventsTest::fire(const std::string& event, const std::string& data) {
  forwarded_.clear();
  // One character less than the capacity leaves room for the string's own terminator, so the
  // buffer spans exactly `kResultCapacity` bytes. The '#' filling makes a write into the result
  // visible in the comparison after the call.
  const std::string untouched(kResultCapacity - 1, '#');
  std::string result = untouched;
  ApiCallParams params{};
  params.name = event.c_str();
  params.data = data.c_str();
  params.result = result.data();
  const int32_t code = TriggerEventWithFakeRtcEngine(&engine, &params);
  EXPECT_EQ(result, untouched) << event << ": a trigger call writes nothing into its record";
  return {code, std::move(forwarded_)};
}

void ForwardedEventsTest::expectForwards(const std::string& event, const std::string& data,
                                         const std::string& forwardedEvent, const json& arguments) {
  const Fired fired = fire(event, data);
  EXPECT_EQ(fired.code, tevra::rtc::kTriggerDelivered) << event << " " << data;
  // Null `arguments` mean that the event is delivered but nothing is forwarded. Otherwise the
  // family sets the count: a spectrum event must arrive twice, with the same name and arguments
  // both times.
  const std::size_t expected = arguments.is_null() ? 0 : familyOf(event).deliveries;
  ASSERT_EQ(fired.forwarded.size(), expected) << event << " " << data;
  for (const ForwardedEvent& forwarded : fired.forwarded) {
    EXPECT_EQ(forwarded.event, forwardedEvent) << event;
    EXPECT_EQ(forwarded.arguments, arguments)
        << event << " " << data << "\n got:      " << forwarded.arguments.dump()
        << "\n expected: " << arguments.dump();
  }
}

void ForwardedEventsTest::expectMalformedJsonFails(const std::vector<std::string>& events,
                                                   const std::vector<std::string>& texts) {
  for (const std::string& event : events) {
    const TriggerFamily& family = familyOf(event);
    for (const std::string& data : texts) {
      // The capture must exist before the event fires, and a new one per text keeps the records of
      // one attempt out of the next count.
      LogCapture capture;
      const Fired fired = fire(event, data);
      EXPECT_EQ(fired.code, tevra::rtc::kTriggerFailed) << event << " " << data;
      EXPECT_TRUE(fired.forwarded.empty()) << event << ": no callback on malformed JSON";
      const std::vector<LogRecord> records = withoutConstructionRecords(capture.records());
      // Each observer reached logs its own failure, so a spectrum event needs two records and the
      // other families one. A mismatch ends the whole helper, leaving the remaining events
      // unchecked.
      ASSERT_EQ(records.size(), family.deliveries) << event << " " << data;
      for (const LogRecord& record : records) {
        EXPECT_EQ(record.level, spdlog::level::err) << event;
        EXPECT_THAT(record.text, ::testing::StartsWith("exception: [json.exception.parse_error")) << event;
        EXPECT_EQ(record.file, family.source) << event;
        EXPECT_EQ(record.function, triggerFunctionOf(event));
      }
    }
  }
}

void ForwardedEventsTest::expectCallbackFails(const std::vector<std::string>& events,
                                              const std::string& message) {
  for (const std::string& event : events) {
    LogCapture capture;
    // An empty object parses, so the failure has to come from a later step than the JSON parser.
    // The message is therefore compared in full, not by its start.
    const Fired fired = fire(event, "{}");
    EXPECT_EQ(fired.code, tevra::rtc::kTriggerFailed) << event;
    EXPECT_TRUE(fired.forwarded.empty()) << event;
    const std::vector<LogRecord> records = withoutConstructionRecords(capture.records());
    ASSERT_EQ(records.size(), familyOf(event).deliveries) << event;
    for (const LogRecord& record : records) {
      EXPECT_EQ(record.level, spdlog::level::err) << event;
      EXPECT_EQ(record.text, "exception: " + message) << event;
      EXPECT_EQ(record.function, triggerFunctionOf(event));
    }
  }
}

void ForwardedEventsTest::expectNotHandled(const std::vector<std::string>& events) {
  for (const std::string& event : events) {
    // One capture spans both texts, so the check after the inner loop covers the records of both
    // attempts.
    LogCapture capture;
    // The table is consulted before the JSON text, so malformed JSON changes nothing here.
    for (const std::string data : {"{}", "{"}) {
      const Fired fired = fire(event, data);
      EXPECT_EQ(fired.code, tevra::rtc::kTriggerNotHandled) << event << " " << data;
      EXPECT_TRUE(fired.forwarded.empty()) << event << " " << data;
    }
    EXPECT_TRUE(withoutConstructionRecords(capture.records()).empty()) << event;
  }
}

// Compares the listed tables with the expected events in both directions: a missing event and an
// extra one each make the sets differ. Sets would hide repeats, so each insertion is checked as
// well.
void ForwardedEventsTest::expectTablesHoldExactly(const std::vector<std::string_view>& prefixes,
                                                  const std::vector<std::string>& events) {
  std::set<std::string> rows;
  for (const std::string& event : events) EXPECT_TRUE(rows.insert(event).second) << "twice: " << event;
  std::set<std::string> tables;
  for (const std::string_view prefix : prefixes) {
    const auto families = tevra::rtc::listTriggerFamilies();
    const auto family = std::find_if(families.begin(), families.end(),
                                     [&](const auto& listed) { return listed.prefix == prefix; });
    ASSERT_NE(family, families.end()) << "no family listed for " << prefix;
    // Confirms that the prefix also has its own row in `kTriggerFamilies`, since the other helpers
    // depend on that lookup.
    EXPECT_EQ(familyOf(prefix).prefix, prefix);
    for (const std::string_view event : family->events) {
      EXPECT_TRUE(startsWith(event, prefix)) << event;
      EXPECT_TRUE(tables.insert(std::string(event)).second) << "twice: " << event;
    }
  }
  EXPECT_EQ(tables, rows);
}

// Drops a record only if it is at info level and its function is the constructor of a listed
// family. An error logged by such a constructor stays, as does an info record from any other
// function, so both still count in the callers' checks. The order is kept.
std::vector<LogRecord> ForwardedEventsTest::withoutConstructionRecords(
    const std::vector<LogRecord>& records) {
  std::vector<LogRecord> kept;
  std::copy_if(records.begin(), records.end(), std::back_inserter(kept), [](const LogRecord& record) {
    return record.level != spdlog::level::info ||
           std::none_of(
               std::begin(kTriggerFamilies), std::end(kTriggerFamilies),
               [&](const TriggerFamily& family) { return record.function == constructorOf(family); });
  });
  return kept;
}

}  // namespace kest::test

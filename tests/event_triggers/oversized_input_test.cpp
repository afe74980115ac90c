// Inputs far longer than the fuzzer generates, fired through the export on an engine where the stand-in
// registered its forwarders: deep nesting must neither overflow the stack nor change the code, and long
// names and texts are answered like short ones.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/trigger_framework.h"
#include "tests/event_triggers/forwarded_events.h"

namespace tevra::rtc {
namespace {

// Deep enough that any parse or release recursing once per level would exhaust a thread's stack.
constexpr std::size_t kDepth = 100000;
constexpr std::size_t kLongLength = 200000;

std::string repeat(const std::string& piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

class OversizedInputTest : public kest::test::ForwardedEventsTest {};

TEST_F(OversizedInputTest, WellFormedDeepOrLongJsonIsDeliveredOncePerObserver) {
  struct Case {
    const char* label;
    std::string event;
    std::string data;
  };
  const Case cases[] = {
      {"nested arrays", "AudioEncodedFrameObserver_onRecordAudioEncodedFrame",
       repeat("[", kDepth) + repeat("]", kDepth)},
      {"nested objects", "MediaPlayerVideoFrameObserver_onFrame",
       repeat(R"({"a":)", kDepth) + "null" + repeat("}", kDepth)},
      {"mixed nesting", "AudioSpectrumObserver_onLocalAudioSpectrum",
       repeat(R"([{"a":)", kDepth) + "1" + repeat("}]", kDepth)},
      {"long string", "MediaPlayerCustomDataProvider_onSeek", "\"" + std::string(kLongLength, 'y') + "\""},
  };
  for (const Case& c : cases) {
    kest::test::LogCapture capture;
    const kest::test::Fired fired = fire(c.event, c.data);
    EXPECT_EQ(fired.code, kTriggerDelivered) << c.label;
    EXPECT_EQ(fired.forwarded.size(), kest::test::familyOf(c.event).deliveries) << c.label;
    EXPECT_TRUE(withoutConstructionRecords(capture.records()).empty()) << c.label;
  }
}

TEST_F(OversizedInputTest, UnclosedDeepJsonFailsWithOneParseErrorPerDelivery) {
  expectMalformedJsonFails(
      {"MediaPlayerVideoFrameObserver_onFrame", "AudioSpectrumObserver_onLocalAudioSpectrum"},
      {repeat(R"({"a":)", kDepth), repeat("[", kDepth), repeat("[", kDepth) + "}"});
}

TEST_F(OversizedInputTest, LongEventNamesAreAnsweredByTheirPrefix) {
  const std::string tail(kLongLength, 'x');
  expectNotHandled({"RtcEngineEventHandler_" + tail, "MetadataObserver_getMaxMetadataSize" + tail});
  const kest::test::Fired unknown = fire("Unknown_" + tail, "{}");
  EXPECT_EQ(unknown.code, kTriggerUnknownEvent);
  EXPECT_TRUE(unknown.forwarded.empty());
}

}  // namespace
}  // namespace tevra::rtc

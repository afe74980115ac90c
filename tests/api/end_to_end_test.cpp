// A harness's road through the exports: debug engines over the stand-in binding library, which drives the
// process-wide fake engine, with mocks applied on the way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debug/debug_api_engine.h"
#include "debug/kest_debugger.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "wrapper/forwarders.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest {
namespace {

// Calls APIs by name through a debug engine and checks the returned code, the text left in the
// caller's buffer and the state of gFakeEngine. The code and the text travel separately, so a test
// can pin either one. Each test gets its own debug engine, but gFakeEngine is shared by them all,
// so tests set or check the state they rely on.
constexpr std::size_t kBufferSize = 64;
// Filling the buffer beforehand shows whether a call wrote to it at all.
constexpr char kFill = '#';
constexpr int32_t kUnknownApi = -4;

struct DebugEngineDeleter {
  void operator()(IApiEngineBase* engine) const { delete engine; }
};
using DebugEnginePtr = std::unique_ptr<IApiEngineBase, DebugEngineDeleter>;

// params.result points into this object's own buffer, so a copy's params would still point at the
// original's. The name and data pointers are borrowed and must outlive the call.
struct Call {
  Call(const char* name, const char* data) {
    params.name = name;
    params.data = data;
    params.result = buffer.data();
  }
  // Stops at the first NUL, leaving out any fill after the written text.
  std::string resultText() const { return buffer.c_str(); }

  std::string buffer = std::string(kBufferSize, kFill);
  ApiCallParams params{};
};

class EndToEnd : public ::testing::Test {
 protected:
  DebugEnginePtr debug{CreateDebugApiEngine()};
};

TEST_F(EndToEnd, InitializeStoresTheStandInsForwarderInTheProcessWideEngine) {
  // A marker address, only compared and never dereferenced here. With it planted first, the
  // handler check passes only if initialize replaced it.
  auto* const earlier =
      reinterpret_cast<tevra::rtc::IRtcEngineEventHandler*>(static_cast<std::uintptr_t>(0x5e17));
  gFakeEngine.setEventHandler(earlier);

  Call call("RtcEngine_initialize", R"({"appId":"harness"})");
  EXPECT_EQ(0, debug->CallApi(&call.params));
  EXPECT_EQ("{\"result\":0}", call.resultText());
  EXPECT_EQ(static_cast<tevra::rtc::IRtcEngineEventHandler*>(tevra_wrapper::engineEventForwarder()),
            gFakeEngine.getEventHandler());
  EXPECT_EQ(&gFakeEngine, static_cast<KestDebugApiEngine*>(debug.get())->GetNativeEngine());
}

// The sink of the stand-in's forwarders, keeping the events it is handed.
void keepEvent(void* user, const char* event, const char* /*json*/) {
  static_cast<std::vector<std::string>*>(user)->push_back(event);
}

TEST_F(EndToEnd, EventTriggeredThroughAnotherDebugEngineReachesTheRegisteredForwarder) {
  Call call("RtcEngine_initialize", "{}");
  // Initialize must come first: it stores the forwarder that the event is to reach.
  ASSERT_EQ(0, debug->CallApi(&call.params));
  std::vector<std::string> events;
  TevraWrapperSetEventSink(&keepEvent, &events);

  // A second engine shows that the handler is found through shared state, not through the engine
  // that registered it.
  const DebugEnginePtr other{CreateDebugApiEngine()};
  ApiCallParams trigger{};
  trigger.name = "RtcEngineEventHandler_onJoinChannelSuccess";
  trigger.data = "{}";
  EXPECT_EQ(0, TriggerEventWithFakeApiEngine(other.get(), &trigger));
  // The sink holds a pointer to the local events, so it is cleared before that vector goes away.
  TevraWrapperSetEventSink(nullptr, nullptr);
  EXPECT_EQ(std::vector<std::string>{"RtcEngineEventHandler_onJoinChannelSuccess"}, events);
}

TEST_F(EndToEnd, CreateMediaPlayerAnswersThePlayersId) {
  Call call("RtcEngine_createMediaPlayer", "{}");
  EXPECT_EQ(0, debug->CallApi(&call.params));
  ASSERT_NE(nullptr, gFakeEngine.getMediaPlayer());
  EXPECT_EQ("{\"result\":" + std::to_string(gFakeEngine.getMediaPlayer()->getMediaPlayerId()) + "}",
            call.resultText());
}

TEST_F(EndToEnd, UnknownApiAnswersUnknownAndIgnoresItsMockedCode) {
  // Were this 0 applied, the call would return 0 instead of -4.
  MockApiReturnCode("RtcEngine_noSuchOperation", 0);
  Call call("RtcEngine_noSuchOperation", "{}");
  EXPECT_EQ(kUnknownApi, debug->CallApi(&call.params));
  EXPECT_EQ(std::string(kBufferSize, kFill), call.buffer);
}

TEST_F(EndToEnd, MockedResultReplacesTheLeadingBytesOfTheRealText) {
  Call real("RtcEngine_enterChannel", R"({"channel":"demo"})");
  ASSERT_EQ(0, debug->CallApi(&real.params));
  ASSERT_EQ("{\"result\":0}", real.resultText());

  const std::string mocked = "{\"result\":7";
  // The mock is 11 bytes with no closing brace or NUL. It covers the first 11 of the real text's
  // 12 characters, so the final brace in the expected text comes from the real answer.
  MockApiResult("RtcEngine_enterChannel", mocked.data(), static_cast<int32_t>(mocked.size()));
  Call call("RtcEngine_enterChannel", R"({"channel":"demo"})");
  EXPECT_EQ(0, debug->CallApi(&call.params));
  EXPECT_EQ("{\"result\":7}", call.resultText());
}

}  // namespace
}  // namespace kest

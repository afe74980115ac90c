// Registers the binding library's observers through a debug engine, mocks an API, fires an event and
// checks that it arrived; the SDK declarations are compiled in to show they stand alone once installed.
#include <kest/kest_debugger.h>
#include <kest/tevra/irtc_engine.h>
#include <kest/tevra/irtc_engine_event_handler.h>
#include <kest/tevra_rtc_wrapper.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kMockedCode = 42;
constexpr char kEvent[] = "RtcEngineEventHandler_onJoinChannelSuccess";

void keepEvent(void* user, const char* event, const char*) { *static_cast<std::string*>(user) = event; }

int32_t call(IApiEngineBase* engine, const char* api) {
  char result[TEVRA_WRAPPER_RESULT_CAPACITY] = {};
  ApiCallParams params{};
  params.name = api;
  params.data = "{}";
  params.result = result;
  return TevraWrapperCallApi(engine, &params);
}

}  // namespace

int main() {
  static_assert(sizeof(tevra::rtc::IRtcEngineEx*) == sizeof(void*), "SDK declarations usable");
  IApiEngineBase* const engine = CreateDebugApiEngine();
  std::string received;
  TevraWrapperSetEventSink(&keepEvent, &received);
  const int32_t initialized = call(engine, "RtcEngine_initialize");
  MockApiReturnCode("RtcEngine_queryHardwareEncoderAvailable", kMockedCode);
  const int32_t mocked = call(engine, "RtcEngine_queryHardwareEncoderAvailable");
  ApiCallParams trigger{};
  trigger.name = kEvent;
  trigger.data = "{}";
  const int32_t triggered = TriggerEventWithFakeApiEngine(engine, &trigger);
  TevraWrapperSetEventSink(nullptr, nullptr);
  TevraWrapperDestroyApiEngine(engine);

  std::printf("initialize %d, mocked %d, trigger %d, received \"%s\"\n", initialized, mocked, triggered,
              received.c_str());
  return initialized == 0 && mocked == kMockedCode && triggered == 0 && received == kEvent ? 0 : 1;
}

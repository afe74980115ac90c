/* The C headers alone, from C: a mocked code through a debug engine, and an event of no known family. */
#include <kest/kest_debugger.h>
#include <kest/tevra_rtc_wrapper.h>
#include <stdio.h>

enum { kMockedCode = 7, kUnknownEvent = -10086 };

int main(void) {
  IApiEngineBase* engine = CreateDebugApiEngine();
  char result[TEVRA_WRAPPER_RESULT_CAPACITY] = {0};
  ApiCallParams params = {0};
  params.name = "RtcEngine_queryHardwareEncoderAvailable";
  params.data = "{}";
  params.result = result;
  MockApiReturnCode(params.name, kMockedCode);
  int32_t mocked = TevraWrapperCallApi(engine, &params);

  ApiCallParams trigger = {0};
  trigger.name = "NoSuchFamily_onNothing";
  trigger.data = "{}";
  int32_t unknown = TriggerEventWithFakeApiEngine(engine, &trigger);
  TevraWrapperDestroyApiEngine(engine);

  printf("mocked %d, unknown event %d\n", (int)mocked, (int)unknown);
  return mocked == kMockedCode && unknown == kUnknownEvent ? 0 : 1;
}

/* The C headers alone, from C: a mocked code through a debug engine, and an event of no known family.
 * argv[1] names the binding library's file the program must run with (no other may be loaded). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <kest/kest_debugger.h>
#include <kest/tevra_rtc_wrapper.h>
#include <stdio.h>
#include <string.h>

enum { kMockedCode = 7, kUnknownEvent = -10086 };

static const char kStandIn[] = "libTevraRtcWrapper.so";

static int loaded(const char* library) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != NULL) dlclose(handle);
  return handle != NULL;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <binding library file name>\n", argv[0]);
    return 2;
  }
  const int binding = loaded(argv[1]) && (strcmp(argv[1], kStandIn) == 0 || !loaded(kStandIn));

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

  printf("binding %s %s, mocked %d, unknown event %d\n", argv[1], binding ? "loaded alone" : "NOT loaded alone",
         (int)mocked, (int)unknown);
  return binding && mocked == kMockedCode && unknown == kUnknownEvent ? 0 : 1;
}

// libKestHarness.so as a harness meets it: loaded once with dlopen, every export resolved by name, and the
// stand-in binding library it links reached the same way, for its event sink.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "debug/debug_api_engine.h"
#include "debug/kest_harness.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace kest::test {

// Every export of the harness library, by name: the six first.
#define KEST_HARNESS_EXPORT_LIST(X) \
  X(CreateDebugApiEngine)           \
  X(CreateFakeRtcEngine)            \
  X(MockApiResult)                  \
  X(MockApiReturnCode)              \
  X(TriggerEventWithFakeApiEngine)  \
  X(TriggerEventWithFakeRtcEngine)  \
  X(KestJournalJson)                \
  X(KestJournalSize)                \
  X(KestJournalClear)               \
  X(KestJournalSetLimit)            \
  X(KestClearMocks)                 \
  X(KestClearMock)                  \
  X(KestMockApiResultOnce)          \
  X(KestMockApiReturnCodeOnce)      \
  X(KestPendingOnceMocks)           \
  X(KestResetFakeEngine)            \
  X(KestReset)                      \
  X(KestListEventsJson)             \
  X(KestSetLogLevel)                \
  X(KestSetLogCallback)             \
  X(KestTriggerEventWithArguments)  \
  X(KestTriggerEventWithArgumentsOnFakeEngine) \
  X(KestDescribeEventJson)                     \
  X(KestSetDeliveryMode)                       \
  X(KestDeliveryMode)                          \
  X(KestWaitForDeliveries)                     \
  X(KestPendingDeliveries)                     \
  X(KestTriggerEventWithArgumentsDelayed)      \
  X(KestTriggerEventWithArgumentsOnFakeEngineDelayed) \
  X(KestPrepareForExit)                                \
  X(KestCallApiSerialized)                             \
  X(KestAddRule)                                       \
  X(KestRemoveRule)                                    \
  X(KestClearRules)                                    \
  X(KestRulesJson)                                     \
  X(KestSetClock)                                      \
  X(KestClock)                                         \
  X(KestAdvanceClock)                                  \
  X(KestWaitForJournal)                                \
  X(KestFindJournalJson)                               \
  X(KestNearMissJson)                                  \
  X(KestJournalSnapshotJson)                           \
  X(KestSurfaceJson)                                   \
  X(KestSurfaceClear)                                   \
  X(KestRandomEventJson)                                \
  X(KestSetSlowCallbackMs)                              \
  X(KestSetPoison)                                      \
  X(KestPoison)

struct HarnessExports {
#define KEST_DECLARE_EXPORT(name) decltype(&::name) name = nullptr;
  KEST_HARNESS_EXPORT_LIST(KEST_DECLARE_EXPORT)
#undef KEST_DECLARE_EXPORT
  decltype(&::TevraWrapperSetEventSink) setEventSink = nullptr;

  // The names that did not resolve (empty when all did).
  std::vector<std::string> resolve(void* harness, void* wrapper) {
    std::vector<std::string> missing;
#define KEST_RESOLVE_EXPORT(name)                                 \
  name = reinterpret_cast<decltype(name)>(dlsym(harness, #name)); \
  if (name == nullptr) missing.emplace_back(#name);
    KEST_HARNESS_EXPORT_LIST(KEST_RESOLVE_EXPORT)
#undef KEST_RESOLVE_EXPORT
    setEventSink = reinterpret_cast<decltype(setEventSink)>(dlsym(wrapper, "TevraWrapperSetEventSink"));
    if (setEventSink == nullptr) missing.emplace_back("TevraWrapperSetEventSink");
    return missing;
  }
};

struct EngineDeleter {
  void operator()(IApiEngineBase* engine) const { delete engine; }
};
using EnginePtr = std::unique_ptr<IApiEngineBase, EngineDeleter>;

// Names, texts and codes the harness tests share.
inline constexpr char kQuery[] = "RtcEngine_queryHardwareEncoderAvailable";  // answers {"result":1}
inline constexpr char kEnter[] = "RtcEngine_enterChannel";
inline constexpr char kUnknownApi[] = "RtcEngine_noSuchApi";
inline constexpr char kJoin[] = "RtcEngineEventHandler_onJoinChannelSuccess";
inline constexpr char kMetadataEvent[] = "MetadataObserver_getMaxMetadataSize";
inline constexpr char kRealResult[] = "{\"result\":1}";
inline constexpr char kStandingResult[] = "{\"result\":9}";
inline constexpr char kOnceResult[] = "{\"result\":7}";
inline constexpr int32_t kUnknownApiCode = -4;
inline constexpr int32_t kNoObserver = -7;
inline constexpr int32_t kUnknownEvent = -10086;
inline constexpr int32_t kBadArgument = -2;
inline constexpr std::size_t kResultCapacity = TEVRA_WRAPPER_RESULT_CAPACITY;

// One call's outcome: its code and the result buffer as a text.
struct CallOutcome {
  int32_t code;
  std::string result;
};

inline CallOutcome callApi(IApiEngineBase& engine, const char* api, const char* data = "{}") {
  char buffer[kResultCapacity] = {};
  ApiCallParams params{};
  params.name = api;
  params.data = data;
  params.result = buffer;
  const int32_t code = engine.CallApi(&params);
  return {code, buffer};
}

inline tevra::rtc::FakeIRtcEngine* nativeEngineOf(IApiEngineBase& debugEngine) {
  return static_cast<KestDebugApiEngine&>(debugEngine).GetNativeEngine();
}

// Closes `library` until it is unloaded (other tests of the program may hold it open too); false if it stays.
inline bool unloadHarnessLibrary(void* library) {
  constexpr int kMostOpens = 16;
  dlclose(library);
  for (int opens = 0; void* open = dlopen(KEST_HARNESS_LIBRARY, RTLD_NOW | RTLD_NOLOAD); ++opens) {
    if (opens == kMostOpens) return false;
    dlclose(open);
    dlclose(open);
  }
  return true;
}

// The library stays loaded for the whole program, as a harness keeps it; each test starts from KestReset.
class Harness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library = dlopen(KEST_HARNESS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // Already loaded as the harness library's dependency: this finds that copy.
    wrapper = dlopen(KEST_WRAPPER_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  }

  void SetUp() override {
    ASSERT_NE(nullptr, library) << dlerror();
    ASSERT_NE(nullptr, wrapper) << "the stand-in is not the harness library's dependency";
    ASSERT_EQ(std::vector<std::string>{}, api.resolve(library, wrapper));
    api.KestReset();
    ASSERT_EQ(0, api.KestJournalSetLimit(kDefaultLimit));
    api.setEventSink(&keepEvent, &forwarded);
  }

  void TearDown() override {
    api.KestSetDeliveryMode(KEST_DELIVER_ON_CALLER);  // nothing queued may reach the next test
    api.KestSetClock(KEST_REAL_CLOCK);
    api.setEventSink(nullptr, nullptr);
    api.KestReset();
  }

  EnginePtr newDebugEngine() { return EnginePtr(api.CreateDebugApiEngine()); }

  // One of the snprintf-style exports, read whole.
  static std::string readText(int32_t (*write)(char*, int32_t)) {
    const int32_t length = write(nullptr, 0);
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    write(text.data(), static_cast<int32_t>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

  nlohmann::json journal() const { return nlohmann::json::parse(readText(api.KestJournalJson)); }

  int32_t trigger(IApiEngineBase* engine, const char* event, const char* data = "{}") {
    ApiCallParams params{};
    params.name = event;
    params.data = data;
    return api.TriggerEventWithFakeApiEngine(engine, &params);
  }

  static void keepEvent(void* user, const char* event, const char* /*json*/) {
    static_cast<std::vector<std::string>*>(user)->emplace_back(event);
  }

  static constexpr int32_t kDefaultLimit = 10000;
  inline static void* library = nullptr;
  inline static void* wrapper = nullptr;
  HarnessExports api;
  std::vector<std::string> forwarded;  // every event the stand-in's forwarders received
};

}  // namespace kest::test

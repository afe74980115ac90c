// The built libKestDebugger.so as a harness meets it: its dynamic symbols, loading it and resolving the
// exports by name, its load and unload, and the state its exports share.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "debug/debug_api_engine.h"
#include "debug/kest_debugger.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "tests/api/dynamic_symbols.h"

namespace kest {
namespace {

// Held as a set because symbols come in no meaningful order. The same spellings are looked up in
// Exports, so renaming an export means changing both places.
const std::set<std::string> kSixExports = {
    "CreateDebugApiEngine", "CreateFakeRtcEngine",           "MockApiResult",
    "MockApiReturnCode",    "TriggerEventWithFakeApiEngine", "TriggerEventWithFakeRtcEngine",
};

// The six exports resolved by name from one loaded copy of the library.
struct Exports {
  // Holds plain addresses inside the loaded library, so they may be called only while that library
  // stays loaded.
  explicit Exports(void* library)
      : createDebugApiEngine(resolve<decltype(&CreateDebugApiEngine)>(library, "CreateDebugApiEngine")),
        createFakeRtcEngine(resolve<decltype(&CreateFakeRtcEngine)>(library, "CreateFakeRtcEngine")),
        mockApiResult(resolve<decltype(&MockApiResult)>(library, "MockApiResult")),
        mockApiReturnCode(resolve<decltype(&MockApiReturnCode)>(library, "MockApiReturnCode")),
        triggerWithApiEngine(
            resolve<decltype(&TriggerEventWithFakeApiEngine)>(library, "TriggerEventWithFakeApiEngine")),
        triggerWithRtcEngine(
            resolve<decltype(&TriggerEventWithFakeRtcEngine)>(library, "TriggerEventWithFakeRtcEngine")) {}

  // The pointer type comes from the header's declaration through decltype, which does not evaluate
  // its operand, so no definition is needed here. dlsym itself checks no types, and a name it
  // cannot find gives null.
  template <class Function>
  static Function resolve(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
  }
  // Has to be checked before the first call through any of the pointers, since a missing symbol
  // would otherwise be a call to null.
  bool complete() const {
    return createDebugApiEngine && createFakeRtcEngine && mockApiResult && mockApiReturnCode &&
           triggerWithApiEngine && triggerWithRtcEngine;
  }

  decltype(&CreateDebugApiEngine) createDebugApiEngine;
  decltype(&CreateFakeRtcEngine) createFakeRtcEngine;
  decltype(&MockApiResult) mockApiResult;
  decltype(&MockApiReturnCode) mockApiReturnCode;
  decltype(&TriggerEventWithFakeApiEngine) triggerWithApiEngine;
  decltype(&TriggerEventWithFakeRtcEngine) triggerWithRtcEngine;
};

// The downcast is unchecked, so pass only engines that came from createDebugApiEngine.
tevra::rtc::FakeIRtcEngine* nativeEngineOf(IApiEngineBase* debugEngine) {
  return static_cast<KestDebugApiEngine*>(debugEngine)->GetNativeEngine();
}

constexpr std::size_t kBufferSize = 64;
// Differs from the 0 that an unmocked call answers, so a mock that was not applied is noticed.
constexpr int32_t kMockedCode = 42;
// What a trigger answers when the engine has nobody registered for the event's family, as on a
// newly made fake engine.
constexpr int32_t kNoObserver = -7;
constexpr int32_t kUnknownEvent = -10086;

// Calls one API with an empty JSON object. The buffer starts as zeros, so an API that writes
// nothing yields an empty string, and an answer must fit in 64 bytes with its NUL. The copy
// through c_str() ends at the first NUL.
int32_t callApi(IApiEngineBase* engine, const char* name, std::string* result = nullptr) {
  std::string buffer(kBufferSize, '\0');
  ApiCallParams params{};
  params.name = name;
  params.data = "{}";
  params.result = buffer.data();
  const int32_t code = engine->CallApi(&params);
  if (result != nullptr) *result = buffer.c_str();
  return code;
}

// Set equality works both ways: a missing export fails, and so does a helper that became visible
// by accident.
TEST(SharedLibrarySymbols, DefinesExactlyTheSixExports) {
  EXPECT_EQ(kSixExports, test::definedDynamicSymbols(KEST_DEBUGGER_LIBRARY));
}

// One copy loaded for the whole suite, as a harness keeps it.
class SharedLibrary : public ::testing::Test {
 protected:
  // RTLD_NOW binds undefined functions during the load, so a missing one fails here and not in the
  // middle of a test. The handle is never closed, which keeps the addresses in each Exports valid
  // but also carries mocks over from one test to the next.
  static void SetUpTestSuite() { library = dlopen(KEST_DEBUGGER_LIBRARY, RTLD_NOW | RTLD_LOCAL); }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the exports
    // without checks of their own.
    ASSERT_NE(nullptr, library) << dlerror();
    exports = std::make_unique<Exports>(library);
    ASSERT_TRUE(exports->complete()) << "an export did not resolve";
  }

  inline static void* library = nullptr;
  std::unique_ptr<Exports> exports;
};

// The steps depend on their order: the unmocked answer is read first, then the code mock is set,
// and then the result mock replaces it, which is why the code is 0 again at the end.
TEST_F(SharedLibrary, ResolvedExportsWork) {
  IApiEngineBase* const debug = exports->createDebugApiEngine();
  ASSERT_NE(nullptr, debug);
  std::string result;
  EXPECT_EQ(0, callApi(debug, "RtcEngine_queryHardwareEncoderAvailable", &result));
  EXPECT_EQ("{\"result\":1}", result);

  exports->mockApiReturnCode("RtcEngine_queryHardwareEncoderAvailable", kMockedCode);
  EXPECT_EQ(kMockedCode, callApi(debug, "RtcEngine_queryHardwareEncoderAvailable"));
  // sizeof counts the literal's NUL, 13 bytes for 12 characters, so the mocked bytes end the
  // string in the caller's buffer themselves.
  exports->mockApiResult("RtcEngine_queryHardwareEncoderAvailable", "{\"result\":3}",
                         sizeof "{\"result\":3}");
  EXPECT_EQ(0, callApi(debug, "RtcEngine_queryHardwareEncoderAvailable", &result));
  EXPECT_EQ("{\"result\":3}", result);

  ApiCallParams trigger{};
  trigger.name = "RtcEngineEventHandler_onJoinChannelSuccess";
  trigger.data = "{}";
  void* const fake = exports->createFakeRtcEngine();
  EXPECT_EQ(kNoObserver, exports->triggerWithRtcEngine(fake, &trigger));
  trigger.name = "NoSuchFamily_onSomething";
  EXPECT_EQ(kUnknownEvent, exports->triggerWithApiEngine(debug, &trigger));

  // Deleting through void* is undefined, so the pointer goes back to its class first.
  delete static_cast<tevra::rtc::FakeIRtcEngine*>(fake);
  delete debug;
}

TEST_F(SharedLibrary, DebugEnginesShareTheOneFakeEngine) {
  IApiEngineBase* const first = exports->createDebugApiEngine();
  IApiEngineBase* const second = exports->createDebugApiEngine();
  ASSERT_NE(first, second);
  EXPECT_NE(nullptr, nativeEngineOf(first));
  EXPECT_EQ(nativeEngineOf(first), nativeEngineOf(second));
  delete first;
  delete second;
}

TEST_F(SharedLibrary, CreateFakeRtcEngineMakesSeparateEngines) {
  IApiEngineBase* const debug = exports->createDebugApiEngine();
  void* const first = exports->createFakeRtcEngine();
  void* const second = exports->createFakeRtcEngine();
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  // Neither new engine may be the shared one behind the debug engines, or deleting it below would
  // destroy an engine that other tests still use.
  EXPECT_NE(static_cast<void*>(nativeEngineOf(debug)), first);
  EXPECT_NE(static_cast<void*>(nativeEngineOf(debug)), second);
  delete static_cast<tevra::rtc::FakeIRtcEngine*>(first);
  delete static_cast<tevra::rtc::FakeIRtcEngine*>(second);
  delete debug;
}

TEST_F(SharedLibrary, DestroyingADebugEngineLeavesEngineHandlersAndMocks) {
  // Made-up addresses with no object behind them. The test only compares them and must never let
  // an event reach them.
  auto* const handler =
      reinterpret_cast<tevra::rtc::IRtcEngineEventHandler*>(static_cast<std::uintptr_t>(0x5e17));
  auto* const observer =
      reinterpret_cast<tevra::rtc::IMetadataObserver*>(static_cast<std::uintptr_t>(0x0b5e));

  IApiEngineBase* const first = exports->createDebugApiEngine();
  tevra::rtc::FakeIRtcEngine* const engine = nativeEngineOf(first);
  engine->setEventHandler(handler);
  engine->setMetadataObserver(observer, 0);
  // Recorded before the first debug engine is destroyed and read through a later one, which shows
  // that mocks belong to the library and not to an engine.
  exports->mockApiReturnCode("RtcEngine_enterChannel", kMockedCode);
  delete first;

  IApiEngineBase* const later = exports->createDebugApiEngine();
  EXPECT_EQ(engine, nativeEngineOf(later));
  EXPECT_EQ(handler, engine->getEventHandler());
  EXPECT_EQ(observer, engine->getMetadataObserver());
  EXPECT_EQ(kMockedCode, callApi(later, "RtcEngine_enterChannel"));
  // The fake engine outlives this test, so the made-up addresses are taken off before another test
  // could trigger an event through them.
  engine->clearEventHandler(nullptr);
  engine->clearMetadataObserver(nullptr, 0);
  delete later;
}

// Exits the child process with the failing step's name on standard error.
void require(bool condition, const char* step) {
  // Ends the child at once with a failing exit code, which is what the parent's EXPECT_EXIT looks
  // at. _Exit runs no destructors or exit handlers.
  if (condition) return;
  std::fprintf(stderr, "failed: %s\n", step);
  std::_Exit(EXIT_FAILURE);
}

// One load: create, call, trigger and destroy through the exports, then unload for good.
void loadUseUnload() {
  void* const library = dlopen(KEST_DEBUGGER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  require(library != nullptr, "dlopen");
  const Exports exports(library);
  require(exports.complete(), "resolve");
  exports.mockApiReturnCode("RtcEngine_initialize", kMockedCode);
  IApiEngineBase* const debug = exports.createDebugApiEngine();
  require(callApi(debug, "RtcEngine_initialize") == kMockedCode, "call through a debug engine");
  void* const fake = exports.createFakeRtcEngine();
  ApiCallParams trigger{};
  trigger.name = "MetadataObserver_getMaxMetadataSize";
  trigger.data = "{}";
  require(exports.triggerWithRtcEngine(fake, &trigger) == kNoObserver, "trigger");
  // Both engines are destroyed while the library is still mapped, because code of theirs may live
  // in it.
  delete static_cast<tevra::rtc::FakeIRtcEngine*>(fake);
  delete debug;
  require(dlclose(library) == 0, "dlclose");
  // A zero from dlclose only says that the handle was released. With RTLD_NOLOAD, dlopen loads
  // nothing and returns a handle only if the library is still resident, so null shows it is really
  // gone.
  require(dlopen(KEST_DEBUGGER_LIBRARY, RTLD_NOW | RTLD_NOLOAD) == nullptr, "unloaded by dlclose");
}

// The child starts afresh rather than as a fork, which would inherit the suite's loaded copy.
TEST(SharedLibraryLifetime, LoadsAndUnloadsTwiceInAChildProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second round shows that a load works again after a complete unload. The empty pattern
  // accepts any error output, so the exit code alone decides.
  EXPECT_EXIT(
      {
        loadUseUnload();
        loadUseUnload();
        // Skips the exit-time leak check: what the unloaded copies never free by design can no longer
        // be told apart by name, since their frames do not resolve any more.
        std::_Exit(EXIT_SUCCESS);
      },
      ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace kest

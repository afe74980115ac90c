// The Python FFI example, run as a user runs it against the built libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.h"

namespace kest::test {
namespace {

std::vector<std::string> ffiEnvironment() {
  // Set in sanitized builds: the runtimes the interpreter must load first. The interpreter's own
  // allocations are not ours to leak-check.
  const std::string preload = KEST_FFI_PRELOAD;
  if (preload.empty()) return {};
  return {"LD_PRELOAD=" + preload, "ASAN_OPTIONS=detect_leaks=0"};
}

TEST(FfiExample, PrintsWhatTheBindingLayerReceives) {
  const std::string python = KEST_PYTHON;
  if (python.empty()) GTEST_SKIP() << "no Python interpreter was found when configuring";
  const CommandResult result =
      runCommand({{python, std::string(KEST_SOURCE_DIR) + "/examples/python/kest_ffi_example.py",
                   "--debugger", KEST_DEBUGGER_LIBRARY, "--wrapper", TEVRA_WRAPPER_LIBRARY},
                  "",
                  ffiEnvironment()});
  const std::string report = "status " + std::to_string(result.status) + "\n" + result.out + result.err;
  ASSERT_EQ(result.status, 0) << report;

  // In the order the example prints them: registrations, the two mocked calls, then each trigger with
  // what its forwarder delivered.
  const std::vector<std::string> expectedInOrder = {
      "call RtcEngine_initialize -> 0 {\"result\":0}",
      "call RtcEngine_createMediaPlayer -> 0 {\"result\":1}",
      "call MediaPlayer_registerPlayerSourceObserver -> 0",
      "mock RtcEngine_queryHardwareEncoderAvailable result {\"result\":\"mocked\"}",
      "call RtcEngine_queryHardwareEncoderAvailable -> 0 {\"result\":\"mocked\"}",
      "call RtcEngine_enterChannel -> -17",
      "trigger RtcEngineEventHandler_onJoinChannelSuccess {}",
      "  event RtcEngineEventHandler_onJoinChannelSuccess {",
      "  -> 0",
      "  event MetadataObserver_getMaxMetadataSize",
      "  -> 0",
      "  event MediaPlayerSourceObserver_onPlayerSourceStateChanged {",
      "  -> 0",
      "trigger VideoFrameObserver_onCaptureVideoFrame {}\n  -> -7",
      "trigger RtcEngineEventHandler_onJoinChannelSuccess {",
      "exception: ",
      "  -> -2",
  };
  std::size_t from = 0;
  for (const std::string& expected : expectedInOrder) {
    const std::size_t found = result.out.find(expected, from);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << from << ": " << expected << "\n"
                                        << report;
    from = found + expected.size();
  }
}

}  // namespace
}  // namespace kest::test

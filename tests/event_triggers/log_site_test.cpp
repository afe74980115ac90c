/*
 * Checks how a log site gets its texts: one test gives compiler signatures to qualifiedName and
 * expects the return type and parameters cut away, the other runs KEST_LOG_SITE inside a member
 * function and compares the file, line and function it reports.
 */
#include "debug/rtc/event_triggers/log_site.h"

#include <gtest/gtest.h>

namespace tevra::rtc {
namespace {

TEST(LogSiteTest, CutsTheQualifiedNameOutOfCompilerSignatures) {
  const struct {
    const char* signature;
    const char* expected;
  } cases[] = {
      {"int tevra::rtc::TriggerIMetadataObserverEvent::Call(const char*, uint64_t, std::string&)",
       "tevra::rtc::TriggerIMetadataObserverEvent::Call"},
      {"int32_t tevra::rtc::TriggerIMetadataObserverEvent::triggerGetMaxMetadataSize(const char *, uint64_t, "
       "std::string &)",
       "tevra::rtc::TriggerIMetadataObserverEvent::triggerGetMaxMetadataSize"},
      {"tevra::rtc::TriggerIRtcEngineEventHandlerExEvent::TriggerIRtcEngineEventHandlerExEvent("
       "tevra::rtc::IRtcEngineEventHandlerEx*)",
       "tevra::rtc::TriggerIRtcEngineEventHandlerExEvent::TriggerIRtcEngineEventHandlerExEvent"},
      {"std::pair<int, int> tevra::rtc::Some::method()", "tevra::rtc::Some::method"},
  };
  // The pair row has a space inside its return type: cutting at the first space would leave "int>
  // tevra::rtc::Some::method".
  for (const auto& c : cases) EXPECT_EQ(LogSite::qualifiedName(c.signature), c.expected) << c.signature;
}

struct Reporter {
  const spdlog::source_loc& where() { return KEST_LOG_SITE(); }
};

TEST(LogSiteTest, MacroGivesFileLineAndFunctionOfItsSite) {
  Reporter reporter;
  const spdlog::source_loc& site = reporter.where();
  EXPECT_STREQ(site.filename, "tests/event_triggers/log_site_test.cpp");
  // Counted from the top of the file to the macro in where(), so adding or removing lines above it
  // changes this number.
  EXPECT_EQ(site.line, 27);
  EXPECT_STREQ(site.funcname, "tevra::rtc::{anonymous}::Reporter::where");
  EXPECT_EQ(&reporter.where(), &site) << "built once per site";
}

}  // namespace
}  // namespace tevra::rtc

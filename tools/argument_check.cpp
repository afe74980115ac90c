#include "tools/argument_check.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>

#include "debug/harness/journal_filter.h"
#include "debug/harness/rule_table.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace kest::tool {
namespace {

constexpr std::string_view kRecordMark = "exception: ";

// The records `check` writes to the default logger, one per line, instead of wherever that logger writes.
// Nothing else logs while a scenario is checked: no session, so no delivery thread, exists yet.
template <typename Check>
std::string recordsOf(Check&& check) {
  std::ostringstream records;
  const std::shared_ptr<spdlog::logger> kept = spdlog::default_logger();
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(records);
  sink->set_pattern("%v");
  auto capturing = std::make_shared<spdlog::logger>("scenario-check", std::move(sink));
  capturing->set_level(spdlog::level::trace);
  spdlog::set_default_logger(capturing);
  try {
    check();
  } catch (...) {
    spdlog::set_default_logger(kept);
    throw;
  }
  spdlog::set_default_logger(kept);
  return records.str();
}

}  // namespace

std::vector<std::string> argumentMistakes(std::string_view event, const Json& /*description*/,
                                          const Json& arguments) {
  // The library's own check, which builds the arguments as the trigger would and invokes nothing.
  const std::optional<std::string> refused =
      tevra::rtc::argumentsRefusal(event, nlohmann::json::parse(arguments.dump()));
  if (!refused) return {};
  return {*refused};
}

std::optional<std::string> ruleRefusal(const std::string& rule) {
  int32_t id = 0;
  std::string records = recordsOf([&] { id = kest::harness::RuleTable().add(rule.c_str()); });
  if (id > 0) return std::nullopt;
  while (!records.empty() && records.back() == '\n') records.pop_back();
  if (records.rfind(kRecordMark, 0) == 0) records.erase(0, kRecordMark.size());
  return records.empty() ? "rule: refused" : records;
}

std::optional<std::string> journalFilterRefusal(const std::string& filter) {
  std::string refusal;
  if (kest::harness::JournalFilter::parse(filter.c_str(), refusal)) return std::nullopt;
  return refusal;
}

}  // namespace kest::tool

// Arbitrary rule texts given to KestAddRule, each then met by a call of its API through a debug engine of the
// harness library's exports. A refused rule writes exactly one record and leaves the list as it was; an
// accepted one is listed as given under a fresh id, answers the call of its API whose data is its own
// pattern (a value always matches itself), and makes one trigger entry per emit, caused by that call.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "debug/kest_harness.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::size_t kMaxText = 2048;
constexpr int32_t kErrorLevel = 4;

int gErrors = 0;

void countError(void*, int32_t level, const char*, const char*, int32_t, const char*) {
  if (level >= kErrorLevel) ++gErrors;
}

std::string readText(int32_t (*write)(char*, int32_t)) {
  const int32_t length = write(nullptr, 0);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  write(text.data(), static_cast<int32_t>(text.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The call of the rule's API it must answer, and what the journal then shows.
void meetAcceptedRule(int32_t id, const nlohmann::ordered_json& rule, const std::string& otherData) {
  IApiEngineBase* const engine = CreateDebugApiEngine();
  const std::string api = rule["api"];
  const auto when = rule.find("when");
  const std::string data = when == rule.end() ? otherData : when->dump();
  char result[4096] = {};
  ApiCallParams call{};
  call.name = api.c_str();
  call.data = data.c_str();
  call.result = result;
  const int32_t code = engine->CallApi(&call);
  // The call's entry, and after it the entries its emits made.
  const nlohmann::json entries = nlohmann::json::parse(readText(KestJournalJson))["entries"];
  std::size_t callAt = entries.size();
  while (callAt > 0 && entries[callAt - 1]["kind"] != "call") --callAt;
  kest::fuzz::check(callAt > 0, "the call was not journaled", id);
  const nlohmann::json& entry = entries[callAt - 1];
  kest::fuzz::check(entry["name"] == api, "the last call entry is not the call", id);
  const bool applies = entry["realCode"].get<int32_t>() >= 0;
  kest::fuzz::check(entry.value("rule", 0) == (applies ? id : 0), "the rule applied or not as it should not", id);
  const std::size_t emits = applies && rule.contains("emit") ? rule["emit"].size() : 0;
  kest::fuzz::check(entries.size() - callAt == emits, "not one trigger entry per emit", static_cast<long>(emits));
  for (std::size_t index = callAt; index < entries.size(); ++index) {
    kest::fuzz::check(entries[index]["kind"] == "trigger" && entries[index]["causedBy"] == entry["seq"] &&
                          entries[index]["rule"] == id,
                      "an emit is not journaled as caused by its call", static_cast<long>(index));
  }
  if (applies && rule.contains("code")) {
    kest::fuzz::check(code == rule["code"].get<int32_t>(), "the rule's code was not answered", code);
  }
  if (applies && rule.contains("result") && !rule.contains("code")) {
    kest::fuzz::check(std::string(result) == rule["result"].get<std::string>(), "the rule's result was not written",
                      code);
  }
  delete engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    KestSetLogCallback(&countError, nullptr);
    return true;
  }();
  static_cast<void>(ready);
  FuzzedDataProvider input(data, size);
  const std::string ruleText = input.ConsumeRandomLengthString(kMaxText);
  const std::string callData = input.ConsumeRandomLengthString(kMaxText);

  const std::string before = readText(KestRulesJson);
  gErrors = 0;
  const int32_t id = KestAddRule(ruleText.c_str());
  if (id < 0) {
    kest::fuzz::check(id == KEST_BAD_ARGUMENT, "a refused rule answered another code", id);
    kest::fuzz::check(gErrors == 1, "a refused rule did not write exactly one record", gErrors);
    kest::fuzz::check(readText(KestRulesJson) == before, "a refused rule changed the list", id);
  } else {
    const nlohmann::json listed = nlohmann::json::parse(readText(KestRulesJson))["rules"];
    kest::fuzz::check(listed.size() == 1 && listed[0]["id"] == id, "the accepted rule is not listed alone", id);
    const nlohmann::ordered_json rule = nlohmann::ordered_json::parse(ruleText);
    kest::fuzz::check(nlohmann::ordered_json(listed[0]["rule"]) == nlohmann::ordered_json::parse(rule.dump()) ||
                          nlohmann::json::parse(rule.dump()) == listed[0]["rule"],
                      "the rule is not listed as given", id);
    meetAcceptedRule(id, rule, callData);
    kest::fuzz::check(KestRemoveRule(id) == 0 && KestRemoveRule(id) == KEST_BAD_ARGUMENT,
                      "a listed rule was not removed once", id);
  }
  KestReset();
  return 0;
}

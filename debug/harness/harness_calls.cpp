#include "debug/harness/harness_calls.h"

#include <spdlog/spdlog.h>

#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "debug/brief_lock.h"
#include "debug/harness/harness_state.h"
#include "debug/json_read.h"
#include "debug/json_write.h"

namespace kest::harness {
namespace {

constexpr int32_t kRefused = -2;

// Thrown for a template whose path the call's data lacks.
struct MissingPath {
  std::string text;
  std::string path;
};

const nlohmann::json* valueAt(const nlohmann::json& data, const std::vector<std::string>& path) {
  const nlohmann::json* at = &data;
  for (const std::string& part : path) {
    if (at->is_object()) {
      const auto member = at->find(part);
      if (member == at->end()) return nullptr;
      at = &*member;
    } else if (at->is_array() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos &&
               part.size() < 10 && std::stoul(part) < at->size()) {
      at = &(*at)[std::stoul(part)];
    } else {
      return nullptr;
    }
  }
  return at;
}

// `args` with every template replaced by the value at its path in `data` (null when the data is not JSON).
nlohmann::json filledIn(const nlohmann::json& args, const nlohmann::json* data) {
  if (args.is_string()) {
    const std::optional<std::vector<std::string>> path = templatePath(args.get_ref<const std::string&>());
    if (!path) return args;
    const nlohmann::json* value = data == nullptr ? nullptr : valueAt(*data, *path);
    if (value == nullptr) {
      std::string joined;
      for (const std::string& part : *path) joined += (joined.empty() ? "" : ".") + part;
      throw MissingPath{args.get<std::string>(), joined};
    }
    return *value;
  }
  if (args.is_object()) {
    nlohmann::json filled = nlohmann::json::object();
    for (const auto& [name, member] : args.items()) filled[name] = filledIn(member, data);
    return filled;
  }
  if (args.is_array()) {
    nlohmann::json filled = nlohmann::json::array();
    for (const nlohmann::json& element : args) filled.push_back(filledIn(element, data));
    return filled;
  }
  return args;
}

// Each emit made as the test would make it now on `engine`, journaled as caused by the call and its rule.
void emit(const KestDebugApiEngine& engine, const RuleAnswer& rule, uint64_t call, const char* data) {
  std::optional<nlohmann::json> parsed;
  const TriggerTarget target{
      JournalTarget::kDebugEngine, engine.harnessId, engine.nativeEngine, {call, rule.id}};
  for (const RuleEmit& made : *rule.emits) {
    if (made.templated && !parsed) {
      parsed = data == nullptr ? nlohmann::json() : readJsonOrDiscarded(data);
    }
    const nlohmann::json* callData = parsed && !parsed->is_discarded() ? &*parsed : nullptr;
    std::string args;
    ApiCallParams params{};
    params.name = made.event.c_str();
    try {
      args = made.templated ? writeJson(filledIn(made.args, callData)) : made.argsText;
    } catch (const MissingPath& missing) {
      spdlog::default_logger_raw()->log(spdlog::level::err, "exception: {}",
                                        "rule " + std::to_string(rule.id) + ": emit '" + made.event +
                                            "': the call's data has no '" + missing.path +
                                            "' for the template '" + missing.text + "'");
      args = made.argsText;
      params.data = args.c_str();
      gJournal.recordTrigger(target.kind, target.engineId, &params, kRefused, true, 0,
                             made.delayMs.value_or(-1), target.cause);
      continue;
    }
    params.data = args.c_str();
    deliveries().fire(target, &params, /*withArguments=*/true, made.delayMs);
  }
}

}  // namespace

int32_t HarnessCalls::callApi(KestDebugApiEngine& engine, ApiCallParams* params) {
  // Registrations made by the call must not race with the delivery thread's observer lookups. Only the
  // stand-in's part registers anything: the lock is let go as soon as it returns, so that a delivery due
  // meanwhile finds it free.
  std::unique_lock<std::recursive_mutex> serialised(deliveries().registrations(), std::defer_lock);
  lockBriefly(serialised);
  int32_t code = engine.forward(params);
  serialised.unlock();
  const int32_t realCode = code;
  MockApplied mock = MockApplied::kNone;
  std::optional<RuleAnswer> rule;
  if (realCode >= 0 && params->name != nullptr) {
    rule = gRules.apply(params->name, params->data);
    if (rule && rule->answers()) {
      if (rule->code) code = *rule->code;
      if (rule->result && params->result != nullptr) {
        std::memcpy(params->result, rule->result->c_str(), rule->result->size() + 1);
      }
    } else {
      code = gMockTable.apply(params->name, realCode, params->result, &mock);
    }
  }
  const uint64_t seq = gJournal.recordCall(engine.harnessId, params, realCode, code, mock,
                                           rule ? rule->id : 0, rule && rule->answers());
  if (!rule || rule->emits->empty()) return code;
  emit(engine, *rule, seq, params->data);
  return code;
}

}  // namespace kest::harness

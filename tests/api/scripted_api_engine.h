// Test doubles of the binding layer: an API engine whose answer a test sets, and a factory of API engines
// that hands out a scripted sequence and records what it was asked for.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debug/debug_api_engine.h"
#include "debug/kest_debugger.h"

namespace kest::test {

// Answers every call with `code` after writing `text` (when not empty) with a terminating NUL to the
// record's result. Remembers the last record it was given, as it saw it.
class ScriptedApiEngine : public IApiEngineBase {
 public:
  ScriptedApiEngine(int32_t code = 0, std::string text = {}) : code(code), text(std::move(text)) {}
  ~ScriptedApiEngine() override { ++destroyed; }

  int32_t CallApi(ApiCallParams* params) override {
    ++calls;
    lastRecord = params;
    seen = *params;
    if (!text.empty() && params->result != nullptr)
      std::memcpy(params->result, text.c_str(), text.size() + 1);
    return code;
  }

  int32_t code;
  std::string text;
  int calls = 0;
  ApiCallParams* lastRecord = nullptr;
  ApiCallParams seen{};
  inline static int destroyed = 0;
};

// A stand-in for the binding library's CreateKestApiEngine: answers the scripted engines in turn, then
// null, and records each native engine it was asked to build over.
struct ScriptedFactory {
  inline static std::vector<IApiEngineBase*> answers;
  inline static std::vector<void*> requests;

  static void script(std::vector<IApiEngineBase*> next) {
    answers = std::move(next);
    requests.clear();
  }
  static IApiEngineBase* create(void* nativeEngine) {
    const std::size_t turn = requests.size();
    requests.push_back(nativeEngine);
    return turn < answers.size() ? answers[turn] : nullptr;
  }
};

// A debug engine over the process-wide fake engine whose real API engine is `real`.
inline std::unique_ptr<KestDebugApiEngine> debugEngineOver(IApiEngineBase* real) {
  ScriptedFactory::script({real});
  return std::unique_ptr<KestDebugApiEngine>(createDebugApiEngine(&ScriptedFactory::create, &gFakeEngine));
}

}  // namespace kest::test

#include "wrapper/event_sink.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "wrapper/tevra_rtc_wrapper.h"

namespace tevra_wrapper {
namespace {

struct Sink {
  TevraEventSink function = nullptr;
  void* user = nullptr;
};

Sink& currentSink() {
  static Sink sink;
  return sink;
}

constexpr std::size_t kBufferHeadBytes = 8;

}  // namespace

void emitEvent(const char* event, const nlohmann::json& arguments) {
  const Sink& sink = currentSink();
  if (sink.function == nullptr) return;
  const std::string text = arguments.dump();
  sink.function(sink.user, event, text.c_str());
}

nlohmann::json textJson(const char* text) { return text == nullptr ? nlohmann::json(nullptr) : nlohmann::json(text); }

nlohmann::json bufferJson(const void* data, std::size_t size) {
  nlohmann::json head = nlohmann::json::array();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes != nullptr) {
    for (std::size_t i = 0; i < std::min(size, kBufferHeadBytes); ++i) head.push_back(bytes[i]);
  }
  return {{"length", size}, {"head", head}};
}

}  // namespace tevra_wrapper

extern "C" void TevraWrapperSetEventSink(TevraEventSink sink, void* user) {
  tevra_wrapper::currentSink() = {sink, user};
}

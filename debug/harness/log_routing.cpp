#include "debug/harness/log_routing.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kest::harness {
namespace {

// Set while a callback runs on this thread: swapping the sinks then would destroy the sink that is running.
thread_local bool tInCallback = false;

// Hands the payload alone to the callback: the harness formats records its own way. No lock is held while
// the callback runs: it may block until another thread that logs gets on (a runtime's callback from the
// delivery thread waiting for its event loop), and it reads nothing that changes.
class CallbackSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 public:
  CallbackSink(KestLogCallback callback, void* user) : callback_(callback), user_(user) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    // The payload is a view without a terminator.
    const std::string text(message.payload.data(), message.payload.size());
    tInCallback = true;
    callback_(user_, static_cast<int32_t>(message.level), text.c_str(),
              message.source.filename != nullptr ? message.source.filename : "", message.source.line,
              message.source.funcname != nullptr ? message.source.funcname : "");
    tInCallback = false;
  }
  void flush_() override {}

 private:
  KestLogCallback callback_;
  void* user_;
};

std::mutex gRoutingLock;
// The default logger's sinks before the first callback took their place; empty while none has.
std::optional<std::vector<spdlog::sink_ptr>> gSavedSinks;

}  // namespace

bool setLogLevel(int32_t level) {
  if (level < spdlog::level::trace || level > spdlog::level::off) return false;
  spdlog::default_logger_raw()->set_level(static_cast<spdlog::level::level_enum>(level));
  return true;
}

bool setLogCallback(KestLogCallback callback, void* user) {
  if (tInCallback) return false;
  std::lock_guard<std::mutex> guard(gRoutingLock);
  std::vector<spdlog::sink_ptr>& sinks = spdlog::default_logger_raw()->sinks();
  if (callback == nullptr) {
    if (!gSavedSinks) return true;
    sinks = std::move(*gSavedSinks);
    gSavedSinks.reset();
    return true;
  }
  if (!gSavedSinks) gSavedSinks = sinks;
  sinks.assign(1, std::make_shared<CallbackSink>(callback, user));
  return true;
}

}  // namespace kest::harness

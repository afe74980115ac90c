#include "debug/harness/log_routing.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kest::harness {
namespace {

// Callbacks running on this thread: swapping the sinks inside one would destroy the sink that is running.
// A depth, not a flag: a callback may write a record of its own, which runs the callback again.
thread_local int tCallbackDepth = 0;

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
    ++tCallbackDepth;
    callback_(user_, static_cast<int32_t>(message.level), text.c_str(),
              message.source.filename != nullptr ? message.source.filename : "", message.source.line,
              message.source.funcname != nullptr ? message.source.funcname : "");
    --tCallbackDepth;
  }
  void flush_() override {}

 private:
  KestLogCallback callback_;
  void* user_;
};

// The logger whose sinks a callback replaced, and those sinks, given back when the callback is taken away
// or the library unloads (the logger belongs to spdlog, which outlives the library: a sink of ours left in
// it would be called after our code is gone).
class Routing {
 public:
  ~Routing() { restore(); }

  void route(spdlog::sink_ptr sink) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (logger_ == nullptr) {
      logger_ = spdlog::default_logger();
      saved_ = logger_->sinks();
    }
    logger_->sinks().assign(1, std::move(sink));
  }

  void restore() {
    const std::lock_guard<std::mutex> guard(lock_);
    if (logger_ == nullptr) return;
    logger_->sinks() = std::move(saved_);
    saved_.clear();
    logger_.reset();
  }

 private:
  std::mutex lock_;
  std::shared_ptr<spdlog::logger> logger_;  // null while no callback is routed
  std::vector<spdlog::sink_ptr> saved_;
};

// Made after spdlog's registry, so destroyed before it.
Routing& routing() {
  spdlog::default_logger_raw();
  static Routing routing;
  return routing;
}

}  // namespace

bool setLogLevel(int32_t level) {
  if (level < spdlog::level::trace || level > spdlog::level::off) return false;
  spdlog::default_logger_raw()->set_level(static_cast<spdlog::level::level_enum>(level));
  return true;
}

bool setLogCallback(KestLogCallback callback, void* user) {
  if (tCallbackDepth > 0) return false;
  if (callback == nullptr) {
    routing().restore();
  } else {
    routing().route(std::make_shared<CallbackSink>(callback, user));
  }
  return true;
}

}  // namespace kest::harness

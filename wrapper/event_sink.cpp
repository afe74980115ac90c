#include "wrapper/event_sink.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "wrapper/tevra_rtc_wrapper.h"

namespace tevra_wrapper {
namespace {

struct Sink {
  TevraEventSink function = nullptr;
  void* user = nullptr;
};

// The sink, and the calls of it in flight: setting a sink waits until no call of the previous one is in
// flight on another thread, so that the caller may free what the previous one used.
class SinkGate {
 public:
  // Calls `send` with the sink, unless none is set.
  template <class Send>
  void call(Send&& send) {
    Sink sink;
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (sink_.function == nullptr) return;
      sink = sink_;
      ++inFlight_;
    }
    ++tCallsHere;
    const struct Ended {
      SinkGate& gate;
      ~Ended() {
        --tCallsHere;
        const std::lock_guard<std::mutex> guard(gate.lock_);
        --gate.inFlight_;
        gate.ended_.notify_all();
      }
    } ended{*this};
    std::forward<Send>(send)(sink);
  }

  void set(Sink sink) {
    std::unique_lock<std::mutex> lock(lock_);
    sink_ = sink;
    // The calls on this thread (a sink setting the sink) cannot end while it waits.
    const int here = tCallsHere;
    ended_.wait(lock, [this, here] { return inFlight_ == here; });
  }

 private:
  static thread_local int tCallsHere;
  std::mutex lock_;
  std::condition_variable ended_;
  Sink sink_;
  int inFlight_ = 0;
};

thread_local int SinkGate::tCallsHere = 0;

SinkGate& sinkGate() { return lasting<SinkGate>(); }

constexpr std::size_t kBufferHeadBytes = 8;

}  // namespace

void emitEvent(const char* event, const nlohmann::json& arguments) {
  sinkGate().call([&](const Sink& sink) {
    const std::string text = arguments.dump();
    sink.function(sink.user, event, text.c_str());
  });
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
  tevra_wrapper::sinkGate().set({sink, user});
}

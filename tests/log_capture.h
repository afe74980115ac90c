// Collects the records written to spdlog's default logger while an instance is alive.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kest::test {

// Adds a sink to spdlog's default logger for as long as a capture lives and hands out copies of
// the records that reached it.
struct LogRecord {
  spdlog::level::level_enum level;
  std::string text;
  std::string file;
  int line;
  std::string function;
};

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) { spdlog::default_logger_raw()->sinks().push_back(sink_); }
  // Erases by pointer, so other sinks stay. The logger's sink vector has no lock, so no other
  // thread may log while a capture is created or destroyed.
  ~LogCapture() {
    auto& sinks = spdlog::default_logger_raw()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const {
    std::lock_guard<std::mutex> guard(sink_->recordsLock);
    return sink_->records;
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    // The base class's mutex is protected, so records() needs this one to read while another
    // thread logs.
    std::mutex recordsLock;
    std::vector<LogRecord> records;

    void sink_it_(const spdlog::details::log_msg& message) override {
      std::lock_guard<std::mutex> guard(recordsLock);
      // The payload is a view valid only during this call, hence the copy; the source pointers are
      // null for messages logged without a location.
      records.push_back({message.level, std::string(message.payload.data(), message.payload.size()),
                         message.source.filename ? message.source.filename : "", message.source.line,
                         message.source.funcname ? message.source.funcname : ""});
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace kest::test

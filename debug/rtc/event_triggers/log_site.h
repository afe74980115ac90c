// Source locations for the library's log records: file, line and the qualified function name
// ("tevra::rtc::TriggerIMetadataObserverEvent::Call"), built once per reporting site.
#pragma once

#include <spdlog/common.h>

#include <string>
#include <string_view>

namespace tevra::rtc {

class LogSite {
 public:
  // `signature` is the compiler's full signature text (__PRETTY_FUNCTION__); the qualified name is cut out
  // of it: what stands before the parameter list, without the return type.
  LogSite(const char* file, int line, std::string_view signature);
  LogSite(const LogSite&) = delete;
  LogSite& operator=(const LogSite&) = delete;

  const spdlog::source_loc& location() const noexcept { return location_; }
  static std::string qualifiedName(std::string_view signature);

 private:
  std::string function_;
  spdlog::source_loc location_;
};

}  // namespace tevra::rtc

// The location of the statement that expands it, inside a member function (not inside a lambda). Never
// destroyed: a callback on the delivery thread may still log through it while the library unloads.
#define KEST_LOG_SITE()                                                                  \
  ([](const char* signature) -> const ::spdlog::source_loc& {                            \
    static const ::tevra::rtc::LogSite& site = *new ::tevra::rtc::LogSite(__FILE__, __LINE__, signature); \
    return site.location();                                                              \
  }(__PRETTY_FUNCTION__))

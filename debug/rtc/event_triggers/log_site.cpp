/*
 * Cuts the function name out of a signature and keeps it beside the source location that points to
 * it.
 */
#include "debug/rtc/event_triggers/log_site.h"

namespace tevra::rtc {

std::string LogSite::qualifiedName(std::string_view signature) {
  std::string_view name = signature.substr(0, signature.find('('));
  const auto space = name.rfind(' ');
  if (space != std::string_view::npos) name.remove_prefix(space + 1);
  return std::string(name);
}

// location_ points into function_, which is declared first and therefore built first.
LogSite::LogSite(const char* file, int line, std::string_view signature)
    : function_(qualifiedName(signature)), location_{file, line, function_.c_str()} {}

}  // namespace tevra::rtc

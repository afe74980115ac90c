// How every forwarder hands an event on: one name plus the callback's arguments as JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>

namespace tevra_wrapper {

// Sends `event` with `arguments` (a JSON object keyed by parameter name) to the sink set through
// TevraWrapperSetEventSink; does nothing when no sink is set.
void emitEvent(const char* event, const nlohmann::json& arguments);

// Conventions shared by all forwarders, so that every family looks alike in JSON:
// a text is a string (null stays null); a buffer is {"length": size, "head": [its first bytes, at most 8]}.
nlohmann::json textJson(const char* text);
nlohmann::json bufferJson(const void* data, std::size_t size);

// The process's one `T`, made on first use and never destroyed: an engine may call a forwarder (and it the
// sink) from a thread of its own while the process exits, after the destructors of other statics ran.
template <class T>
T& lasting() {
  static T& object = *new T;
  return object;
}

}  // namespace tevra_wrapper

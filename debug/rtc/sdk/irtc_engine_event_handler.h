// The engine's event handler: what the engine reports about the channel, the local and remote users, the
// devices and the network. The extended handler adds the same reports scoped to one connection.
#pragma once

#include <cstdint>

#include "rtc_engine_records.h"

namespace tevra::rtc {

// Every callback has an empty default body (queries answer 0), so a handler overrides only what it needs.
// Default bodies ignore their arguments by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class IRtcEngineEventHandler {
 public:
  virtual ~IRtcEngineEventHandler() {}  // slot 0
#define TEVRA_SLOT(slot, Result, name, parameters) \
  virtual Result name parameters { return Result(); }
#include "irtc_engine_event_handler_slots.inc"
#undef TEVRA_SLOT
};

// One handler object serves both: slots 0 to 94 as above, then the connection-scoped overloads.
class IRtcEngineEventHandlerEx : public IRtcEngineEventHandler {
 public:
#define TEVRA_SLOT(slot, Result, name, parameters) \
  using IRtcEngineEventHandler::name;              \
  virtual Result name parameters { return Result(); }
#include "irtc_engine_event_handler_ex_slots.inc"
#undef TEVRA_SLOT
};

#pragma GCC diagnostic pop

}  // namespace tevra::rtc

// The harness library's own process-wide state, beside the fake engine and the mock table it shares with
// the six exports' code. Defined in the harness exports file, so libKestDebugger.so holds none of it.
#pragma once

#include "debug/harness/call_journal.h"

namespace kest::harness {

extern CallJournal gJournal;

}  // namespace kest::harness

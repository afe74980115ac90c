// The harness library's own process-wide state, beside the fake engine and the mock table it shares with
// the six exports' code. Defined in the harness exports file, so libKestDebugger.so holds none of it.
#pragma once

#include "debug/harness/call_journal.h"
#include "debug/harness/delivery_queue.h"
#include "debug/harness/harness_calls.h"
#include "debug/harness/rule_table.h"

namespace kest::harness {

// Never destroyed: a journal wait on another thread may still be waiting when the process exits.
extern CallJournal& gJournal;
extern RuleTable gRules;
// The hook every debug engine of the library calls through.
extern HarnessCalls gCalls;

// The library's delivery queue, made on first use: after every global of the library, so that it is
// destroyed (its thread stopped) before any of them.
DeliveryQueue& deliveries();

}  // namespace kest::harness

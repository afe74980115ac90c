// The tool's subcommands. Each prints its records and answers the process's exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tools/tool_output.h"

namespace kest::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A request the tool cannot act on (an unknown name, an unreadable or malformed scenario): one message on
// standard error and exit status kExitUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int listEvents(Output& output, const std::string& prefix);

// How long `fire --thread` waits for the delivery it queued.
inline constexpr int32_t kFireDeliveryTimeoutMs = 5000;

// kExitOk when the event was delivered. With `arguments`, `json` is ignored and the event is fired with
// those (a JSON object naming the callback's parameters). `onDeliveryThread`: fired in delivery mode 1, then
// waited for (at most kFireDeliveryTimeoutMs; longer fails); the delivery's end is printed after its events.
int fireEvent(Output& output, const std::string& event, const std::string& json,
              const std::optional<std::string>& arguments, bool onDeliveryThread);

// kExitOk when every event forwarded exactly what it must. `distinct`: every event fired with a distinct
// value for every parameter and field it lets a test choose, which the stand-in must forward exactly.
int fireEveryEvent(Output& output, bool distinct);

struct FuzzRequest {
  uint32_t seed = 1;
  int32_t count = 1000;
  std::string prefix;             // only the events whose names start with it
  bool onDeliveryThread = false;  // fired in delivery mode 1, each waited for
};
// Fires `count` events of the library's random sequence `seed` (KestRandomEventJson) at the stand-in and
// checks that each answers 0 and is forwarded with exactly the values drawn. kExitOk when all were; at the
// first that was not, prints it with a `kest-trigger fire` line that fires it again, and kExitFailed.
int fuzzEvents(Output& output, const FuzzRequest& request);

// The event's parameters, types and fixed values.
int describeEvent(Output& output, const std::string& event);

struct CallRequest {
  std::string api;
  std::string json;
  std::optional<std::string> mockResult;
  std::optional<int32_t> mockCode;
};
// kExitOk when the call answered 0 or more.
int callApi(Output& output, const CallRequest& request);

// What a scenario run leaves behind besides its records.
struct RunExtras {
  bool surface = false;      // prints what the run reached of the library's events and APIs
  std::string snapshotPath;  // non-empty: the journal written there as a snapshot (KestJournalSnapshotJson's)
};

// `path` "-" reads standard input. kExitOk when every expectation held (and the snapshot was written).
int runScenarioFile(Output& output, const std::string& path, std::ostream& errors, const RunExtras& extras = {});

// Two journal snapshots (as KestJournalSnapshotJson writes them, from any package) compared entry by entry:
// each place where they differ, by entry and path. kExitOk when there is none, kExitFailed otherwise; a
// file that cannot be read or is no snapshot is a UsageError.
int compareSnapshots(Output& output, const std::string& pathA, const std::string& pathB);

}  // namespace kest::tool

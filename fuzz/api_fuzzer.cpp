// Arbitrary sequences of mocks (standing and one-shot), mocks cleared, API calls, trigger calls (plain, with
// arguments, delayed), delivery mode switches, waits for deliveries, journal reads and resets through debug
// engines of the harness library's exports. A model of the mock table and of the journal's bounds, kept
// beside the process-wide ones, predicts what every call may answer, what it leaves in the caller's result
// buffer, and what the journal holds; the journal's trigger and delivery entries are checked against each
// other whenever no delivery is queued or running.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "debug/kest_harness.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "fuzz/fuzz_check.h"
#include "wrapper/api_table.h"
#include "wrapper/tevra_rtc_wrapper.h"

namespace {

enum class Op : uint8_t {
  kMockResult,
  kMockReturnCode,
  kCallApi,
  kCallWithoutRecord,
  kCreateEngine,
  kDestroyEngine,
  kTrigger,
  kMockResultOnce,
  kMockReturnCodeOnce,
  kClearMock,
  kClearMocks,
  kPendingOnceMocks,
  kJournalCheck,
  kJournalSetLimit,
  kJournalClear,
  kResetFakeEngine,
  kReset,
  kTriggerWithArguments,
  kTriggerDelayed,
  kSetDeliveryMode,
  kWaitForDeliveries,
  kRegistration,
  kMaxValue = kRegistration,
};

enum class TriggerKind { kPlain, kWithArguments, kDelayed };

constexpr std::size_t kMaxEngines = 4;
constexpr std::size_t kMaxText = 256;
constexpr char kUntouched = '\x7f';
// The codes the stand-in answers by itself: success, and its failures.
constexpr int32_t kRealCodes[] = {0, -1, -2, -4, -7};
constexpr int32_t kNoEngine = -7;
constexpr int32_t kTriggerCodes[] = {0, -1, -2, -7, -10086};
constexpr int32_t kBadArgument = -2;
// Small, so that reading the whole journal stays cheap; the limit ops stay below it.
constexpr int32_t kJournalLimit = 64;
constexpr int32_t kLowestLimitTried = -2;
// Delays and waits stay within a few milliseconds, so that an input costs little more for them; one below
// zero is tried too. Settling waits far longer than any delay: a timeout there is a delivery that never ends.
constexpr int32_t kMaxDelayMs = 2;
constexpr int32_t kMaxWaitMs = 2;
constexpr int32_t kSettleTimeoutMs = 5000;
constexpr int32_t kBadMode = 2;  // with -1, a mode the library must refuse
constexpr std::string_view kNoArguments = "{}";
// A delivery's outcome and the code its journal entry gives with it.
const std::map<std::string, int32_t> kDeliveryOutcomes = {
    {"delivered", 0}, {"observerGone", -7}, {"raised", -2}, {"dropped", -7}};

struct Mock {
  bool returnsCode = false;
  int32_t code = 0;
  std::string result;  // copied when !returnsCode
};

struct Mocks {
  std::optional<Mock> standing;
  std::deque<Mock> once;
};

// Models of the process-wide table and journal, both back to their start after every input.
std::map<std::string, Mocks> gModel;
std::size_t gLongestResult = 0;

struct JournalModel {
  std::size_t limit = kJournalLimit;
  std::size_t size = 0;
  uint64_t dropped = 0;

  void record() {
    if (limit == 0) return;
    if (size == limit) {
      ++dropped;
    } else {
      ++size;
    }
  }
  void clear() { size = dropped = 0; }
};
JournalModel gJournal;

// The delivery mode as the input set it, and the deliveries the journal model has not counted yet: each
// queued one ends with exactly one journal entry, at a time only a point where none is pending pins down.
// Written by the fuzzing thread only; the sink reads the mode from the delivery thread.
struct DeliveryModel {
  std::atomic<int32_t> mode{KEST_DELIVER_ON_CALLER};
  std::size_t outstanding = 0;
  bool unchecked = false;  // deliveries queued since the journal's entries were last checked
};
DeliveryModel gDeliveries;
std::thread::id gFuzzingThread;
std::atomic<uint64_t> gForwarded{0};

// Every event the stand-in forwards: on the fuzzing thread in mode 0 only, on another thread in mode 1 only.
void countForwarded(void*, const char*, const char*) {
  const bool onFuzzingThread = std::this_thread::get_id() == gFuzzingThread;
  const int32_t mode = gDeliveries.mode.load();
  kest::fuzz::check(onFuzzingThread == (mode == KEST_DELIVER_ON_CALLER),
                    "a callback ran on the wrong thread for the delivery mode", mode);
  gForwarded.fetch_add(1);
}

template <std::size_t N>
bool isOneOf(int32_t code, const int32_t (&codes)[N]) {
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// A name the stand-in knows, most of the time, so that calls get past the lookup.
std::string pickName(FuzzedDataProvider& input) {
  static const std::vector<std::string_view> known = tevra_wrapper::apiNames();
  if (input.ConsumeBool())
    return std::string(known[input.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)]);
  return input.ConsumeRandomLengthString(kMaxText);
}

// A result mock as recorded from `bytes` and `length`; its model (empty for null bytes or a length
// below one).
Mock resultMock(bool nullBytes, const std::string& bytes, int32_t length) {
  Mock mock;
  if (!nullBytes && length > 0) mock.result.assign(bytes.data(), static_cast<std::size_t>(length));
  gLongestResult = std::max(gLongestResult, mock.result.size());
  return mock;
}

void mockResult(FuzzedDataProvider& input, bool once) {
  const bool nullName = input.ConsumeBool();
  const std::string name = pickName(input);
  const bool nullBytes = input.ConsumeBool();
  const std::string bytes = input.ConsumeRandomLengthString(kMaxText);
  // Negative lengths are accepted input; positive ones never run past the bytes given.
  int32_t length = input.ConsumeIntegral<int32_t>();
  if (length > 0) length = std::min<int32_t>(length, static_cast<int32_t>(bytes.size()));
  (once ? KestMockApiResultOnce : MockApiResult)(nullName ? nullptr : name.c_str(),
                                                 nullBytes ? nullptr : bytes.data(), length);
  if (nullName) return;
  Mocks& mocks = gModel[name.c_str()];
  Mock mock = resultMock(nullBytes, bytes, length);
  if (once) {
    mocks.once.push_back(std::move(mock));
  } else {
    mocks.standing = std::move(mock);
  }
}

void mockReturnCode(FuzzedDataProvider& input, bool once) {
  const bool nullName = input.ConsumeBool();
  const std::string name = pickName(input);
  const int32_t code = input.ConsumeIntegral<int32_t>();
  (once ? KestMockApiReturnCodeOnce : MockApiReturnCode)(nullName ? nullptr : name.c_str(), code);
  if (nullName) return;
  Mocks& mocks = gModel[name.c_str()];
  if (once) {
    mocks.once.push_back(Mock{true, code, {}});
  } else {
    mocks.standing = Mock{true, code, {}};
  }
}

void clearMock(FuzzedDataProvider& input) {
  const bool nullName = input.ConsumeBool();
  const std::string name = pickName(input);
  KestClearMock(nullName ? nullptr : name.c_str());
  if (!nullName) gModel.erase(name.c_str());
}

std::size_t modelPending(const char* name) {
  std::size_t pending = 0;
  for (const auto& [modelName, mocks] : gModel) {
    if (name == nullptr || modelName == name) pending += mocks.once.size();
  }
  return pending;
}

void pendingOnceMocks(FuzzedDataProvider& input) {
  const bool nullName = input.ConsumeBool();
  const std::string name = pickName(input);
  const char* const asked = nullName ? nullptr : name.c_str();
  kest::fuzz::check(static_cast<std::size_t>(KestPendingOnceMocks(asked)) == modelPending(asked),
                    "pending one-shot mocks differ from the model", KestPendingOnceMocks(asked));
}

void callApi(IApiEngineBase& engine, const std::string& name, const std::string& data) {
  // The caller's duty: room for the longest result ever mocked.
  std::vector<char> buffer(std::max<std::size_t>(TEVRA_WRAPPER_RESULT_CAPACITY, gLongestResult), kUntouched);
  ApiCallParams params{};
  params.name = name.c_str();
  params.data = data.c_str();
  params.result = buffer.data();
  const auto found = gModel.find(name.c_str());
  const std::size_t pendingBefore = found == gModel.end() ? 0 : found->second.once.size();
  const int32_t code = engine.CallApi(&params);
  gJournal.record();

  // A queued mock is taken exactly when the real call succeeded, which only the queue's length tells.
  const auto pendingAfter = static_cast<std::size_t>(KestPendingOnceMocks(name.c_str()));
  const bool tookOnce = pendingBefore > 0 && pendingAfter + 1 == pendingBefore;
  kest::fuzz::check(tookOnce || pendingAfter == pendingBefore, "a call changed the queue by more than one",
                    static_cast<long>(pendingAfter));
  std::optional<Mock> applied;
  if (tookOnce) {
    applied = found->second.once.front();
    found->second.once.pop_front();
  } else if (found != gModel.end()) {
    applied = found->second.standing;
  }
  if (pendingBefore > 0 && !tookOnce) {
    kest::fuzz::check(code < 0 && isOneOf(code, kRealCodes), "a queued mock was skipped by a success", code);
  }

  const bool mockedCode = applied && applied->returnsCode;
  kest::fuzz::check(isOneOf(code, kRealCodes) || (mockedCode && code == applied->code),
                    "CallApi answered an undocumented code", code);
  if (tookOnce && mockedCode) kest::fuzz::check(code == applied->code, "one-shot code not applied", code);
  if (code < 0 && !mockedCode) {
    const bool untouched = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == kUntouched; });
    kest::fuzz::check(untouched, "a failed call wrote into the result buffer", code);
  }
  if (code >= 0 && applied && !applied->returnsCode) {
    const std::string& mocked = applied->result;
    kest::fuzz::check(std::equal(mocked.begin(), mocked.end(), buffer.begin()), "mocked result not copied",
                      static_cast<long>(mocked.size()));
  }
}

// The journal against its model: its size, its dropped count, and sequence numbers that only grow; a
// text export read through a buffer of arbitrary capacity writes nothing past it.
void checkJournal(FuzzedDataProvider& input) {
  kest::fuzz::check(static_cast<std::size_t>(KestJournalSize()) == gJournal.size, "journal size",
                    KestJournalSize());
  const int32_t length = KestJournalJson(nullptr, 0);
  kest::fuzz::check(length > 0, "journal length", length);
  const int32_t capacity = input.ConsumeIntegralInRange<int32_t>(kLowestLimitTried, length + 1);
  std::vector<char> text(static_cast<std::size_t>(length) + 2, kUntouched);
  const int32_t answer = KestJournalJson(text.data(), capacity);
  if (capacity < 0) {
    kest::fuzz::check(answer == kBadArgument, "negative capacity accepted", answer);
    kest::fuzz::check(text[0] == kUntouched, "negative capacity wrote", capacity);
    return;
  }
  kest::fuzz::check(answer == length, "journal length changed between reads", answer);
  kest::fuzz::check(std::all_of(text.begin() + capacity, text.end(), [](char c) { return c == kUntouched; }),
                    "journal text written past its capacity", capacity);
  if (capacity <= length) return;
  const auto journal = nlohmann::json::parse(text.data(), text.data() + length, nullptr, false);
  kest::fuzz::check(!journal.is_discarded(), "journal text is not JSON", length);
  kest::fuzz::check(journal["dropped"].get<uint64_t>() == gJournal.dropped, "journal dropped count",
                    static_cast<long>(journal["dropped"].get<uint64_t>()));
  const auto& entries = journal["entries"];
  kest::fuzz::check(entries.size() == gJournal.size, "journal entries", static_cast<long>(entries.size()));
  for (std::size_t index = 1; index < entries.size(); ++index) {
    kest::fuzz::check(entries[index]["seq"].get<uint64_t>() > entries[index - 1]["seq"].get<uint64_t>(),
                      "journal sequence numbers out of order", static_cast<long>(index));
  }
}

void setJournalLimit(FuzzedDataProvider& input) {
  const int32_t limit = input.ConsumeIntegralInRange<int32_t>(kLowestLimitTried, kJournalLimit);
  const int32_t answer = KestJournalSetLimit(limit);
  if (limit < 0) {
    kest::fuzz::check(answer == kBadArgument, "negative journal limit accepted", answer);
    return;
  }
  kest::fuzz::check(answer == 0, "journal limit refused", answer);
  gJournal.limit = static_cast<std::size_t>(limit);
  if (gJournal.size > gJournal.limit) {
    gJournal.dropped += gJournal.size - gJournal.limit;
    gJournal.size = gJournal.limit;
  }
}

// Registrations and unregistrations of engine-level observers, picked directly: among every API name a
// random pick rarely registers an observer that a later trigger reaches, and no delivery would be queued.
constexpr const char* kRegistrations[] = {
    "RtcEngine_initialize",
    "RtcEngine_registerEventHandler",
    "RtcEngine_unregisterEventHandler",
    "RtcEngine_registerAudioSpectrumObserver",
    "RtcEngine_unregisterAudioSpectrumObserver",
    "RtcEngine_registerMediaMetadataObserver",
    "RtcEngine_unregisterMediaMetadataObserver",
    "MediaEngine_registerAudioFrameObserver",
    "MediaEngine_registerVideoFrameObserver",
    "MediaRecorder_registerMediaRecorderObserver",
};

void registration(FuzzedDataProvider& input, IApiEngineBase& engine) {
  const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kRegistrations) - 1);
  callApi(engine, kRegistrations[index], std::string(kNoArguments));
}

// A known event, most of the time, so that registered observers are reached and deliveries queued.
std::string pickEvent(FuzzedDataProvider& input) {
  static const std::vector<std::string_view> known = [] {
    std::vector<std::string_view> events;
    for (const auto& family : tevra::rtc::listTriggerFamilies())
      events.insert(events.end(), family.events.begin(), family.events.end());
    return events;
  }();
  if (input.ConsumeBool())
    return std::string(known[input.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)]);
  return input.ConsumeRandomLengthString(kMaxText);
}

void trigger(FuzzedDataProvider& input, IApiEngineBase& engine, TriggerKind kind) {
  const std::string name = pickEvent(input);
  const std::string data =
      input.ConsumeBool() ? std::string(kNoArguments) : input.ConsumeRandomLengthString(kMaxText);
  const int32_t delayMs =
      kind == TriggerKind::kDelayed ? input.ConsumeIntegralInRange<int32_t>(-1, kMaxDelayMs) : 0;
  ApiCallParams params{};
  params.name = name.c_str();
  params.data = data.c_str();
  const uint64_t forwardedBefore = gForwarded.load();
  int32_t code = 0;
  switch (kind) {
    case TriggerKind::kPlain:
      code = TriggerEventWithFakeApiEngine(&engine, &params);
      break;
    case TriggerKind::kWithArguments:
      code = KestTriggerEventWithArguments(&engine, &params);
      break;
    case TriggerKind::kDelayed:
      code = KestTriggerEventWithArgumentsDelayed(&engine, &params, delayMs);
      break;
  }
  gJournal.record();
  kest::fuzz::check(isOneOf(code, kTriggerCodes), "trigger answered an undocumented code", code);
  const bool threadMode = gDeliveries.mode.load() == KEST_DELIVER_ON_ENGINE_THREAD;
  if (kind == TriggerKind::kDelayed && (!threadMode || delayMs < 0)) {
    kest::fuzz::check(code == kBadArgument, "a delayed trigger accepted in mode 0 or with a negative delay",
                      code);
  }
  if (!threadMode) {
    // In mode 1 the delivery thread may forward other events meanwhile.
    if (kind == TriggerKind::kDelayed)
      kest::fuzz::check(gForwarded.load() == forwardedBefore, "a delayed trigger delivered in mode 0",
                        delayMs);
    kest::fuzz::check(KestPendingDeliveries() == 0, "a delivery pending in mode 0", KestPendingDeliveries());
  } else if (code == 0) {
    ++gDeliveries.outstanding;
    gDeliveries.unchecked = true;
  }
}

// The journal's text, read when nothing appends to it.
nlohmann::json journalNow() {
  const int32_t length = KestJournalJson(nullptr, 0);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  kest::fuzz::check(KestJournalJson(text.data(), length + 1) == length, "journal length changed", length);
  text.resize(static_cast<std::size_t>(length));
  return nlohmann::json::parse(text);
}

// With nothing pending, every trigger entry that names a delivery is followed by exactly one delivery entry
// of that number, event and outcome; a delivery entry without its trigger entry is one the limit dropped.
void checkDeliveryEntries() {
  const nlohmann::json journal = journalNow();
  const bool dropped = journal.at("dropped").get<uint64_t>() > 0;
  std::map<uint64_t, const nlohmann::json*> triggers;
  std::map<uint64_t, std::size_t> ends;
  for (const nlohmann::json& entry : journal.at("entries")) {
    if (!entry.contains("delivery")) continue;
    const auto number = entry.at("delivery").get<uint64_t>();
    if (entry.at("kind") == "trigger") {
      kest::fuzz::check(entry.at("code") == 0, "a trigger that names a delivery answered",
                        entry.at("code").get<long>());
      kest::fuzz::check(triggers.emplace(number, &entry).second, "two triggers name one delivery",
                        static_cast<long>(number));
      continue;
    }
    kest::fuzz::check(entry.at("kind") == "delivery", "an entry of another kind names a delivery",
                      static_cast<long>(number));
    kest::fuzz::check(++ends[number] == 1, "a delivery ended twice", static_cast<long>(number));
    const auto outcome = kDeliveryOutcomes.find(entry.at("outcome").get<std::string>());
    kest::fuzz::check(outcome != kDeliveryOutcomes.end(), "a delivery's outcome is unknown",
                      static_cast<long>(number));
    kest::fuzz::check(entry.at("code") == outcome->second, "a delivery's code disagrees with its outcome",
                      entry.at("code").get<long>());
    const auto queued = triggers.find(number);
    kest::fuzz::check(queued != triggers.end() || dropped, "a delivery ended that no trigger queued",
                      static_cast<long>(number));
    if (queued != triggers.end()) {
      kest::fuzz::check(queued->second->at("name") == entry.at("name"), "a delivery names another event",
                        static_cast<long>(number));
    }
  }
  for (const auto& [number, entry] : triggers) {
    kest::fuzz::check(ends.count(number) == 1, "a queued trigger's delivery never ended",
                      static_cast<long>(number));
  }
}

// Called once nothing is queued or running: every delivery queued since the last call has written its entry.
void deliveriesEnded() {
  kest::fuzz::check(KestPendingDeliveries() == 0, "deliveries pending once none may be",
                    KestPendingDeliveries());
  for (; gDeliveries.outstanding > 0; --gDeliveries.outstanding) gJournal.record();
  if (gDeliveries.unchecked) checkDeliveryEntries();
  gDeliveries.unchecked = false;
}

// Entries the delivery thread appends at times of its own change the journal's bounds differently before and
// after a clear or a new limit, and make a read racy: the journal ops wait for them first.
void settleDeliveries() {
  if (gDeliveries.outstanding == 0) return;
  const int32_t answer = KestWaitForDeliveries(kSettleTimeoutMs);
  kest::fuzz::check(answer == 0, "deliveries due within milliseconds still pending after seconds",
                    KestPendingDeliveries());
  deliveriesEnded();
}

void setDeliveryMode(FuzzedDataProvider& input) {
  const int32_t mode = input.ConsumeIntegralInRange<int32_t>(-1, kBadMode);
  const int32_t answer = KestSetDeliveryMode(mode);
  if (mode != KEST_DELIVER_ON_CALLER && mode != KEST_DELIVER_ON_ENGINE_THREAD) {
    kest::fuzz::check(answer == kBadArgument, "a bad delivery mode accepted", mode);
  } else {
    kest::fuzz::check(answer == 0, "a delivery mode refused", answer);
    gDeliveries.mode.store(mode);
    // Back in mode 0 the queue was dropped and the running delivery waited for: each wrote its entry.
    if (mode == KEST_DELIVER_ON_CALLER) deliveriesEnded();
  }
  kest::fuzz::check(KestDeliveryMode() == gDeliveries.mode.load(), "delivery mode differs from the model",
                    KestDeliveryMode());
}

void waitForDeliveries(FuzzedDataProvider& input) {
  const int32_t timeoutMs = input.ConsumeIntegralInRange<int32_t>(-1, kMaxWaitMs);
  const int32_t answer = KestWaitForDeliveries(timeoutMs);
  if (timeoutMs < 0) {
    kest::fuzz::check(answer == kBadArgument, "a negative timeout accepted", answer);
    return;
  }
  const bool threadMode = gDeliveries.mode.load() == KEST_DELIVER_ON_ENGINE_THREAD;
  kest::fuzz::check(answer == 0 || (threadMode && answer == KEST_TIMED_OUT), "wait answered", answer);
  if (answer == 0) deliveriesEnded();
}

// The debug engines inputs use, made once: a debug engine keeps its inner engine after it is deleted, so
// engines made and deleted by inputs would leave a block behind each.
const std::array<IApiEngineBase*, kMaxEngines>& lastingEngines() {
  static const std::array<IApiEngineBase*, kMaxEngines> engines = [] {
    std::array<IApiEngineBase*, kMaxEngines> made{};
    for (IApiEngineBase*& engine : made) engine = CreateDebugApiEngine();
    return made;
  }();
  return engines;
}

void resetProcessState() {
  KestSetDeliveryMode(KEST_DELIVER_ON_CALLER);
  gDeliveries.mode.store(KEST_DELIVER_ON_CALLER);
  gDeliveries.outstanding = 0;
  gDeliveries.unchecked = false;
  KestReset();
  KestJournalSetLimit(kJournalLimit);
  gModel.clear();
  gJournal = JournalModel{};
  gLongestResult = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kest::fuzz::silenceLogging();
  KestJournalSetLimit(kJournalLimit);
  gFuzzingThread = std::this_thread::get_id();
  TevraWrapperSetEventSink(&countForwarded, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider input(bytes, size);
  const auto& engines = lastingEngines();
  std::size_t live = 1;  // engines[0, live) are the input's
  while (input.remaining_bytes() > 0) {
    IApiEngineBase& engine = *engines[input.ConsumeIntegralInRange<std::size_t>(0, live - 1)];
    const Op op = input.ConsumeEnum<Op>();
    switch (op) {
      case Op::kMockResult:
      case Op::kMockResultOnce:
        mockResult(input, op == Op::kMockResultOnce);
        break;
      case Op::kMockReturnCode:
      case Op::kMockReturnCodeOnce:
        mockReturnCode(input, op == Op::kMockReturnCodeOnce);
        break;
      case Op::kCallApi: {
        const std::string name = pickName(input);
        callApi(engine, name, input.ConsumeRandomLengthString(kMaxText));
        break;
      }
      case Op::kRegistration:
        registration(input, engine);
        break;
      case Op::kCallWithoutRecord:
        kest::fuzz::check(engine.CallApi(nullptr) == kNoEngine, "CallApi without a record", 0);
        gJournal.record();
        break;
      case Op::kCreateEngine:
        if (live < kMaxEngines) ++live;
        break;
      case Op::kDestroyEngine:
        if (live > 1) --live;
        break;
      case Op::kTrigger:
        trigger(input, engine, TriggerKind::kPlain);
        break;
      case Op::kTriggerWithArguments:
        trigger(input, engine, TriggerKind::kWithArguments);
        break;
      case Op::kTriggerDelayed:
        trigger(input, engine, TriggerKind::kDelayed);
        break;
      case Op::kSetDeliveryMode:
        setDeliveryMode(input);
        break;
      case Op::kWaitForDeliveries:
        waitForDeliveries(input);
        break;
      case Op::kClearMock:
        clearMock(input);
        break;
      case Op::kClearMocks:
        KestClearMocks();
        gModel.clear();
        break;
      case Op::kPendingOnceMocks:
        pendingOnceMocks(input);
        break;
      case Op::kJournalCheck:
        settleDeliveries();
        checkJournal(input);
        break;
      case Op::kJournalSetLimit:
        settleDeliveries();
        setJournalLimit(input);
        break;
      case Op::kJournalClear:
        settleDeliveries();
        KestJournalClear();
        gJournal.clear();
        break;
      case Op::kResetFakeEngine:
        KestResetFakeEngine();
        break;
      case Op::kReset:
        // Queued deliveries are dropped and the running one waited for; their entries go with the journal.
        KestReset();
        kest::fuzz::check(KestPendingDeliveries() == 0, "deliveries pending after a reset",
                          KestPendingDeliveries());
        kest::fuzz::check(KestJournalSize() == 0, "journal entries after a reset", KestJournalSize());
        kest::fuzz::check(KestDeliveryMode() == gDeliveries.mode.load(), "a reset changed the delivery mode",
                          KestDeliveryMode());
        gDeliveries.outstanding = 0;
        gDeliveries.unchecked = false;
        gModel.clear();
        gJournal.clear();
        break;
    }
  }
  // Each input starts from the same state, so that it replays alone, and one that frees what it made is
  // not taken for a leak: libFuzzer runs a leak check after every input that ends holding more blocks than
  // it started with, which is slow and, after a thousand of them, switched off for the rest of the run.
  resetProcessState();
  return 0;
}

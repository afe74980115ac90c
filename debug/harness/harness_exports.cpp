// The harness library's own exports, beside the six (debug/exports.cpp, compiled with journaling on).
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <spdlog/spdlog.h>
#include <string>
#include <string_view>

#include "debug/debug_api_engine.h"
#include "debug/harness/harness_state.h"
#include "debug/harness/journal_filter.h"
#include "debug/harness/log_routing.h"
#include "debug/json_write.h"
#include "debug/kest_harness.h"
#include "debug/rtc/event_triggers/callback_scope.h"
#include "debug/rtc/event_triggers/poison.h"
#include "debug/rtc/event_triggers/random_arguments.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"

namespace kest::harness {

// The reference names a heap object that nothing here deletes, so the delivery queue built on it
// still has a valid journal if its thread outlives the statics.
CallJournal& gJournal = *new CallJournal();
RuleTable gRules;
HarnessCalls gCalls;

namespace {

// The queue, and the fake engines' destruction telling it to drop what it holds for them, until the library
// unloads or the process exits. Made on first use, so destroyed before every static made earlier (the
// journal, the fake engine, the mock table, spdlog's registry): its thread stops while all of them are
// whole. What gets made later (tables, log sites) is never destroyed, and neither is the queue itself,
// which an abandoned delivery thread may still touch.
struct HarnessDeliveries {
  // A reference to a heap object that the destructor stops but does not delete, so a
  // DeliveryQueue& handed out by deliveries() stays valid after this struct is gone.
  DeliveryQueue& queue;

  // The comma expression touches spdlog's registry before the queue is made. A static whose
  // construction finishes before this constructor does is destroyed after this object, so the
  // registry is still there while the destructor stops the thread.
  HarnessDeliveries() : queue((spdlog::default_logger_raw(), *new DeliveryQueue(gJournal))) {
    // The journal tells how long each callback ran.
    tevra::rtc::CallbackScope::setTiming(true);
    // The lambda captures nothing, so it converts to a plain function pointer. It goes through
    // deliveries() when an engine is destroyed; another thread doing that during this constructor
    // waits until the static is complete.
    tevra::rtc::FakeIRtcEngine::destroying.store(
        [](const tevra::rtc::FakeIRtcEngine* engine) { deliveries().dropEngine(engine); });
  }
  ~HarnessDeliveries() {
    // The hook goes before the queue stops: a fake engine destroyed later would otherwise call
    // deliveries() and use a static whose destruction has already begun.
    tevra::rtc::FakeIRtcEngine::destroying.store(nullptr);
    queue.shutdown();
  }
  HarnessDeliveries(const HarnessDeliveries&) = delete;
  HarnessDeliveries& operator=(const HarnessDeliveries&) = delete;
};

constexpr int32_t kDone = 0;

// Sizes are reported through int32_t, and a plain cast could turn a large one negative, which
// callers would read as an error code. A count of 3000000000 answers 2147483647.
int32_t clampedCount(std::size_t count) {
  return static_cast<int32_t>(std::min<std::size_t>(count, std::numeric_limits<int32_t>::max()));
}

// snprintf's contract: as much as fits with its NUL, and the whole length (a length past int32_t's range
// answers its largest value, still above any capacity).
int32_t writeText(const std::string& text, char* out, int32_t capacity) {
  // A null buffer is accepted only with capacity 0, which asks for the length alone. The refusal
  // is negative and a length never is, so the two cannot be confused.
  if (capacity < 0 || (out == nullptr && capacity > 0)) return KEST_BAD_ARGUMENT;
  if (capacity > 0) {
    // One byte is kept for the NUL. With "hello" and capacity 4, three bytes are copied, out[3]
    // becomes the NUL and 5 is returned; a result at or above the capacity therefore means the
    // text was cut. The cut counts bytes, so it may split a multi-byte character.
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(out, text.data(), copied);
    out[copied] = '\0';
  }
  return clampedCount(text.size());
}

// A refused argument: one "exception: {}" record saying why, and -2.
int32_t refuse(const std::string& why) {
  // The reason is passed as an argument and not as the format string, because it may quote a
  // filter's JSON, whose braces would be read as placeholders.
  spdlog::default_logger_raw()->log(spdlog::level::err, "exception: {}", why);
  return KEST_BAD_ARGUMENT;
}

std::string eventsJson() {
  nlohmann::ordered_json families = nlohmann::ordered_json::array();
  for (const tevra::rtc::TriggerFamilyEvents& family : tevra::rtc::listTriggerFamilies()) {
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (std::string_view event : family.events) events.push_back(std::string(event));
    // A braced list in which each element is a pair starting with a string becomes a JSON object,
    // so this appends one {"prefix":...,"events":[...]} per family. The ordered type keeps the
    // prefix first.
    families.push_back({{"prefix", std::string(family.prefix)}, {"events", std::move(events)}});
  }
  nlohmann::ordered_json list;
  list["families"] = std::move(families);
  return list.dump();
}

TriggerTarget debugEngineTarget(IApiEngineBase* debugEngine) {
  // The cast is unchecked, so the handle must really be a KestDebugApiEngine. Null stays null and
  // becomes a target with id 0 and no native engine, which is still handed to fire().
  auto* const engine = static_cast<KestDebugApiEngine*>(debugEngine);
  if (engine == nullptr) return {JournalTarget::kDebugEngine, 0, nullptr};
  return {JournalTarget::kDebugEngine, engine->harnessId, engine->GetNativeEngine()};
}

TriggerTarget fakeEngineTarget(void* fakeEngine) {
  // A cast from void* adjusts nothing: the caller must pass the address of the FakeIRtcEngine
  // itself, not that of one of its base classes, which may lie elsewhere in the object.
  auto* const engine = static_cast<tevra::rtc::FakeIRtcEngine*>(fakeEngine);
  return {JournalTarget::kFakeEngine, engine == nullptr ? 0 : engine->harnessId, engine};
}

}  // namespace

// KestSetDeliveryMode and KestDeliveryMode pass the mode through as a bare integer, so the queue's
// values must equal the public ones.
static_assert(DeliveryQueue::kOnCaller == KEST_DELIVER_ON_CALLER &&
              DeliveryQueue::kOnDeliveryThread == KEST_DELIVER_ON_ENGINE_THREAD);
// Codes returned by the queue also reach callers unconverted, for instance from
// KestWaitForDeliveries, so they must keep the public values.
static_assert(DeliveryQueue::kBadArgument == KEST_BAD_ARGUMENT &&
              DeliveryQueue::kOnTheDeliveryThread == KEST_CALLED_FROM_CALLBACK &&
              DeliveryQueue::kTimedOut == KEST_TIMED_OUT);

// The language makes the static once even when several threads arrive together. The first call has
// side effects beyond the queue: it turns callback timing on and installs the engine destruction
// hook.
DeliveryQueue& deliveries() {
  static HarnessDeliveries harness;
  return harness.queue;
}

}  // namespace kest::harness

using kest::harness::gJournal;

extern "C" {

// The text is built anew on each call. If entries are recorded between a call that asks for the
// length and the one that fetches the text, the buffer may be too small, so the second result must
// be compared with the capacity as well.
KEST_API int32_t KestJournalJson(char* out, int32_t capacity) {
  return kest::harness::writeText(gJournal.json(), out, capacity);
}

KEST_API int32_t KestJournalSize(void) { return kest::harness::clampedCount(gJournal.size()); }

KEST_API void KestJournalClear(void) { gJournal.clear(); }

KEST_API int32_t KestJournalSetLimit(int32_t entries) {
  // A negative limit must stop here: converted to std::size_t, -1 would become the largest
  // possible limit.
  if (entries < 0) return KEST_BAD_ARGUMENT;
  gJournal.setLimit(static_cast<std::size_t>(entries));
  return kest::harness::kDone;
}

KEST_API void KestClearMocks(void) { kest::gMockTable.clearAll(); }

KEST_API void KestClearMock(const char* name) {
  // The export returns nothing, so a null name is ignored without a record; the two Once setters
  // below do the same.
  if (name == nullptr) return;
  kest::gMockTable.clear(name);
}

KEST_API void KestMockApiResultOnce(const char* name, const void* bytes, int32_t length) {
  if (name == nullptr) return;
  kest::gMockTable.mockResultOnce(name, kest::mockedBytes(bytes, length));
}

KEST_API void KestMockApiReturnCodeOnce(const char* name, int32_t code) {
  if (name == nullptr) return;
  kest::gMockTable.mockReturnCodeOnce(name, code);
}

KEST_API int32_t KestPendingOnceMocks(const char* name) {
  // A null name is a valid question here: it asks for the total over the whole table.
  const std::size_t pending =
      name == nullptr ? kest::gMockTable.pendingOnceAll() : kest::gMockTable.pendingOnce(name);
  return kest::harness::clampedCount(pending);
}

KEST_API void KestResetFakeEngine(void) {
  // The delivery thread looks observers up under this same lock, so the registrations cannot
  // vanish in the middle of a lookup.
  const std::lock_guard<std::recursive_mutex> guard(kest::harness::deliveries().registrations());
  kest::gFakeEngine.clearRegistrations();
}

KEST_API void KestReset(void) {
  // Waiting deliveries are dropped first, so that they cannot fire into the journal emptied next
  // or look for observers while the registrations are being cleared. The log level, log callback,
  // poison and slow-callback threshold have their own setters, none of which is called here.
  kest::harness::deliveries().dropAll();
  KestJournalClear();
  KestClearMocks();
  KestClearRules();
  KestResetFakeEngine();
}

KEST_API int32_t KestAddRule(const char* ruleJson) { return kest::harness::gRules.add(ruleJson); }

KEST_API int32_t KestRemoveRule(int32_t id) { return kest::harness::gRules.remove(id); }

KEST_API void KestClearRules(void) { kest::harness::gRules.clear(); }

KEST_API int32_t KestRulesJson(char* out, int32_t capacity) {
  return kest::harness::writeText(kest::harness::gRules.json(), out, capacity);
}

KEST_API int32_t KestSetClock(int32_t clock) { return kest::harness::deliveries().setClock(clock); }

KEST_API int32_t KestClock(void) { return kest::harness::deliveries().clock(); }

KEST_API int32_t KestAdvanceClock(int32_t ms) { return kest::harness::deliveries().advance(ms); }

KEST_API int32_t KestWaitForJournal(const char* filterJson, int32_t count, int32_t timeoutMs) {
  // A wait on the delivery thread would block the very thread whose deliveries could add the
  // awaited entries.
  if (kest::harness::deliveries().onDeliveryThread()) return KEST_CALLED_FROM_CALLBACK;
  std::string refusal;
  std::optional<kest::harness::JournalFilter> filter = kest::harness::JournalFilter::parse(filterJson, refusal);
  // Both checks require a parsed filter, so that parse()'s own reason is not overwritten. With a
  // good filter, a count of 0 and a timeout of -5, only the timeout is reported.
  if (filter && count < 1) refusal = "journal wait: the count must be at least 1";
  if (filter && timeoutMs < 0) refusal = "journal wait: a negative timeout";
  // This test also guards the filter-> below: parse() sets a refusal on each path that returns no
  // filter, so an empty refusal means there is one.
  if (!refusal.empty()) return kest::harness::refuse(refusal);
  const std::optional<std::size_t> matched = kest::harness::gJournal.waitFor(
      [&](const kest::JournalEntry& entry) { return filter->matches(entry); }, static_cast<std::size_t>(count),
      std::chrono::milliseconds(timeoutMs));
  return matched ? kest::harness::clampedCount(*matched) : KEST_TIMED_OUT;
}

KEST_API int32_t KestFindJournalJson(const char* filterJson, char* out, int32_t capacity) {
  std::string refusal;
  const std::optional<kest::harness::JournalFilter> filter = kest::harness::JournalFilter::parse(filterJson, refusal);
  if (!filter) return kest::harness::refuse(refusal);
  return kest::harness::writeText(
      gJournal.json([&](const kest::JournalEntry& entry) { return filter->matches(entry); }), out, capacity);
}

KEST_API int32_t KestNearMissJson(const char* filterJson, char* out, int32_t capacity) {
  // The most entries one answer lists.
  constexpr std::size_t kNearMisses = 3;
  std::string refusal;
  const std::optional<kest::harness::JournalFilter> filter = kest::harness::JournalFilter::parse(filterJson, refusal);
  if (!filter) return kest::harness::refuse(refusal);
  return kest::harness::writeText(filter->nearMissJson(gJournal, kNearMisses), out, capacity);
}

KEST_API int32_t KestJournalSnapshotJson(char* out, int32_t capacity) {
  return kest::harness::writeText(gJournal.snapshot(), out, capacity);
}

KEST_API int32_t KestSurfaceJson(char* out, int32_t capacity) {
  return kest::harness::writeText(gJournal.surfaceJson(), out, capacity);
}

KEST_API void KestSurfaceClear(void) { gJournal.clearSurface(); }

KEST_API int32_t KestListEventsJson(char* out, int32_t capacity) {
  return kest::harness::writeText(kest::harness::eventsJson(), out, capacity);
}

KEST_API int32_t KestTriggerEventWithArguments(IApiEngineBase* debugEngine, const ApiCallParams* params) {
  return kest::harness::deliveries().fire(kest::harness::debugEngineTarget(debugEngine), params, true);
}

KEST_API int32_t KestTriggerEventWithArgumentsOnFakeEngine(void* fakeEngine, const ApiCallParams* params) {
  return kest::harness::deliveries().fire(kest::harness::fakeEngineTarget(fakeEngine), params, true);
}

KEST_API int32_t KestTriggerEventWithArgumentsDelayed(IApiEngineBase* debugEngine, const ApiCallParams* params,
                                                      int32_t delayMs) {
  // The delay reaches fire() as a value that is set, so 0 is a delay of zero milliseconds and not
  // the same request as the exports that pass none.
  return kest::harness::deliveries().fire(kest::harness::debugEngineTarget(debugEngine), params, true, delayMs);
}

KEST_API int32_t KestTriggerEventWithArgumentsOnFakeEngineDelayed(void* fakeEngine, const ApiCallParams* params,
                                                                  int32_t delayMs) {
  return kest::harness::deliveries().fire(kest::harness::fakeEngineTarget(fakeEngine), params, true, delayMs);
}

KEST_API int32_t KestSetDeliveryMode(int32_t mode) { return kest::harness::deliveries().setMode(mode); }

KEST_API int32_t KestDeliveryMode(void) { return kest::harness::deliveries().mode(); }

KEST_API int32_t KestWaitForDeliveries(int32_t timeoutMs) { return kest::harness::deliveries().wait(timeoutMs); }

KEST_API int32_t KestPendingDeliveries(void) {
  return kest::harness::clampedCount(kest::harness::deliveries().pending());
}

KEST_API void KestPrepareForExit(void) {
  // The delivery thread left running must find the library's code where it was, should its callback
  // return: the library is kept loaded until the process ends, whoever closes it.
  Dl_info self{};
  // dladdr finds the path under which the library holding this function was loaded, so no file
  // name has to be fixed here. It returns 0 on failure, and the pinning is then skipped.
  if (dladdr(reinterpret_cast<void*>(&KestPrepareForExit), &self) != 0 && self.dli_fname != nullptr) {
    // RTLD_NOLOAD loads nothing and only reaches the copy already in memory; RTLD_NODELETE is then
    // added to that copy. The returned handle is not needed, as the flag stays once set.
    dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  // The library is pinned before the thread is given up, since from here on nobody waits for that
  // thread to leave the library's code.
  kest::harness::deliveries().abandon();
  kest::harness::gJournal.abandonWaits();
}

KEST_API int32_t KestCallApiSerialized(IApiEngineBase* apiEngine, ApiCallParams* params) {
  if (apiEngine == nullptr || params == nullptr) return kest::kNoApiEngine;
  // Held for the whole call, whichever engine it goes to. The mutex has to be recursive: a debug
  // engine's call locks it again on this thread in HarnessCalls::callApi.
  const std::lock_guard<std::recursive_mutex> guard(kest::harness::deliveries().registrations());
  return apiEngine->CallApi(params);
}

KEST_API int32_t KestDescribeEventJson(const char* event, char* out, int32_t capacity) {
  if (event == nullptr) return KEST_UNKNOWN_EVENT;
  // An exception must not leave an extern "C" function, whose caller may have no means to catch
  // it. dump() throws, for one, on text that is not UTF-8.
  try {
    const std::optional<nlohmann::json> description = tevra::rtc::describeTriggerEvent(event);
    if (!description) return KEST_UNKNOWN_EVENT;
    return kest::harness::writeText(description->dump(), out, capacity);
  } catch (const std::exception&) {
    return KEST_BAD_ARGUMENT;
  }
}

KEST_API int32_t KestRandomEventJson(uint32_t seed, int32_t index, const char* prefix, char* out,
                                     int32_t capacity) {
  // Checked before the cast to uint64_t below, which would turn -1 into a huge but acceptable
  // index.
  if (index < 0) return kest::harness::refuse("random events: a negative index, " + std::to_string(index));
  // The same test as in writeText, made before anything is drawn, so a bad buffer is answered
  // first and without a log record.
  if (capacity < 0 || (out == nullptr && capacity > 0)) return KEST_BAD_ARGUMENT;
  try {
    // A std::string_view must not be built from a null pointer, so a null prefix is replaced
    // first.
    const std::string_view start = prefix == nullptr ? "" : prefix;
    const std::optional<nlohmann::json> drawn = tevra::rtc::randomEvent(seed, static_cast<uint64_t>(index), start);
    if (!drawn) {
      std::string families;
      for (const tevra::rtc::TriggerFamilyEvents& family : tevra::rtc::listTriggerFamilies()) {
        families += (families.empty() ? "" : ", ") + std::string(family.prefix);
      }
      return kest::harness::refuse("random events: no event name starts with '" + std::string(start) +
                                   "' (families: " + families + ")");
    }
    return kest::harness::writeText(kest::writeJson(*drawn), out, capacity);
  } catch (const std::exception& error) {
    return kest::harness::refuse(error.what());
  }
}

KEST_API int32_t KestSetSlowCallbackMs(int32_t ms) {
  if (ms < 0) return kest::harness::refuse("slow callbacks: a negative threshold, " + std::to_string(ms) + " ms");
  // Called for its side effect: the first use runs HarnessDeliveries' constructor, which turns
  // timing on. Without it a threshold set before any delivery would have no timing to act on.
  kest::harness::deliveries();  // callbacks are timed from here on
  tevra::rtc::CallbackScope::setSlowMs(ms);
  return kest::harness::kDone;
}

KEST_API int32_t KestSetPoison(int32_t on) {
  if (on != 0 && on != 1) {
    return kest::harness::refuse("poison: 0 (off) or 1 (on), got " + std::to_string(on));
  }
  tevra::rtc::Poisoner::setOn(on == 1);
  return kest::harness::kDone;
}

KEST_API int32_t KestPoison(void) { return tevra::rtc::Poisoner::on() ? 1 : 0; }

KEST_API int32_t KestSetLogLevel(int32_t level) {
  // Accepts spdlog's own numbering, from 0 (trace) to 6 (off). Another value leaves the level as
  // it was and is answered without a log record.
  return kest::harness::setLogLevel(level) ? kest::harness::kDone : KEST_BAD_ARGUMENT;
}

KEST_API int32_t KestSetLogCallback(KestLogCallback callback, void* user) {
  // False means the call came from inside the log callback on this same thread; the current
  // callback then stays in place.
  return kest::harness::setLogCallback(callback, user) ? kest::harness::kDone : KEST_CALLED_FROM_CALLBACK;
}

}  // extern "C"

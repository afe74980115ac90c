// Callbacks on the library's delivery thread, through the loaded harness library: what a trigger answers
// at once, what runs later and where, in which order, what the journal says, and what ends a delivery
// before it runs (an unregister, a reset, a mode switch, the engine's destruction, unloading).
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "debug/rtc/sdk/imetadata_observer.h"
#include "tests/harness/harness_library.h"
#include "tests/stress/every_observer.h"

namespace kest::test {
namespace {

constexpr int32_t kWaitMs = 10000;  // far beyond any delivery here: a timeout is a failure
constexpr int32_t kOnCaller = KEST_DELIVER_ON_CALLER;
constexpr int32_t kOnThread = KEST_DELIVER_ON_ENGINE_THREAD;
constexpr char kOffline[] = "RtcEngineEventHandler_onUserOffline";

// Holds a callback until the test opens it, so that the test can act while a delivery is on its way.
class Gate {
 public:
  void pass() {
    std::unique_lock<std::mutex> lock(lock_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void awaitReached() {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return reached_; });
  }
  void open() {
    const std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// A binding layer's metadata observer, registered straight on an engine: counts its calls, can hold the
// delivery thread at a gate, run a step inside the callback, or raise.
class MetadataObserver : public tevra::rtc::IMetadataObserver {
 public:
  int32_t getMaxMetadataSize() override {
    ++calls;
    thread = std::this_thread::get_id();
    if (gate != nullptr) gate->pass();
    if (inside) inside();
    if (raise) throw std::runtime_error("the binding layer failed");
    return 0;
  }
  int calls = 0;
  std::thread::id thread;
  Gate* gate = nullptr;
  std::function<void()> inside;
  bool raise = false;
};

struct Forwarded {
  std::string event;
  nlohmann::json data;
  std::thread::id thread;
};

class Deliveries : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    engine = newDebugEngine();
    api.setEventSink(&keep, &events);
  }
  void TearDown() override {
    EXPECT_EQ(0, api.KestSetDeliveryMode(kOnCaller));
    native().setMetadataObserver(nullptr, 0);
    Harness::TearDown();
  }

  static void keep(void* user, const char* event, const char* json) {
    static_cast<std::vector<Forwarded>*>(user)->push_back(
        {event, nlohmann::json::parse(json), std::this_thread::get_id()});
  }

  tevra::rtc::FakeIRtcEngine& native() { return *nativeEngineOf(*engine); }

  int32_t withArguments(const char* event, const char* arguments, int32_t delayMs = -1) {
    ApiCallParams params{};
    params.name = event;
    params.data = arguments;
    if (delayMs < 0) return api.KestTriggerEventWithArguments(engine.get(), &params);
    return api.KestTriggerEventWithArgumentsDelayed(engine.get(), &params, delayMs);
  }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const Forwarded& one : events) names.push_back(one.event);
    return names;
  }

  // The journal's entries of one kind.
  std::vector<nlohmann::json> entries(const char* kind) const {
    std::vector<nlohmann::json> found;
    const nlohmann::json all = journal();
    for (const auto& entry : all["entries"]) {
      if (entry["kind"] == kind) found.push_back(entry);
    }
    return found;
  }

  std::vector<std::string> outcomes() const {
    std::vector<std::string> found;
    for (const auto& entry : entries("delivery")) found.push_back(entry["outcome"].get<std::string>());
    return found;
  }

  EnginePtr engine;
  std::vector<Forwarded> events;
};

// One event of each family that the stand-in forwards under its own name (the handler's type query is
// forwarded under the engine-wide family's name).
std::vector<std::string> oneEventOfEachFamily(const nlohmann::json& list) {
  std::vector<std::string> events;
  for (const auto& family : list["families"]) {
    for (const auto& event : family["events"]) {
      const std::string name = event.get<std::string>();
      if (name.find("_eventHandlerType") == std::string::npos) {
        events.push_back(name);
        break;
      }
    }
  }
  return events;
}

TEST_F(Deliveries, EveryFamilyIsCalledOnOneThreadOfTheLibraryInTriggerOrder) {
  ASSERT_EQ(std::vector<std::string>{}, registerEveryObserver(*engine));
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  EXPECT_EQ(kOnThread, api.KestDeliveryMode());
  std::vector<std::string> expected;
  for (const std::string& event :
       oneEventOfEachFamily(nlohmann::json::parse(readText(api.KestListEventsJson)))) {
    ASSERT_EQ(0, trigger(engine.get(), event.c_str())) << event;
    expected.push_back(event);
    // The player's spectrum observer is called before the engine's.
    if (event.rfind("AudioSpectrumObserver_", 0) == 0) expected.push_back(event);
  }
  ASSERT_EQ(0, withArguments(kOffline, R"({"uid":43,"reason":1})"));
  expected.emplace_back(kOffline);

  ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  EXPECT_EQ(0, api.KestPendingDeliveries());
  EXPECT_EQ(expected, eventNames());
  ASSERT_FALSE(events.empty());
  for (const Forwarded& one : events) {
    EXPECT_NE(std::this_thread::get_id(), one.thread) << one.event;
    EXPECT_EQ(events.front().thread, one.thread) << one.event << ": not the one delivery thread";
  }
  EXPECT_EQ((nlohmann::json{{"uid", 43}, {"reason", 1}}), events.back().data);

  // Each trigger's entry names its delivery; the deliveries follow, in the same order, each delivered.
  const std::vector<nlohmann::json> triggers = entries("trigger");
  const std::vector<nlohmann::json> delivered = entries("delivery");
  ASSERT_EQ(expected.size() - 1, triggers.size()) << journal().dump();
  ASSERT_EQ(triggers.size(), delivered.size());
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    EXPECT_EQ(triggers[i]["delivery"], delivered[i]["delivery"]);
    EXPECT_EQ(triggers[i]["name"], delivered[i]["name"]);
    EXPECT_EQ("delivered", delivered[i]["outcome"]);
    EXPECT_EQ(0, delivered[i]["code"]);
  }
  EXPECT_EQ(true, triggers.back()["arguments"]);
}

// What a trigger can decide at once it answers at once, with the records of mode 0, and queues nothing.
TEST_F(Deliveries, ATriggerAnswersAtOnceWhatItCanDecideAndQueuesNothingThen) {
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  struct Case {
    const char* event;
    const char* data;
    bool arguments;
    int32_t code;
  };
  const Case cases[] = {
      {"NoSuchFamily_onEvent", "{}", false, kUnknownEvent},
      {"RtcEngineEventHandler_onNoSuchEvent", "{}", false, -1},
      {"RtcEngineEventHandler_onNoSuchEvent", "{}", true, -1},
      {kMetadataEvent, "{}", false, kNoObserver},
      {kJoin, "{", false, kBadArgument},
      {kOffline, R"({"uid":-1})", true, kBadArgument},
      {kOffline, R"({"who":1})", true, kBadArgument},
  };
  for (const Case& c : cases) {
    ApiCallParams params{};
    params.name = c.event;
    params.data = c.data;
    const int32_t code = c.arguments ? api.KestTriggerEventWithArguments(engine.get(), &params)
                                     : api.TriggerEventWithFakeApiEngine(engine.get(), &params);
    EXPECT_EQ(c.code, code) << c.event << " " << c.data;
    EXPECT_EQ(0, api.KestPendingDeliveries()) << c.event << " " << c.data;
  }
  EXPECT_EQ(0, api.KestWaitForDeliveries(0));
  EXPECT_EQ(std::vector<std::string>{}, eventNames());
  for (const auto& entry : entries("trigger")) EXPECT_FALSE(entry.contains("delivery")) << entry;
  EXPECT_EQ(std::vector<std::string>{}, outcomes());
}

// An observer gone by delivery time gets nothing: unregistered through the engine, or reset.
TEST_F(Deliveries, AnObserverUnregisteredOrResetBeforeItsDeliveryIsNotCalled) {
  const std::pair<const char*, std::function<void()>> removals[] = {
      {"unregister", [this] { ASSERT_EQ(0, callApi(*engine, "RtcEngine_unregisterEventHandler").code); }},
      {"reset", [this] { api.KestResetFakeEngine(); }},
  };
  for (const auto& [removal, remove] : removals) {
    api.KestReset();
    events.clear();
    Gate gate;
    MetadataObserver holder;
    holder.gate = &gate;
    native().setMetadataObserver(&holder, 0);
    ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
    ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
    ASSERT_EQ(0, trigger(engine.get(), kMetadataEvent));  // holds the delivery thread
    gate.awaitReached();
    ASSERT_EQ(0, trigger(engine.get(), kJoin));
    ASSERT_EQ(0, withArguments(kOffline, R"({"uid":7})"));
    EXPECT_EQ(3, api.KestPendingDeliveries());
    remove();
    gate.open();
    ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs)) << removal;
    EXPECT_EQ(std::vector<std::string>{}, eventNames()) << removal;
    EXPECT_EQ((std::vector<std::string>{"delivered", "observerGone", "observerGone"}), outcomes()) << removal;
    EXPECT_EQ(kNoObserver, entries("delivery").back()["code"]);
    ASSERT_EQ(0, api.KestSetDeliveryMode(kOnCaller));
    native().setMetadataObserver(nullptr, 0);
  }
}

TEST_F(Deliveries, ADelayedDeliveryGoesAfterAnUndelayedOneMadeLater) {
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  constexpr int32_t kLater = 150;
  ASSERT_EQ(0, withArguments(kJoin, R"({"uid":42})", kLater));
  ASSERT_EQ(0, withArguments(kOffline, R"({"uid":43})", 0));
  ASSERT_EQ(0, withArguments(kOffline, R"({"uid":44})"));
  ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  EXPECT_EQ((std::vector<std::string>{kOffline, kOffline, kJoin}), eventNames());
  EXPECT_EQ(42, events.back().data["uid"]);
  EXPECT_EQ(kLater, entries("trigger").front()["delayMs"]);

  // Refused: a negative delay, and any delay in mode 0; nothing is delivered.
  events.clear();
  ApiCallParams params{};
  params.name = kJoin;
  params.data = "{}";
  EXPECT_EQ(kBadArgument, api.KestTriggerEventWithArgumentsDelayed(engine.get(), &params, -1));
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnCaller));
  EXPECT_EQ(kBadArgument, api.KestTriggerEventWithArgumentsDelayed(engine.get(), &params, 0));
  auto* const own = api.CreateFakeRtcEngine();
  EXPECT_EQ(kBadArgument, api.KestTriggerEventWithArgumentsOnFakeEngineDelayed(own, &params, 0));
  delete static_cast<tevra::rtc::FakeIRtcEngine*>(own);
  EXPECT_EQ(0, api.KestWaitForDeliveries(0));
  EXPECT_EQ(std::vector<std::string>{}, eventNames());
  EXPECT_EQ(kBadArgument, entries("trigger").back()["code"]);
}

TEST_F(Deliveries, BadModesAndTimeoutsAreRefusedAndAWaitEndsAtItsTimeout) {
  EXPECT_EQ(kBadArgument, api.KestSetDeliveryMode(2));
  EXPECT_EQ(kBadArgument, api.KestSetDeliveryMode(-1));
  EXPECT_EQ(kOnCaller, api.KestDeliveryMode());
  EXPECT_EQ(kBadArgument, api.KestWaitForDeliveries(-1));
  EXPECT_EQ(0, api.KestWaitForDeliveries(0));

  Gate gate;
  MetadataObserver holder;
  holder.gate = &gate;
  native().setMetadataObserver(&holder, 0);
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  ASSERT_EQ(0, trigger(engine.get(), kMetadataEvent));
  ASSERT_EQ(0, trigger(engine.get(), kMetadataEvent));
  gate.awaitReached();
  EXPECT_EQ(KEST_TIMED_OUT, api.KestWaitForDeliveries(1));
  EXPECT_EQ(2, api.KestPendingDeliveries());
  gate.open();
  EXPECT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  EXPECT_EQ(2, holder.calls);
}

// From a callback on the delivery thread: waiting or switching the mode would wait for itself and is
// refused; a trigger queues behind the running delivery.
TEST_F(Deliveries, ACallbackCannotWaitForItselfAndItsTriggersQueueBehindIt) {
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  MetadataObserver observer;
  int32_t waited = 0;
  int32_t switched = 0;
  int32_t triggered = -1;
  std::size_t forwardedInside = 0;
  observer.inside = [&] {
    waited = api.KestWaitForDeliveries(kWaitMs);
    switched = api.KestSetDeliveryMode(kOnCaller);
    triggered = trigger(engine.get(), kJoin);
    forwardedInside = events.size();
  };
  native().setMetadataObserver(&observer, 0);
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  ASSERT_EQ(0, trigger(engine.get(), kMetadataEvent));
  ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  EXPECT_EQ(KEST_CALLED_FROM_CALLBACK, waited);
  EXPECT_EQ(KEST_CALLED_FROM_CALLBACK, switched);
  EXPECT_EQ(kOnThread, api.KestDeliveryMode());
  EXPECT_EQ(0, triggered);
  EXPECT_EQ(0u, forwardedInside);
  EXPECT_EQ(std::vector<std::string>{kJoin}, eventNames());
  EXPECT_NE(std::this_thread::get_id(), observer.thread);
}

// A callback that raises: the record is written from the delivery thread and the delivery says so.
TEST_F(Deliveries, ARaisingCallbackIsJournaledWithItsCodeAndRecord) {
  struct Record {
    std::string message;
    std::thread::id thread;
  };
  static std::vector<Record> records;
  records.clear();
  ASSERT_EQ(0, api.KestSetLogCallback(
                   [](void*, int32_t, const char* message, const char*, int32_t, const char*) {
                     records.push_back({message, std::this_thread::get_id()});
                   },
                   nullptr));
  MetadataObserver observer;
  observer.raise = true;
  native().setMetadataObserver(&observer, 0);
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  ASSERT_EQ(0, trigger(engine.get(), kMetadataEvent));
  ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  ASSERT_EQ(0, api.KestSetLogCallback(nullptr, nullptr));
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("exception: the binding layer failed", records[0].message);
  EXPECT_EQ(observer.thread, records[0].thread);
  EXPECT_EQ(std::vector<std::string>{"raised"}, outcomes());
  EXPECT_EQ(kBadArgument, entries("delivery")[0]["code"]);
}

// What is queued when the mode goes back to 0, the harness resets, or the engine is destroyed is dropped
// (journaled); the delivery running then ends first.
TEST_F(Deliveries, SwitchingBackResettingOrDestroyingTheEngineDropsWhatIsQueued) {
  const char* const kHow[] = {"mode 0", "reset", "engine destroyed"};
  for (const char* how : kHow) {
    const std::string step = how;
    auto* const own = static_cast<tevra::rtc::FakeIRtcEngine*>(api.CreateFakeRtcEngine());
    Gate gate;
    MetadataObserver holder;
    holder.gate = &gate;
    MetadataObserver later;
    own->setMetadataObserver(&holder, 0);
    ApiCallParams params{};
    params.name = kMetadataEvent;
    params.data = "{}";
    ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
    ASSERT_EQ(0, api.TriggerEventWithFakeRtcEngine(own, &params));
    gate.awaitReached();
    own->setMetadataObserver(&later, 0);  // the delivery thread is held at the gate
    ASSERT_EQ(0, api.TriggerEventWithFakeRtcEngine(own, &params));
    ASSERT_EQ(0, api.KestTriggerEventWithArgumentsOnFakeEngineDelayed(own, &params, 1));
    std::thread opener([&gate] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      gate.open();
    });
    if (step == "mode 0") {
      EXPECT_EQ(0, api.KestSetDeliveryMode(kOnCaller));
    } else if (step == "reset") {
      api.KestReset();
    } else {
      delete own;
    }
    // Each waited for the running delivery: it has ended.
    EXPECT_EQ(1, holder.calls) << how;
    EXPECT_EQ(0, api.KestPendingDeliveries()) << how;
    opener.join();
    ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
    EXPECT_EQ(0, later.calls) << how;
    if (step != "reset") {
      EXPECT_EQ((std::vector<std::string>{"dropped", "dropped", "delivered"}), outcomes()) << how;
    }
    if (step != "engine destroyed") delete own;
    ASSERT_EQ(0, api.KestSetDeliveryMode(kOnCaller));
    api.KestReset();
  }
}

std::size_t threadsOfThisProcess() {
  std::size_t count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

// Unloading the library stops the delivery thread: nothing queued is delivered after dlclose, and the
// thread is gone. Run in a child process, which can unload the library the test program keeps loaded.
TEST_F(Deliveries, UnloadingTheLibraryDropsTheQueueAndStopsItsThread) {
  const auto unload = [this] {
    MetadataObserver observer;
    native().setMetadataObserver(&observer, 0);
    const std::size_t before = threadsOfThisProcess();
    if (api.KestSetDeliveryMode(kOnThread) != 0) _exit(2);
    ApiCallParams params{};
    params.name = kMetadataEvent;
    params.data = "{}";
    if (api.KestTriggerEventWithArgumentsDelayed(engine.get(), &params, 50) != 0) _exit(3);
    if (threadsOfThisProcess() != before + 1) _exit(4);
    engine.release();  // its memory goes with the library
    if (!unloadHarnessLibrary(library)) _exit(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (observer.calls != 0) _exit(6);
    if (threadsOfThisProcess() != before) _exit(7);
    _exit(0);
  };
  EXPECT_EXIT(unload(), ::testing::ExitedWithCode(0), "");
}

// The process ends, or the library unloads, while a callback runs on the delivery thread: the thread is
// stopped first, and what the callback's delivery goes on to use is whole: the family's table (the
// engine's spectrum observer is looked up after the player's has returned), the event's log site (a
// callback that raises). A callback that can never end does not keep the process from exiting once
// KestPrepareForExit was called. Each case in a child process, which can unload the library.
TEST_F(Deliveries, ExitOrUnloadWhileACallbackRunsLeavesItEverythingItUses) {
  enum class Callback { kSleeps, kSleepsAndRaises, kNeverEnds };
  enum class End { kUnload, kExit, kExitAfterPrepare };
  struct Case {
    const char* name;
    Callback callback;
    End end;
  };
  const Case cases[] = {
      {"player's spectrum observer sleeps, unload", Callback::kSleeps, End::kUnload},
      {"player's spectrum observer sleeps, exit", Callback::kSleeps, End::kExit},
      {"observer sleeps and raises, unload", Callback::kSleepsAndRaises, End::kUnload},
      {"observer sleeps and raises, exit", Callback::kSleepsAndRaises, End::kExit},
#ifndef __SANITIZE_ADDRESS__
      // LeakSanitizer's check at exit stops every thread, and its tracer cannot stop one blocked for ever.
      {"observer never returns, exit after KestPrepareForExit", Callback::kNeverEnds, End::kExitAfterPrepare},
#endif
  };
  // Reached from a sink and an observer, in the child, also while it exits: never destroyed.
  static Gate& reached = *new Gate;
  static Callback callback;
  static const auto inside = [] {
    reached.pass();
    if (callback == Callback::kNeverEnds) Gate().pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  for (const Case& one : cases) {
    const auto endWhileItRuns = [&] {
      callback = one.callback;
      reached.open();  // `pass` then only tells that the callback runs
      MetadataObserver observer;
      observer.inside = inside;
      observer.raise = one.callback == Callback::kSleepsAndRaises;
      const char* event = kMetadataEvent;
      if (one.callback == Callback::kSleeps) {
        if (!registerEveryObserver(*engine).empty()) _exit(2);
        event = "AudioSpectrumObserver_onLocalAudioSpectrum";
        api.setEventSink([](void*, const char*, const char*) { inside(); }, nullptr);
      } else {
        native().setMetadataObserver(&observer, 0);
      }
      if (api.KestSetDeliveryMode(kOnThread) != 0) _exit(3);
      if (trigger(engine.get(), event) != 0 || trigger(engine.get(), event) != 0) _exit(4);
      reached.awaitReached();
      switch (one.end) {
        case End::kUnload:
          engine.release();  // its memory goes with the library
          _exit(unloadHarnessLibrary(library) ? 0 : 5);
        case End::kExitAfterPrepare:
          api.KestPrepareForExit();
          [[fallthrough]];
        case End::kExit:
          std::exit(0);
      }
    };
    EXPECT_EXIT(endWhileItRuns(), ::testing::ExitedWithCode(0), "") << one.name;
  }
}

// A reset, or the destruction of the engine, while each callback triggers the next: it returns once the
// running callback ends, and what that callback queued is dropped with the rest.
TEST_F(Deliveries, AResetOrEngineDestructionEndsAChainOfCallbacksThatTriggerEachOther) {
  for (const bool reset : {true, false}) {
    auto* const own = static_cast<tevra::rtc::FakeIRtcEngine*>(api.CreateFakeRtcEngine());
    ApiCallParams params{};
    params.name = kMetadataEvent;
    params.data = "{}";
    std::atomic<bool> chaining{true};
    std::atomic<int> calls{0};
    MetadataObserver observer;
    observer.inside = [&] {
      ++calls;
      // Busy before it triggers, as a binding's callback is: the end usually comes while it is.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (chaining) api.TriggerEventWithFakeRtcEngine(own, &params);
    };
    own->setMetadataObserver(&observer, 0);
    ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
    ASSERT_EQ(0, api.TriggerEventWithFakeRtcEngine(own, &params));
    while (calls < 5) std::this_thread::yield();

    std::future<void> ending = std::async(std::launch::async, [&] {
      if (reset) {
        api.KestReset();
      } else {
        delete own;
      }
    });
    const bool ended = ending.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    chaining = false;  // lets a reset that is still waiting return, so that the test can go on
    ending.wait();
    EXPECT_TRUE(ended) << (reset ? "KestReset" : "the engine's destruction") << " did not return";
    const int callsWhenEnded = calls;
    EXPECT_EQ(0, api.KestPendingDeliveries());
    ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
    EXPECT_EQ(callsWhenEnded, calls) << "a delivery queued before the end ran after it";
    if (reset) delete own;
    ASSERT_EQ(0, api.KestSetDeliveryMode(kOnCaller));
  }
}

// A binding whose CallApi waits for the callbacks in flight (as an unregistration does), while a callback
// triggers: the trigger does not wait for the CallApi, and whether an observer is registered is decided at
// delivery. Registrations through the binding's own API engine hold the same lock as a debug engine's.
TEST_F(Deliveries, ACallbacksTriggerDoesNotWaitForACallApiWaitingForThatCallback) {
  struct WaitingApiEngine : IApiEngineBase {
    std::function<int32_t()> call;
    int32_t CallApi(ApiCallParams*) override { return call(); }
  } waiting;
  Gate gate;
  std::mutex lock;
  std::condition_variable changed;
  bool callbackEnded = false;
  int32_t triggered = 1;
  MetadataObserver observer;
  observer.gate = &gate;
  observer.inside = [&] {
    triggered = trigger(engine.get(), kJoin);  // no event handler is registered
    const std::lock_guard<std::mutex> guard(lock);
    callbackEnded = true;
    changed.notify_all();
  };
  native().setMetadataObserver(&observer, 0);
  waiting.call = [&] {
    gate.open();
    std::unique_lock<std::mutex> held(lock);
    return changed.wait_for(held, std::chrono::seconds(10), [&] { return callbackEnded; }) ? 0 : -1;
  };
  ASSERT_EQ(0, api.KestSetDeliveryMode(kOnThread));
  ASSERT_EQ(0, trigger(engine.get(), kMetadataEvent));
  gate.awaitReached();
  ApiCallParams params{};
  params.name = "Binding_unregisterEverything";
  EXPECT_EQ(0, api.KestCallApiSerialized(&waiting, &params)) << "the callback's trigger waited for the CallApi";
  ASSERT_EQ(0, api.KestWaitForDeliveries(kWaitMs));
  EXPECT_EQ(0, triggered);
  EXPECT_EQ((std::vector<std::string>{"delivered", "observerGone"}), outcomes());

  EXPECT_EQ(kNoObserver, api.KestCallApiSerialized(nullptr, &params));
  EXPECT_EQ(kNoObserver, api.KestCallApiSerialized(&waiting, nullptr));
}

}  // namespace
}  // namespace kest::test

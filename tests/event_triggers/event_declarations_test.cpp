// The declared events' shared routine, over a probe family whose parameter kinds record when their slots are
// built and released: every slot an event built is released once, on every path, a failure while building
// the others included, and a test's arguments reach the slots before the callback runs.
#include "debug/rtc/event_triggers/event_declarations.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "log_capture.h"

namespace tevra::rtc {
namespace {

// What the probe slots did, in order: "+a" built, "-a" released, "a=7" chosen.
std::vector<std::string> gLifetimes;

// A value parameter whose slot records its lifetime; with `failing` its slot cannot be built.
struct Recorded {
  static constexpr std::size_t kArity = 1;
  const char* name;
  bool failing;

  template <class Arg>
  class Slot {
   public:
    explicit Slot(const Recorded& parameter) : name_(parameter.name) {
      if (parameter.failing) throw std::runtime_error(std::string(name_) + " cannot be built");
      gLifetimes.push_back(std::string("+") + name_);
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { gLifetimes.push_back(std::string("-") + name_); }

    void choose(const Recorded&, const nlohmann::json& chosen, ArgumentReader& reader) {
      value_ = valueFrom<Arg>(chosen, reader);
      gLifetimes.push_back(std::string(name_) + "=" + std::to_string(value_));
    }
    std::tuple<Arg> args() const { return {value_}; }
    void poison(Poisoner&) {}
    nlohmann::json describe(const Recorded&) const { return {{"name", name_}, {"value", value_}}; }

   private:
    const char* name_;
    Arg value_ = 1;
  };
};

constexpr Recorded recorded(const char* name) { return {name, false}; }
constexpr Recorded failing(const char* name) { return {name, true}; }

class IProbeObserver {
 public:
  virtual ~IProbeObserver() = default;
  virtual void onThree(int32_t a, int32_t b, int32_t c) = 0;
  virtual void onFailing(int32_t a, int32_t b, int32_t c) = 0;
};

class RecordingObserver : public IProbeObserver {
 public:
  void onThree(int32_t a, int32_t b, int32_t c) override {
    gLifetimes.push_back("onThree(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                         ")");
  }
  void onFailing(int32_t, int32_t, int32_t) override { gLifetimes.push_back("onFailing"); }
};

struct TriggerIProbeObserverEvent {
  static constexpr char kPrefix[] = "Probe_";
  static constexpr char kClassName[] = "TriggerIProbeObserverEvent";
  IProbeObserver* observer;
};

using Observer = IProbeObserver;
constexpr auto kEvents =
    declarationList(KEST_EVENT(onThree, 1)(recorded("a"), recorded("b"), recorded("c")),
                    KEST_EVENT(onFailing, 2)(recorded("a"), failing("b"), recorded("c")));

void addProbeEvents(TriggerTable& events) { addDeclaredEvents<TriggerIProbeObserverEvent, kEvents>(events); }

class EventDeclarationsTest : public ::testing::Test {
 public:
  // Shared and never destroyed, as a family's table: the events it holds live as long.
  EventDeclarationsTest() : table_(sharedTriggerTable<&addProbeEvents>(kDeclaredEventCount<kEvents>)) {
    gLifetimes.clear();
  }

  int32_t fire(const char* event, const std::string& data) {
    std::string result;
    return table_.run(event, &trigger_, data.data(), data.size(), result);
  }
  int32_t fireWithArguments(const char* event, const std::string& data) {
    return table_.details(event)->withArguments(&trigger_, event, data.data(), data.size());
  }

  RecordingObserver observer_;
  TriggerIProbeObserverEvent trigger_{&observer_};
  const TriggerTable& table_;
};

TEST_F(EventDeclarationsTest, SlotsAreBuiltLastFirstAndReleasedFirstFirstAfterTheCallback) {
  EXPECT_EQ(fire("Probe_onThree", "{}"), kTriggerDelivered);
  EXPECT_EQ(gLifetimes, (std::vector<std::string>{"+c", "+b", "+a", "onThree(1,1,1)", "-a", "-b", "-c"}));
}

TEST_F(EventDeclarationsTest, ChosenArgumentsReachTheCallbackInTheSlotsTheyName) {
  EXPECT_EQ(fireWithArguments("Probe_onThree", R"({"c":3,"a":7})"), kTriggerDelivered);
  EXPECT_EQ(gLifetimes,
            (std::vector<std::string>{"+c", "+b", "+a", "c=3", "a=7", "onThree(7,1,3)", "-a", "-b", "-c"}));
}

// A refused value ends the trigger before the callback; the slots of both readings (the fast one from the
// text, then the thorough one that names the fault) are released.
TEST_F(EventDeclarationsTest, RefusedArgumentsReleaseTheSlotsOfEveryReading) {
  kest::test::LogCapture log;
  EXPECT_EQ(fireWithArguments("Probe_onThree", R"({"a":7,"b":"x"})"), kTriggerFailed);
  EXPECT_EQ(gLifetimes, (std::vector<std::string>{"+c", "+b", "+a", "a=7", "-a", "-b", "-c", "+c", "+b", "+a",
                                                  "a=7", "-a", "-b", "-c"}));
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].text,
            "exception: Probe_onThree: b: expected an integer in -2147483648..2147483647, got \"x\"");
}

// Building stops at the slot that fails: those built before it (the later parameters) are released, the
// earlier ones are never built, and the callback never runs, with fixed values or chosen ones.
TEST_F(EventDeclarationsTest, FailureWhileBuildingReleasesTheSlotsAlreadyBuilt) {
  using Fire = int32_t (EventDeclarationsTest::*)(const char*, const std::string&);
  for (const Fire fire : {&EventDeclarationsTest::fire, &EventDeclarationsTest::fireWithArguments}) {
    gLifetimes.clear();
    kest::test::LogCapture log;
    EXPECT_EQ((this->*fire)("Probe_onFailing", R"({"a":7})"), kTriggerFailed);
    EXPECT_EQ(gLifetimes, (std::vector<std::string>{"+c", "-c"}));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text, "exception: b cannot be built");
  }
}

TEST_F(EventDeclarationsTest, DescribingBuildsAndReleasesTheSlotsAndInvokesNothing) {
  const nlohmann::json described = table_.details("Probe_onThree")->describe();
  EXPECT_EQ(described["parameters"], nlohmann::json::parse(R"([{"name":"a","value":1},{"name":"b","value":1},
                                                                {"name":"c","value":1}])"));
  EXPECT_EQ(gLifetimes, (std::vector<std::string>{"+c", "+b", "+a", "-a", "-b", "-c"}));
}

}  // namespace
}  // namespace tevra::rtc

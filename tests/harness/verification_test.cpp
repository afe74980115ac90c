// Checking what the binding layer did through the loaded harness library: the entries a filter selects, the
// near misses of one that selects nothing (the text every package's failure message is made of), the
// journal as a snapshot, and the surface counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness_library.h"

namespace kest::test {
namespace {

using json = nlohmann::json;

constexpr int32_t kErrorLevel = 4;

class Verification : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    api.KestSetLogCallback(&keepError, &errors);
    engine = newDebugEngine();
    ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  }
  void TearDown() override {
    api.KestSetLogCallback(nullptr, nullptr);
    engine.reset();
    Harness::TearDown();
  }

  static void keepError(void* user, int32_t level, const char* message, const char*, int32_t, const char*) {
    if (level >= kErrorLevel) static_cast<std::vector<std::string>*>(user)->emplace_back(message);
  }

  // One of the exports that take a filter, read whole.
  std::string filtered(int32_t (*write)(const char*, char*, int32_t), const std::string& filter) const {
    const int32_t length = write(filter.c_str(), nullptr, 0);
    if (length < 0) return std::to_string(length);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    write(filter.c_str(), text.data(), static_cast<int32_t>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }
  json find(const std::string& filter) const { return json::parse(filtered(api.KestFindJournalJson, filter)); }
  json nearMisses(const std::string& filter) const {
    return json::parse(filtered(api.KestNearMissJson, filter))["nearMisses"];
  }
  json surface() const { return json::parse(readText(api.KestSurfaceJson)); }

  EnginePtr engine;
  std::vector<std::string> errors;
};

TEST_F(Verification, FindSelectsTheEntriesAWaitWouldCountOldestFirst) {
  callApi(*engine, kEnter, R"({"channel":"hall","uid":1})");
  callApi(*engine, kEnter, R"({"channel":"lobby","uid":2,"info":[1,2]})");
  callApi(*engine, kEnter, "not json");
  trigger(engine.get(), kJoin, R"({"channel":"lobby"})");

  const json lobby = find(R"({"kind":"call","data":{"channel":"lobby"}})")["entries"];
  ASSERT_EQ(1u, lobby.size());
  EXPECT_EQ(R"({"channel":"lobby","uid":2,"info":[1,2]})", lobby[0]["data"]);
  // Shown as the journal shows them, in its order.
  const json entries = journal()["entries"];
  EXPECT_EQ(json::array({entries[1], entries[2], entries[3]}), find(R"({"name":"RtcEngine_enterChannel"})")["entries"]);
  EXPECT_EQ(json::array({entries[4]}), find(R"({"kind":"trigger","data":{"channel":"lobby"}})")["entries"]);
  EXPECT_EQ(json::array(), find(R"({"kind":"call","name":"RtcEngine_leaveChannel"})")["entries"]);
  EXPECT_EQ(static_cast<std::size_t>(api.KestJournalSize()), find("{}")["entries"].size());
  EXPECT_EQ(3, api.KestWaitForJournal(R"({"name":"RtcEngine_enterChannel"})", 1, 0));

  // A bad filter: -2 and one record saying why, from either export.
  for (auto* write : {api.KestFindJournalJson, api.KestNearMissJson}) {
    errors.clear();
    EXPECT_EQ("-2", filtered(write, R"({"kind":"call","nmae":"x"})"));
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].rfind("exception: journal filter: no entry has a member 'nmae'", 0)) << errors[0];
    EXPECT_EQ(kBadArgument, write(nullptr, nullptr, 0));
  }
}

// Each row: a filter, and the near misses it gets as "name data: differences" lines, closest first.
TEST_F(Verification, NearMissesAreTheClosestEntriesWithEveryPathThatDiffers) {
  callApi(*engine, kEnter, R"({"channel":"hall","uid":1})");
  callApi(*engine, kEnter, R"({"channel":"lobby","uid":2})");
  callApi(*engine, "RtcEngine_leaveChannel", "{}");
  callApi(*engine, kEnter, "not json");
  trigger(engine.get(), "RtcEngineEventHandler_onLeaveChannel");

  const auto shown = [](const json& misses) {
    std::vector<std::string> lines;
    for (const json& miss : misses) {
      std::string line = miss["entry"]["name"].get<std::string>() + " " + miss["entry"]["data"].get<std::string>() + ":";
      for (const json& difference : miss["differences"]) {
        line += " " + difference["path"].get<std::string>() + " " + difference.value("expected", json()).dump() +
                (difference.contains("actual") ? "->" + difference["actual"].dump() : " missing");
      }
      lines.push_back(line);
    }
    return lines;
  };
  struct Case {
    const char* filter;
    std::vector<std::string> nearMisses;
  };
  const Case cases[] = {
      // The same name first; then fewest differences; the oldest first among equals.
      {R"({"kind":"call","name":"RtcEngine_enterChannel","data":{"channel":"lobby","uid":1}})",
       {R"(RtcEngine_enterChannel {"channel":"hall","uid":1}: data.channel "lobby"->"hall")",
        R"(RtcEngine_enterChannel {"channel":"lobby","uid":2}: data.uid 1->2)",
        R"(RtcEngine_enterChannel not json: data {"channel":"lobby","uid":1}->"not json")"}},
      // A member the call's data lacks; a misspelt name still finds the calls of the name meant.
      {R"({"kind":"call","name":"RtcEngine_enterChanel","data":{"token":"t"}})",
       {R"(RtcEngine_enterChannel {"channel":"hall","uid":1}: name "RtcEngine_enterChanel"->"RtcEngine_enterChannel" data.token "t" missing)",
        R"(RtcEngine_enterChannel {"channel":"lobby","uid":2}: name "RtcEngine_enterChanel"->"RtcEngine_enterChannel" data.token "t" missing)",
        R"(RtcEngine_enterChannel not json: name "RtcEngine_enterChanel"->"RtcEngine_enterChannel" data {"token":"t"}->"not json")"}},
      // The filter's kind before any name.
      {R"({"kind":"trigger","name":"RtcEngine_leaveChannel"})",
       {R"(RtcEngineEventHandler_onLeaveChannel {}: name "RtcEngine_leaveChannel"->"RtcEngineEventHandler_onLeaveChannel")",
        R"(RtcEngine_leaveChannel {}: kind "trigger"->"call")",
        R"(RtcEngine_enterChannel {"channel":"hall","uid":1}: kind "trigger"->"call" name "RtcEngine_leaveChannel"->"RtcEngine_enterChannel")"}},
      // An entry the filter selects is the closest, with no differences (the stand-in knows no leave).
      {R"({"name":"RtcEngine_leaveChannel","code":-4})",
       {"RtcEngine_leaveChannel {}:",
        R"(RtcEngine_enterChannel {"channel":"hall","uid":1}: code -4->0 name "RtcEngine_leaveChannel"->"RtcEngine_enterChannel")",
        R"(RtcEngine_enterChannel {"channel":"lobby","uid":2}: code -4->0 name "RtcEngine_leaveChannel"->"RtcEngine_enterChannel")"}},
  };
  for (const Case& row : cases) EXPECT_EQ(row.nearMisses, shown(nearMisses(row.filter))) << row.filter;

  api.KestJournalClear();
  EXPECT_EQ(json::array(), nearMisses(R"({"kind":"call"})"));
}

TEST_F(Verification, ASnapshotIsTheSameBytesWhateverRanBeforeTheTest) {
  const auto act = [this] {
    api.KestJournalClear();
    const EnginePtr second = newDebugEngine();
    api.KestAddRule(R"({"api":"RtcEngine_enterChannel","emit":[{"event":"RtcEngineEventHandler_onJoinChannelSuccess",)"
                    R"("args":{"channel":"{{data.channel}}"}}]})");
    callApi(*second, kEnter, R"({"channel":"lobby"})");
    callApi(*second, kQuery, "not json");
    api.KestClearRules();
    return readText(api.KestJournalSnapshotJson);
  };
  const std::string first = act();
  // Other engines, rules and sequence numbers in between.
  const EnginePtr other = newDebugEngine();
  api.KestAddRule(R"({"api":"RtcEngine_leaveChannel","code":1})");
  callApi(*other, kQuery);
  EXPECT_EQ(first, act());

  const json snapshot = json::parse(first);
  ASSERT_EQ(3u, snapshot["entries"].size()) << first;
  const json& call = snapshot["entries"][0];
  const json& emitted = snapshot["entries"][1];
  EXPECT_EQ(json({{"channel", "lobby"}}), call["data"]) << "data parsed";
  EXPECT_EQ("not json", snapshot["entries"][2]["data"]);
  EXPECT_EQ(json::array({1, 2, 3}), json::array({call["seq"], emitted["seq"], snapshot["entries"][2]["seq"]}));
  EXPECT_EQ(1, call["engine"]);
  EXPECT_EQ(1, call["rule"]);
  EXPECT_EQ(1, emitted["causedBy"]);
  EXPECT_EQ(1, emitted["rule"]);
  EXPECT_FALSE(snapshot.contains("dropped"));
  EXPECT_EQ("{\n  \"entries\": [\n    {\n      \"seq\": 1,", first.substr(0, first.find(',') + 1));
  EXPECT_EQ('\n', first.back());
}

// On the delivery thread a delivery's end lands in the journal whenever the thread gets to it; in a snapshot
// it follows the trigger that queued it, so two runs that only differ in timing keep the same bytes.
TEST_F(Verification, ASnapshotPutsEachDeliveryAfterItsTrigger) {
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
  ApiCallParams later{};
  later.name = "RtcEngineEventHandler_onConnectionLost";
  later.data = "{}";
  ASSERT_EQ(0, api.KestTriggerEventWithArgumentsDelayed(engine.get(), &later, 50));
  ASSERT_EQ(0, trigger(engine.get(), kJoin));
  ASSERT_EQ(0, api.KestWaitForDeliveries(5000));

  const auto order = [](const json& entries) {
    std::vector<std::string> shown;
    for (const json& entry : entries) {
      if (entry["kind"] != "call") shown.push_back(entry["kind"].get<std::string>() + " " + entry["name"].get<std::string>());
    }
    return shown;
  };
  const std::vector<std::string> recorded = {"trigger RtcEngineEventHandler_onConnectionLost", "trigger " + std::string(kJoin),
                                             "delivery " + std::string(kJoin), "delivery RtcEngineEventHandler_onConnectionLost"};
  ASSERT_EQ(recorded, order(journal()["entries"]));
  const std::vector<std::string> snapshot = {"trigger RtcEngineEventHandler_onConnectionLost",
                                             "delivery RtcEngineEventHandler_onConnectionLost",
                                             "trigger " + std::string(kJoin), "delivery " + std::string(kJoin)};
  EXPECT_EQ(snapshot, order(json::parse(readText(api.KestJournalSnapshotJson))["entries"]));
}

TEST_F(Verification, TheSurfaceCountsEveryTriggerDeliveryAndCallAcrossResets) {
  api.KestSurfaceClear();
  const json cleared = surface();
  EXPECT_EQ(json::object(), cleared["apis"]);
  std::size_t events = 0;
  for (const auto& [name, counts] : cleared["events"].items()) {
    EXPECT_EQ(json({{"triggered", 0}, {"delivered", 0}}), counts) << name;
    ++events;
  }
  EXPECT_EQ(205u, events);

  api.MockApiReturnCode(kQuery, 5);
  callApi(*engine, kQuery);
  api.KestAddRule(R"({"api":"RtcEngine_enterChannel","when":{"channel":"lobby"},"code":1})");
  callApi(*engine, kEnter, R"({"channel":"lobby"})");
  callApi(*engine, kEnter, R"({"channel":"hall"})");
  trigger(engine.get(), kJoin);                                  // delivered at once
  trigger(engine.get(), "RtcEngineEventHandler_onNoSuchEvent");  // no event: not listed
  api.KestReset();                                               // counts stay; nothing registered now
  trigger(engine.get(), kJoin);                                  // -7: triggered, not delivered
  ASSERT_EQ(0, api.KestJournalSetLimit(0));                      // a journal recording nothing still counts
  callApi(*engine, "RtcEngine_registerEventHandler");
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_ENGINE_THREAD));
  trigger(engine.get(), kJoin);
  trigger(engine.get(), kJoin);
  ASSERT_EQ(0, api.KestWaitForDeliveries(5000));

  const json counted = surface();
  EXPECT_EQ(json({{"triggered", 4}, {"delivered", 3}}), counted["events"][kJoin]);
  EXPECT_FALSE(counted["events"].contains("RtcEngineEventHandler_onNoSuchEvent"));
  EXPECT_EQ(json({{kQuery, {{"calls", 1}, {"changed", 1}}},
                  {kEnter, {{"calls", 2}, {"changed", 1}}},
                  {"RtcEngine_registerEventHandler", {{"calls", 1}, {"changed", 0}}}}),
            counted["apis"]);

  api.KestSurfaceClear();
  EXPECT_EQ(cleared, surface());

  // Entries show the names the counts keep: a clear leaves them whole.
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_CALLER));
  ASSERT_EQ(0, api.KestJournalSetLimit(10));
  callApi(*engine, kQuery);
  trigger(engine.get(), kJoin);
  api.KestSurfaceClear();
  const json entries = journal()["entries"];
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(kQuery, entries[0]["name"]);
  EXPECT_EQ(kJoin, entries[1]["name"]);
}

}  // namespace
}  // namespace kest::test

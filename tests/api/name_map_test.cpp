#include "debug/name_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace kest {
namespace {

// Names that share their length and last sixteen letters hash alike: they land in one run of slots, where
// a lookup must compare names and an erase must close the gap without losing a later name of the run.
std::vector<std::string> names() {
  std::vector<std::string> names;
  for (int index = 0; index < 40; ++index) {
    names.push_back("Prefix" + std::to_string(100 + index) + "_onSharedEndingOfName");  // one hash
    names.push_back("RtcEngine_call" + std::to_string(index));                           // hashes of their own
  }
  names.emplace_back("");
  names.emplace_back("x");
  return names;
}

TEST(NameMap, AgreesWithAnOrderedMapThroughInsertsAndErasesInAnyOrder) {
  const std::vector<std::string> all = names();
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    NameMap<int> map;
    std::map<std::string, int> expected;
    for (int step = 0; step < 400; ++step) {
      const std::string& name = all[random() % all.size()];
      if (random() % 3 == 0) {
        map.erase(name);
        expected.erase(name);
      } else {
        map[name] += 1;
        expected[name] += 1;
      }
      ASSERT_EQ(map.size(), expected.size());
    }
    for (const std::string& name : all) {
      const auto found = expected.find(name);
      const int* value = map.find(name);
      ASSERT_EQ(value != nullptr, found != expected.end()) << "round " << round << ", '" << name << "'";
      if (value != nullptr) {
        EXPECT_EQ(*value, found->second) << name;
      }
    }
    std::map<std::string, int> visited;
    map.forEach([&](const std::string& name, int value) { visited[name] = value; });
    EXPECT_EQ(visited, expected);
  }
}

TEST(NameMap, ValuesStayWhereTheyAreWhileTheMapGrows) {
  NameMap<int> map;
  int& first = map["first"];
  first = 5;
  for (int index = 0; index < 1000; ++index) map["name" + std::to_string(index)] = index;
  EXPECT_EQ(&first, map.find("first"));
  EXPECT_EQ(5, first);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(nullptr, map.find("first"));
}

}  // namespace
}  // namespace kest

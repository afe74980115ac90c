#include "debug/json_match.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kest {
namespace {

struct MatchCase {
  const char* pattern;
  const char* value;
  bool matches;
};

// clang-format off
const MatchCase kCases[] = {
    // Objects: every named member must match; others are ignored, at every depth.
    {R"({})",                          R"({"a":1})",                       true},
    {R"({"a":1})",                     R"({"a":1,"b":2})",                 true},
    {R"({"a":1,"b":2})",               R"({"a":1})",                       false},
    {R"({"a":{"b":"x"}})",             R"({"a":{"b":"x","c":[1]}})",       true},
    {R"({"a":{"b":"x"}})",             R"({"a":{"b":"y"}})",               false},
    {R"({"a":{}})",                    R"({"a":[]})",                      false},
    {R"({"a":null})",                  R"({})",                            false},
    {R"({"a":null})",                  R"({"a":null})",                    true},
    {R"({})",                          R"([])",                            false},
    // Arrays: the same length, element by element.
    {R"([1,2])",                       R"([1,2])",                         true},
    {R"([1,2])",                       R"([2,1])",                         false},
    {R"([1])",                         R"([1,2])",                         false},
    {R"([{"id":1}])",                  R"([{"id":1,"name":"n"}])",         true},
    {R"([])",                          R"({})",                            false},
    // Numbers by value; integers exactly whatever their sign.
    {R"(1)",                           R"(1.0)",                           true},
    {R"(1.5)",                         R"(1.5)",                           true},
    {R"(1)",                           R"(2)",                             false},
    {R"(-1)",                          R"(18446744073709551615)",          false},
    {R"(18446744073709551615)",        R"(18446744073709551615)",          true},
    {R"(9007199254740993)",            R"(9007199254740992)",              false},
    {R"(-3)",                          R"(-3.0)",                          true},
    // Other values: equal, of the same type.
    {R"("lobby")",                     R"("lobby")",                       true},
    {R"("1")",                         R"(1)",                             false},
    {R"(true)",                        R"(1)",                             false},
    {R"(false)",                       R"(false)",                         true},
    {R"(null)",                        R"(0)",                             false},
};
// clang-format on

TEST(JsonMatch, MatchesAsEachCaseSays) {
  for (const MatchCase& test : kCases) {
    EXPECT_EQ(jsonMatches(nlohmann::json::parse(test.pattern), nlohmann::json::parse(test.value)), test.matches)
        << "pattern " << test.pattern << " against " << test.value;
  }
}

}  // namespace
}  // namespace kest

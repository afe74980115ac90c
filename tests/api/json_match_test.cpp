#include "debug/json_match.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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
    // A name given twice holds its last value.
    {R"({"a":1})",                     R"({"a":2,"a":1})",                 true},
    {R"({"a":1})",                     R"({"a":1,"a":2})",                 false},
    {R"({"a":{"b":[true,"x"]}})",      R"({"b":0,"a":{"b":[true,"x"]},"c":{}})", true},
};
// clang-format on

TEST(JsonMatch, MatchesAsEachCaseSays) {
  JsonTape tape;
  for (const MatchCase& test : kCases) {
    const nlohmann::json pattern = nlohmann::json::parse(test.pattern);
    const nlohmann::json value = nlohmann::json::parse(test.value);
    EXPECT_EQ(jsonMatches(pattern, value), test.matches)
        << "pattern " << test.pattern << " against " << test.value;
    // The same on the text read into a tape, where the library reads it alone.
    if (tape.read(test.value)) {
      EXPECT_EQ(jsonMatches(pattern, tape), test.matches)
          << "pattern " << test.pattern << " on a tape of " << test.value;
    }
    // The differences agree with the match: none exactly when it matches.
    std::vector<JsonDifference> differences;
    jsonDifferences(pattern, &value, "", differences);
    EXPECT_EQ(differences.empty(), test.matches) << "pattern " << test.pattern << " against " << test.value;
  }
}

// Each difference as "path: expected -> actual", "-" for a side that has nothing.
std::string shown(const std::vector<JsonDifference>& differences) {
  std::string text;
  for (const JsonDifference& difference : differences) {
    text += (text.empty() ? "" : "; ") + difference.path + ": " +
            (difference.expected ? difference.expected->dump() : "-") + " -> " +
            (difference.actual ? difference.actual->dump() : "-");
  }
  return text;
}

struct DifferenceCase {
  const char* pattern;
  const char* value;  // null: absent
  bool exact;
  const char* differences;
};

// clang-format off
const DifferenceCase kDifferenceCases[] = {
    // The deepest place that differs, by member names and indexes; every one of them.
    {R"({"channel":"lobby","uid":1})", R"({"channel":"hall","uid":1})",  false, "data.channel: \"lobby\" -> \"hall\""},
    {R"({"a":{"b":[1,{"c":2}]}})",     R"({"a":{"b":[1,{"c":3}]}})",     false, "data.a.b.1.c: 2 -> 3"},
    {R"({"a":1,"b":2})",               R"({"a":0,"b":0,"z":0})",         false, "data.a: 1 -> 0; data.b: 2 -> 0"},
    // A missing member has nothing actual; the value absent as a whole likewise.
    {R"({"token":"t"})",               R"({})",                          false, "data.token: \"t\" -> -"},
    {R"({"a":1})",                     nullptr,                          false, "data: {\"a\":1} -> -"},
    // Another type, or an array of another length: the place as a whole.
    {R"({"a":{"b":1}})",               R"({"a":[1]})",                   false, "data.a: {\"b\":1} -> [1]"},
    {R"([1,2])",                       R"([1,2,3])",                     false, "data: [1,2] -> [1,2,3]"},
    {R"({"n":1})",                     R"({"n":1.0})",                   false, ""},
    // Exact: members only the value has differ too, with nothing expected.
    {R"({"a":1})",                     R"({"a":1,"b":[2]})",             true,  "data.b: - -> [2]"},
    {R"({"a":{"b":1}})",               R"({"a":{"b":1}})",               true,  ""},
};
// clang-format on

TEST(JsonMatch, DifferencesNameEachPathWithWhatWasExpectedAndWhatIsThere) {
  for (const DifferenceCase& test : kDifferenceCases) {
    const nlohmann::json pattern = nlohmann::json::parse(test.pattern);
    const std::optional<nlohmann::json> value =
        test.value == nullptr ? std::nullopt
                              : std::optional<nlohmann::json>(nlohmann::json::parse(test.value));
    std::vector<JsonDifference> differences;
    jsonDifferences(pattern, value ? &*value : nullptr, "data", differences, test.exact);
    EXPECT_EQ(shown(differences), test.differences)
        << test.pattern << " against " << (test.value ? test.value : "-");
  }
}

}  // namespace
}  // namespace kest

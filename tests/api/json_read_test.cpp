// The library's own JSON reader against nlohmann's: every text it reads alone must give nlohmann's value
// with nlohmann's types (an unsigned 1 is not a signed 1 to a binding), and every text it leaves must be
// read by nlohmann exactly as before, errors included.
#include "debug/json_read.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "debug/json_match.h"
#include "tests/same_json.h"

namespace kest {
namespace {

// nlohmann's reading of `text`: the value, or the error's text.
struct Outcome {
  nlohmann::json value;
  std::string error;
};

template <class Read>
Outcome outcomeOf(Read read) {
  try {
    return {read(), ""};
  } catch (const nlohmann::json::exception& error) {
    return {nlohmann::json(), error.what()};
  }
}

// readJson gives nlohmann's value or throws nlohmann's error, readJsonOrDiscarded and acceptJson answer as
// nlohmann's own, and a text read alone is one nlohmann reads to the same value.
void expectAsNlohmann(const std::string& text) {
  SCOPED_TRACE("text: " + text);
  const Outcome expected = outcomeOf([&] { return nlohmann::json::parse(text.begin(), text.end()); });
  const Outcome actual = outcomeOf([&] { return readJson(text); });
  EXPECT_EQ(actual.error, expected.error);
  EXPECT_TRUE(test::sameJson(actual.value, expected.value))
      << actual.value.dump() << " against " << expected.value.dump();
  const nlohmann::json discarded = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  EXPECT_TRUE(test::sameJson(readJsonOrDiscarded(text), discarded));
  EXPECT_EQ(acceptJson(text), nlohmann::json::accept(text.begin(), text.end()));
  if (expected.error.empty()) {  // members in the text's order
    EXPECT_EQ(readJson<nlohmann::ordered_json>(text).dump(),
              nlohmann::ordered_json::parse(text.begin(), text.end()).dump());
  }
  nlohmann::json direct;
  if (readJsonDirectly(text, direct)) {
    EXPECT_TRUE(expected.error.empty()) << "read alone a text nlohmann refuses";
    EXPECT_TRUE(test::sameJson(direct, expected.value)) << direct.dump();
  }
}

TEST(JsonRead, ReadsTheCommonShapesAloneAndLeavesTheRestToNlohmann) {
  struct Case {
    std::string text;
    bool readAlone;
  };
  const std::vector<Case> cases = {
      // What calls and triggers carry: read alone.
      {R"({"token":"t","channel":"demo","localUid":7})", true},
      {"{}", true},
      {" \t\r\n[ ] ", true},
      {R"({"a":[1,-1,0,-0,true,false,null,{"b":[]}]})", true},
      {"18446744073709551615", true},  // the largest unsigned
      {"-9223372036854775808", true},  // the smallest signed
      {"[0.5,-2.25e-3,1E+2,0e7,-0.0]", true},
      {R"("quote \" backslash \\ slash \/ \b\f\n\r\t")", true},
      {R"("\u0041\u00e9\u20ac")", true},
      {"\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f\"", true},
      {R"({"a":1,"a":2})", true},  // the last value kept, as nlohmann keeps it
      // Read by nlohmann: values it reads in its own way, then malformed texts.
      {"18446744073709551616", false},  // beyond 64 bits: floating point
      {"-9223372036854775809", false},
      {"1e400", false},
      {"1e-400", false},
      {R"("\ud83d\ude00")", false},
      {"\xef\xbb\xbf{}", false},  // a byte-order mark
      {std::string(65, '[') + std::string(65, ']'), false},
      {"", false},
      {"{", false},
      {R"({"a" 1})", false},
      {"[1,]", false},
      {"01", false},
      {"-", false},
      {"1.", false},
      {".5", false},
      {"1e", false},
      {"+1", false},
      {"tru", false},
      {"nulls", false},
      {"{} {}", false},
      {"\"tab\there\"", false},
      {R"("\x41")", false},
      {R"("\u12g4")", false},
      {"\"\xc0\x80\"", false},          // an overlong encoding
      {"\"\xed\xa0\x80\"", false},      // an encoded surrogate
      {"\"\xf4\x90\x80\x80\"", false},  // beyond U+10FFFF
      {"\"\xe2\x82\"", false},          // cut short
      {std::string("[1,\0 2]", 7), false},
  };
  for (const Case& given : cases) {
    nlohmann::json value;
    EXPECT_EQ(readJsonDirectly(given.text, value), given.readAlone) << given.text;
    expectAsNlohmann(given.text);
  }
}

// An object's members in the text's order, a name given twice twice; anything but an object read whole
// is left.
TEST(JsonRead, MembersComeInTheTextsOrder) {
  using Members = std::vector<std::pair<std::string, nlohmann::json>>;
  Members members;
  ASSERT_TRUE(readJsonMembers(R"( {"b":1, "a":{"x":[1,"\u00e9"]}, "b":-2} )", members));
  EXPECT_EQ(members, (Members{{"b", 1U}, {"a", {{"x", {1U, "\u00e9"}}}}, {"b", -2}}));
  ASSERT_TRUE(readJsonMembers("{}", members));
  EXPECT_TRUE(members.empty());
  for (const char* left : {"[1]", "1", "", "{\"a\":1", "{\"a\":1} x", "{\"a\":\"\\ud83d\\ude00\"}"}) {
    EXPECT_FALSE(readJsonMembers(left, members)) << left;
  }
}

// Random documents of scalars the reader reads alone and scalars it leaves, half of them then damaged by a
// piece put in at random: the reader must agree with nlohmann on every one.
class RandomText {
 public:
  explicit RandomText(uint32_t seed) : random_(seed) {}

  std::string document() {
    std::string text = value(0);
    if (random_() % 2 == 0) {
      static const std::vector<std::string> damage = {
          "{",    "}",   "[",        "]", ",", ":", "\"", "\\", "-", ".", "e", "\xc3", "\xed\xa0\x80",
          "\x01", "nul", "\"\\u12\""};
      text.insert(random_() % (text.size() + 1), damage[random_() % damage.size()]);
    }
    return text;
  }

 private:
  std::string space() { return random_() % 4 == 0 ? " \n" : ""; }

  std::string value(int depth) {
    static const std::vector<std::string> scalars = {"0",
                                                     "-0",
                                                     "7",
                                                     "-12",
                                                     "18446744073709551615",
                                                     "18446744073709551616",
                                                     "-9223372036854775809",
                                                     "1.5e3",
                                                     "-2.5E-3",
                                                     "0.1",
                                                     "1e400",
                                                     "4.9e-324",
                                                     "1e-400",
                                                     "true",
                                                     "false",
                                                     "null",
                                                     "\"\"",
                                                     "\"a b\"",
                                                     "\"\\u00e9\\n\\\"\"",
                                                     "\"\\ud83d\\ude00\"",
                                                     "\"\xc3\xa9\xf0\x9f\x98\x80\""};
    const uint32_t shape = depth > 3 ? 2 : random_() % 3;
    if (shape == 2) return space() + scalars[random_() % scalars.size()] + space();
    const bool object = shape == 0;
    std::string text = object ? "{" : "[";
    const int count = static_cast<int>(random_() % 4);
    for (int index = 0; index < count; ++index) {
      if (index > 0) text += ",";
      if (object) text += space() + "\"m" + std::to_string(random_() % 3) + "\"" + space() + ":";
      text += value(depth + 1);
    }
    return text + (object ? "}" : "]");
  }

  std::mt19937 random_;
};

// Long runs of plain characters are scanned many bytes at a time: each byte that ends a run (or is plain
// but near one that does), at every offset of a long text, is read as nlohmann reads it, and a text
// nlohmann reads is read alone.
TEST(JsonRead, AByteThatEndsARunIsFoundWhereverItFalls) {
  const std::vector<std::string> inside = {"\\\"", "\\\\", "\\n",  "\\u00e9", "\xc3\xa9", "\xed\xa0\x80",
                                           "\x80", "\xff", "\x01", "\x1f",    "\x7f",     " ",
                                           "!",    "\"",   "\",\"" /* one text ends early, another begins */};
  for (const std::string& piece : inside) {
    for (std::size_t offset = 0; offset <= 40 && !::testing::Test::HasFailure(); ++offset) {
      const std::string text =
          "[\"" + std::string(offset, 'a') + piece + std::string(40 - offset, 'b') + "\"]";
      expectAsNlohmann(text);
      nlohmann::json direct;
      if (nlohmann::json::accept(text)) {
        EXPECT_TRUE(readJsonDirectly(text, direct)) << text;
      }
    }
  }
}

TEST(JsonRead, AgreesWithNlohmannOnRandomDocuments) {
  RandomText random(20261218);
  int readAlone = 0;
  for (int round = 0; round < 20000 && !::testing::Test::HasFailure(); ++round) {
    const std::string text = random.document();
    expectAsNlohmann(text);
    nlohmann::json unused;
    readAlone += readJsonDirectly(text, unused) ? 1 : 0;
  }
  EXPECT_GT(readAlone, 2000);  // else the comparison says little of the reader itself
}

// A tape reads what readJsonDirectly reads, and every pattern matches it exactly when it matches the value
// nlohmann reads: the document itself, and other random documents.
TEST(JsonRead, ATapeMatchesAsTheValueItHolds) {
  RandomText random(7);
  JsonTape tape;
  int matched = 0;
  for (int round = 0; round < 5000 && !::testing::Test::HasFailure(); ++round) {
    const std::string text = random.document();
    nlohmann::json value;
    const bool direct = readJsonDirectly(text, value);
    ASSERT_EQ(tape.read(text), direct) << text;
    if (!direct) continue;
    std::vector<nlohmann::json> patterns = {value};
    for (int other = 0; other < 4; ++other) {
      const nlohmann::json pattern = readJsonOrDiscarded(random.document());
      if (!pattern.is_discarded()) patterns.push_back(pattern);
    }
    for (const nlohmann::json& pattern : patterns) {
      const bool matches = jsonMatches(pattern, value);
      EXPECT_EQ(jsonMatches(pattern, tape), matches) << pattern.dump() << " against " << text;
      matched += matches ? 1 : 0;
    }
  }
  EXPECT_GT(matched, 1000);
}

}  // namespace
}  // namespace kest

#include "debug/json_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace kest {
namespace {

// What writing gives: the text, or the error's message.
template <class Write>
std::string outcomeOf(Write write) {
  try {
    return "text " + write();
  } catch (const nlohmann::json::exception& error) {
    return std::string("error ") + error.what();
  }
}

template <class Json>
void expectAsDump(const Json& value) {
  EXPECT_EQ(outcomeOf([&] { return writeJson(value); }), outcomeOf([&] { return value.dump(); }));
}

TEST(JsonWrite, WritesWhatDumpWrites) {
  const std::vector<nlohmann::json> values = {
      nullptr,
      true,
      false,
      0,
      -1,
      std::numeric_limits<int64_t>::min(),
      std::numeric_limits<int64_t>::max(),
      std::numeric_limits<uint64_t>::max(),
      0.0,
      -0.0,
      0.1,
      1e300,
      -2.5e-308,
      3.0,
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      // every escape, DEL kept, multi-byte characters of each length
      "",
      "plain",
      "\"\\/\b\f\n\r\t",
      std::string("\0\x01\x1f\x7f", 4),
      "é ß 中 🎉",
      "\xF4\x8F\xBF\xBF",
      // not UTF-8: a lone continuation, overlong forms, a surrogate, beyond U+10FFFF, cut short, bad leads
      "\x80",
      "\xC0\x80",
      "\xC1\xBF",
      "\xE0\x80\x80",
      "\xE0\x9F\xBF",
      "\xED\xA0\x80",
      "\xF0\x80\x80\x80",
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\xFF",
      "ab\xC3",
      "\xE2\x82",
      "\xF0\x9F\x8E",
      "\xC3(",
      nlohmann::json::object(),
      nlohmann::json::array(),
      nlohmann::json::binary({1, 2}),
      {{"b", 1}, {"a", {1, "x", nullptr}}, {"c", {{"\n", -0.5}}}},
      {{"\xC3", 1}},
  };
  for (const nlohmann::json& value : values) expectAsDump(value);
  // Members in the order they were put.
  const nlohmann::ordered_json ordered = {{"z", 1}, {"a", {{"y", true}, {"b", "\t"}}}};
  EXPECT_EQ(writeJson(ordered), R"({"z":1,"a":{"y":true,"b":"\t"}})");
  expectAsDump(ordered);
}

// Random documents whose strings are random bytes, plain runs among escapes and every kind of (mal)formed
// UTF-8 sequence: written as dump() writes them, or refused with its error.
TEST(JsonWrite, AgreesWithDumpOnRandomDocuments) {
  std::mt19937 random(20261218);
  const std::vector<std::string> pieces = {
      "abc", "\"", "\\",   "\n",   std::string(1, '\0'), "\x1f",         "\x7f",     "é",
      "中",  "🎉",  "\x80", "\xC2", "\xE0\xA0",           "\xED\xA0\x80", "\xF4\x90", "\xF0\x9F\x8E\x89",
      "\xFF"};
  const auto text = [&] {
    std::string out;
    for (uint32_t i = 0, n = random() % 6; i < n; ++i) out += pieces[random() % pieces.size()];
    return out;
  };
  std::function<nlohmann::json(int)> value = [&](int depth) -> nlohmann::json {
    switch (depth > 3 ? random() % 4 : random() % 6) {
      case 0:
        return text();
      case 1:
        return static_cast<int64_t>(random()) - (int64_t{1} << 31U);
      case 2:
        return std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 200) - 100);
      case 3:
        return random() % 2 == 0;
      case 4: {
        nlohmann::json object = nlohmann::json::object();
        for (uint32_t i = 0, n = random() % 4; i < n; ++i) object[text()] = value(depth + 1);
        return object;
      }
      default: {
        nlohmann::json array = nlohmann::json::array();
        for (uint32_t i = 0, n = random() % 4; i < n; ++i) array.push_back(value(depth + 1));
        return array;
      }
    }
  };
  int refused = 0;
  for (int i = 0; i < 20000; ++i) {
    const nlohmann::json document = value(0);
    expectAsDump(document);
    refused += outcomeOf([&] { return document.dump(); }).rfind("error", 0) == 0 ? 1 : 0;
  }
  // Both kinds came up often.
  EXPECT_GT(refused, 1000);
  EXPECT_LT(refused, 19000);
}

}  // namespace
}  // namespace kest

// Reading the JSON texts the library meets on every call and trigger: a call's data matched by rules, a
// trigger's arguments. nlohmann's reader spends about 40 ns a byte on them (1.7 us for a 44-byte call's data,
// 0.3 us for "{}"). These texts are small objects of names, strings, integers and booleans, which the reader
// here reads itself; anything else it leaves to nlohmann (a malformed text, a byte-order mark, an escaped
// surrogate, an integer beyond 64 bits, a floating-point number it cannot read exactly, nesting deeper than
// it follows), so every value and every error is the one nlohmann's reader gives.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// Json: nlohmann::json or nlohmann::ordered_json (members in the text's order).
// As Json::parse(first, last): the value, or nlohmann's error thrown.
template <class Json = nlohmann::json>
Json readJson(std::string_view text);
// As Json::parse(first, last, nullptr, false): a discarded value for a malformed text.
template <class Json = nlohmann::json>
Json readJsonOrDiscarded(std::string_view text);
// A text that is one object, read as readJsonDirectly reads it, member by member in the text's order (a
// name given twice comes twice): false when the text is not an object or is left to nlohmann (`members`
// then unspecified).
bool readJsonMembers(std::string_view text, std::vector<std::pair<std::string, nlohmann::json>>& members);
// As nlohmann::json::accept(first, last): whether the text is one well-formed JSON value.
bool acceptJson(std::string_view text);

// The reader's own part: true with `out` set when it read the text alone, false when the text is left to
// nlohmann (`out` then unspecified). Exposed for the tests that compare the two readers.
template <class Json>
bool readJsonDirectly(std::string_view text, Json& out);

// A text read once into a flat list of its values, to match many patterns against it without building
// nlohmann values (a call's data against each rule of its API): see jsonMatches in json_match.h. Kept from
// one text to the next, it allocates nothing once warm.
class JsonTape {
 public:
  // Whether the text was read, as readJsonDirectly would read it; false when it is left to nlohmann.
  bool read(std::string_view text);

  struct Token {
    enum Kind : uint8_t { kObject, kArray, kString, kScalar };
    Kind kind;
    uint32_t end;     // the index after the value's last token
    uint32_t count;   // an object's members, an array's elements
    uint32_t offset;  // a string's (or a member name's) decoded text in strings()
    uint32_t length;
    nlohmann::json scalar;  // a number, boolean or null
  };
  // The value from index 0: an object's members as name (a string token), then value; an array's elements.
  const std::vector<Token>& tokens() const { return tokens_; }
  std::string_view text(const Token& token) const {
    return std::string_view(strings_).substr(token.offset, token.length);
  }

 private:
  std::vector<Token> tokens_;
  std::string strings_;
};

}  // namespace kest

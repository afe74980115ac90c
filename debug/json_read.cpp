#include "debug/json_read.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "debug/json_text.h"

namespace kest {
namespace {

// Deeper texts are left to nlohmann, whose reader does not recurse.
constexpr int kMaxDepth = 64;

// Reads one text in the grammar nlohmann's reader takes, giving up (false) wherever that reader would fail
// or where reading exactly as it does is not worth the code. With `kBuild` false it only checks.
template <class Json, bool kBuild>
class Reader {
 public:
  explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool whole(Json& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == end_;
  }

  // The whole text, an object, member by member in its order.
  bool members(std::vector<std::pair<std::string, Json>>& out) {
    out.clear();
    skipSpace();
    if (at_ == end_ || *at_ != '{') return false;
    for (bool closed = opened('}'); !closed;) {
      auto& [name, member] = out.emplace_back();
      if (at_ == end_ || *at_ != '"' || !string(name) || !colon() || !value(member, 1) ||
          !next('}', closed)) {
        return false;
      }
    }
    skipSpace();
    return at_ == end_;
  }

 protected:
  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

 private:
  bool value(Json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        if constexpr (kBuild) out = std::move(text);
        return true;
      }
      case 't':
        if constexpr (kBuild) out = true;
        return literal("true");
      case 'f':
        if constexpr (kBuild) out = false;
        return literal("false");
      case 'n':
        if constexpr (kBuild) out = nullptr;
        return literal("null");
      default:
        return number(out);
    }
  }

  bool object(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    if constexpr (kBuild) out = Json::object();
    std::string name;
    Json member;
    for (bool closed = opened('}'); !closed;) {
      if (at_ == end_ || *at_ != '"' || !string(name) || !colon() || !value(member, depth)) return false;
      // A name given twice keeps its last value, as nlohmann's reader keeps it.
      if constexpr (kBuild) out[name] = std::move(member);
      if (!next('}', closed)) return false;
    }
    return true;
  }

  bool array(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    if constexpr (kBuild) out = Json::array();
    for (bool closed = opened(']'); !closed;) {
      Json element;
      if (!value(element, depth)) return false;
      if constexpr (kBuild) out.push_back(std::move(element));
      if (!next(']', closed)) return false;
    }
    return true;
  }

 protected:
  // At a container's opening bracket: past it and the space after it, and past `close` too when it follows
  // (true: the container is empty).
  bool opened(char close) {
    ++at_;
    skipSpace();
    const bool closed = at_ != end_ && *at_ == close;
    if (closed) ++at_;
    return closed;
  }

  // After a member's name: the colon, with the space around it.
  bool colon() {
    skipSpace();
    if (at_ == end_ || *at_ != ':') return false;
    ++at_;
    skipSpace();
    return true;
  }

  // After a member or element: its container's end (`closed`), or a comma and the space after it.
  bool next(char close, bool& closed) {
    skipSpace();
    if (at_ == end_ || (*at_ != close && *at_ != ',')) return false;
    closed = *at_++ == close;
    skipSpace();
    return true;
  }

  static int hexDigit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
  }

  // A \u escape outside the surrogates, as UTF-8; surrogates (paired or not) are left to nlohmann.
  bool unicodeEscape(std::string& text) {
    if (end_ - at_ < 4) return false;
    unsigned code = 0;
    for (int index = 0; index < 4; ++index) {
      const int digit = hexDigit(*at_++);
      if (digit < 0) return false;
      code = code << 4 | static_cast<unsigned>(digit);
    }
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    if constexpr (kBuild) {
      if (code < 0x80) {
        text += static_cast<char>(code);
      } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    return true;
  }

  bool string(std::string& text) {
    if constexpr (kBuild) text.clear();
    return appendString(text);
  }

  // Reads a string as string() does, its text appended to `text`.
  bool appendString(std::string& text) {
    ++at_;
    for (;;) {
      // The run of plain characters up to the next quote, backslash, control character or non-ASCII byte.
      const char* run = at_;
      at_ = json_text::skipPlain(at_, end_);
      if constexpr (kBuild) text.append(run, at_);
      if (at_ == end_) return false;
      const auto byte = static_cast<unsigned char>(*at_);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20) return false;
      if (byte >= 0x80) {
        const std::size_t length = json_text::utf8Sequence(at_, end_);
        if (length == 0) return false;
        if constexpr (kBuild) text.append(at_, length);
        at_ += length;
        continue;
      }
      ++at_;  // the backslash
      if (at_ == end_) return false;
      char escaped = 0;
      switch (*at_++) {
        case '"':
          escaped = '"';
          break;
        case '\\':
          escaped = '\\';
          break;
        case '/':
          escaped = '/';
          break;
        case 'b':
          escaped = '\b';
          break;
        case 'f':
          escaped = '\f';
          break;
        case 'n':
          escaped = '\n';
          break;
        case 'r':
          escaped = '\r';
          break;
        case 't':
          escaped = '\t';
          break;
        case 'u':
          if (!unicodeEscape(text)) return false;
          continue;
        default:
          return false;
      }
      if constexpr (kBuild) text += escaped;
    }
  }

  static bool isDigit(char character) { return character >= '0' && character <= '9'; }

  // nlohmann's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?. Integers are read as it reads them
  // (unsigned when not negative, signed otherwise); one beyond 64 bits, which it reads as floating point, is
  // left to it, as is a floating-point number outside what from_chars reads exactly.
  bool number(Json& out) {
    const char* const first = at_;
    if (at_ != end_ && *at_ == '-') ++at_;
    if (at_ == end_ || !isDigit(*at_)) return false;
    if (*at_++ != '0') {
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    bool integer = true;
    if (at_ != end_ && *at_ == '.') {
      integer = false;
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      integer = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (integer && *first == '-') {
      int64_t signedValue = 0;
      if (std::from_chars(first, at_, signedValue).ec != std::errc()) return false;
      if constexpr (kBuild) out = signedValue;
      return true;
    }
    if (integer) {
      uint64_t unsignedValue = 0;
      if (std::from_chars(first, at_, unsignedValue).ec != std::errc()) return false;
      if constexpr (kBuild) out = unsignedValue;
      return true;
    }
    double floating = 0;
    const std::from_chars_result read = std::from_chars(first, at_, floating);
    if (read.ec != std::errc() || read.ptr != at_ || !std::isfinite(floating)) return false;
    // A result of zero from digits that are not all zero is an underflow, whose rounding is left to
    // nlohmann's strtod.
    if (floating == 0) {
      for (const char* digit = first; digit != at_ && *digit != 'e' && *digit != 'E'; ++digit) {
        if (*digit >= '1' && *digit <= '9') return false;
      }
    }
    if constexpr (kBuild) out = floating;
    return true;
  }

  const char* at_;
  const char* end_;
};

// Reads a text as Reader does, into a tape instead of nlohmann values.
class TapeReader : Reader<nlohmann::json, true> {
 public:
  TapeReader(std::string_view text, std::vector<JsonTape::Token>& tokens, std::string& strings)
      : Reader(text), tokens_(tokens), strings_(strings) {}

  bool whole() {
    skipSpace();
    if (!value(0)) return false;
    skipSpace();
    return at_ == end_;
  }

 private:
  using Token = JsonTape::Token;

  std::size_t add(Token::Kind kind) {
    tokens_.push_back({kind, 0, 0, 0, 0, {}});
    return tokens_.size() - 1;
  }

  bool text(Token::Kind kind) {
    const std::size_t offset = strings_.size();
    if (!appendString(strings_)) return false;
    const std::size_t at = add(kind);
    tokens_[at].offset = static_cast<uint32_t>(offset);
    tokens_[at].length = static_cast<uint32_t>(strings_.size() - offset);
    tokens_[at].end = static_cast<uint32_t>(at + 1);
    return true;
  }

  bool value(int depth) {
    if (at_ == end_) return false;
    if (*at_ == '"') return text(Token::kString);
    if (*at_ != '{' && *at_ != '[') {
      const std::size_t at = add(Token::kScalar);
      tokens_[at].end = static_cast<uint32_t>(at + 1);
      switch (*at_) {
        case 't':
          tokens_[at].scalar = true;
          return literal("true");
        case 'f':
          tokens_[at].scalar = false;
          return literal("false");
        case 'n':
          return literal("null");
        default:
          return number(tokens_[at].scalar);
      }
    }
    if (depth + 1 > kMaxDepth) return false;
    const bool object = *at_ == '{';
    const char close = object ? '}' : ']';
    const std::size_t at = add(object ? Token::kObject : Token::kArray);
    uint32_t count = 0;
    for (bool closed = opened(close); !closed;) {
      if (object && (at_ == end_ || *at_ != '"' || !text(Token::kString) || !colon())) return false;
      if (!value(depth + 1) || !next(close, closed)) return false;
      ++count;
    }
    tokens_[at].count = count;
    tokens_[at].end = static_cast<uint32_t>(tokens_.size());
    return true;
  }

  std::vector<Token>& tokens_;
  std::string& strings_;
};

}  // namespace

bool JsonTape::read(std::string_view text) {
  tokens_.clear();
  strings_.clear();
  if (text.size() <= UINT32_MAX / 2 && TapeReader(text, tokens_, strings_).whole()) return true;
  tokens_.clear();
  strings_.clear();
  return false;
}

template <class Json>
bool readJsonDirectly(std::string_view text, Json& out) {
  return Reader<Json, true>(text).whole(out);
}

template <class Json>
Json readJson(std::string_view text) {
  Json value;
  if (readJsonDirectly(text, value)) return value;
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
}

template <class Json>
Json readJsonOrDiscarded(std::string_view text) {
  Json value;
  if (readJsonDirectly(text, value)) return value;
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                     /*ignore_comments=*/false);
}

bool readJsonMembers(std::string_view text, std::vector<std::pair<std::string, nlohmann::json>>& members) {
  return Reader<nlohmann::json, true>(text).members(members);
}

bool acceptJson(std::string_view text) {
  nlohmann::json unused;
  if (Reader<nlohmann::json, false>(text).whole(unused)) return true;
  return nlohmann::json::accept(text.begin(), text.end(), /*ignore_comments=*/false);
}

template bool readJsonDirectly(std::string_view text, nlohmann::json& out);
template bool readJsonDirectly(std::string_view text, nlohmann::ordered_json& out);
template nlohmann::json readJson(std::string_view text);
template nlohmann::ordered_json readJson(std::string_view text);
template nlohmann::json readJsonOrDiscarded(std::string_view text);
template nlohmann::ordered_json readJsonOrDiscarded(std::string_view text);

}  // namespace kest

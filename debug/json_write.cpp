/*
 * Turns a JSON value into compact text by walking it recursively and appending every piece to one
 * shared string. Strings are scanned for runs that can be copied whole; integers are formatted
 * locally, and kinds without a case of their own go to dump(). A string that is not UTF-8 makes
 * each level return false at once, and the partial text is then dropped in favour of a full dump()
 * of the root.
 */
#include "debug/json_write.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "debug/json_text.h"

namespace kest {
namespace {

// `text` quoted and escaped as nlohmann escapes it; false, with `out` unspecified, when it is not UTF-8.
bool writeString(std::string_view text, std::string& out) {
  out += '"';
  const char* at = text.data();
  const char* const end = at + text.size();
  const char* plain = at;  // the start of the run of characters copied as they are
  for (;;) {
    at = json_text::skipPlain(at, end);
    if (at == end) break;
    const auto c = static_cast<unsigned char>(*at);
    // Only `at` moves past a valid sequence; `plain` stays, so non-ASCII text is copied with the
    // run around it.
    if (c >= 0x80) {
      const std::size_t length = json_text::utf8Sequence(at, end);
      if (length == 0) return false;
      at += length;
      continue;
    }
    // Flushes the run before its escape. For a, newline, b: "a" is appended here, then \n, and
    // `plain` restarts at b, which the append after the loop writes.
    out.append(plain, at);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        constexpr std::string_view kHex = "0123456789abcdef";
        out += "\\u00";
        out += kHex[c >> 4U];
        out += kHex[c & 0xFU];
      }
    }
    plain = ++at;
  }
  out.append(plain, at);
  out += '"';
  return true;
}

template <class Number>
void writeInteger(Number number, std::string& out) {
  // The longest values, such as -9223372036854775808, take 20 characters.
  char digits[24];
  const auto [last, error] = std::to_chars(digits, digits + sizeof digits, number);
  static_cast<void>(error);  // 24 characters hold every 64-bit integer
  out.append(digits, last);
}

template <class Json>
bool write(const Json& value, std::string& out) {
  using Type = nlohmann::detail::value_t;
  switch (value.type()) {
    case Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [name, member] : value.template get_ref<const typename Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        if (!writeString(name, out)) return false;
        out += ':';
        if (!write(member, out)) return false;
      }
      out += '}';
      return true;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value.template get_ref<const typename Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        if (!write(element, out)) return false;
      }
      out += ']';
      return true;
    }
    case Type::string:
      return writeString(value.template get_ref<const std::string&>(), out);
    case Type::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return true;
    case Type::null:
      out += "null";
      return true;
    case Type::number_integer:
      writeInteger(value.template get<int64_t>(), out);
      return true;
    // Kept apart from the signed case: a value above the int64_t maximum would come out negative
    // there.
    case Type::number_unsigned:
      writeInteger(value.template get<uint64_t>(), out);
      return true;
    default:
      out += value.dump();
      return true;  // floating-point numbers, binary values, a discarded value
  }
}

}  // namespace

template <class Json>
std::string writeJson(const Json& value) {
  std::string out;
  // A text that is not UTF-8: nlohmann's serializer throws its own error for it.
  return write(value, out) ? out : value.dump();
}

// The header only declares the template, so these two instantiations are what callers link
// against.
template std::string writeJson(const nlohmann::json& value);
template std::string writeJson(const nlohmann::ordered_json& value);

}  // namespace kest

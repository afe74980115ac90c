#include "debug/json_write.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kest {
namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 when none does: no overlong form, no
// surrogate, nothing beyond U+10FFFF, exactly what nlohmann's decoder accepts.
std::size_t sequenceLength(const unsigned char* at, const unsigned char* end) {
  const auto within = [&](std::size_t i, unsigned char least, unsigned char most) {
    return at + i < end && at[i] >= least && at[i] <= most;
  };
  constexpr unsigned char kLeast = 0x80;
  constexpr unsigned char kMost = 0xBF;
  const unsigned char lead = at[0];
  if (lead >= 0xC2 && lead <= 0xDF) return within(1, kLeast, kMost) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char least = lead == 0xE0 ? 0xA0 : kLeast;
    const unsigned char most = lead == 0xED ? 0x9F : kMost;
    return within(1, least, most) && within(2, kLeast, kMost) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char least = lead == 0xF0 ? 0x90 : kLeast;
    const unsigned char most = lead == 0xF4 ? 0x8F : kMost;
    return within(1, least, most) && within(2, kLeast, kMost) && within(3, kLeast, kMost) ? 4 : 0;
  }
  return 0;
}

// `text` quoted and escaped as nlohmann escapes it; false, with `out` unspecified, when it is not UTF-8.
bool writeString(std::string_view text, std::string& out) {
  out += '"';
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  const auto* plain = at;  // the start of the run of characters copied as they are
  while (at != end) {
    const unsigned char c = *at;
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++at;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = sequenceLength(at, end);
      if (length == 0) return false;
      at += length;
      continue;
    }
    out.append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(at - plain));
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
  out.append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(at - plain));
  out += '"';
  return true;
}

template <class Number>
void writeInteger(Number number, std::string& out) {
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

template std::string writeJson(const nlohmann::json& value);
template std::string writeJson(const nlohmann::ordered_json& value);

}  // namespace kest

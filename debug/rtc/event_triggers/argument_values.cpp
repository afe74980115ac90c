/*
 * Checks and converts JSON values for trigger arguments, keeps the memory they need, and words the
 * errors for values that do not fit. Texts and buffers go to the store, whose addresses stay put
 * so that callbacks can be given raw pointers. Failures go through the reader, which puts the
 * event and the current path before the message and throws std::invalid_argument.
 */
#include "debug/rtc/event_triggers/argument_values.h"

#include <optional>
#include <stdexcept>

#include "debug/closest_name.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kShownValueBytes = 64;  // of a rejected value, in an error message
constexpr uint64_t kHighestByte = 255;

// Appends `value` as JSON text until `text` holds kShownValueBytes. Written here rather than with dump,
// which recurses once per level: a value nested a million levels deep must not take the stack with it.
void appendShown(const nlohmann::json& value, std::string& text) {
  // Every array or object level adds at least its bracket, so nesting stops after 65 levels, when
  // the text holds 65 bytes.
  if (text.size() > kShownValueBytes) return;
  if (value.is_array() || value.is_object()) {
    text += value.is_array() ? '[' : '{';
    const char* separator = "";
    for (auto item = value.begin(); item != value.end() && text.size() <= kShownValueBytes; ++item) {
      text += separator;
      separator = ",";
      if (value.is_object()) {
        // The replace handler matters: by default dump throws its own exception on invalid UTF-8,
        // which would hide the error being reported.
        text +=
            nlohmann::json(item.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ":";
      }
      appendShown(*item, text);
    }
    text += value.is_array() ? ']' : '}';
  } else {
    text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

std::string shown(const nlohmann::json& value) {
  std::string text;
  appendShown(value, text);
  // The text may run past the limit, which is how a cut is noticed: 64 bytes are shown whole, 65
  // become 64 and the dots.
  if (text.size() > kShownValueBytes) text = text.substr(0, kShownValueBytes) + "...";
  return text;
}

}  // namespace

const char* ArgumentStore::keepText(std::string_view text) {
  // Strictly less, to leave room for the NUL: with 250 bytes used, a text of 5 fits and one of 6
  // goes to the list.
  if (text.size() < kInlineTextBytes - inlineUsed_) {
    char* kept = inlineTexts_.data() + inlineUsed_;
    text.copy(kept, text.size());
    kept[text.size()] = '\0';
    inlineUsed_ += text.size() + 1;
    return kept;
  }
  return texts_.emplace_front(text).c_str();
}

ByteBuffer& ArgumentStore::keepBuffer(ByteBuffer buffer) { return buffers_.emplace_front(std::move(buffer)); }

// The shared pointer remembers how to destroy Held although its type is void, so the last owner
// frees everything.
std::shared_ptr<void> ArgumentStore::takeHeld() {
  struct Held {
    std::forward_list<ByteBuffer> buffers;
    std::vector<std::shared_ptr<void>> arrays;
    std::forward_list<std::string> texts;
  };
  return std::make_shared<Held>(Held{std::move(buffers_), std::move(arrays_), std::move(texts_)});
}

std::optional<std::size_t> ArgumentStore::heldTextLength(const char* text) const {
  for (const std::string& held : texts_) {
    // Compares addresses, not contents, so an equal text kept inline is not found.
    if (held.c_str() == text) return held.size();
  }
  return std::nullopt;
}

void ArgumentReader::fail(std::string_view expected, const nlohmann::json& got) const {
  failWith("expected " + std::string(expected) + ", got " + shown(got));
}

void ArgumentReader::failUnknown(std::string_view name, const std::vector<std::string_view>& known) const {
  std::string message = std::string(event_) + ": ";
  if (!path_.empty()) message += path_ + ": ";
  message += "unknown member \"" + std::string(name) + "\"";
  if (const std::optional<std::string> close = kest::closestName(known, name)) {
    message += " (did you mean \"" + *close + "\"?)";
  }
  message += "; ";
  if (known.empty()) {
    message += "there are none";
  } else {
    message += "the members are";
    const char* separator = " ";
    for (std::string_view one : known) {
      message.append(separator).append(one);
      separator = ", ";
    }
  }
  throw std::invalid_argument(message);
}

void ArgumentReader::failWith(std::string_view message) const {
  std::string text = std::string(event_) + ": ";
  if (!path_.empty()) text += path_ + ": ";
  throw std::invalid_argument(text.append(message));
}

bool integerFits(const nlohmann::json& value, int64_t lowest, uint64_t highest) {
  // Tested first because is_number_integer is true for unsigned values too, and one above the
  // int64_t range would not survive the signed read. The lower bound is skipped, as callers pass
  // zero or less.
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= highest;
  if (value.is_number_integer()) {
    const auto integer = value.get<int64_t>();
    // A negative number must not reach the cast, where -1 would become the largest uint64_t and be
    // refused.
    return integer >= lowest && (integer < 0 || static_cast<uint64_t>(integer) <= highest);
  }
  return false;
}

// The value must already be known to be a string; the returned reference points into it.
const std::string& textFrom(const nlohmann::json& value, const ArgumentReader& reader) {
  const std::string& text = value.get_ref<const std::string&>();
  if (text.find('\0') != std::string::npos) reader.fail("a text with no NUL byte", value);
  return text;
}

ChosenBytes bytesFrom(const nlohmann::json& value, const ArgumentReader& reader) {
  constexpr const char* kExpected = "a string or an array of byte values 0..255";
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // One byte more, zero, so that a reader that takes the bytes for a text stops inside the buffer.
    ByteBuffer bytes(text.size() + 1, 0);
    text.copy(reinterpret_cast<char*>(bytes.get()), text.size());
    return {std::move(bytes), text.size()};
  }
  if (!value.is_array()) reader.fail(kExpected, value);
  ByteBuffer bytes(value.size() + 1, 0);
  for (std::size_t i = 0; i < value.size(); ++i) {
    // An element out of range, such as 256, or a fraction refuses the whole array, and the message
    // shows that array.
    if (!integerFits(value[i], 0, kHighestByte)) reader.fail(kExpected, value);
    bytes.get()[i] = value[i].get<uint8_t>();
  }
  return {std::move(bytes), value.size()};
}

}  // namespace tevra::rtc

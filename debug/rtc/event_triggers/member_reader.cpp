#include "debug/rtc/event_triggers/member_reader.h"

#include <array>
#include <charconv>
#include <utility>

namespace tevra::rtc {

namespace {

constexpr std::size_t kMostFlatMembers = 8;  // more: the full parser reads them

// One member of a flat object: its name and its value's text, both as they stand (no escapes in either).
struct FlatMember {
  enum class Kind { kString, kSigned, kUnsigned, kTrue, kFalse, kNull };
  std::string_view name;
  Kind kind;
  std::string_view text;
  int64_t signedValue;
  uint64_t unsignedValue;
};

// Scans the commonest arguments text, an object whose members are all strings of printable ASCII without
// escapes, integers, booleans or null, straight into `members`. False for anything else, even well-formed
// JSON: the full parser reads that, and it alone decides what is malformed.
class FlatScanner {
 public:
  FlatScanner(const char* data, std::size_t length) : at_(data), end_(data + length) {}

  bool scan(std::array<FlatMember, kMostFlatMembers>& members, std::size_t& count) {
    count = 0;
    if (!expect('{')) return false;
    skipSpace();
    if (at_ < end_ && *at_ == '}') return finish();
    for (;;) {
      if (count == members.size()) return false;
      FlatMember& member = members[count++];
      skipSpace();
      if (!string(member.name) || !expect(':') || !value(member)) return false;
      skipSpace();
      if (at_ < end_ && *at_ == ',') {
        ++at_;
        continue;
      }
      return expect('}') && finish();
    }
  }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void skipSpace() {
    while (at_ < end_ && isSpace(*at_)) ++at_;
  }
  bool expect(char c) {
    skipSpace();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool finish() {
    skipSpace();
    return at_ == end_;
  }
  bool string(std::string_view& text) {
    if (at_ == end_ || *at_ != '"') return false;
    const char* begin = ++at_;
    constexpr char kFirstPrintable = ' ';
    constexpr char kLastPrintable = '~';
    while (at_ < end_ && *at_ != '"') {
      if (*at_ < kFirstPrintable || *at_ > kLastPrintable || *at_ == '\\') return false;
      ++at_;
    }
    if (at_ == end_) return false;
    text = std::string_view(begin, static_cast<std::size_t>(at_ - begin));
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }
  bool value(FlatMember& member) {
    skipSpace();
    if (at_ == end_) return false;
    switch (*at_) {
      case '"':
        member.kind = FlatMember::Kind::kString;
        return string(member.text);
      case 't':
        member.kind = FlatMember::Kind::kTrue;
        return literal("true");
      case 'f':
        member.kind = FlatMember::Kind::kFalse;
        return literal("false");
      case 'n':
        member.kind = FlatMember::Kind::kNull;
        return literal("null");
      default:
        return integer(member);
    }
  }
  // -?(0|[1-9][0-9]*) with no fraction or exponent, within 64 bits: non-negative unsigned, negative signed,
  // as the full parser reads them (beyond 64 bits it reads a floating-point number).
  bool integer(FlatMember& member) {
    const char* begin = at_;
    if (*at_ == '-') ++at_;
    if (at_ == end_ || !isDigit(*at_)) return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ < end_ && isDigit(*at_)) ++at_;
    }
    if (at_ < end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E' || isDigit(*at_))) return false;
    if (*begin == '-') {
      member.kind = FlatMember::Kind::kSigned;
      return std::from_chars(begin, at_, member.signedValue).ec == std::errc();
    }
    member.kind = FlatMember::Kind::kUnsigned;
    return std::from_chars(begin, at_, member.unsignedValue).ec == std::errc();
  }

  const char* at_;
  const char* end_;
};

nlohmann::json flatValue(const FlatMember& member) {
  switch (member.kind) {
    case FlatMember::Kind::kString:
      return std::string(member.text);
    case FlatMember::Kind::kSigned:
      return member.signedValue;
    case FlatMember::Kind::kUnsigned:
      return member.unsignedValue;
    case FlatMember::Kind::kTrue:
      return true;
    case FlatMember::Kind::kFalse:
      return false;
    case FlatMember::Kind::kNull:
      break;
  }
  return nullptr;
}

}  // namespace

void MemberReader::read(const char* data, uint64_t length, Take take, void* context) {
  if (data == nullptr) length = 0;
  std::array<FlatMember, kMostFlatMembers>
      members;  // NOLINT(cppcoreguidelines-pro-type-member-init): scanned into
  std::size_t count = 0;
  if (FlatScanner(data, length).scan(members, count)) {
    for (std::size_t i = 0; i < count; ++i) take(context, members[i].name, flatValue(members[i]));
    return;
  }
  MemberReader reader(take, context);
  nlohmann::json::sax_parse(data, data + length, &reader, nlohmann::json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
}

bool MemberReader::value(nlohmann::json&& value) {
  if (!inObject_) throw Refused{};
  if (open_.empty()) {
    take_(context_, member_, value);
    return true;
  }
  nlohmann::json& container = *open_.back();
  if (container.is_object()) {
    container[key_] = std::move(value);
  } else {
    container.push_back(std::move(value));
  }
  return true;
}

bool MemberReader::open(nlohmann::json&& container) {
  if (!inObject_) throw Refused{};
  if (open_.empty()) {
    building_ = std::move(container);
    open_.push_back(&building_);
    return true;
  }
  nlohmann::json& parent = *open_.back();
  // A child is added to the innermost container only, so pointers to the containers still open stay valid.
  nlohmann::json& child = parent.is_object() ? (parent[key_] = std::move(container))
                                             : (parent.push_back(std::move(container)), parent.back());
  open_.push_back(&child);
  return true;
}

bool MemberReader::close() {
  open_.pop_back();
  if (open_.empty()) take_(context_, member_, building_);
  return true;
}

bool MemberReader::null() { return value(nullptr); }
bool MemberReader::boolean(bool value) { return this->value(value); }
bool MemberReader::number_integer(int64_t value) { return this->value(value); }
bool MemberReader::number_unsigned(uint64_t value) { return this->value(value); }
bool MemberReader::number_float(double value, const std::string&) { return this->value(value); }
bool MemberReader::string(std::string& value) { return this->value(std::move(value)); }
bool MemberReader::binary(nlohmann::json::binary_t&) { throw Refused{}; }

bool MemberReader::start_object(std::size_t) {
  if (!inObject_) {
    inObject_ = true;
    return true;
  }
  return open(nlohmann::json::object());
}

bool MemberReader::key(std::string& name) {
  if (open_.empty()) {
    member_ = std::move(name);
  } else {
    key_ = std::move(name);
  }
  return true;
}

bool MemberReader::end_object() {
  if (open_.empty()) return true;  // the top-level object
  return close();
}

bool MemberReader::start_array(std::size_t) { return open(nlohmann::json::array()); }
bool MemberReader::end_array() { return close(); }

bool MemberReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
  throw Refused{};
}

}  // namespace tevra::rtc

/*
 * Turns parser events into calls of `take` for the top-level members. Scalars go through value()
 * and containers through open(); both attach to the innermost container in open_, or stand for the
 * member itself when open_ is empty. close() hands a compound member over when its outermost
 * container ends.
 */
#include "debug/rtc/event_triggers/member_reader.h"

#include <utility>

#include "debug/json_read.h"

namespace tevra::rtc {

void MemberReader::read(const char* data, uint64_t length, Take take, void* context) {
  if (data == nullptr) length = 0;
  // Read whole before any member is taken; what the library's reader leaves, the full parser reads.
  std::vector<std::pair<std::string, nlohmann::json>> members;
  if (kest::readJsonMembers(std::string_view(data == nullptr ? "" : data, length), members)) {
    for (const auto& [name, value] : members) take(context, name, value);
    return;
  }
  // Nothing has been taken at this point, so parsing again from the start hands no member over
  // twice.
  MemberReader reader(take, context);
  // The result needs no check: the handlers return true or throw, and a syntax error throws from
  // parse_error().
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
    // A repeated key in a nested object replaces the earlier value, while a repeated top-level
    // member reaches `take` each time.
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
  // For {"a":{"b":[1]}}, the ] leaves the outer object open; the } after it empties open_ and
  // delivers {"b":[1]} as a.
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
  // The outermost object is never pushed on open_, which is why an empty open_ means top level.
  if (!inObject_) {
    inObject_ = true;
    return true;
  }
  return open(nlohmann::json::object());
}

bool MemberReader::key(std::string& name) {
  // One key_ serves all depths: the value or container after a key uses it at once, before a
  // nested key can replace it.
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

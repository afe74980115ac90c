// Reads a JSON object member by member straight from its text, with no value of the whole text built: the
// library's own reader (json_read.h) reads the members first and hands them over in order; a text it leaves
// goes through nlohmann's SAX parser, which hands a scalar member over as it is met, an object or array
// member once it is complete. The fast way to take a test's arguments; anything amiss (a malformed text, a
// top level that is no object, a refusal by `take`) ends the reading with MemberReader::Refused, and the
// caller reads the text the thorough way, which names the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tevra::rtc {

class MemberReader {
 public:
  struct Refused {};  // not a std::exception: only the caller that started the reading catches it

  // `take(context, name, value)` receives each member; it may throw.
  using Take = void (*)(void* context, std::string_view name, const nlohmann::json& value);

  // Reads the `length` bytes at `data` (a null `data` is the empty text).
  static void read(const char* data, uint64_t length, Take take, void* context);

  // The reading's events, as the JSON parser reports them.
  bool null();
  bool boolean(bool value);
  bool number_integer(int64_t value);
  bool number_unsigned(uint64_t value);
  bool number_float(double value, const std::string& text);
  bool string(std::string& value);
  bool binary(nlohmann::json::binary_t& value);
  bool start_object(std::size_t elements);
  bool key(std::string& name);
  bool end_object();
  bool start_array(std::size_t elements);
  bool end_array();
  [[noreturn]] bool parse_error(std::size_t position, const std::string& token,
                                const nlohmann::detail::exception& error);

 private:
  MemberReader(Take take, void* context) : take_(take), context_(context) {}

  bool value(nlohmann::json&& value);
  bool open(nlohmann::json&& container);
  bool close();

  Take take_;
  void* context_;
  std::string member_;                 // the top-level member being read
  std::string key_;                    // the last key met below the top level
  nlohmann::json building_;            // the compound member being read
  std::vector<nlohmann::json*> open_;  // its containers still open, innermost last
  bool inObject_ = false;              // the top-level object has begun
};

}  // namespace tevra::rtc

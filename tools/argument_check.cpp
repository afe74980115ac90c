#include "tools/argument_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "tools/event_catalog.h"
#include "tools/tool_output.h"

namespace kest::tool {
namespace {

constexpr std::size_t kShownValueBytes = 64;  // of a refused value
constexpr uint64_t kHighestByte = 255;
constexpr int kBitsPerByte = 8;

std::string shown(const Json& value) {
  std::string text = jsonText(value);
  if (text.size() > kShownValueBytes) text = text.substr(0, kShownValueBytes) + "...";
  return text;
}

// An integer type's range from its description's name ("int32", "uint8"); nothing for other names.
struct IntegerRange {
  int64_t lowest;
  uint64_t highest;
};
std::optional<IntegerRange> integerRange(const std::string& type) {
  const bool isUnsigned = type.rfind("uint", 0) == 0;
  const std::string bits = type.substr(isUnsigned ? 4 : 3);
  if (!isUnsigned && type.rfind("int", 0) != 0) return std::nullopt;
  for (const int width : {8, 16, 32, 64}) {
    if (bits != std::to_string(width)) continue;
    if (isUnsigned) {
      return IntegerRange{0, width == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << width) - 1};
    }
    const uint64_t highest = (uint64_t{1} << (width - 1)) - 1;
    return IntegerRange{-static_cast<int64_t>(highest) - 1, highest};
  }
  return std::nullopt;
}

bool integerFits(const Json& value, const IntegerRange& range) {
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= range.highest;
  if (!value.is_number_integer()) return false;
  const auto integer = value.get<int64_t>();
  return integer >= range.lowest && (integer < 0 || static_cast<uint64_t>(integer) <= range.highest);
}

bool isByte(const Json& value) { return integerFits(value, IntegerRange{0, kHighestByte}); }

std::vector<std::string> namesOf(const Json& described) {
  std::vector<std::string> names;
  for (const Json& one : described) names.push_back(one.at("name").get<std::string>());
  return names;
}

const Json* describedNamed(const Json& described, const std::string& name) {
  for (const Json& one : described) {
    if (one.at("name") == name) return &one;
  }
  return nullptr;
}

class Checker {
 public:
  explicit Checker(std::string_view event) : event_(event) {}

  std::vector<std::string> take() { return std::move(mistakes_); }

  void parameters(const Json& described, const Json& arguments) {
    if (!arguments.is_object()) return fail("", "an object of the event's parameters", arguments);
    for (const auto& [name, chosen] : arguments.items()) {
      const Json* parameter = describedNamed(described, name);
      if (parameter == nullptr) {
        unknown("", name, namesOf(described));
      } else if (!parameter->value("settable", true)) {
        failWith(name, "is made by the trigger and cannot be chosen");
      } else if (!isSecondName(described, name)) {
        value(name, *parameter, chosen);
      }
    }
    // A count or a length follows its array or buffer; naming it too is allowed when it agrees.
    for (const Json& parameter : described) {
      const char* key = parameter.contains("countName") ? "countName" : "lengthName";
      if (!parameter.contains(key)) continue;
      const std::string second = parameter.at(key).get<std::string>();
      const Json* counted = describedNamed(described, second);
      if (!arguments.contains(second) || counted == nullptr) continue;
      const std::string name = parameter.at("name").get<std::string>();
      agrees(second, *counted, arguments.at(second), "the length of " + name,
             lengthOf(arguments, name, *counted));
    }
  }

 private:
  // The length of the array or buffer `name` that `chosen` gives, or else the fixed one its count holds.
  static std::size_t lengthOf(const Json& chosen, const std::string& name, const Json& counted) {
    const auto found = chosen.find(name);
    if (found != chosen.end() && found->is_array()) return found->size();
    if (found != chosen.end() && found->is_string()) return found->get_ref<const std::string&>().size();
    const Json fixed = counted.value("value", Json());
    return fixed.is_number_unsigned() ? fixed.get<std::size_t>() : 0;
  }

  static bool isSecondName(const Json& described, const std::string& name) {
    for (const Json& one : described) {
      if (one.value("countName", Json()) == name || one.value("lengthName", Json()) == name) return true;
    }
    return false;
  }

  void agrees(const std::string& path, const Json& counted, const Json& chosen, const std::string& what,
              std::size_t length) {
    if (!scalar(path, counted.at("type").get<std::string>(), counted, chosen)) return;
    const bool agrees = chosen.is_number_unsigned()
                            ? chosen.get<uint64_t>() == length
                            : chosen.is_number_integer() && chosen.get<int64_t>() >= 0 &&
                                  static_cast<uint64_t>(chosen.get<int64_t>()) == length;
    if (!agrees) fail(path, what + ", " + std::to_string(length), chosen);
  }

  // One parameter's or field's value, at `path`.
  void value(const std::string& path, const Json& described, const Json& chosen) {
    if (described.value("optional", false) && chosen.is_null()) return;
    const std::string type = described.at("type").get<std::string>();
    if (type == "array") {
      array(path, described, chosen);
    } else if (type == "buffer") {
      const bool bytes =
          chosen.is_string() || (chosen.is_array() && std::all_of(chosen.begin(), chosen.end(), isByte));
      if (!bytes) fail(path, "a string or an array of byte values 0..255", chosen);
    } else if (described.contains("fields")) {
      record(path, type, described.at("fields"), chosen);
    } else {
      scalar(path, type, described, chosen);
    }
  }

  void array(const std::string& path, const Json& described, const Json& chosen) {
    const std::string element = described.value("element", Json("")).get<std::string>();
    if (described.contains("count")) {
      // A record's array of fixed length.
      const std::size_t count = described.at("count").get<std::size_t>();
      if (!chosen.is_array() || chosen.size() != count) {
        return fail(path, "an array of " + std::to_string(count) + " values", chosen);
      }
      for (std::size_t i = 0; i < count; ++i) scalar(indexed(path, i), element, Json::object(), chosen[i]);
      return;
    }
    // A parameter's array describes each fixed element; a record's, the fields of one.
    const Json* fields = described.contains("fields") ? &described.at("fields") : nullptr;
    const Json& fixed = described.value("value", Json::array());
    if (fields == nullptr && fixed.is_array() && !fixed.empty()) fields = &fixed.at(0);
    if (!chosen.is_array()) {
      return fail(path, described.contains("fields") ? "an array of records" : "an array of " + element,
                  chosen);
    }
    if (fields == nullptr) return;
    for (std::size_t i = 0; i < chosen.size(); ++i) record(indexed(path, i), element, *fields, chosen[i]);
  }

  void record(const std::string& path, const std::string& type, const Json& fields, const Json& chosen) {
    if (!chosen.is_object()) return fail(path, "an object (" + type + ")", chosen);
    for (const auto& [name, value] : chosen.items()) {
      const Json* field = describedNamed(fields, name);
      const std::string at = path + "." + name;
      if (field == nullptr) {
        unknown(path, name, namesOf(fields));
      } else if (!field->value("settable", true)) {
        failWith(at, "is set by the trigger and cannot be chosen");
      } else if (!isSecondName(fields, name)) {
        this->value(at, *field, value);
      }
    }
    for (const Json& field : fields) {
      if (!field.contains("countName")) continue;
      const std::string second = field.at("countName").get<std::string>();
      const Json* counted = describedNamed(fields, second);
      if (!chosen.contains(second) || counted == nullptr) continue;
      agrees(path + "." + second, *counted, chosen.at(second), "the length of its array",
             lengthOf(chosen, field.at("name").get<std::string>(), *counted));
    }
  }

  // False when the value is refused.
  bool scalar(const std::string& path, const std::string& type, const Json& described, const Json& chosen) {
    const std::optional<std::string> expected = scalarRefusal(type, described, chosen);
    if (expected) fail(path, *expected, chosen);
    return !expected;
  }

  // What a value of `type` must be, when `chosen` is not one.
  static std::optional<std::string> scalarRefusal(const std::string& type, const Json& described,
                                                  const Json& chosen) {
    if (type == "bool") {
      if (!chosen.is_boolean()) return "true or false";
    } else if (type == "float" || type == "double") {
      if (!chosen.is_number()) return "a number";
      const double highest =
          type == "float" ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
      if (std::fabs(chosen.get<double>()) > highest) return "a number within the range of " + type;
    } else if (type == "text") {
      if (described.contains("capacity")) {
        // A character array: a string that fits with its terminator.
        const std::size_t most = described.at("capacity").get<std::size_t>() - 1;
        if (!chosen.is_string() || chosen.get_ref<const std::string&>().size() > most) {
          return "a string of at most " + std::to_string(most) + " bytes";
        }
      } else if (chosen.is_null()) {
        return std::nullopt;
      } else if (!chosen.is_string()) {
        return "a string or null";
      }
      if (chosen.get_ref<const std::string&>().find('\0') != std::string::npos)
        return "a text with no NUL byte";
    } else if (const std::optional<IntegerRange> range = integerRange(type)) {
      if (!integerFits(chosen, *range)) {
        return "an integer in " + std::to_string(range->lowest) + ".." + std::to_string(range->highest);
      }
    }
    return std::nullopt;
  }

  static std::string indexed(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
  }

  void unknown(const std::string& path, const std::string& name, const std::vector<std::string>& known) {
    std::string message = "unknown member \"" + name + "\"";
    if (const auto close = closestName(known, name)) message += " (did you mean \"" + *close + "\"?)";
    message += known.empty() ? "; there are none" : "; the members are ";
    for (std::size_t i = 0; i < known.size(); ++i) message += (i == 0 ? "" : ", ") + known[i];
    failWith(path, message);
  }

  void fail(const std::string& path, const std::string& expected, const Json& got) {
    failWith(path, "expected " + expected + ", got " + shown(got));
  }

  void failWith(const std::string& path, const std::string& message) {
    mistakes_.push_back(std::string(event_) + ": " + (path.empty() ? "" : path + ": ") + message);
  }

  std::string_view event_;
  std::vector<std::string> mistakes_;
};

}  // namespace

std::vector<std::string> argumentMistakes(std::string_view event, const Json& description,
                                          const Json& arguments) {
  Checker checker(event);
  checker.parameters(description.at("parameters"), arguments);
  return checker.take();
}

}  // namespace kest::tool

#include "tools/distinct_arguments.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/tool_output.h"

namespace kest::tool {
namespace {

constexpr int64_t kFirstValue = 20;      // above every fixed value, so that a value left unchosen shows
constexpr int64_t kSmallTypeSpan = 100;  // values of 8-bit types stay within 20..119
constexpr double kFraction = 0.5;        // exact in float and double
constexpr std::size_t kArrayElements = 2;
constexpr std::size_t kBufferHeadBytes = 8;  // a forwarder reports a buffer's first bytes, at most these

// The fields of an array's element: described with the array, or as its fixed first element.
const Json& elementFields(const Json& described) {
  return described.contains("fields") ? described.at("fields") : described.at("value").at(0);
}

// Values in the order of the description, each from one counter.
class Generator {
 public:
  Json value(const Json& described) {
    const std::string type = described.at("type").get<std::string>();
    if (described.contains("fields") && type != "array") return record(described.at("fields"));
    if (type == "array" && described.contains("count")) {
      // An array inside a record, of fixed length.
      Json values = Json::array();
      for (std::size_t i = 0; i < described.at("count").get<std::size_t>(); ++i) {
        values.push_back(scalar(described.at("element").get<std::string>(), Json()));
      }
      return values;
    }
    if (type == "array") {
      Json elements = Json::array();
      for (std::size_t i = 0; i < kArrayElements; ++i) elements.push_back(record(elementFields(described)));
      return elements;
    }
    if (type == "buffer") return "b" + std::to_string(next());
    return scalar(type, described.value("value", Json()));
  }

  // Every settable field; a count field follows its array and is not chosen.
  Json record(const Json& fields) {
    Json chosen = Json::object();
    for (const Json& field : fields) {
      if (field.value("settable", true)) chosen[field.at("name").get<std::string>()] = value(field);
    }
    for (const Json& field : fields) {
      if (field.at("type") == "array" && field.contains("countName")) {
        chosen.erase(field.at("countName").get<std::string>());
      }
    }
    return chosen;
  }

 private:
  Json scalar(const std::string& type, const Json& fixed) {
    const int64_t counter = next();
    if (type == "bool") return !(fixed.is_boolean() && fixed.get<bool>());
    if (type == "float" || type == "double") return static_cast<double>(counter) + kFraction;
    if (type == "text") return "t" + std::to_string(counter);
    if (type == "int8" || type == "uint8") return kFirstValue + counter % kSmallTypeSpan;
    return counter;
  }

  int64_t next() { return kFirstValue + counter_++; }

  int64_t counter_ = 0;
};

Json forwardedRecord(const Json& fields, Json& chosen);

// What a forwarder reports for one chosen value: a buffer as its length and first bytes, records and arrays
// of records likewise inside, anything else as chosen (moved out of `chosen`).
Json forwardedValue(const Json& described, Json& chosen) {
  const std::string& type = described.at("type").get_ref<const std::string&>();
  if (described.contains("fields") && type != "array") return forwardedRecord(described.at("fields"), chosen);
  if (type == "array" && !described.contains("count")) {
    Json elements = Json::array();
    for (Json& element : chosen) elements.push_back(forwardedRecord(elementFields(described), element));
    return elements;
  }
  if (type == "buffer") {
    std::vector<uint8_t> bytes;
    if (chosen.is_string()) {
      for (const char byte : chosen.get_ref<const std::string&>()) {
        bytes.push_back(static_cast<uint8_t>(byte));
      }
    } else {
      for (const Json& byte : chosen) bytes.push_back(byte.get<uint8_t>());
    }
    Json head = Json::array();
    for (std::size_t i = 0; i < std::min(bytes.size(), kBufferHeadBytes); ++i) head.push_back(bytes[i]);
    return {{"length", bytes.size()}, {"head", std::move(head)}};
  }
  return std::move(chosen);
}

// A record's chosen fields as reported, with the counts of its arrays.
Json forwardedRecord(const Json& fields, Json& chosen) {
  Json reported = Json::object();
  std::vector<std::pair<std::string, std::size_t>> counts;  // taken before the arrays are moved out
  for (const Json& field : fields) {
    const std::string& name = field.at("name").get_ref<const std::string&>();
    if (field.at("type") == "array" && field.contains("countName")) {
      counts.emplace_back(field.at("countName").get<std::string>(),
                          chosen.contains(name) ? chosen.at(name).size() : 0);
    }
    if (chosen.contains(name)) reported[name] = forwardedValue(field, chosen.at(name));
  }
  for (auto& [count, size] : counts) reported[count] = size;
  return reported;
}

}  // namespace

DistinctArguments distinctArguments(const Json& description) {
  Generator generator;
  Json arguments = Json::object();
  const Json& parameters = description.at("parameters");
  for (const Json& parameter : parameters) {
    if (parameter.value("settable", true)) {
      arguments[parameter.at("name").get<std::string>()] = generator.value(parameter);
    }
  }
  for (const Json& parameter : parameters) {
    for (const char* follower : {"countName", "lengthName"}) {
      if (parameter.contains(follower)) arguments.erase(parameter.at(follower).get<std::string>());
    }
  }
  Json expected = forwardedArguments(description, arguments);
  return {std::move(arguments), std::move(expected)};
}

Json forwardedArguments(const Json& description, Json arguments) {
  Json expected = Json::object();
  const Json& parameters = description.at("parameters");
  for (const Json& parameter : parameters) {
    const std::string& name = parameter.at("name").get_ref<const std::string&>();
    if (arguments.contains(name)) expected[name] = forwardedValue(parameter, arguments.at(name));
  }
  // Counts and lengths follow their arrays and buffers.
  for (const Json& parameter : parameters) {
    const std::string& type = parameter.at("type").get_ref<const std::string&>();
    const char* secondName = type == "array" ? "countName" : type == "buffer" ? "lengthName" : nullptr;
    const std::string& name = parameter.at("name").get_ref<const std::string&>();
    if (secondName == nullptr || !parameter.contains(secondName) || !expected.contains(name)) continue;
    const Json& reported = expected.at(name);
    expected[parameter.at(secondName).get<std::string>()] =
        type == "array" ? reported.size() : reported.at("length").get<std::size_t>();
  }
  return expected;
}

std::string firstDifference(const Json& expected, const Json& forwarded) {
  if (expected.is_object()) {
    if (!forwarded.is_object()) return "expected an object, got " + jsonText(forwarded);
    for (const auto& [name, value] : expected.items()) {
      if (!forwarded.contains(name)) return name + ": missing";
      const std::string difference = firstDifference(value, forwarded.at(name));
      if (!difference.empty())
        return name + (difference.front() == '[' || difference.front() == ':' ? "" : ".") + difference;
    }
    return {};
  }
  if (expected.is_array()) {
    if (!forwarded.is_array() || forwarded.size() != expected.size()) {
      return ": expected " + jsonText(expected) + ", got " + jsonText(forwarded);
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string difference = firstDifference(expected[i], forwarded[i]);
      if (!difference.empty()) return "[" + std::to_string(i) + "]" + difference;
    }
    return {};
  }
  if (expected == forwarded) return {};
  return ": expected " + jsonText(expected) + ", got " + jsonText(forwarded);
}

}  // namespace kest::tool

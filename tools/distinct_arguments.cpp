#include "tools/distinct_arguments.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "tools/tool_output.h"

namespace kest::tool {
namespace {

constexpr int64_t kFirstValue = 20;      // above every fixed value, so that a value left unchosen shows
constexpr int64_t kSmallTypeSpan = 100;  // values of 8-bit types stay within 20..119
constexpr double kFraction = 0.5;        // exact in float and double
constexpr std::size_t kArrayElements = 2;
constexpr std::size_t kBufferHeadBytes = 8;  // a forwarder reports a buffer's first bytes, at most these

class Generator {
 public:
  // The chosen value and what the forwarder reports for it, for one described parameter or field.
  void value(const Json& described, Json& chosen, Json& reported) {
    const std::string type = described.at("type").get<std::string>();
    if (described.contains("fields") && type != "array") {
      record(described.at("fields"), chosen, reported);
    } else if (type == "array" && described.contains("count")) {
      // An array inside a record, of fixed length.
      chosen = Json::array();
      for (std::size_t i = 0; i < described.at("count").get<std::size_t>(); ++i) {
        chosen.push_back(scalar(described.at("element").get<std::string>(), Json()));
      }
      reported = chosen;
    } else if (type == "array") {
      const Json& fields =
          described.contains("fields") ? described.at("fields") : described.at("value").at(0);
      chosen = Json::array();
      reported = Json::array();
      for (std::size_t i = 0; i < kArrayElements; ++i) {
        Json element;
        Json reportedElement;
        record(fields, element, reportedElement);
        chosen.push_back(std::move(element));
        reported.push_back(std::move(reportedElement));
      }
    } else if (type == "buffer") {
      const std::string bytes = "b" + std::to_string(next());
      chosen = bytes;
      Json head = Json::array();
      for (std::size_t i = 0; i < std::min(bytes.size(), kBufferHeadBytes); ++i) {
        head.push_back(static_cast<uint8_t>(bytes[i]));
      }
      reported = {{"length", bytes.size()}, {"head", std::move(head)}};
    } else {
      chosen = scalar(type, described.value("value", Json()));
      reported = chosen;
    }
  }

  // Every settable field of a record, from its described fields.
  void record(const Json& fields, Json& chosen, Json& reported) {
    chosen = Json::object();
    reported = Json::object();
    for (const Json& field : fields) {
      if (!field.value("settable", true)) continue;
      const std::string name = field.at("name").get<std::string>();
      value(field, chosen[name], reported[name]);
    }
    // A count field follows its array: it is reported, never chosen.
    for (const Json& field : fields) {
      if (field.at("type") == "array" && field.contains("countName")) {
        const std::string array = field.at("name").get<std::string>();
        const std::string count = field.at("countName").get<std::string>();
        chosen.erase(count);
        reported[count] = chosen.contains(array) ? chosen[array].size() : 0;
      }
    }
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

}  // namespace

DistinctArguments distinctArguments(const Json& description) {
  Generator generator;
  DistinctArguments distinct{Json::object(), Json::object()};
  const Json& parameters = description.at("parameters");
  for (const Json& parameter : parameters) {
    if (!parameter.value("settable", true)) continue;
    const std::string name = parameter.at("name").get<std::string>();
    generator.value(parameter, distinct.arguments[name], distinct.expected[name]);
  }
  // Counts and lengths follow their arrays and buffers.
  for (const Json& parameter : parameters) {
    const std::string type = parameter.at("type").get<std::string>();
    const char* secondName = type == "array" ? "countName" : type == "buffer" ? "lengthName" : nullptr;
    if (secondName == nullptr || !parameter.contains(secondName)) continue;
    const std::string second = parameter.at(secondName).get<std::string>();
    const Json& chosen = distinct.expected.at(parameter.at("name").get<std::string>());
    distinct.arguments.erase(second);
    distinct.expected[second] = type == "array" ? chosen.size() : chosen.at("length").get<std::size_t>();
  }
  return distinct;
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

#include "debug/rtc/event_triggers/random_arguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace tevra::rtc {
namespace {

using Json = nlohmann::json;

// splitmix64: small, fast, and the same numbers everywhere (the standard distributions are not).
class Draw {
 public:
  explicit Draw(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
  }
  // 0 .. n-1 (n > 0); the modulo's bias is far below what any test could see.
  uint64_t below(uint64_t n) { return next() % n; }
  bool oneIn(uint64_t n) { return below(n) == 0; }

 private:
  uint64_t state_;
};

// How often the expensive shapes come up, among the long texts and buffers and the larger arrays: 64 KiB,
// and exactly 64 records. Rare enough that a run fires tens of thousands of events a second, common enough
// that a few hundred events meet each.
constexpr uint64_t kLongestOneIn = 16;
constexpr uint64_t kMostElementsOneIn = 8;
constexpr std::size_t kFewElements = 8;
constexpr std::size_t kLongInArray = 300;
constexpr std::size_t kShortText = 16;
constexpr std::size_t kPieces = 40;
constexpr std::size_t kFewBytes = 16;
constexpr int kByteValues = 256;
constexpr std::size_t kLetters = 26;

constexpr std::array<std::string_view, 6> kMultiByte = {"é", "ß", "Ω", "中", "文", "🎉"};
constexpr std::array<std::string_view, 10> kAwkward = {"\"", "\\", "\n", "\t", "\r", "\x01", "\x1f", "\x7f",
                                                       "'", "/"};

class Generator {
 public:
  explicit Generator(uint64_t seed) : draw_(seed) {}

  Json value(const Json& described, bool inArray) {
    const std::string& type = described.at("type").get_ref<const std::string&>();
    if (described.contains("fields") && type != "array") return record(described.at("fields"), inArray);
    if (type == "array" && described.contains("count")) {
      // An array inside a record, of fixed length.
      Json values = Json::array();
      const Json element = {{"type", described.at("element")}};
      for (std::size_t i = 0; i < described.at("count").get<std::size_t>(); ++i) {
        values.push_back(value(element, true));
      }
      return values;
    }
    if (type == "array") {
      const Json& fields = described.contains("fields") ? described.at("fields") : described.at("value").at(0);
      Json elements = Json::array();
      const std::size_t count = elementCount();
      for (std::size_t i = 0; i < count; ++i) elements.push_back(record(fields, true));
      return elements;
    }
    if (type == "buffer") return bytes(inArray);
    if (type == "text") {
      const std::size_t most = described.contains("capacity") ? described.at("capacity").get<std::size_t>() - 1
                                                              : kLongestRandomBytes;
      return text(most, inArray);
    }
    if (type == "bool") return draw_.oneIn(2);
    if (type == "float") return floating<float>();
    if (type == "double") return floating<double>();
    return integer(type);
  }

  // Every settable field; an array's count follows the array and is not drawn.
  Json record(const Json& fields, bool inArray) {
    Json chosen = Json::object();
    for (const Json& field : fields) {
      if (field.value("settable", true)) chosen[field.at("name").get<std::string>()] = value(field, inArray);
    }
    for (const Json& field : fields) {
      if (field.contains("countName")) chosen.erase(field.at("countName").get<std::string>());
    }
    return chosen;
  }

 private:
  std::size_t elementCount() {
    switch (draw_.below(4)) {
      case 0: return 0;
      case 1: return 1;
      case 2: return 2 + draw_.below(kFewElements - 1);
      default: return draw_.oneIn(kMostElementsOneIn) ? kMostRandomElements : 2 + draw_.below(kMostRandomElements - 1);
    }
  }

  Json integer(const std::string& type) {
    const bool isSigned = type.rfind("int", 0) == 0;
    const int bits = std::stoi(type.substr(isSigned ? 3 : 4));
    if (isSigned) {
      const int64_t most = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (bits - 1)) - 1;
      const int64_t least = -most - 1;
      switch (draw_.below(6)) {
        case 0: return least;
        case 1: return most;
        case 2: return 0;
        case 3: return -1;
        case 4: return 1;
        default: {
          const uint64_t span = static_cast<uint64_t>(most) - static_cast<uint64_t>(least);  // 2^bits - 1
          const uint64_t offset = bits == 64 ? draw_.next() : draw_.below(span + 1);
          return static_cast<int64_t>(static_cast<uint64_t>(least) + offset);
        }
      }
    }
    const uint64_t most = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
    switch (draw_.below(4)) {
      case 0: return uint64_t{0};
      case 1: return most;
      case 2: return uint64_t{1};
      default: return draw_.next() & most;
    }
  }

  template <class T>
  Json floating() {
    using Limits = std::numeric_limits<T>;
    switch (draw_.below(9)) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return static_cast<double>(Limits::max());
      case 3: return static_cast<double>(Limits::lowest());
      case 4: return static_cast<double>(Limits::min());         // the smallest normal
      case 5: return static_cast<double>(Limits::denorm_min());  // the smallest of all
      case 6: return -static_cast<double>(ordinary<T>());
      default: return static_cast<double>(ordinary<T>());
    }
  }

  // A positive value of no particular size, exact in T.
  template <class T>
  T ordinary() {
    constexpr int kExponents = 40;
    const auto mantissa = static_cast<T>(1 + draw_.below(1U << 20U));
    const int exponent = static_cast<int>(draw_.below(2 * kExponents)) - kExponents;
    T scale = 1;
    for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= 2;
    return exponent < 0 ? mantissa / scale : mantissa * scale;
  }

  // At most `most` bytes, made of whole characters.
  Json text(std::size_t most, bool inArray) {
    std::string out;
    const auto append = [&](std::string_view piece) {
      if (out.size() + piece.size() > most) return false;
      out += piece;
      return true;
    };
    switch (draw_.below(5)) {
      case 0: break;  // empty
      case 1: {
        // Long: 64 KiB outside arrays (now and then), else up to a few hundred bytes.
        const std::size_t length = std::min(
            most, !inArray && draw_.oneIn(kLongestOneIn) ? kLongestRandomBytes : 1 + draw_.below(kLongInArray));
        out.resize(length);
        for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>('a' + i % kLetters);
        break;
      }
      case 2:
        for (std::size_t i = 0, n = 1 + draw_.below(kPieces); i < n; ++i) {
          if (!append(kMultiByte[draw_.below(kMultiByte.size())])) break;
        }
        break;
      case 3:
        for (std::size_t i = 0, n = 1 + draw_.below(kPieces); i < n; ++i) {
          if (!append(kAwkward[draw_.below(kAwkward.size())])) break;
        }
        break;
      default:
        for (std::size_t i = 0, n = std::min(most, 1 + draw_.below(kShortText)); i < n; ++i) {
          out += static_cast<char>(' ' + draw_.below('~' - ' ' + 1));
        }
        break;
    }
    return out;
  }

  // Short buffers as byte values, any of 0..255; long ones as a string of their bytes, which costs a reader
  // far less than as many numbers.
  Json bytes(bool inArray) {
    switch (draw_.below(3)) {
      case 0: return Json::array();
      case 1: {
        Json values = Json::array();
        for (std::size_t i = 0, n = 1 + draw_.below(kFewBytes); i < n; ++i) {
          values.push_back(static_cast<int>(draw_.below(kByteValues)));
        }
        return values;
      }
      default: {
        const std::size_t length =
            !inArray && draw_.oneIn(kLongestOneIn) ? kLongestRandomBytes : 1 + draw_.below(kLongInArray);
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i % kLetters);
        return text;
      }
    }
  }

  Draw draw_;
};

uint64_t mixed(uint64_t seed, uint64_t index) {
  Draw draw(seed ^ Draw(index).next());
  return draw.next();
}

struct DescribedEvent {
  std::string name;
  Json description;
};

const std::vector<DescribedEvent>& describedEvents() {
  static const std::vector<DescribedEvent> events = [] {
    std::vector<DescribedEvent> all;
    for (const TriggerFamilyEvents& family : listTriggerFamilies()) {
      for (std::string_view event : family.events) {
        if (std::optional<Json> description = describeTriggerEvent(event)) {
          all.push_back({std::string(event), std::move(*description)});
        }
      }
    }
    return all;
  }();
  return events;
}

}  // namespace

Json randomArguments(const Json& description, uint64_t seed) {
  Generator generator(seed);
  Json arguments = Json::object();
  const Json& parameters = description.at("parameters");
  for (const Json& parameter : parameters) {
    if (parameter.value("settable", true)) {
      arguments[parameter.at("name").get<std::string>()] = generator.value(parameter, false);
    }
  }
  // Counts and lengths follow their arrays and buffers.
  for (const Json& parameter : parameters) {
    for (const char* follower : {"countName", "lengthName"}) {
      if (parameter.contains(follower)) arguments.erase(parameter.at(follower).get<std::string>());
    }
  }
  return arguments;
}

std::optional<Json> randomEvent(uint64_t seed, uint64_t index, std::string_view prefix) {
  std::vector<const DescribedEvent*> chosen;
  for (const DescribedEvent& event : describedEvents()) {
    if (std::string_view(event.name).substr(0, prefix.size()) == prefix) chosen.push_back(&event);
  }
  if (chosen.empty()) return std::nullopt;
  const DescribedEvent& event = *chosen[index % chosen.size()];
  return Json{{"event", event.name}, {"args", randomArguments(event.description, mixed(seed, index))}};
}

}  // namespace tevra::rtc

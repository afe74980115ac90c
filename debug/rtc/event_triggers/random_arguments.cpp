#include "debug/rtc/event_triggers/random_arguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
constexpr std::array<std::string_view, 10> kAwkward = {"\"",   "\\",   "\n",   "\t", "\r",
                                                       "\x01", "\x1f", "\x7f", "'",  "/"};

// What one value of a description draws, read from the description once: the generator then draws from it
// without looking a name up.
struct Shape {
  enum class Kind : uint8_t {
    kRecord,
    kRecords,
    kValues,
    kBuffer,
    kText,
    kBool,
    kFloat,
    kDouble,
    kSigned,
    kUnsigned
  };
  struct Field;

  Kind kind = Kind::kRecord;
  int bits = 0;          // kSigned, kUnsigned
  std::size_t size = 0;  // kText: the most bytes; kValues: how many values
  // kRecord, and each element of kRecords: the settable fields, in description order.
  std::vector<Field> fields;
  std::vector<Shape> element;  // kValues: the one shape of every value
};

struct Shape::Field {
  std::string name;
  Shape shape;
  bool kept;  // false for a count or length: drawn with the others, then left out since it follows its array
};

std::vector<Shape::Field> fieldsOf(const Json& described, std::initializer_list<const char*> followerKeys);

Shape shapeOf(const Json& described) {
  const std::string& type = described.at("type").get_ref<const std::string&>();
  Shape shape;
  if (described.contains("fields") && type != "array") {
    shape.fields = fieldsOf(described.at("fields"), {"countName"});
  } else if (type == "array" && described.contains("count")) {
    // An array inside a record, of fixed length.
    shape.kind = Shape::Kind::kValues;
    shape.size = described.at("count").get<std::size_t>();
    shape.element.push_back(shapeOf(Json{{"type", described.at("element")}}));
  } else if (type == "array") {
    shape.kind = Shape::Kind::kRecords;
    shape.fields = fieldsOf(
        described.contains("fields") ? described.at("fields") : described.at("value").at(0), {"countName"});
  } else if (type == "buffer") {
    shape.kind = Shape::Kind::kBuffer;
  } else if (type == "text") {
    shape.kind = Shape::Kind::kText;
    shape.size = described.contains("capacity") ? described.at("capacity").get<std::size_t>() - 1
                                                : kLongestRandomBytes;
  } else if (type == "bool") {
    shape.kind = Shape::Kind::kBool;
  } else if (type == "float") {
    shape.kind = Shape::Kind::kFloat;
  } else if (type == "double") {
    shape.kind = Shape::Kind::kDouble;
  } else {
    const bool isSigned = type.rfind("int", 0) == 0;
    shape.kind = isSigned ? Shape::Kind::kSigned : Shape::Kind::kUnsigned;
    shape.bits = std::stoi(type.substr(isSigned ? 3 : 4));
  }
  return shape;
}

// The settable members of `described` (parameters or fields); those that another names under one of
// `followerKeys` (its count or length) are drawn but not kept.
std::vector<Shape::Field> fieldsOf(const Json& described, std::initializer_list<const char*> followerKeys) {
  std::vector<std::string> followers;
  for (const Json& member : described) {
    for (const char* key : followerKeys) {
      if (member.contains(key)) followers.push_back(member.at(key).get<std::string>());
    }
  }
  std::vector<Shape::Field> fields;
  for (const Json& member : described) {
    if (!member.value("settable", true)) continue;
    std::string name = member.at("name").get<std::string>();
    const bool kept = std::find(followers.begin(), followers.end(), name) == followers.end();
    fields.push_back({std::move(name), shapeOf(member), kept});
  }
  return fields;
}

class Generator {
 public:
  explicit Generator(uint64_t seed) : draw_(seed) {}

  Json value(const Shape& shape, bool inArray) {
    switch (shape.kind) {
      case Shape::Kind::kRecord:
        return record(shape.fields, inArray);
      case Shape::Kind::kValues: {
        Json values = Json::array();
        values.get_ref<Json::array_t&>().reserve(shape.size);
        for (std::size_t i = 0; i < shape.size; ++i) values.push_back(value(shape.element.front(), true));
        return values;
      }
      case Shape::Kind::kRecords: {
        Json elements = Json::array();
        const std::size_t count = elementCount();
        for (std::size_t i = 0; i < count; ++i) elements.push_back(record(shape.fields, true));
        return elements;
      }
      case Shape::Kind::kBuffer:
        return bytes(inArray);
      case Shape::Kind::kText:
        return text(shape.size, inArray);
      case Shape::Kind::kBool:
        return draw_.oneIn(2);
      case Shape::Kind::kFloat:
        return floating<float>();
      case Shape::Kind::kDouble:
        return floating<double>();
      case Shape::Kind::kSigned:
        return signedInteger(shape.bits);
      case Shape::Kind::kUnsigned:
        return unsignedInteger(shape.bits);
    }
    return nullptr;
  }

  Json record(const std::vector<Shape::Field>& fields, bool inArray) {
    Json chosen = Json::object();
    for (const Shape::Field& field : fields) {
      Json drawn = value(field.shape, inArray);
      if (field.kept) chosen[field.name] = std::move(drawn);
    }
    return chosen;
  }

 private:
  std::size_t elementCount() {
    switch (draw_.below(4)) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return 2 + draw_.below(kFewElements - 1);
      default:
        return draw_.oneIn(kMostElementsOneIn) ? kMostRandomElements
                                               : 2 + draw_.below(kMostRandomElements - 1);
    }
  }

  Json signedInteger(int bits) {
    const int64_t most = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (bits - 1)) - 1;
    const int64_t least = -most - 1;
    switch (draw_.below(6)) {
      case 0:
        return least;
      case 1:
        return most;
      case 2:
        return 0;
      case 3:
        return -1;
      case 4:
        return 1;
      default: {
        const uint64_t span = static_cast<uint64_t>(most) - static_cast<uint64_t>(least);  // 2^bits - 1
        const uint64_t offset = bits == 64 ? draw_.next() : draw_.below(span + 1);
        return static_cast<int64_t>(static_cast<uint64_t>(least) + offset);
      }
    }
  }

  Json unsignedInteger(int bits) {
    const uint64_t most = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
    switch (draw_.below(4)) {
      case 0:
        return uint64_t{0};
      case 1:
        return most;
      case 2:
        return uint64_t{1};
      default:
        return draw_.next() & most;
    }
  }

  template <class T>
  Json floating() {
    using Limits = std::numeric_limits<T>;
    switch (draw_.below(9)) {
      case 0:
        return 0.0;
      case 1:
        return -0.0;
      case 2:
        return static_cast<double>(Limits::max());
      case 3:
        return static_cast<double>(Limits::lowest());
      case 4:
        return static_cast<double>(Limits::min());  // the smallest normal
      case 5:
        return static_cast<double>(Limits::denorm_min());  // the smallest of all
      case 6:
        return -static_cast<double>(ordinary<T>());
      default:
        return static_cast<double>(ordinary<T>());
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
      case 0:
        break;  // empty
      case 1: {
        // Long: 64 KiB outside arrays (now and then), else up to a few hundred bytes.
        const std::size_t length =
            std::min(most, !inArray && draw_.oneIn(kLongestOneIn) ? kLongestRandomBytes
                                                                  : 1 + draw_.below(kLongInArray));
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
      case 0:
        return Json::array();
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

// Counts and lengths follow their arrays and buffers.
std::vector<Shape::Field> parametersOf(const Json& description) {
  return fieldsOf(description.at("parameters"), {"countName", "lengthName"});
}

uint64_t mixed(uint64_t seed, uint64_t index) {
  Draw draw(seed ^ Draw(index).next());
  return draw.next();
}

struct DescribedEvent {
  std::string name;
  std::vector<Shape::Field> parameters;
};

const std::vector<DescribedEvent>& describedEvents() {
  static const std::vector<DescribedEvent> events = [] {
    std::vector<DescribedEvent> all;
    for (const TriggerFamilyEvents& family : listTriggerFamilies()) {
      for (std::string_view event : family.events) {
        if (std::optional<Json> description = describeTriggerEvent(event)) {
          all.push_back({std::string(event), parametersOf(*description)});
        }
      }
    }
    return all;
  }();
  return events;
}

}  // namespace

Json randomArguments(const Json& description, uint64_t seed) {
  return Generator(seed).record(parametersOf(description), false);
}

std::optional<Json> randomEvent(uint64_t seed, uint64_t index, std::string_view prefix) {
  std::vector<const DescribedEvent*> chosen;
  for (const DescribedEvent& event : describedEvents()) {
    if (std::string_view(event.name).substr(0, prefix.size()) == prefix) chosen.push_back(&event);
  }
  if (chosen.empty()) return std::nullopt;
  const DescribedEvent& event = *chosen[index % chosen.size()];
  return Json{{"event", event.name}, {"args", Generator(mixed(seed, index)).record(event.parameters, false)}};
}

}  // namespace tevra::rtc

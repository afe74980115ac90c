// Events with drawn arguments: the library takes every value drawn, the edges of each type come up, and a
// seed draws the same events everywhere.
#include "debug/rtc/event_triggers/random_arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace tevra::rtc {
namespace {

// The number of distinct events, and so the length of one pass through the unrestricted sequence.
// It has to change with the event list.
constexpr std::size_t kEvents = 205;
constexpr uint64_t kRounds = 4;  // each event drawn this many times per seed

// Calls `visit` with every value inside `value` (members and elements, at any depth), and `value` itself.
void forEachValue(const nlohmann::json& value, const std::function<void(const nlohmann::json&)>& visit) {
  // Visits the outer value before its contents. Iterating a JSON object yields its values, so
  // member names never reach the visitor.
  visit(value);
  if (value.is_structured()) {
    for (const auto& inner : value) forEachValue(inner, visit);
  }
}

TEST(RandomEvents, TheLibraryTakesEveryValueDrawnAndEachTypesEdgesComeUp) {
  std::set<std::string> events;
  std::set<std::size_t> textLengths;  // of every text drawn
  bool multiByte = false;
  bool controlCharacter = false;
  bool negativeZero = false;
  bool int64Least = false;
  // Fixed seeds make the draws repeatable, so a pass or failure does not depend on chance. The
  // edges need to appear somewhere in the three seeds together, not in each one.
  for (const uint32_t seed : {1U, 2U, 3U}) {
    // 205 events times 4 rounds are 820 draws per seed, 2460 in all.
    for (uint64_t index = 0; index < kEvents * kRounds; ++index) {
      const std::optional<nlohmann::json> drawn = randomEvent(seed, index, "");
      ASSERT_TRUE(drawn.has_value());
      const std::string event = drawn->at("event");
      const nlohmann::json& args = drawn->at("args");
      events.insert(event);
      const std::optional<std::string> refused = argumentsRefusal(event, args);
      // An empty optional means the arguments were accepted. On refusal, the seed and index in the
      // message are enough to draw the same event again.
      ASSERT_FALSE(refused.has_value()) << "seed " << seed << ", index " << index << ": " << *refused;
      forEachValue(args, [&](const nlohmann::json& value) {
        if (value.is_string()) {
          const std::string& text = value.get_ref<const std::string&>();
          textLengths.insert(text.size());
          for (const char c : text) {
            // The cast matters where char is signed: a byte such as 0xC3 would otherwise be
            // negative and never reach 0x80.
            multiByte = multiByte || (static_cast<unsigned char>(c) >= 0x80);
            // The lower bound leaves out the zero byte and, where char is signed, the bytes of
            // multi-byte characters, which would be negative there.
            controlCharacter = controlCharacter || (c > 0 && c < ' ');
          }
        }
        // Negative zero compares equal to zero, so the sign bit is needed to tell the two apart.
        negativeZero = negativeZero || (value.is_number_float() && value.get<double>() == 0 &&
                                        std::signbit(value.get<double>()));
        // is_number_integer is also true for unsigned values. Without excluding them, an unsigned
        // 9223372036854775808 would convert to the lowest int64 and count as the edge by mistake.
        int64Least = int64Least || (value.is_number_integer() && !value.is_number_unsigned() &&
                                    value.get<int64_t>() == std::numeric_limits<int64_t>::min());
      });
    }
  }
  EXPECT_EQ(kEvents, events.size());
  // Lengths are counted in bytes, not characters, which matches the unit of kLongestRandomBytes.
  EXPECT_TRUE(textLengths.count(0) && textLengths.count(kLongestRandomBytes));
  EXPECT_TRUE(multiByte);
  EXPECT_TRUE(controlCharacter);
  EXPECT_TRUE(negativeZero);
  EXPECT_TRUE(int64Least);
}

// A prefix that is a whole event's name draws that event alone: its values, drawn often.
TEST(RandomEvents, AnIntegersAndAnArraysEdgesComeUp) {
  constexpr uint64_t kDraws = 200;
  std::set<uint64_t> uids;         // a uint32
  std::set<std::size_t> speakers;  // an array of records
  for (uint64_t index = 0; index < kDraws; ++index) {
    uids.insert(randomEvent(1, index, "RtcEngineEventHandler_onJoinChannelSuccess")->at("args").at("uid").get<uint64_t>());
    speakers.insert(randomEvent(1, index, "RtcEngineEventHandler_onAudioVolumeIndication")->at("args").at("speakers").size());
  }
  // For the uint32 these are 0, 1 and 4294967295. A set holds a value at most once, so a count of
  // 1 simply means it was drawn.
  for (const uint64_t edge : {uint64_t{0}, uint64_t{1}, uint64_t{std::numeric_limits<uint32_t>::max()}}) {
    EXPECT_EQ(1U, uids.count(edge)) << edge;
  }
  for (const std::size_t edge : {std::size_t{0}, std::size_t{1}, kMostRandomElements}) {
    EXPECT_EQ(1U, speakers.count(edge)) << edge;
  }
  // The three edges fill three places in the set, so a fourth distinct value shows that other
  // numbers are drawn too.
  EXPECT_GT(uids.size(), 3U) << "values in between";
}

TEST(RandomEvents, ASeedDrawsTheSameEventsAndAnotherSeedOthers) {
  std::size_t differing = 0;
  for (uint64_t index = 0; index < kEvents; ++index) {
    const nlohmann::json first = *randomEvent(7, index, "");
    EXPECT_EQ(first, *randomEvent(7, index, "")) << index;
    const nlohmann::json other = *randomEvent(8, index, "");
    EXPECT_EQ(first.at("event"), other.at("event")) << "the sequence goes through the events in list order";
    differing += first.at("args") != other.at("args") ? 1 : 0;
  }
  // 205 / 2 is 102, so at least 103 events must differ. Not all can: an event without arguments
  // draws the same empty set under any seed.
  EXPECT_GT(differing, kEvents / 2);
}

TEST(RandomEvents, APrefixKeepsTheSequenceToItsEvents) {
  const std::string prefix = "MediaPlayerSourceObserver_";
  std::set<std::string> events;
  // The index runs far past the number of events in this family, so the sequence has to repeat
  // within the family instead of moving on to others.
  for (uint64_t index = 0; index < kEvents; ++index) {
    const std::string event = randomEvent(1, index, prefix)->at("event");
    EXPECT_EQ(0U, event.rfind(prefix, 0)) << event;
    events.insert(event);
  }
  EXPECT_GT(events.size(), 1U);
  // A prefix that matches no event gives an empty optional rather than an exception.
  EXPECT_FALSE(randomEvent(1, 0, "NoSuchFamily_").has_value());
}

}  // namespace
}  // namespace tevra::rtc

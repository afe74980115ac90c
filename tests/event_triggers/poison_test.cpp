// Poisoning: an observer that keeps what its callback was handed (texts, buffers, records, arrays, frames,
// with fixed values and with chosen ones) reads 0xDD bytes once the callback returned, while the callback
// itself saw exactly what it sees with poisoning off.
#include "debug/rtc/event_triggers/poison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "debug/rtc/event_triggers/event_declarations.h"
#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.h"

namespace tevra::rtc {
namespace {

// Memory a callback was handed, kept past the callback as a faulty binding would, with the bytes it held
// while the callback ran.
struct Kept {
  // Compared with the names in Case::kept, in the order the callback kept them.
  std::string what;
  // The original address, not a copy. The test reads through it again after fireCase has returned,
  // when the observer and trigger object are already gone.
  const uint8_t* start;
  // For a text this leaves the terminator out, which therefore sits at start[count].
  std::size_t count;
  // A copy made while the callback runs. The string serves as a byte container, so zero bytes
  // inside a value are kept as well.
  std::string seen;
  bool text;  // followed by its terminator
};

// Mixed into each observer below beside the interface it implements, so the callbacks can record
// memory in one common form and fireCase can take the list from any of them.
class Keeper {
 public:
  // Copies the bytes at once, because the same memory is expected to read differently after the
  // callback. The order of keep calls becomes the order of the records, and the cases list their
  // names in that order.
  void keep(std::string what, const void* start, std::size_t count, bool text = false) {
    const auto* bytes = static_cast<const uint8_t*>(start);
    kept.push_back({std::move(what), bytes, count, std::string(bytes, bytes + count), text});
  }
  // strlen stops before the terminator, and the flag makes the test look at the byte after the
  // text. For "10" that means two bytes of pattern and then a zero at index 2.
  void keepText(std::string what, const char* text) { keep(std::move(what), text, std::strlen(text), true); }
  // Takes the value by reference so that its address is that of the field in the callback's
  // record. A by-value parameter would record the address of a local copy, and the later check
  // would look at the wrong memory.
  template <class T>
  void keepValue(std::string what, const T& value) {
    keep(std::move(what), &value, sizeof(T));
  }

  std::vector<Kept> kept;
};

// Parameters passed by value are left unnamed where unused: there is no handed-over memory behind
// them to keep. The overrides record what is reached through a pointer or reference.
class KeepingHandler : public IRtcEngineEventHandler, public Keeper {
 public:
  void onJoinChannelSuccess(const char* channel, uint32_t, int32_t) override { keepText("channel", channel); }
  void onRtcStats(const RtcStats& stats) override {
    keepValue("stats.sessionSeconds", stats.sessionSeconds);
    keepValue("stats.appCpuPercent", stats.appCpuPercent);
  }
  void onAudioVolumeIndication(const AudioVolumeInfo* speakers, uint32_t count, int32_t) override {
    // Each speaker adds two names, so the case with two speakers expects four. Fields the case did
    // not choose, such as the pitch of both speakers, are kept and checked as well.
    for (uint32_t i = 0; i < count; ++i) {
      keepValue("speakers[" + std::to_string(i) + "].userId", speakers[i].userId);
      keepValue("speakers[" + std::to_string(i) + "].pitchHz", speakers[i].pitchHz);
    }
  }
  void onStreamMessage(uint32_t, int32_t, const char* data, uint64_t length, uint64_t) override {
    // Kept as plain bytes of the given length, without the text flag, so no terminator is expected
    // after them.
    keep("data", data, length);
  }
  void onDownlinkNetworkInfoUpdated(const DownlinkNetworkInfo& info) override {
    keepValue("info.bitrateCeilingBps", info.bitrateCeilingBps);
    // One entry adds two names after the bitrate ceiling, which is why the one-entry cases list
    // three.
    for (int32_t i = 0; i < info.entryCount; ++i) {
      keepText("info.entries[" + std::to_string(i) + "].userId", info.entries[i].userId);
      keepValue("info.entries[" + std::to_string(i) + "].expectedBitrateBps",
                info.entries[i].expectedBitrateBps);
    }
  }
  void onUserInfoUpdated(uint32_t, const UserInfo& info) override {
    // Keeps the array up to its last byte rather than up to the end of the text, so the unused
    // bytes behind a short name such as alice must read the pattern too. The last byte is left out
    // and not checked.
    keep("info.account", info.account, sizeof(info.account) - 1);
  }
};

class KeepingFrameObserver : public media::IVideoFrameObserver, public Keeper {
 public:
  void onCaptureVideoFrame(int32_t, media::VideoFrame& frame) override {
    // Uses stride rather than width, because a row occupies yStride bytes in memory even where the
    // picture is narrower.
    keep("videoFrame.yPlane", frame.yPlane, static_cast<std::size_t>(frame.yStride * frame.height));
    keep("videoFrame.alphaPlane", frame.alphaPlane, 1);
    keepText("videoFrame.contextLabel", frame.contextLabel);
    keepValue("videoFrame.width", frame.width);
    keepValue("videoFrame.transform", frame.transform);
  }
};

class KeepingMetadataObserver : public IMetadataObserver, public Keeper {
 public:
  void onMetadataReceived(const Metadata& metadata) override {
    // The count is read from the record while the callback runs; the record itself is among the
    // memory expected to be overwritten later.
    keep("metadata.bytes", metadata.bytes, metadata.byteCount);
    keepValue("metadata.userId", metadata.userId);
  }
};

// Fires `event` on a new trigger object over `observer`: its fixed values, or `arguments` when given.
template <class Trigger, class Observer>
int32_t fire(Observer& observer, const char* event, const nlohmann::json& arguments) {
  // The trigger lives only for this call, so whatever the test reads afterwards is read after its
  // destruction.
  Trigger trigger(&observer);
  if (arguments.is_null()) {
    std::string result;
    // The 2 is the length of the "{}" text.
    return trigger.Call(event, "{}", 2, result);
  }
  const std::string data = arguments.dump();
  // Chosen arguments go through the table entry's own function instead of Call, so the event has
  // to be one that the trigger's table holds.
  return trigger.table->details(event)->withArguments(&trigger, event, data.data(), data.size());
}

struct Case {
  const char* event;
  const char* arguments;          // null: the fixed values
  std::vector<std::string> kept;  // what the observer keeps, by name
  const char* label = "";         // tells apart cases of one event
};

// Chosen texts too long for the room the trigger keeps short texts in: overwritten where they are.
const std::string kLongChannel = R"({"channel":")" + std::string(300, 'c') + R"("})";
// Defined at namespace scope and ahead of the suite, because a Case stores just the pointer from
// c_str(); the string has to live as long as the cases do.
const std::string kLongUserId = R"({"info":{"entries":[{"userId":")" + std::string(300, 'u') + R"("}]}})";

// Fires the case with poisoning as given; answers what the observer kept.
std::vector<Kept> fireCase(const Case& c, bool poisoning) {
  // The switch is set before the trigger object is created and stays as set on return; the
  // fixture's TearDown turns it off again.
  Poisoner::setOn(poisoning);
  // A null JSON value stands for "no arguments chosen" and makes fire() take the path with fixed
  // values.
  const nlohmann::json arguments =
      c.arguments == nullptr ? nlohmann::json() : nlohmann::json::parse(c.arguments);
  const std::string event = c.event;
  int32_t code = kTriggerFailed;
  std::vector<Kept> kept;
  // rfind with position 0 can match at the very start alone, so this is a prefix test. Names
  // matching neither prefix go to the engine event handler; a case from another family would need
  // its own branch.
  if (event.rfind("VideoFrameObserver_", 0) == 0) {
    KeepingFrameObserver observer;
    code = fire<TriggerIVideoFrameObserverEvent>(observer, c.event, arguments);
    // Copied out because the observer ends with this branch. The copies still point to the memory
    // the callback was handed.
    kept = observer.kept;
  } else if (event.rfind("MetadataObserver_", 0) == 0) {
    KeepingMetadataObserver observer;
    code = fire<TriggerIMetadataObserverEvent>(observer, c.event, arguments);
    kept = observer.kept;
  } else {
    KeepingHandler observer;
    code = fire<TriggerIRtcEngineEventHandlerEvent>(observer, c.event, arguments);
    kept = observer.kept;
  }
  EXPECT_EQ(code, kTriggerDelivered) << c.event;
  return kept;
}

class Poisoning : public ::testing::TestWithParam<Case> {
 protected:
  // The switch is shared by all tests in the program, and the test body finishes with poisoning
  // on, so without this the next test would start with it on.
  void TearDown() override { Poisoner::setOn(false); }
};

TEST_P(Poisoning, KeptMemoryReadsThePatternAfterTheCallbackAndTheCallbackSawTheValues) {
  const Case& c = GetParam();
  // The run without poisoning supplies the reference bytes. Its pointers are not read again, just
  // the copies in seen.
  const std::vector<Kept> plain = fireCase(c, false);
  const std::vector<Kept> poisoned = fireCase(c, true);
  std::vector<std::string> names;
  for (const Kept& kept : poisoned) names.push_back(kept.what);
  // An ASSERT rather than an EXPECT, since the loop below pairs records by index and would compare
  // unrelated ones if the lists differed.
  ASSERT_EQ(names, c.kept);
  ASSERT_EQ(plain.size(), poisoned.size());
  for (std::size_t i = 0; i < poisoned.size(); ++i) {
    const Kept& kept = poisoned[i];
    SCOPED_TRACE(kept.what);
    EXPECT_EQ(kept.seen, plain[i].seen) << "the callback sees what it sees without poisoning";
    // An empty range would match an empty pattern and prove nothing, so zero bytes count as a
    // failure.
    ASSERT_GT(kept.count, 0U);
    // Compares the whole range at once. For the channel "lobby" that is five 0xDD bytes, with the
    // terminator checked separately below.
    EXPECT_EQ(std::string(kept.start, kept.start + kept.count), std::string(kept.count, '\xDD'));
    if (kept.text) {
      EXPECT_EQ(kept.start[kept.count], 0) << "a text keeps its terminator";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, Poisoning,
    ::testing::Values(
        Case{"RtcEngineEventHandler_onJoinChannelSuccess", nullptr, {"channel"}},
        Case{"RtcEngineEventHandler_onJoinChannelSuccess", R"({"channel":"lobby"})", {"channel"}},
        Case{"RtcEngineEventHandler_onJoinChannelSuccess", kLongChannel.c_str(), {"channel"}, "Long"},
        Case{"RtcEngineEventHandler_onRtcStats", nullptr, {"stats.sessionSeconds", "stats.appCpuPercent"}},
        Case{"RtcEngineEventHandler_onRtcStats",
             R"({"stats":{"sessionSeconds":7}})",
             {"stats.sessionSeconds", "stats.appCpuPercent"}},
        Case{"RtcEngineEventHandler_onAudioVolumeIndication",
             R"({"speakers":[{"userId":7},{"volume":3}]})",
             {"speakers[0].userId", "speakers[0].pitchHz", "speakers[1].userId", "speakers[1].pitchHz"}},
        Case{"RtcEngineEventHandler_onStreamMessage", nullptr, {"data"}},
        Case{"RtcEngineEventHandler_onStreamMessage", R"({"data":"hello","length":5})", {"data"}},
        Case{"RtcEngineEventHandler_onDownlinkNetworkInfoUpdated",
             R"({"info":{"entries":[{"userId":"u1"}]}})",
             {"info.bitrateCeilingBps", "info.entries[0].userId", "info.entries[0].expectedBitrateBps"}},
        Case{"RtcEngineEventHandler_onDownlinkNetworkInfoUpdated",
             kLongUserId.c_str(),
             {"info.bitrateCeilingBps", "info.entries[0].userId", "info.entries[0].expectedBitrateBps"},
             "Long"},
        Case{"RtcEngineEventHandler_onUserInfoUpdated", R"({"info":{"account":"alice"}})", {"info.account"}},
        Case{"VideoFrameObserver_onCaptureVideoFrame",
             nullptr,
             {"videoFrame.yPlane", "videoFrame.alphaPlane", "videoFrame.contextLabel", "videoFrame.width",
              "videoFrame.transform"}},
        Case{"MetadataObserver_onMetadataReceived", nullptr, {"metadata.bytes", "metadata.userId"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // The test framework wants unique names of letters, digits and underscores. The chosen long
      // channel becomes onJoinChannelSuccessChosenLong; without the label it would share its name
      // with the short chosen channel.
      std::string name = info.param.event;
      name = name.substr(name.find('_') + 1) + (info.param.arguments == nullptr ? "Fixed" : "Chosen") +
             info.param.label;
      return name;
    });

}  // namespace
}  // namespace tevra::rtc

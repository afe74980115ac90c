// Triggers with the test's arguments and event descriptions, through the loaded harness library: chosen
// values reach the binding layer's observer (the stand-in forwards them to its sink), unnamed ones keep their
// fixed values, and every argument the callback cannot take answers -2 with one record and no callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness_library.h"

namespace kest::test {
namespace {

// The events are picked for their parameter shapes: this one has a text, an unsigned integer and a
// nested structure, while those below bring an array with its count, a byte buffer, an array
// inside a structure, and a field that the trigger sets itself.
constexpr char kRecorderInfo[] = "MediaRecorderObserver_onRecorderInfoUpdated";
constexpr char kVolumes[] = "RtcEngineEventHandler_onAudioVolumeIndication";
constexpr char kStreamMessage[] = "RtcEngineEventHandler_onStreamMessage";
constexpr char kDownlink[] = "RtcEngineEventHandler_onDownlinkNetworkInfoUpdated";
constexpr char kCaptureFrame[] = "VideoFrameObserver_onCaptureVideoFrame";
// Answered when the event's family is known but the callback is not; an unknown family answers
// kUnknownEvent instead.
constexpr int32_t kNotHandled = -1;
constexpr int32_t kErrorLevel = 4;

// One callback as the sink saw it, with its arguments already parsed, so comparisons do not depend
// on spacing or on the order of members.
struct Forwarded {
  std::string event;
  nlohmann::json arguments;
};

// Gives each test a debug engine with the recorder and video frame observers registered, and
// collects what reaches the sink and the log. Tests that expect RtcEngineEventHandler events to
// arrive register that handler themselves.
class Arguments : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    engine = newDebugEngine();
    // The loop variable hides the fixture's api member, so inside this loop the library is reached
    // through callApi alone.
    for (const char* api : {"RtcEngine_initialize", "MediaRecorder_registerMediaRecorderObserver",
                            "MediaEngine_registerVideoFrameObserver"}) {
      ASSERT_EQ(0, callApi(*engine, api).code) << api;
    }
    // The sink and the log callback get the addresses of this fixture's vectors as their user
    // pointer, which the static functions below cast back; the types at both ends must stay in
    // step.
    api.setEventSink(&keep, &received);
    api.KestSetLogCallback(&keepRecord, &records);
  }
  void TearDown() override {
    // records is a member and dies after TearDown, so the library must stop writing to it first.
    // The engine is then released before the base class tears down.
    api.KestSetLogCallback(nullptr, nullptr);
    engine.reset();
    Harness::TearDown();
  }

  // Builds the parameters for one call and returns the trigger's code. The pointers in params
  // borrow from the arguments of this function and are valid only until it returns.
  int32_t fire(const char* event, const std::string& arguments) {
    ApiCallParams params{};
    params.name = event;
    params.data = arguments.c_str();
    return api.KestTriggerEventWithArguments(engine.get(), &params);
  }

  // Asks twice: a null buffer of size 0 yields the length alone, then a buffer of that length plus
  // one takes the text and its terminator. A length of 8 gives a 9 byte buffer that is trimmed
  // back to 8.
  std::string describe(const char* event) {
    const int32_t length = api.KestDescribeEventJson(event, nullptr, 0);
    // A negative answer is an error code, not a length; the empty text returned then fails to
    // parse in the caller.
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    api.KestDescribeEventJson(event, text.data(), static_cast<int32_t>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

  // Copies the name and parses the JSON inside the callback, so a test does not depend on how long
  // the library keeps either text.
  static void keep(void* user, const char* event, const char* json) {
    static_cast<std::vector<Forwarded>*>(user)->push_back({event, nlohmann::json::parse(json)});
  }
  // Keeps the level and the message; the other details of a record are not compared by these
  // tests.
  static void keepRecord(void* user, int32_t level, const char* message, const char*, int32_t, const char*) {
    static_cast<std::vector<std::pair<int32_t, std::string>>*>(user)->emplace_back(level, message);
  }

  EnginePtr engine;
  std::vector<Forwarded> received;
  std::vector<std::pair<int32_t, std::string>> records;
};

TEST_F(Arguments, ChosenValuesArriveAndTheOthersKeepTheirFixedValues) {
  // 4294967295 is the largest uint32 and would turn into -1 on a path through a signed 32-bit
  // integer. The durationMs of 0 shows that a chosen zero is not mistaken for a member left out.
  ASSERT_EQ(0, fire(kRecorderInfo, R"({"uid":4294967295,"info":{"fileName":"take-2.mp4","durationMs":0}})"));
  ASSERT_EQ(1u, received.size());
  EXPECT_EQ(received[0].arguments, nlohmann::json::parse(R"({"channelId":"10","uid":4294967295,
      "info":{"fileName":"take-2.mp4","durationMs":0,"fileBytes":10}})"));
  EXPECT_TRUE(records.empty());

  // An empty object is the fixed-value trigger.
  received.clear();
  // Both triggers must deliver the same arguments, which is checked by comparing them with each
  // other rather than with a written copy.
  ASSERT_EQ(0, fire(kRecorderInfo, "{}"));
  ASSERT_EQ(0, trigger(engine.get(), kRecorderInfo));
  ASSERT_EQ(2u, received.size());
  EXPECT_EQ(received[0].arguments, received[1].arguments);
}

TEST_F(Arguments, ArraysAndBuffersTakeTheirLengthsFromTheValues) {
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  // No speakerNumber is given, so it must follow from the array as 2. Each speaker names just some
  // of its fields, and totalVolume shows that a signed parameter takes a negative value.
  ASSERT_EQ(0, fire(kVolumes, R"({"speakers":[{"userId":7},{"userId":8,"volume":3}],"totalVolume":-5})"));
  // An empty array is a valid choice, and a count may be named as long as it agrees with the
  // array.
  ASSERT_EQ(0, fire(kVolumes, R"({"speakers":[],"speakerNumber":0})"));
  // The raw string passes the escape on to the JSON parser, so no NUL byte cuts the argument text
  // short. Decoded, the buffer holds 2 + 1 + 5 = 8 bytes.
  ASSERT_EQ(0, fire(kStreamMessage, R"({"data":"hi\u0000there","userId":3})"));
  ASSERT_EQ(0, fire(kStreamMessage, R"({"data":[1,2,255],"length":3})"));
  ASSERT_EQ(0, fire(kDownlink, R"({"info":{"entries":[{"userId":"a"},{"userId":null}],"entryCount":2}})"));
  ASSERT_EQ(5u, received.size());
  // References into received stay valid from here on because nothing more is fired; another
  // delivery could make the vector reallocate.
  const nlohmann::json& volumes = received[0].arguments;
  EXPECT_EQ(2, volumes["speakerNumber"]);
  EXPECT_EQ(-5, volumes["totalVolume"]);
  EXPECT_EQ(7, volumes["speakers"][0]["userId"]);
  EXPECT_EQ(10, volumes["speakers"][0]["volume"]) << "fields not named keep their fixed values";
  EXPECT_EQ(3, volumes["speakers"][1]["volume"]);
  EXPECT_EQ(0, received[1].arguments["speakerNumber"]);
  EXPECT_EQ(nlohmann::json::array(), received[1].arguments["speakers"]);
  EXPECT_EQ(8, received[2].arguments["length"]);
  // The eight bytes as numbers, with the 0 in the middle: the length was not taken from a search
  // for the terminator.
  EXPECT_EQ(nlohmann::json::parse(R"([104,105,0,116,104,101,114,101])"),
            received[2].arguments["data"]["head"]);
  EXPECT_EQ(3, received[3].arguments["length"]);
  EXPECT_EQ(nlohmann::json::parse(R"([1,2,255])"), received[3].arguments["data"]["head"]);
  const nlohmann::json& downlink = received[4].arguments["info"];
  EXPECT_EQ(2, downlink["entryCount"]);
  EXPECT_EQ("a", downlink["entries"][0]["userId"]);
  // A null text arrives as null, distinct from an empty string.
  EXPECT_TRUE(downlink["entries"][1]["userId"].is_null());
}

// Every kind of argument the callback cannot take, at the top level and nested: -2, one "exception: {}"
// record naming the event, the path and what was expected, and nothing delivered.
TEST_F(Arguments, RefusesWhatTheCallbackCannotTakeWithOneRecordAndNoCallback) {
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  // Messages are compared whole, so the rows pin down the wording, the form of a path such as
  // info.durationMs or speakers[1], and the order in which the known members are listed. Changing
  // the text of a refusal means changing its row.
  const struct {
    const char* event;
    const char* arguments;
    const char* message;  // what the record says after "exception: "
  } cases[] = {
      {kRecorderInfo, "[1]",
       "MediaRecorderObserver_onRecorderInfoUpdated: expected an object of the event's parameters, got [1]"},
      {kRecorderInfo, "null",
       "MediaRecorderObserver_onRecorderInfoUpdated: expected an object of the event's parameters, got null"},
      {kRecorderInfo, R"({"userId":1})",
       "MediaRecorderObserver_onRecorderInfoUpdated: unknown member \"userId\"; the members are channelId, "
       "uid, "
       "info"},
      {kRecorderInfo, R"({"info":{"name":"x"}})",
       "MediaRecorderObserver_onRecorderInfoUpdated: info: unknown member \"name\"; the members are "
       "fileName, "
       "durationMs, fileBytes"},
      {kRecorderInfo, R"({"uid":"42"})",
       "MediaRecorderObserver_onRecorderInfoUpdated: uid: expected an integer in 0..4294967295, got \"42\""},
      {kRecorderInfo, R"({"uid":-1})",
       "MediaRecorderObserver_onRecorderInfoUpdated: uid: expected an integer in 0..4294967295, got -1"},
      {kRecorderInfo, R"({"uid":4294967296})",
       "MediaRecorderObserver_onRecorderInfoUpdated: uid: expected an integer in 0..4294967295, got "
       "4294967296"},
      {kRecorderInfo, R"({"uid":1.5})",
       "MediaRecorderObserver_onRecorderInfoUpdated: uid: expected an integer in 0..4294967295, got 1.5"},
      {kRecorderInfo, R"({"channelId":7})",
       "MediaRecorderObserver_onRecorderInfoUpdated: channelId: expected a string or null, got 7"},
      {kRecorderInfo, R"({"info":{"durationMs":true}})",
       "MediaRecorderObserver_onRecorderInfoUpdated: info.durationMs: expected an integer in 0..4294967295, "
       "got "
       "true"},
      {kRecorderInfo, R"({"info":[]})",
       "MediaRecorderObserver_onRecorderInfoUpdated: info: expected an object (RecorderInfo), got []"},
      {kVolumes, R"({"speakers":[{}],"speakerNumber":2})",
       "RtcEngineEventHandler_onAudioVolumeIndication: speakerNumber: expected the length of speakers, 1, "
       "got 2"},
      {kVolumes, R"({"speakerNumber":3})",
       "RtcEngineEventHandler_onAudioVolumeIndication: speakerNumber: expected the length of speakers, 10, "
       "got 3"},
      {kVolumes, R"({"speakers":[{"userId":1},{"pitch":2}]})",
       "RtcEngineEventHandler_onAudioVolumeIndication: speakers[1]: unknown member \"pitch\"; the members "
       "are "
       "userId, volume, voiceDetected, pitchHz"},
      {kVolumes, R"({"speakers":{}})",
       "RtcEngineEventHandler_onAudioVolumeIndication: speakers: expected an array of AudioVolumeInfo, got "
       "{}"},
      {kStreamMessage, R"({"data":[1,256]})",
       "RtcEngineEventHandler_onStreamMessage: data: expected a string or an array of byte values 0..255, "
       "got "
       "[1,256]"},
      {kDownlink, R"({"info":{"entries":[{}],"entryCount":3}})",
       "RtcEngineEventHandler_onDownlinkNetworkInfoUpdated: info.entryCount: expected the length of its "
       "array, 1, "
       "got 3"},
      {kCaptureFrame, R"({"videoFrame":{"width":640}})",
       "VideoFrameObserver_onCaptureVideoFrame: videoFrame.width: is set by the trigger and cannot be "
       "chosen"},
  };
  for (const auto& c : cases) {
    // Cleared for each row so that the check for exactly one record counts this refusal alone.
    records.clear();
    EXPECT_EQ(kBadArgument, fire(c.event, c.arguments)) << c.arguments;
    ASSERT_EQ(1u, records.size()) << c.arguments;
    EXPECT_EQ(kErrorLevel, records[0].first);
    EXPECT_EQ(std::string("exception: ") + c.message, records[0].second);
  }
  // GoogleTest evaluates the streamed part only when the check fails, so front is not called on an
  // empty vector.
  EXPECT_TRUE(received.empty()) << received.front().event << " was delivered";
}

// A text cut at a NUL inside would reach the callback shorter than the test chose: refused, on either
// engine, and in delivery mode 1 decided at the trigger (nothing queued). A buffer may hold NUL bytes.
TEST_F(Arguments, RefusesATextWithANulInsideOnEitherEngineAndInEitherMode) {
  constexpr char kJoinedEvent[] = "RtcEngineEventHandler_onJoinChannelSuccess";
  constexpr char kUserInfo[] = "RtcEngineEventHandler_onUserInfoUpdated";
  // Here the expected message is put together from its parts, since the wording is the same for
  // each row and only the event, the path and the shown value differ.
  const struct {
    const char* event;
    const char* arguments;
    const char* path;   // of the text refused
    // Written as raw strings because the record shows the NUL as its JSON escape, inside quotes,
    // and not as the byte itself.
    const char* shown;  // the text as the record shows it
  } cases[] = {
      {kJoinedEvent, R"({"channel":"a\u0000b"})", "channel", R"("a\u0000b")"},
      {kRecorderInfo, R"({"info":{"fileName":"take\u0000.mp4"}})", "info.fileName", R"("take\u0000.mp4")"},
      {kUserInfo, R"({"info":{"account":"\u0000"}})", "info.account", R"("\u0000")"},  // a character array
      {kDownlink, R"({"info":{"entries":[{"userId":"a"},{"userId":"b\u0000"}]}})", "info.entries[1].userId",
       R"("b\u0000")"},
  };
  ASSERT_EQ(0, callApi(*engine, "RtcEngine_registerEventHandler").code);
  for (const int32_t mode : {KEST_DELIVER_ON_CALLER, KEST_DELIVER_ON_ENGINE_THREAD}) {
    ASSERT_EQ(0, api.KestSetDeliveryMode(mode));
    // The same arguments go through both entry points: the one taking the debug engine and the one
    // taking the native fake engine beneath it.
    for (const bool onFake : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " mode " + std::to_string(mode) +
                     (onFake ? " fake" : " debug"));
        records.clear();
        ApiCallParams params{};
        params.name = c.event;
        params.data = c.arguments;
        const int32_t code =
            onFake ? api.KestTriggerEventWithArgumentsOnFakeEngine(nativeEngineOf(*engine), &params)
                   : api.KestTriggerEventWithArguments(engine.get(), &params);
        EXPECT_EQ(kBadArgument, code);
        // Matters in the engine-thread mode, where a refusal made only at delivery would have
        // answered 0 and left an entry waiting.
        EXPECT_EQ(0, api.KestPendingDeliveries());
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(kErrorLevel, records[0].first);
        EXPECT_EQ(std::string("exception: ") + c.event + ": " + c.path +
                      ": expected a text with no NUL byte, got " + c.shown,
                  records[0].second);
      }
    }
  }
  // Any delivery queued by mistake is given time to run before received is checked, so a late
  // callback cannot slip past the next line.
  EXPECT_EQ(0, api.KestWaitForDeliveries(1000));
  EXPECT_TRUE(received.empty()) << received.front().event << " was delivered";

  // The same texts without the NUL are taken, and a buffer keeps its NUL bytes.
  ASSERT_EQ(0, api.KestSetDeliveryMode(KEST_DELIVER_ON_CALLER));
  ASSERT_EQ(0, fire(kJoinedEvent, R"({"channel":"ab"})"));
  // An empty text holds no NUL of its own and is accepted, unlike the text of one NUL refused
  // above for the same field.
  ASSERT_EQ(0, fire(kUserInfo, R"({"info":{"account":""}})"));
  ASSERT_EQ(0, fire(kStreamMessage, R"({"data":"\u0000\u0000"})"));
  ASSERT_EQ(3u, received.size());
  EXPECT_EQ("ab", received[0].arguments["channel"]);
  EXPECT_EQ("", received[1].arguments["info"]["account"]);
  EXPECT_EQ(nlohmann::json::parse("[0,0]"), received[2].arguments["data"]["head"]);
}

TEST_F(Arguments, RoutesAndAnswersAsThePlainTriggers) {
  EXPECT_EQ(kBadArgument, fire(kRecorderInfo, "{")) << "malformed JSON";
  // The next three answers separate how far the lookup got: no such family, a known family without
  // that callback, and a known event with no observer registered.
  EXPECT_EQ(kUnknownEvent, fire("NoSuchFamily_onAnything", "{}"));
  EXPECT_EQ(kNotHandled, fire("MediaRecorderObserver_onNothing", "{}"));
  EXPECT_EQ(kNoObserver, fire(kMetadataEvent, "{}"));
  // Zero-initialized, so the name is null; like null parameters, that answers as an unknown event.
  ApiCallParams nameless{};
  EXPECT_EQ(kUnknownEvent, api.KestTriggerEventWithArguments(engine.get(), &nameless));
  EXPECT_EQ(kUnknownEvent, api.KestTriggerEventWithArguments(engine.get(), nullptr));
  // Here the event is found but its data is null, which counts as bad arguments and not as the
  // empty object.
  ApiCallParams noData{};
  noData.name = kRecorderInfo;
  EXPECT_EQ(kBadArgument, api.KestTriggerEventWithArguments(engine.get(), &noData)) << "no text is not JSON";

  ApiCallParams onFake{};
  onFake.name = kRecorderInfo;
  onFake.data = R"({"uid":5})";
  // A null engine has no observers, so it answers like an event that nobody listens to.
  EXPECT_EQ(kNoObserver, api.KestTriggerEventWithArgumentsOnFakeEngine(nullptr, &onFake));
  EXPECT_EQ(0, api.KestTriggerEventWithArgumentsOnFakeEngine(nativeEngineOf(*engine), &onFake));
  // A single delivery also shows that none of the refused calls above reached the sink.
  ASSERT_EQ(1u, received.size());
  EXPECT_EQ(5, received[0].arguments["uid"]);

  // Copied by value because journal returns a temporary; a reference to its entries would dangle
  // after this statement. The reference on the next line points into this copy.
  const nlohmann::json entries = journal()["entries"];
  const nlohmann::json& last = entries.back();
  EXPECT_EQ("trigger", last["kind"]);
  EXPECT_EQ(true, last["arguments"]);
  // The journal keeps the arguments as the text that was passed in, so it is compared with a
  // string and not with parsed JSON.
  EXPECT_EQ(R"({"uid":5})", last["data"]);
  EXPECT_EQ(0, last["code"]);
}

// A rejected value is shown in the record, cut short: one nested far deeper than any record must neither
// exhaust the stack nor fill the log.
TEST_F(Arguments, ShowsADeeplyNestedValueCutShort) {
  // The nested value is well-formed JSON of 200000 characters, so it gets past parsing and is
  // refused for its type, which is where the value has to be shown.
  constexpr std::size_t kDepth = 100000;
  const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(kBadArgument, fire(kRecorderInfo, R"({"uid":)" + nested + "}"));
  ASSERT_EQ(1u, records.size());
  // A position of 0 means that the record starts with this text; the end is left open because the
  // value is cut.
  EXPECT_EQ(0u,
            records[0].second.find("exception: MediaRecorderObserver_onRecorderInfoUpdated: uid: expected an "
                                   "integer in 0..4294967295, got [[[["))
      << records[0].second;
  // The fixed part of the message takes up most of this limit, so just a short piece of the value
  // can fit.
  EXPECT_LT(records[0].second.size(), 200u);
  EXPECT_TRUE(received.empty());
}

TEST_F(Arguments, DescribesAnEventWithItsParametersTypesAndFixedValues) {
  // Both sides are parsed before comparing, so the layout of this text is free while every name,
  // type and value must match.
  EXPECT_EQ(nlohmann::json::parse(describe(kRecorderInfo)), nlohmann::json::parse(R"({
      "event":"MediaRecorderObserver_onRecorderInfoUpdated","family":"MediaRecorderObserver_",
      "callback":"onRecorderInfoUpdated","slot":1,"parameters":[
        {"name":"channelId","type":"text","value":"10"},
        {"name":"uid","type":"uint32","value":10},
        {"name":"info","type":"RecorderInfo","fields":[
          {"name":"fileName","type":"text","value":"10"},
          {"name":"durationMs","type":"uint32","value":10},
          {"name":"fileBytes","type":"uint32","value":10}]}]})"));
  const nlohmann::json volumes = nlohmann::json::parse(describe(kVolumes));
  ASSERT_EQ(3u, volumes["parameters"].size());
  EXPECT_EQ("array", volumes["parameters"][0]["type"]);
  EXPECT_EQ("AudioVolumeInfo", volumes["parameters"][0]["element"]);
  EXPECT_EQ("speakerNumber", volumes["parameters"][0]["countName"]);
  // The fixed value has ten elements, in agreement with the speakerNumber of 10 described next to
  // it. This is also why naming a speakerNumber of 3 on its own is refused.
  EXPECT_EQ(10u, volumes["parameters"][0]["value"].size());
  EXPECT_EQ(nlohmann::json::parse(R"({"name":"speakerNumber","type":"uint32","value":10})"),
            volumes["parameters"][1]);

  EXPECT_EQ(kUnknownEvent, api.KestDescribeEventJson("RtcEngineEventHandler_onNothing", nullptr, 0));
  EXPECT_EQ(kUnknownEvent, api.KestDescribeEventJson(nullptr, nullptr, 0));
  // Eight bytes hold seven characters and the terminator, so the description is cut after the
  // first letters of its first key, while the returned length is still that of the whole text.
  char small[8];
  const int32_t length = api.KestDescribeEventJson(kRecorderInfo, small, sizeof(small));
  EXPECT_EQ(static_cast<int32_t>(describe(kRecorderInfo).size()), length) << "the whole length, as snprintf";
  EXPECT_EQ(std::string(R"({"callb)"), small);
  EXPECT_EQ(kBadArgument, api.KestDescribeEventJson(kRecorderInfo, small, -1));
  // A null buffer is accepted only with size 0, as the request for the length; with a size of 4 it
  // is refused.
  EXPECT_EQ(kBadArgument, api.KestDescribeEventJson(kRecorderInfo, nullptr, 4));
}

}  // namespace
}  // namespace kest::test

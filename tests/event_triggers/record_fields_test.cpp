/*
 * Checks record declarations from two sides: the JSON that describeRecord produces for them, and
 * whether the fields that forEachField visits account for the whole memory of the struct. The
 * first half compares complete descriptions of representative records with expected JSON, then
 * looks up single fields of larger records by name. The second half turns each declared field into
 * an offset, size and alignment, sorts these spans and walks them from the start of the struct to
 * its end. A record takes part in that check by being listed in DeclaredRecords.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/event_triggers/record_description.h"

namespace tevra::rtc {
namespace {

// ---- Descriptions of representative kinds
// ------------------------------------------------------------------

struct DescriptionCase {
  // Also used as the last part of the test's name, so it has to be unique and made of letters,
  // digits or underscores.
  const char* name;
  // A plain function pointer, so instantiations of describeRecord for different record types fit
  // into one array.
  nlohmann::json (*describe)();
  const char* expected;
};

// A nested record lists its own fields in place of a value, while a buffer or array marked as not
// settable shows no value at all. In Nested, uplink and downlink therefore repeat the same three
// entries under different names.
const DescriptionCase kDescriptionCases[] = {
    {"Flat", describeRecord<WlAccStats>,
     R"({"record":"WlAccStats","fields":[
          {"name":"delayReductionPercent","type":"uint16","value":10},
          {"name":"frozenReductionPercent","type":"uint16","value":10},
          {"name":"lossReductionPercent","type":"uint16","value":10}]})"},
    {"Nested", describeRecord<LastmileProbeResult>,
     R"({"record":"LastmileProbeResult","fields":[
          {"name":"state","type":"int32","value":1},
          {"name":"uplink","type":"LastmileProbeLinkResult","fields":[
            {"name":"lossPercent","type":"uint32","value":10},
            {"name":"jitterMs","type":"uint32","value":10},
            {"name":"availableKbps","type":"uint32","value":10}]},
          {"name":"downlink","type":"LastmileProbeLinkResult","fields":[
            {"name":"lossPercent","type":"uint32","value":10},
            {"name":"jitterMs","type":"uint32","value":10},
            {"name":"availableKbps","type":"uint32","value":10}]},
          {"name":"roundTripMs","type":"uint32","value":10}]})"},
    {"TextPointer", describeRecord<RecorderInfo>,
     R"({"record":"RecorderInfo","fields":[
          {"name":"fileName","type":"text","value":"10"},
          {"name":"durationMs","type":"uint32","value":10},
          {"name":"fileBytes","type":"uint32","value":10}]})"},
    {"TextArray", describeRecord<UserInfo>,
     R"({"record":"UserInfo","fields":[
          {"name":"userId","type":"uint32","value":10},
          {"name":"account","type":"text","capacity":256,"value":"10"}]})"},
    {"Optionals", describeRecord<PlayerUpdatedInfo>,
     R"({"record":"PlayerUpdatedInfo","fields":[
          {"name":"playerId","type":"text","optional":true,"value":"10"},
          {"name":"deviceId","type":"text","optional":true,"value":"10"},
          {"name":"cacheStats","type":"PlayerCacheStats","optional":true,"fields":[
            {"name":"fileCount","type":"int64","value":10},
            {"name":"cacheBytes","type":"int64","value":10},
            {"name":"hitCount","type":"int64","value":10}]}]})"},
    // The bytes belong to the owner, the count to the declaration.
    {"OwnedBuffer", describeRecord<Metadata>,
     R"({"record":"Metadata","fields":[
          {"name":"userId","type":"uint32","value":10},
          {"name":"streamId","type":"uint32","value":10},
          {"name":"bytes","type":"buffer","settable":false},
          {"name":"byteCount","type":"uint64","value":10,"settable":false}]})"},
    // An owned nested record is described as its own kind fills it.
    {"OwnedNestedWithArray", describeRecord<UserSpectrum>,
     R"({"record":"UserSpectrum","fields":[
          {"name":"userId","type":"uint32","value":10},
          {"name":"spectrum","type":"SpectrumData","settable":false,"fields":[
            {"name":"values","type":"array","element":"float","settable":false},
            {"name":"valueCount","type":"int32","value":10,"settable":false}]}]})"},
};

// The test framework finds this function through the parameter's namespace and prints the name in
// messages; without it, the struct would be shown as raw bytes.
void PrintTo(const DescriptionCase& descriptionCase, std::ostream* out) { *out << descriptionCase.name; }

class RecordDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(RecordDescriptionTest, MatchesTheExpectedJson) {
  const DescriptionCase& descriptionCase = GetParam();
  // Both sides are compared as parsed JSON, so spacing and the order of keys within an object do
  // not matter. The order of the fields does, because they form an array.
  EXPECT_EQ(descriptionCase.describe(), nlohmann::json::parse(descriptionCase.expected));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordDescriptionTest, ::testing::ValuesIn(kDescriptionCases),
                         [](const ::testing::TestParamInfo<DescriptionCase>& info) {
                           // Gives test names such as
                           // Kinds/RecordDescriptionTest.MatchesTheExpectedJson/Flat instead of a
                           // running number.
                           return info.param.name;
                         });

// Fields a kind leaves alone are described with the record's own initialisation, and the type names
// follow the member types, signedness and width included.
TEST(RecordDescriptionTest, KeptFieldsShowTheirInitialisationAndTypesFollowTheMembers) {
  const nlohmann::json frame = describeRecord<media::VideoFrame>();
  // Looks a field up by name, so these checks do not depend on where it stands in the description.
  const auto field = [&frame](const std::string& name) {
    const nlohmann::json& fields = frame.at("fields");
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const nlohmann::json& entry) { return entry.at("name") == name; });
    // A missing field gives null instead of dereferencing the end iterator. A whole-entry
    // comparison then fails normally, and at("type") on the null throws, which fails the test as
    // well.
    return found == fields.end() ? nlohmann::json() : *found;
  };
  EXPECT_EQ(field("textureHandle"),
            nlohmann::json::parse(R"({"name":"textureHandle","type":"uint64","value":0})"));
  EXPECT_EQ(field("renderTimeMs").at("type"), "int64");
  // Compares the whole entry, so it also proves that a buffer is described without a value or a
  // length.
  EXPECT_EQ(field("yPlane"), nlohmann::json::parse(R"({"name":"yPlane","type":"buffer","settable":false})"));
  const nlohmann::json transform = field("transform");
  EXPECT_EQ(transform.at("type"), "array");
  EXPECT_EQ(transform.at("element"), "float");
  // A fixed array states its element count and one value per element; both are tied to the same
  // constant, so a change of size needs no edit here.
  EXPECT_EQ(transform.at("count"), media::kVideoTransformElements);
  EXPECT_EQ(transform.at("value"),
            nlohmann::json(std::vector<double>(media::kVideoTransformElements, kFakeDouble)));

  const nlohmann::json stats = describeRecord<LocalVideoStats>();
  // A reference into stats, which therefore has to stay a named object for as long as the fields
  // are used.
  const nlohmann::json& statsFields = stats.at("fields");
  // Entries must match as a whole: a wrong type, a different value or an additional key means no
  // entry is equal. The -1 here differs from the 10 that other integer fields show.
  EXPECT_TRUE(std::any_of(statsFields.begin(), statsFields.end(), [](const nlohmann::json& entry) {
    return entry == nlohmann::json::parse(R"({"name":"captureBrightness","type":"int32","value":-1})");
  }));
  EXPECT_TRUE(std::any_of(statsFields.begin(), statsFields.end(), [](const nlohmann::json& entry) {
    return entry == nlohmann::json::parse(R"({"name":"dualStream","type":"bool","value":true})");
  }));
}

// ---- Every declaration names exactly its struct's members ------------------------------------------------

struct Span {
  // Distance in bytes from the start of the record, with size and alignment taken from the
  // member's type.
  std::size_t offset;
  std::size_t size;
  std::size_t alignment;
  std::string name;
};

template <class Record>
std::vector<Span> declaredSpans() {
  std::vector<Span> spans;
  // A real object is needed because a field is known just by its pointer to member, which offsetof
  // cannot take. Only addresses are used; no member value is read.
  const auto record = std::make_unique<Record>();
  const auto* base = reinterpret_cast<const unsigned char*>(record.get());
  forEachField<Record>([&](const auto& field) {
    using Member = std::remove_reference_t<decltype(record.get()->*field.member)>;
    const auto* address = reinterpret_cast<const unsigned char*>(&(record.get()->*field.member));
    // The offset is the distance between two byte pointers. Member keeps an array type as it is,
    // so sizeof covers the whole array and not one element or a pointer.
    spans.push_back({static_cast<std::size_t>(address - base), sizeof(Member), alignof(Member), field.name});
  });
  return spans;
}

// Rounds up to the next multiple of alignment using integer division: alignUp(6, 4) is 9 / 4 * 4 =
// 8, and alignUp(8, 4) stays 8 because 11 / 4 is 2. The alignment must not be zero.
std::size_t alignUp(std::size_t offset, std::size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

template <class Record>
class RecordDeclarationTest : public ::testing::Test {};

using DeclaredRecords =
    ::testing::Types<RtcConnection, RtcStats, LocalAudioStats, RemoteAudioStats, LocalVideoStats,
                     RemoteVideoStats, AudioVolumeInfo, LastmileProbeLinkResult, LastmileProbeResult,
                     UplinkNetworkInfo, DownlinkEntry, DownlinkNetworkInfo, ClientRoleOptions, WlAccStats,
                     TranscodingVideoStream, RenderingTracingInfo, UserInfo, Metadata,
                     DirectCdnStreamingStats, RecorderInfo, SrcInfo, PlayerCacheStats, PlayerUpdatedInfo,
                     FaceRectangle, AudioEncodedFrameFlags, AudioEncodedFrameInfo, VideoEncodedFrameInfo,
                     SpectrumData, UserSpectrum, media::AudioFrame, media::AudioPcmFrame, media::VideoFrame>;
// Runs the test below once for each listed type, with TypeParam standing for the record.
TYPED_TEST_SUITE(RecordDeclarationTest, DeclaredRecords);

// In offset order, each declared field starts where the previous one ends plus its own alignment padding,
// and the last ends where the struct's tail padding begins: no member is missing (short of one that would
// fit in padding), none is declared twice and so none is written twice.
TYPED_TEST(RecordDeclarationTest, FieldsTileTheStructUpToPadding) {
  std::vector<Span> spans = declaredSpans<TypeParam>();
  // Declarations may list fields in another order than the struct does, so the walk sorts by
  // offset first.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
  // Starting at zero requires the first declared field to sit at the very start of the struct.
  std::size_t end = 0;
  for (const Span& span : spans) {
    SCOPED_TRACE(span.name);
    // WlAccStats, described with three uint16 fields, passes with spans 0 to 2, 2 to 4 and 4 to 6.
    // If the middle one were undeclared, the next field would be expected at 2 but found at 4. A
    // field declared twice fails too, since its second span starts before the first one ends.
    EXPECT_EQ(span.offset, alignUp(end, span.alignment));
    // Continues from where the field really is rather than where it was expected, so one gap is
    // reported once and does not make the following fields fail as well.
    end = span.offset + span.size;
  }
  // Catches a missing last member, which no later field would reveal. If the fields end at 12 in a
  // struct aligned to 8, the size must be 16; a larger struct has something undeclared at its end.
  EXPECT_EQ(alignUp(end, alignof(TypeParam)), sizeof(TypeParam));
}

}  // namespace
}  // namespace tevra::rtc

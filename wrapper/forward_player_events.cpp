// Forwarders of the media player's source observer and data provider, the media recorder's observer, the
// metadata observer, the music content center's handler and the direct CDN streaming handler.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

#include "debug/rtc/sdk/idirect_cdn_streaming_event_handler.h"
#include "debug/rtc/sdk/imedia_player_observers.h"
#include "debug/rtc/sdk/imedia_recorder_observer.h"
#include "debug/rtc/sdk/imetadata_observer.h"
#include "debug/rtc/sdk/imusic_content_center_event_handler.h"
#include "wrapper/event_sink.h"
#include "wrapper/forwarders.h"

namespace tevra_wrapper {
namespace {

using nlohmann::json;
namespace rtc = tevra::rtc;

// A length argument read as a buffer size; a negative one means no readable bytes.
std::size_t byteCount(int64_t length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }

// `count` elements read from `list` as a binding layer walks them; a null list or a negative count is empty.
template <class Element, class ToJson>
json listJson(int32_t count, const Element* list, ToJson toJson) {
  // Starts as an explicit array because a default-constructed json is null; an empty or null list
  // has to come out as [] so that readers can still iterate over it.
  json elements = json::array();
  if (list == nullptr) return elements;
  // The list carries no length of its own, so `count` alone bounds the reads and must not exceed
  // the number of elements behind `list`.
  for (int32_t i = 0; i < count; ++i) elements.push_back(toJson(list[i]));
  return elements;
}

// Touches `value` only when `engaged` is set. An unset member yields JSON null, so its key stays
// in the object and a reader sees "not set" rather than a missing field.
template <class T, class ToJson>
json optionalJson(const rtc::Optional<T>& member, ToJson toJson) {
  return member.engaged ? toJson(member.value) : json(nullptr);
}

json srcInfoJson(const rtc::SrcInfo& info) {
  // nlohmann::json turns a brace list into an object only if every element is a two-element list
  // that starts with a string. The converters below and the event arguments rely on this; a single
  // entry without its string key would turn the whole result into an array.
  return {{"bitrateKbps", info.bitrateKbps}, {"name", textJson(info.name)}};
}

// nlohmann::json keeps object keys sorted, so the order of the pairs here does not affect the
// text: it reads cacheBytes, fileCount, hitCount.
json cacheStatsJson(const rtc::PlayerCacheStats& stats) {
  return {{"fileCount", stats.fileCount}, {"cacheBytes", stats.cacheBytes}, {"hitCount", stats.hitCount}};
}

// The three members are tested independently, with the converter for each handed to optionalJson
// as a function. If only deviceId is engaged, the result is an object with that text and null for
// both playerId and cacheStats.
json playerUpdatedInfoJson(const rtc::PlayerUpdatedInfo& info) {
  return {{"playerId", optionalJson(info.playerId, textJson)},
          {"deviceId", optionalJson(info.deviceId, textJson)},
          {"cacheStats", optionalJson(info.cacheStats, cacheStatsJson)}};
}

json recorderInfoJson(const rtc::RecorderInfo& info) {
  return {
      {"fileName", textJson(info.fileName)}, {"durationMs", info.durationMs}, {"fileBytes", info.fileBytes}};
}

// `metadata.byteCount` is the record's own field, not the helper function of the same name above.
// It serves twice: as the size bufferJson reads and as a value reported next to the bytes.
json metadataJson(const rtc::Metadata& metadata) {
  return {{"userId", metadata.userId},
          {"streamId", metadata.streamId},
          {"bytes", bufferJson(metadata.bytes, metadata.byteCount)},
          {"byteCount", metadata.byteCount}};
}

json cdnStatsJson(const rtc::DirectCdnStreamingStats& stats) {
  return {{"videoWidth", stats.videoWidth},
          {"videoHeight", stats.videoHeight},
          {"frameRate", stats.frameRate},
          {"videoKbps", stats.videoKbps},
          {"audioKbps", stats.audioKbps}};
}

// Each count is reported as the record holds it, separately from the list built from it. A
// highlightCount of 2 with null highlights therefore gives "highlightCount":2 beside
// "highlights":[], and a consumer should size its loop by the array, not by the count.
json musicJson(const rtc::Music& music) {
  const auto highlight = [](const rtc::MusicHighlight& span) {
    return json{{"startMs", span.startMs}, {"endMs", span.endMs}};
  };
  // Takes one element by reference and returns a self-contained object, as listJson expects of its
  // converter; the text fields go through textJson so that a null one stays null.
  const auto variant = [](const rtc::MusicVideoVariant& video) {
    return json{{"resolution", textJson(video.resolution)}, {"bandwidth", textJson(video.bandwidth)}};
  };
  return {{"trackCode", music.trackCode},
          {"title", textJson(music.title)},
          {"artist", textJson(music.artist)},
          {"coverImageUrl", textJson(music.coverImageUrl)},
          {"publishedOn", textJson(music.publishedOn)},
          {"lengthSeconds", music.lengthSeconds},
          {"category", music.category},
          {"pitchMode", music.pitchMode},
          {"lyricFormatCount", music.lyricFormatCount},
          {"lyricFormats",
           listJson(music.lyricFormatCount, music.lyricFormats, [](int32_t f) { return json(f); })},
          {"highlightCount", music.highlightCount},
          {"highlights", listJson(music.highlightCount, music.highlights, highlight)},
          {"videoVariantCount", music.videoVariantCount},
          {"videoVariants", listJson(music.videoVariantCount, music.videoVariants, variant)}};
}

// What a binding layer reads of a collection: its counts and every item it hands out.
json musicCollectionJson(rtc::MusicCollection* collection) {
  // A missing collection becomes JSON null, which keeps it distinct from a collection that exists
  // but has no items and gives an object with "items":[].
  if (collection == nullptr) return nullptr;
  json items = json::array();
  // Read once, so the loop bound and the reported itemCount are the same number even if the
  // collection were to answer differently on a second call.
  const int32_t count = collection->itemCount();
  for (int32_t i = 0; i < count; ++i) {
    const rtc::Music* music = collection->itemAt(i);
    // A null item is kept as a null entry instead of being skipped, so positions match itemAt's
    // indexes. With three items and a null at index 1, the array is [object, null, object] and its
    // length still equals itemCount.
    items.push_back(music == nullptr ? json(nullptr) : musicJson(*music));
  }
  return {{"itemCount", count},
          {"totalItems", collection->totalItems()},
          {"pageNumber", collection->pageNumber()},
          {"pageSize", collection->pageSize()},
          {"items", items}};
}

// Follows the pattern of musicCollectionJson: null in gives null out, the count is read once, and
// a null chart holds its place in the array.
json chartCollectionJson(rtc::MusicChartCollection* collection) {
  if (collection == nullptr) return nullptr;
  json charts = json::array();
  const int32_t count = collection->chartCount();
  for (int32_t i = 0; i < count; ++i) {
    const rtc::MusicChartEntry* chart = collection->chartAt(i);
    charts.push_back(chart == nullptr ? json(nullptr)
                                      : json{{"title", textJson(chart->title)}, {"chartId", chart->chartId}});
  }
  return {{"chartCount", count}, {"charts", charts}};
}

// Holds no state: each callback builds its JSON and passes it to emitEvent before returning. The
// event name is the interface name without its leading I, an underscore and the method name, and
// consumers match on that text, so renaming a method here means keeping the string in step with
// the trigger.
class MediaPlayerSourceForwarder final : public rtc::IMediaPlayerSourceObserver {
 public:
  void onPlayerSourceStateChanged(int32_t state, int32_t reason) override {
    emitEvent("MediaPlayerSourceObserver_onPlayerSourceStateChanged", {{"state", state}, {"reason", reason}});
  }
  // The key copies the parameter's spelling, underscore included: a position of 1500 gives
  // {"position_ms":1500}. Changing the key's style would break readers that look arguments up by
  // name.
  void onPositionChanged(int64_t position_ms) override {
    emitEvent("MediaPlayerSourceObserver_onPositionChanged", {{"position_ms", position_ms}});
  }
  void onPlayerEvent(int32_t eventCode, int64_t elapsedTime, const char* message) override {
    emitEvent("MediaPlayerSourceObserver_onPlayerEvent",
              {{"eventCode", eventCode}, {"elapsedTime", elapsedTime}, {"message", textJson(message)}});
  }
  // The length is used in two forms: byteCount bounds the bytes that are read, while "length"
  // reports the raw argument. A length of -1 reads 0 bytes yet still shows -1 in the event.
  void onMetaData(const uint8_t* data, int32_t length) override {
    emitEvent("MediaPlayerSourceObserver_onMetaData",
              {{"data", bufferJson(data, byteCount(length))}, {"length", length}});
  }
  void onPlayBufferUpdated(int64_t playCachedBuffer) override {
    emitEvent("MediaPlayerSourceObserver_onPlayBufferUpdated", {{"playCachedBuffer", playCachedBuffer}});
  }
  void onPreloadEvent(const char* src, int32_t event) override {
    emitEvent("MediaPlayerSourceObserver_onPreloadEvent", {{"src", textJson(src)}, {"event", event}});
  }
  // A callback without arguments passes json::object(), so its payload is {} and stays an object
  // like that of every other event here; a default json would be null.
  void onCompleted() override { emitEvent("MediaPlayerSourceObserver_onCompleted", json::object()); }
  void onTevraCDNTokenWillExpire() override {
    emitEvent("MediaPlayerSourceObserver_onTevraCDNTokenWillExpire", json::object());
  }
  void onPlayerSrcInfoChanged(const rtc::SrcInfo& from, const rtc::SrcInfo& to) override {
    emitEvent("MediaPlayerSourceObserver_onPlayerSrcInfoChanged",
              {{"from", srcInfoJson(from)}, {"to", srcInfoJson(to)}});
  }
  // The record is nested under "info", the callback's argument name, rather than having its
  // members spread over the top level.
  void onPlayerInfoUpdated(const rtc::PlayerUpdatedInfo& info) override {
    emitEvent("MediaPlayerSourceObserver_onPlayerInfoUpdated", {{"info", playerUpdatedInfoJson(info)}});
  }
  void onAudioVolumeIndication(int32_t volume) override {
    emitEvent("MediaPlayerSourceObserver_onAudioVolumeIndication", {{"volume", volume}});
  }
};

// Provides no data: a binding layer answers from the harness's side, which the stand-in does not have.
class CustomDataProviderForwarder final : public rtc::IMediaPlayerCustomDataProvider {
 public:
  // The buffer is only read, for the event, and never filled, so the event shows its content as it
  // was on entry. Returning 0 matches that: no bytes were supplied.
  int32_t onReadData(uint8_t* buffer, int32_t bufferSize) override {
    emitEvent("MediaPlayerCustomDataProvider_onReadData",
              {{"buffer", bufferJson(buffer, byteCount(bufferSize))}, {"bufferSize", bufferSize}});
    return 0;
  }
  // Returns 0 whatever the offset and whence; both reach the event unchanged.
  int64_t onSeek(int64_t offset, int32_t whence) override {
    emitEvent("MediaPlayerCustomDataProvider_onSeek", {{"offset", offset}, {"whence", whence}});
    return 0;
  }
};

class MediaRecorderForwarder final : public rtc::IMediaRecorderObserver {
 public:
  // `uid` is unsigned and json stores it as such, so 4294967295 appears as that number and not as
  // -1.
  void onRecorderStateChanged(const char* channelId, uint32_t uid, int32_t state, int32_t error) override {
    emitEvent("MediaRecorderObserver_onRecorderStateChanged",
              {{"channelId", textJson(channelId)}, {"uid", uid}, {"state", state}, {"error", error}});
  }
  void onRecorderInfoUpdated(const char* channelId, uint32_t uid, const rtc::RecorderInfo& info) override {
    emitEvent("MediaRecorderObserver_onRecorderInfoUpdated",
              {{"channelId", textJson(channelId)}, {"uid", uid}, {"info", recorderInfoJson(info)}});
  }
};

// Offers no metadata of its own: the size is 0 and nothing is sent.
class MetadataForwarder final : public rtc::IMetadataObserver {
 public:
  // The query itself is an event too, so a consumer can see that the size was asked for even
  // though the answer is fixed.
  int32_t getMaxMetadataSize() override {
    emitEvent("MetadataObserver_getMaxMetadataSize", json::object());
    return 0;
  }
  // `metadata` is writable here but is left as it came; the event shows the caller's own values,
  // and false goes back.
  bool onReadyToSendMetadata(rtc::Metadata& metadata, int32_t source_type) override {
    emitEvent("MetadataObserver_onReadyToSendMetadata",
              {{"metadata", metadataJson(metadata)}, {"source_type", source_type}});
    return false;
  }
  void onMetadataReceived(const rtc::Metadata& metadata) override {
    emitEvent("MetadataObserver_onMetadataReceived", {{"metadata", metadataJson(metadata)}});
  }
};

class MusicContentCenterForwarder final : public rtc::IMusicContentCenterEventHandler {
 public:
  // The JSON is built in full from the collection before emitEvent runs, with texts and numbers
  // copied into it, so the event does not depend on the collection afterwards. An empty holder
  // gives "result":null, while requestId and errorCode are still reported.
  void onMusicChartsResult(const char* requestId, tevra::RefHolder<rtc::MusicChartCollection> result,
                           int32_t errorCode) override {
    emitEvent("MusicContentCenterEventHandler_onMusicChartsResult",
              {{"requestId", textJson(requestId)},
               {"result", chartCollectionJson(result.get())},
               {"errorCode", errorCode}});
  }
  void onMusicCollectionResult(const char* requestId, tevra::RefHolder<rtc::MusicCollection> result,
                               int32_t errorCode) override {
    emitEvent("MusicContentCenterEventHandler_onMusicCollectionResult",
              {{"requestId", textJson(requestId)},
               {"result", musicCollectionJson(result.get())},
               {"errorCode", errorCode}});
  }
  // Takes plain texts instead of a collection. A null lyricUrl stays null in the event, so
  // errorCode and a missing text can be read together.
  void onLyricResult(const char* requestId, int64_t trackCode, const char* lyricUrl,
                     int32_t errorCode) override {
    emitEvent("MusicContentCenterEventHandler_onLyricResult", {{"requestId", textJson(requestId)},
                                                               {"trackCode", trackCode},
                                                               {"lyricUrl", textJson(lyricUrl)},
                                                               {"errorCode", errorCode}});
  }
  void onSongSimpleInfoResult(const char* requestId, int64_t trackCode, const char* simpleInfo,
                              int32_t errorCode) override {
    emitEvent("MusicContentCenterEventHandler_onSongSimpleInfoResult", {{"requestId", textJson(requestId)},
                                                                        {"trackCode", trackCode},
                                                                        {"simpleInfo", textJson(simpleInfo)},
                                                                        {"errorCode", errorCode}});
  }
  // Percent, status and errorCode are forwarded as separate raw numbers; none is derived from or
  // checked against another.
  void onPreLoadEvent(const char* requestId, int64_t trackCode, int32_t percent, const char* lyricUrl,
                      int32_t status, int32_t errorCode) override {
    emitEvent("MusicContentCenterEventHandler_onPreLoadEvent", {{"requestId", textJson(requestId)},
                                                                {"trackCode", trackCode},
                                                                {"percent", percent},
                                                                {"lyricUrl", textJson(lyricUrl)},
                                                                {"status", status},
                                                                {"errorCode", errorCode}});
  }
};

class DirectCdnStreamingForwarder final : public rtc::IDirectCdnStreamingEventHandler {
 public:
  void onDirectCdnStreamingStateChanged(int32_t state, int32_t error, const char* message) override {
    emitEvent("DirectCdnStreamingEventHandler_onDirectCdnStreamingStateChanged",
              {{"state", state}, {"error", error}, {"message", textJson(message)}});
  }
  // The numbers sit one level down, as {"stats":{...}}, because the top level is keyed by argument
  // name.
  void onDirectCdnStreamingStats(const rtc::DirectCdnStreamingStats& stats) override {
    emitEvent("DirectCdnStreamingEventHandler_onDirectCdnStreamingStats", {{"stats", cdnStatsJson(stats)}});
  }
};

}  // namespace

// Hands out a pointer to the one shared forwarder, so callers must not delete it. The conversion
// to the interface pointer needs the complete class, which is known only in this file; callers see
// just the interface declared in forwarders.h.
tevra::rtc::IMediaPlayerSourceObserver* mediaPlayerSourceForwarder() {
  return &lasting<MediaPlayerSourceForwarder>();
}

tevra::rtc::IMediaPlayerCustomDataProvider* customDataProviderForwarder() {
  return &lasting<CustomDataProviderForwarder>();
}

tevra::rtc::IMediaRecorderObserver* mediaRecorderForwarder() {
  return &lasting<MediaRecorderForwarder>();
}

tevra::rtc::IMetadataObserver* metadataForwarder() {
  return &lasting<MetadataForwarder>();
}

tevra::rtc::IMusicContentCenterEventHandler* musicContentCenterForwarder() {
  return &lasting<MusicContentCenterForwarder>();
}

// Like the accessors above, returns the address of an object that outlives the call, so
// registering it twice registers the same observer.
tevra::rtc::IDirectCdnStreamingEventHandler* directCdnStreamingForwarder() {
  return &lasting<DirectCdnStreamingForwarder>();
}

}  // namespace tevra_wrapper

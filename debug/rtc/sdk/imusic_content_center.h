// The music content center: the song catalogue, its charts, and the players that play its songs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imedia_player.h"
#include "istring.h"
#include "ref_count.h"

namespace tevra::rtc {
class IMusicContentCenterEventHandler;

// A highlight of a song, in milliseconds from its start.
struct MusicHighlight {
  int32_t startMs;
  int32_t endMs;
};
static_assert(sizeof(MusicHighlight) == 8);

// One rendition of a song's video.
struct MusicVideoVariant {
  const char* resolution;
  const char* bandwidth;
};
static_assert(sizeof(MusicVideoVariant) == 16);

// One song of the catalogue. Handlers read it field by field, so its layout is part of the interface;
// the three lists belong to the record's owner.
struct Music {
  int64_t trackCode;
  const char* title;
  const char* artist;
  const char* coverImageUrl;
  const char* publishedOn;
  int32_t lengthSeconds;
  int32_t category;
  int32_t pitchMode;
  int32_t lyricFormatCount;
  int32_t* lyricFormats;
  int32_t highlightCount;
  MusicHighlight* highlights;
  int32_t videoVariantCount;
  MusicVideoVariant* videoVariants;
};
static_assert(sizeof(Music) == 96);
static_assert(offsetof(Music, trackCode) == 0);
static_assert(offsetof(Music, title) == 8);
static_assert(offsetof(Music, artist) == 16);
static_assert(offsetof(Music, coverImageUrl) == 24);
static_assert(offsetof(Music, publishedOn) == 32);
static_assert(offsetof(Music, lengthSeconds) == 40);
static_assert(offsetof(Music, category) == 44);
static_assert(offsetof(Music, pitchMode) == 48);
static_assert(offsetof(Music, lyricFormatCount) == 52);
static_assert(offsetof(Music, lyricFormats) == 56);
static_assert(offsetof(Music, highlightCount) == 64);
static_assert(offsetof(Music, highlights) == 72);
static_assert(offsetof(Music, videoVariantCount) == 80);
static_assert(offsetof(Music, videoVariants) == 88);

// One chart of the catalogue.
struct MusicChartEntry {
  const char* title;
  int32_t chartId;
};
static_assert(sizeof(MusicChartEntry) == 16);
static_assert(offsetof(MusicChartEntry, title) == 0);
static_assert(offsetof(MusicChartEntry, chartId) == 8);

// How the content center connects; the handler is not owned.
struct MusicContentCenterConfiguration {
  const char* applicationId = nullptr;
  const char* accessToken = nullptr;
  int64_t listenerId = 0;
  int32_t maxCachedSongs = 0;
  const char* cacheDirectory = nullptr;
  IMusicContentCenterEventHandler* eventHandler = nullptr;
};

// The content center reads the handler at this offset whatever else the record holds.
inline constexpr std::size_t kConfigurationEventHandlerOffset = 40;
static_assert(offsetof(MusicContentCenterConfiguration, eventHandler) == kConfigurationEventHandlerOffset);

// A media player that also plays songs of the catalogue by their code.
class IMusicPlayer : public IMediaPlayer {
 public:
  virtual int32_t openSong(int64_t trackCode, int64_t startPositionMs) = 0;  // slot 62
  virtual int32_t setSongPlaybackMode(int32_t mode) = 0;                     // slot 63
};

// One page of songs. Counted: handlers that keep it hold a RefHolder.
class MusicCollection : public RefCountInterface {
 public:
  virtual int32_t itemCount() = 0;           // slot 4
  virtual int32_t totalItems() = 0;          // slot 5
  virtual int32_t pageNumber() = 0;          // slot 6
  virtual int32_t pageSize() = 0;            // slot 7
  virtual Music* itemAt(int32_t index) = 0;  // slot 8
};

// The catalogue's charts. Counted like MusicCollection.
class MusicChartCollection : public RefCountInterface {
 public:
  virtual int32_t chartCount() = 0;                     // slot 4
  virtual MusicChartEntry* chartAt(int32_t index) = 0;  // slot 5
};

// The catalogue service. It keeps the event handler it is given without owning it.
class IMusicContentCenter {
 public:
  virtual ~IMusicContentCenter() {}  // slot 0
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#define TEVRA_STRING_SLOT(slot, name) virtual int32_t name(util::StringHolder& value) = 0;
#include "imusic_content_center_slots.inc"
#undef TEVRA_STRING_SLOT
#undef TEVRA_SLOT
};

}  // namespace tevra::rtc

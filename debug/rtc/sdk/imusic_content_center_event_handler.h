// Answers of the music content center to the requests made through it, matched by request id.
#pragma once

#include <cstdint>

#include "imusic_content_center.h"
#include "ref_count.h"

namespace tevra::rtc {

// The content center keeps the pointer it is given and never owns or deletes the handler, so the
// interface has no destructor slot. Every callback does nothing unless overridden. A collection arrives
// in a holder of its own: keep a copy of the holder to use the collection after the call.
class IMusicContentCenterEventHandler {
 public:
  // slot 0
  virtual void onMusicChartsResult(const char* /*requestId*/, RefHolder<MusicChartCollection> /*result*/,
                                   int32_t /*errorCode*/) {}
  // slot 1
  virtual void onMusicCollectionResult(const char* /*requestId*/, RefHolder<MusicCollection> /*result*/,
                                       int32_t /*errorCode*/) {}
  // slot 2
  virtual void onLyricResult(const char* /*requestId*/, int64_t /*trackCode*/, const char* /*lyricUrl*/,
                             int32_t /*errorCode*/) {}
  // slot 3
  virtual void onSongSimpleInfoResult(const char* /*requestId*/, int64_t /*trackCode*/,
                                      const char* /*simpleInfo*/, int32_t /*errorCode*/) {}
  // slot 4
  virtual void onPreLoadEvent(const char* /*requestId*/, int64_t /*trackCode*/, int32_t /*percent*/,
                              const char* /*lyricUrl*/, int32_t /*status*/, int32_t /*errorCode*/) {}

 protected:
  ~IMusicContentCenterEventHandler() = default;
};

}  // namespace tevra::rtc

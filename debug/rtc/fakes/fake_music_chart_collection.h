// The fake chart list handed to music content center handlers: one chart named kFakeText with id kFakeValue.
#pragma once

#include <cstdint>
#include <memory>

#include "debug/rtc/fakes/fake_music_collection.h"
#include "debug/rtc/sdk/imusic_content_center.h"

namespace tevra::rtc {

class FakeMusicChartCollection : public MusicChartCollection {
 public:
  // The one way to make a collection: the music triggers never destroy theirs, and leak checks name this.
  static FakeMusicChartCollection* create();
  ~FakeMusicChartCollection() override = default;  // slot 3

  void addReference() override;                      // slot 0
  int32_t releaseReference() override;               // slot 1
  bool hasReferences() override;                     // slot 2
  int32_t chartCount() override;                     // slot 4
  MusicChartEntry* chartAt(int32_t index) override;  // slot 5

  std::unique_ptr<MusicChartEntry> chartRecord;
  int32_t referenceCount = 0;

 private:
  FakeMusicChartCollection();
};

}  // namespace tevra::rtc

#include "debug/rtc/fakes/fake_music_chart_collection.h"

#include "debug/rtc/fake_values.h"

namespace tevra::rtc {

FakeMusicChartCollection* FakeMusicChartCollection::create() { return new FakeMusicChartCollection; }

// The padding behind the id stays zero.
FakeMusicChartCollection::FakeMusicChartCollection() : chartRecord(newZeroedRecord<MusicChartEntry>()) {
  chartRecord->chartId = kFakeValue;
  chartRecord->title = kFakeText;
}

void FakeMusicChartCollection::addReference() { collection_references::add(referenceCount); }
int32_t FakeMusicChartCollection::releaseReference() {
  return collection_references::release(referenceCount);
}
bool FakeMusicChartCollection::hasReferences() { return collection_references::any(referenceCount); }

int32_t FakeMusicChartCollection::chartCount() { return kFakeValue; }

// The list holds one chart, whatever index is asked for.
MusicChartEntry* FakeMusicChartCollection::chartAt(int32_t /*index*/) { return chartRecord.get(); }

}  // namespace tevra::rtc

/*
 * Builds a song page around a single record, filled once in the constructor and then handed out by
 * pointer, so callers of itemAt share it and see each other's changes. The record carries three
 * heap arrays, which RecordDeleter frees along with it.
 */
#include "debug/rtc/fakes/fake_music_collection.h"

#include <algorithm>

#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

// A new list of `count` copies of `value`.
template <class Element>
Element* newFilledList(int32_t count, const Element& value) {
  // Plain new[] leaves integer elements uninitialized, so the fill must cover the whole list
  // before it is returned. The caller owns the array.
  Element* list = new Element[count];
  std::fill_n(list, count, value);
  return list;
}

}  // namespace

// The arrays go first because their pointers live in the record. The record starts zeroed, so if
// allocating highlights throws, lyricFormats is freed and the other two are still null, which
// delete[] ignores.
void FakeMusicCollection::RecordDeleter::operator()(Music* record) const {
  delete[] record->lyricFormats;
  delete[] record->highlights;
  delete[] record->videoVariants;
  delete record;
}

FakeMusicCollection* FakeMusicCollection::create() { return new FakeMusicCollection; }

// Each list is attached as soon as it exists, so a failed allocation leaves nothing behind.
FakeMusicCollection::FakeMusicCollection() : musicRecord(newZeroedRecord<Music>()) {
  Music& music = *musicRecord;
  music.trackCode = kFakeValue;
  music.title = kFakeText;
  music.artist = kFakeText;
  music.coverImageUrl = kFakeText;
  music.publishedOn = kFakeText;
  music.lengthSeconds = kFakeValue;
  music.category = kFakeValue;
  music.pitchMode = kFakeValue;
  // Each count is set before its list because the next line reads it as the length.
  music.lyricFormatCount = kFakeValue;
  music.lyricFormats = newFilledList(music.lyricFormatCount, kFakeValue);
  music.highlightCount = kFakeValue;
  music.highlights = newFilledList(music.highlightCount, MusicHighlight{kFakeValue, kFakeValue});
  music.videoVariantCount = kFakeValue;
  music.videoVariants = newFilledList(music.videoVariantCount, MusicVideoVariant{kFakeText, kFakeText});
}

void FakeMusicCollection::addReference() { collection_references::add(referenceCount); }
int32_t FakeMusicCollection::releaseReference() { return collection_references::release(referenceCount); }
bool FakeMusicCollection::hasReferences() { return collection_references::any(referenceCount); }

int32_t FakeMusicCollection::itemCount() { return kFakeValue; }
int32_t FakeMusicCollection::totalItems() { return kFakeValue; }
int32_t FakeMusicCollection::pageNumber() { return kFakeValue; }
int32_t FakeMusicCollection::pageSize() { return kFakeValue; }

// The page holds one song, whatever index is asked for.
Music* FakeMusicCollection::itemAt(int32_t /*index*/) { return musicRecord.get(); }

}  // namespace tevra::rtc

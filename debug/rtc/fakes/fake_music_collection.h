// The fake page of songs handed to music content center handlers: one song record whose numbers are all
// kFakeValue and whose texts are all kFakeText.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "debug/rtc/sdk/imusic_content_center.h"

namespace tevra::rtc {

// The counting both collections share. The counter is plain (a collection serves one trigger call at a
// time), may fall below zero, and frees nothing on reaching zero: only the destructor frees a collection.
namespace collection_references {

inline constexpr int32_t kSomeLeft = 1;
inline constexpr int32_t kNoneLeft = 0;

inline void add(int32_t& count) { ++count; }
inline int32_t release(int32_t& count) { return --count != 0 ? kSomeLeft : kNoneLeft; }
inline bool any(int32_t count) { return count > 0; }

}  // namespace collection_references

// A new record with every byte zero, padding included: handlers read the records as raw layout, and
// value-initialisation leaves padding to the compiler.
template <class Record>
Record* newZeroedRecord() {
  static_assert(std::is_trivial_v<Record>);
  Record* record = new Record;
  std::memset(static_cast<void*>(record), 0, sizeof(Record));
  return record;
}

class FakeMusicCollection : public MusicCollection {
 public:
  // Frees the song record together with the three lists it points to.
  struct RecordDeleter {
    void operator()(Music* record) const;
  };

  // The one way to make a collection: the music triggers never destroy theirs, and leak checks name this.
  static FakeMusicCollection* create();
  ~FakeMusicCollection() override = default;  // slot 3

  void addReference() override;           // slot 0
  int32_t releaseReference() override;    // slot 1
  bool hasReferences() override;          // slot 2
  int32_t itemCount() override;           // slot 4
  int32_t totalItems() override;          // slot 5
  int32_t pageNumber() override;          // slot 6
  int32_t pageSize() override;            // slot 7
  Music* itemAt(int32_t index) override;  // slot 8

  std::unique_ptr<Music, RecordDeleter> musicRecord;
  int32_t referenceCount = 0;

 private:
  FakeMusicCollection();
};

}  // namespace tevra::rtc

// Poisoning: what a trigger handed a binding's callback (every text, buffer, array and record it built) is
// overwritten with kPoisonByte once the callback returns, and kept so until kQuarantined later deliveries
// have been poisoned, then released. A binding that keeps a pointer past its callback then reads the pattern,
// the same bytes every run, with or without a sanitizer, instead of whatever the memory came to hold.
//   - Texts: every byte but the terminator, so a kept text reads as that many 0xDD bytes. Texts the trigger
//     would hand out from the library's own constants are handed out as copies while poisoning is on.
//   - Buffers: the bytes the callback was told of.
//   - Records (by pointer or reference, alone or in arrays): every field of a value (integers read as
//     0xDDDD..., bools as the byte 0xDD), nested records and owned arrays likewise. Pointer fields keep
//     their value: they lead to the texts and buffers, which are poisoned.
//   - Values passed by value cannot be kept and are left alone, as are the objects a trigger makes itself
//     (the music content center's collections).
// Off by default; the debugger's own library never turns it on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/event_triggers/record_fields.h"

namespace tevra::rtc {

class ArgumentStore;

inline constexpr uint8_t kPoisonByte = 0xDD;
// Deliveries whose poisoned arguments are kept before the oldest is released.
inline constexpr std::size_t kQuarantined = 16;

// Collects, while the callback's arguments are made ready, what is to be overwritten once it returns.
class Poisoner {
 public:
  Poisoner() = default;
  Poisoner(const Poisoner&) = delete;
  Poisoner& operator=(const Poisoner&) = delete;

  static bool on() noexcept;
  // Turning it off releases every poisoned delivery still kept.
  static void setOn(bool on);
  // Keeps `poisoned` (what one delivery built, the poisoner among it) until kQuarantined later ones are kept.
  static void quarantine(std::shared_ptr<void> poisoned);
  static void releaseQuarantined() noexcept;

  // While set, the texts `store` will hand over to be kept with the poisoned arguments are overwritten where
  // they are instead of copied (null: none).
  void keepingTextsOf(const ArgumentStore* store) { store_ = store; }
  // A copy of `text` (null stays null) whose characters are overwritten; for texts the trigger may hand out
  // from constants. A text the store hands over is overwritten where it is and handed out itself.
  const char* copyOf(const char* text);
  // A text the trigger owns (a record's own copy): overwritten where it is.
  void ownedText(const char* text);
  // Inlined into each record's unrolled walk: out of line, the call cost more than the field.
  [[gnu::always_inline]] void bytes(const void* start, std::size_t count) {
    if (start == nullptr || count == 0) return;
    // The trigger made this memory writable; it hands it to the callback as const.
    auto* const begin = static_cast<uint8_t*>(const_cast<void*>(start));
    // A record's fields mostly follow one another: one region for a run of them.
    if (last_ != nullptr && last_->start + last_->count == begin) {
      last_->count += count;
    } else if (inlineUsed_ < kInlineRegions) {
      last_ = &(inlineRegions_[inlineUsed_++] = {begin, count});
    } else {
      last_ = &moreRegions_.emplace_back(Region{begin, count});
    }
  }
  // Keeps `held` alive with the poisoned arguments: what the callback may point into.
  void keep(std::shared_ptr<void> held);

  // Overwrites everything collected; called once, after the callback.
  void overwrite() noexcept;

 private:
  struct Region {
    uint8_t* start;
    std::size_t count;
  };
  // Most triggers hand out a few regions and short texts: those are kept here, without allocating.
  static constexpr std::size_t kInlineRegions = 16;
  static constexpr std::size_t kInlineTextBytes = 256;
  std::array<Region, kInlineRegions> inlineRegions_;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::size_t inlineUsed_ = 0;
  std::vector<Region> moreRegions_;
  Region* last_ = nullptr;
  std::array<char, kInlineTextBytes> inlineTexts_;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::size_t inlineTextsUsed_ = 0;
  std::vector<std::unique_ptr<char[]>> copies_;
  std::vector<std::shared_ptr<void>> held_;
  const ArgumentStore* store_ = nullptr;
};

template <class Record>
void poisonFields(Record& record, Poisoner& poisoner);

namespace poison_detail {

// Memory an owner class fills, reached from the record whose field points at it. A record kind with an
// owned field that is neither here nor handled by its owner class (poisonOwner) is left as it is there.
inline void poisonOwned(Metadata& metadata, Poisoner& poisoner) {
  poisoner.bytes(metadata.bytes, metadata.byteCount);
}
inline void poisonOwned(SpectrumData& spectrum, Poisoner& poisoner) {
  poisoner.bytes(spectrum.values, spectrum.valueCount * sizeof(float));
}
inline void poisonOwned(UserSpectrum& user, Poisoner& poisoner) { poisonFields(user.spectrum, poisoner); }
template <class Record>
void poisonOwned(Record&, Poisoner&) {}

template <class Kind, class Record, class Member>
void poisonField(Record& record, Member& member, Poisoner& poisoner) {
  if constexpr (std::is_same_v<Kind, field_kind::Owned>) {
    static_cast<void>(record);
    static_cast<void>(member);
  } else if constexpr (kIsOptional<Member>) {
    if (member.hasValue()) poisonField<Kind>(record, member.value, poisoner);
  } else if constexpr (std::is_same_v<Member, const char*>) {
    if constexpr (std::is_same_v<Kind, field_kind::OwnedText>) {
      poisoner.ownedText(member);
    } else {
      member = poisoner.copyOf(member);
    }
  } else if constexpr (std::is_pointer_v<Member>) {
    using Element = std::remove_cv_t<std::remove_pointer_t<Member>>;
    if constexpr (field_kind::IsOwnedArray<Kind>::value && kHasRecordFields<Element>) {
      const auto count = static_cast<std::size_t>(record.*Kind::kCountMember);
      for (std::size_t i = 0; i < count; ++i) poisonFields(const_cast<Element&>(member[i]), poisoner);
    }
  } else if constexpr (kHasRecordFields<Member>) {
    poisonFields(member, poisoner);
  } else if constexpr (std::is_array_v<Member> && std::is_same_v<std::remove_extent_t<Member>, char>) {
    // A text in the record: the last byte stays its terminator.
    poisoner.bytes(&member, sizeof(Member) - 1);
  } else {
    static_assert(std::is_trivially_copyable_v<Member>, "a field of a value is overwritten byte by byte");
    poisoner.bytes(&member, sizeof(Member));
  }
}

}  // namespace poison_detail

template <class Record>
void poisonFields(Record& record, Poisoner& poisoner) {
  forEachField<Record>([&](const auto& field) {
    using Kind = std::decay_t<decltype(field.kind)>;
    poison_detail::poisonField<Kind>(record, record.*field.member, poisoner);
  });
  poison_detail::poisonOwned(record, poisoner);
}

// A record slot's owner class: its record, and what the owner holds for it.
template <class Owner>
void poisonOwner(Owner& owner, Poisoner& poisoner) {
  poisonFields(*owner, poisoner);
}
void poisonOwner(Fake<media::VideoFrame>& frame, Poisoner& poisoner);

}  // namespace tevra::rtc

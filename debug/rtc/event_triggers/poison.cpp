/*
 * Holds the poisoning switch, the process-wide queue of poisoned deliveries and the collecting
 * half of Poisoner. Collecting only notes regions, copying texts where needed, so the callback
 * still sees intact values; overwrite() fills the regions afterwards. Copied texts live in the
 * Poisoner, so it has to outlive any use of them.
 */
#include "debug/rtc/event_triggers/poison.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "debug/rtc/event_triggers/argument_values.h"

namespace tevra::rtc {
namespace {

std::atomic<bool> gOn{false};

struct Quarantine {
  std::mutex mutex;
  std::deque<std::shared_ptr<void>> kept;
};

Quarantine& quarantined() {
  static Quarantine* const kQuarantine = new Quarantine();  // never destroyed: used until the process ends
  return *kQuarantine;
}

}  // namespace

bool Poisoner::on() noexcept { return gOn.load(std::memory_order_relaxed); }

void Poisoner::setOn(bool on) {
  // Cleared before the release, so that deliveries finishing later see it off and are not queued.
  gOn.store(on, std::memory_order_relaxed);
  if (!on) releaseQuarantined();
}

void Poisoner::quarantine(std::shared_ptr<void> poisoned) {
  // Turned off while the callback ran: released now, as what was kept was.
  if (!on()) return;
  std::shared_ptr<void> released;  // released outside the lock: releasing runs the slots' destructors
  Quarantine& quarantine = quarantined();
  // Declared after `released`, so on return the mutex is unlocked before the evicted delivery is
  // destroyed.
  const std::lock_guard<std::mutex> lock(quarantine.mutex);
  quarantine.kept.push_back(std::move(poisoned));
  // With 16 kept, the 17th push evicts the first.
  if (quarantine.kept.size() > kQuarantined) {
    released = std::move(quarantine.kept.front());
    quarantine.kept.pop_front();
  }
}

void Poisoner::releaseQuarantined() noexcept {
  std::deque<std::shared_ptr<void>> released;
  Quarantine& quarantine = quarantined();
  {
    const std::lock_guard<std::mutex> lock(quarantine.mutex);
    // The swap keeps the locked part short; the destructors run when `released` goes out of scope,
    // after the unlock.
    released.swap(quarantine.kept);
  }
}

const char* Poisoner::copyOf(const char* text) {
  if (text == nullptr) return nullptr;
  if (store_ != nullptr) {
    if (const std::optional<std::size_t> held = store_->heldTextLength(text)) {
      bytes(text, *held);
      return text;
    }
  }
  const std::size_t length = std::strlen(text);
  char* copy = nullptr;
  // Strictly less leaves room for the terminator: with nothing used, 255 characters fit in the 256
  // bytes and 256 go to the heap.
  if (length < kInlineTextBytes - inlineTextsUsed_) {
    copy = inlineTexts_.data() + inlineTextsUsed_;
    inlineTextsUsed_ += length + 1;
  } else {
    // Growth of copies_ moves the owning pointers, not the characters, so texts handed out earlier
    // stay valid.
    copy = copies_.emplace_back(std::make_unique<char[]>(length + 1)).get();
  }
  std::memcpy(copy, text, length + 1);
  bytes(copy, length);
  return copy;
}

void Poisoner::ownedText(const char* text) {
  // The length is measured now, while the text and its terminator are intact.
  if (text != nullptr) bytes(text, std::strlen(text));
}

void Poisoner::keep(std::shared_ptr<void> held) { held_.push_back(std::move(held)); }

void Poisoner::overwrite() noexcept {
  for (std::size_t i = 0; i < inlineUsed_; ++i) {
    std::memset(inlineRegions_[i].start, kPoisonByte, inlineRegions_[i].count);
  }
  for (const Region& region : moreRegions_) std::memset(region.start, kPoisonByte, region.count);
}

void poisonOwner(Fake<media::VideoFrame>& frame, Poisoner& poisoner) {
  poisonFields(*frame, poisoner);
  // poisonFields() leaves pointer fields and what they lead to alone, so the frame's buffers are
  // added here.
  for (std::size_t i = 0; i < Fake<media::VideoFrame>::kBufferCount; ++i) {
    const ByteBuffer& buffer = frame.buffer(static_cast<Fake<media::VideoFrame>::Buffer>(i));
    poisoner.bytes(buffer.get(), buffer.size());
  }
}

}  // namespace tevra::rtc

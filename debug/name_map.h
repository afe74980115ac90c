// A map from names to values that finds by std::string_view without building a string and, but for a rare
// clash of hashes, comparing against one stored name only: API names share long prefixes, which a tree would
// compare again at every level.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// Names share long prefixes ("RtcEngineEventHandler_on...") and differ in their length and last letters: a
// hash of those is as good as one of every byte, at a fraction of its cost on every call.
struct NameHash {
  std::size_t operator()(std::string_view name) const noexcept {
    constexpr std::size_t kWord = sizeof(uint64_t);
    if (name.empty()) return 0;
    uint64_t last = 0;
    uint64_t before = 0;
    const std::size_t lastBytes = name.size() < kWord ? name.size() : kWord;
    std::memcpy(&last, name.data() + name.size() - lastBytes, lastBytes);
    const std::size_t beforeBytes = name.size() - lastBytes < kWord ? name.size() - lastBytes : kWord;
    std::memcpy(&before, name.data() + name.size() - lastBytes - beforeBytes, beforeBytes);
    uint64_t hash = (last * 0x9E3779B97F4A7C15ULL) ^ (before * 0xC2B2AE3D27D4EB4FULL) ^
                    (name.size() * 0x165667B19E3779F9ULL);
    hash ^= hash >> 29;
    return static_cast<std::size_t>(hash);
  }
};

template <class Value>
class NameMap {
 public:
  Value* find(std::string_view name) { return findEntry(name).second; }
  // The map's own copy of `name` and its value; nulls when it is not there.
  std::pair<const std::string*, Value*> findEntry(std::string_view name) {
    const std::size_t at = indexOf(name, NameHash{}(name));
    if (at == kNone) return {nullptr, nullptr};
    return {&slots_[at].node->name, &slots_[at].node->value};
  }
  const Value* find(std::string_view name) const {
    const std::size_t at = indexOf(name, NameHash{}(name));
    return at == kNone ? nullptr : &slots_[at].node->value;
  }

  // The value of `name`, made with Value{} if there is none. Values stay where they are while the map grows.
  Value& operator[](std::string_view name) { return node(name).value; }
  // The same, with the map's own copy of the name, which stays where it is until erased or cleared.
  std::pair<const std::string&, Value&> entry(std::string_view name) {
    Node& found = node(name);
    return {found.name, found.value};
  }

  void erase(std::string_view name) {
    std::size_t hole = indexOf(name, NameHash{}(name));
    if (hole == kNone) return;
    slots_[hole].node.reset();
    --size_;
    // Later names of the same run move back into the hole unless their home slot lies after it.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (hole + 1) & mask; slots_[next].node; next = (next + 1) & mask) {
      const std::size_t home = slots_[next].hash & mask;
      const bool homeAfterHole = hole <= next ? hole < home && home <= next : hole < home || home <= next;
      if (homeAfterHole) continue;
      slots_[hole] = std::move(slots_[next]);
      hole = next;
    }
  }

  void clear() {
    slots_.clear();
    size_ = 0;
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.node) visit(slot.node->name, std::as_const(slot.node->value));
    }
  }
  template <class Visit>
  void forEach(Visit&& visit) {
    for (Slot& slot : slots_) {
      if (slot.node) visit(std::as_const(slot.node->name), slot.node->value);
    }
  }

 private:
  struct Node {
    std::string name;
    Value value;
  };
  // Open addressing with linear probing, at most half full: a lookup reads one slot, then the node it finds.
  struct Slot {
    uint64_t hash = 0;
    std::unique_ptr<Node> node;  // null: free
  };
  static constexpr std::size_t kNone = ~std::size_t{0};
  static constexpr std::size_t kFirstSize = 16;

  Node& node(std::string_view name) {
    const uint64_t hash = NameHash{}(name);
    if (const std::size_t at = indexOf(name, hash); at != kNone) return *slots_[at].node;
    if ((size_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[freeSlot(hash)];
    slot = {hash, std::make_unique<Node>(Node{std::string(name), Value{}})};
    ++size_;
    return *slot.node;
  }

  std::size_t indexOf(std::string_view name, uint64_t hash) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (!slot.node) return kNone;
      if (slot.hash == hash && slot.node->name == name) return at;
    }
  }
  std::size_t freeSlot(uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].node) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSize : slots_.size() * 2));
    for (Slot& slot : old) {
      if (slot.node) slots_[freeSlot(slot.hash)] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, or none
  std::size_t size_ = 0;
};

// Whether a name may have been added, answered without a lock: a name never added is told apart, most of the
// time, by one bit of its hash. Names are never taken out one by one (a bit may stand for several), only all
// at once. Written under its owner's lock; read by anyone.
class NameFilter {
 public:
  void add(std::string_view name) {
    const std::size_t bit = bitOf(name);
    words_[bit / kWordBits].fetch_or(uint64_t{1} << (bit % kWordBits), std::memory_order_release);
    any_.store(true, std::memory_order_release);
  }
  bool mayHold(std::string_view name) const {
    if (!any_.load(std::memory_order_acquire)) return false;  // nothing added: not even a hash
    const std::size_t bit = bitOf(name);
    return (words_[bit / kWordBits].load(std::memory_order_acquire) >> (bit % kWordBits) & 1) != 0;
  }
  void clear() {
    any_.store(false, std::memory_order_release);
    for (std::atomic<uint64_t>& word : words_) word.store(0, std::memory_order_release);
  }

 private:
  static constexpr std::size_t kWordBits = 64;
  static constexpr std::size_t kBits = 1 << 14;  // a thousand names leave about 6% of the others let through
  static std::size_t bitOf(std::string_view name) { return std::hash<std::string_view>{}(name) % kBits; }

  std::atomic<bool> any_{false};
  std::array<std::atomic<uint64_t>, kBits / kWordBits> words_{};
};

}  // namespace kest

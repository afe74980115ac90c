// A map from names to values that finds by std::string_view without building a string and without
// comparing against more than one stored name: API names share long prefixes, which a tree would compare
// again at every level.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kest {

template <class Value>
class NameMap {
 public:
  Value* find(std::string_view name) {
    const auto found = nodes_.find(name);
    return found == nodes_.end() ? nullptr : &found->second->value;
  }
  const Value* find(std::string_view name) const {
    const auto found = nodes_.find(name);
    return found == nodes_.end() ? nullptr : &found->second->value;
  }

  // The value of `name`, made with Value{} if there is none.
  Value& operator[](std::string_view name) {
    if (Value* found = find(name)) return *found;
    auto node = std::make_unique<Node>(Node{std::string(name), Value{}});
    // The key views the node's own copy of the name, which lives as long as the entry.
    const std::string_view key = node->name;
    return nodes_.emplace(key, std::move(node)).first->second->value;
  }

  void erase(std::string_view name) { nodes_.erase(name); }
  void clear() { nodes_.clear(); }
  bool empty() const { return nodes_.empty(); }
  std::size_t size() const { return nodes_.size(); }

  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const auto& entry : nodes_) visit(entry.second->name, entry.second->value);
  }

 private:
  struct Node {
    std::string name;
    Value value;
  };
  std::unordered_map<std::string_view, std::unique_ptr<Node>> nodes_;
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

// A map from names to values that finds by std::string_view without building a string and without
// comparing against more than one stored name: API names share long prefixes, which a tree would compare
// again at every level.
#pragma once

#include <cstddef>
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

}  // namespace kest

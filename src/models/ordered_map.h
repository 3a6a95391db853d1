#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavrune {

// A map from text keys that keeps the order of first insertion (the order in
// which keys stand in a document) and looks keys up by hash.
template <class Value>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using iterator = typename std::vector<Entry>::iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) insertOrAssign(entry.first, entry.second);
  }

  // Sets the value of key; a new key goes to the end, an existing one keeps its place.
  Value& insertOrAssign(std::string key, Value value) {
    if (auto found = index_.find(std::string_view(key)); found != index_.end()) {
      entries_[found->second].second = std::move(value);
      return entries_[found->second].second;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    return entries_.back().second;
  }

  const Value* find(std::string_view key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  Value* find(std::string_view key) {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

  void reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& front() const { return entries_.front(); }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    return a.entries_ == b.entries_;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

}  // namespace tavrune

namespace tavrune {

// A set of texts that keeps the order of first insertion, without repeats.
class OrderedSet {
 public:
  OrderedSet() = default;
  OrderedSet(std::initializer_list<std::string> items) {
    for (const auto& item : items) insert(item);
  }

  // Adds the text at the end unless it is already present; true when added.
  bool insert(std::string item) {
    if (index_.contains(item)) return false;
    index_.insert(item);
    items_.push_back(std::move(item));
    return true;
  }
  bool contains(std::string_view item) const { return index_.find(item) != index_.end(); }
  void clear() {
    items_.clear();
    index_.clear();
  }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::vector<std::string>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  friend bool operator==(const OrderedSet& a, const OrderedSet& b) { return a.items_ == b.items_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<std::string> items_;
  std::unordered_set<std::string, Hash, std::equal_to<>> index_;
};

}  // namespace tavrune

#pragma once

#include <cstdint>
#include <memory_resource>
#include <set>
#include <string>
#include <vector>

namespace norvale::deskd {

// The tickets in the inbox's order (new tickets first, the longest waiting first; then the most
// recently changed), so that a list walks them from the top and stops when its page is full.
// Not thread-safe: the owner's lock guards it.
class InboxOrder {
public:
  struct Key {
    bool isNew = false;
    // openedAt for a new ticket, updatedAt for any other, in microseconds.
    std::int64_t time = 0;
    // Breaks ties; points into the owner's stable record.
    const std::string *id = nullptr;
    std::uint32_t slot = 0;
  };
  struct Before {
    bool operator()(const Key &a, const Key &b) const {
      if (a.isNew != b.isNew) {
        return a.isNew;
      }
      if (a.time != b.time) {
        return a.isNew ? a.time < b.time : a.time > b.time;
      }
      return *a.id < *b.id;
    }
  };
  // The nodes come from a pool of large blocks: a desk of a million tickets is a million nodes,
  // which one by one from the heap cost a good part of the start-up, and as much again to free.
  using Keys = std::pmr::set<Key, Before>;

  void insert(const Key &key) { keys_.insert(key); }
  // Replaces every key with `keys`, which must be sorted: each goes in at the end, without a search,
  // which for a whole desk is far cheaper than inserting them one by one.
  void assignSorted(const std::vector<Key> &keys) {
    keys_.clear();
    for (const Key &key : keys) {
      keys_.insert(keys_.end(), key);
    }
  }
  void erase(const Key &key) { keys_.erase(key); }
  Keys::const_iterator begin() const { return keys_.begin(); }
  Keys::const_iterator end() const { return keys_.end(); }
  std::size_t size() const { return keys_.size(); }

private:
  std::pmr::unsynchronized_pool_resource nodes_;
  Keys keys_{&nodes_};
};

} // namespace norvale::deskd

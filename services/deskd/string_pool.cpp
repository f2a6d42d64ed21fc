/*
 * Counts users per text and recycles slots: acquire() takes the last freed number before growing,
 * and ids_ finds a text's number through views into texts_.
 */
#include "string_pool.h"

namespace norvale::deskd {

StringPool::StringPool() {
  texts_.emplace_back();
  users_.push_back(0);
}

StringPool::Id StringPool::acquire(std::string_view text) {
  if (text.empty()) {
    return kEmpty;
  }
  if (const auto found = ids_.find(text); found != ids_.end()) {
    ++users_[found->second];
    return found->second;
  }
  Id id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    texts_[id].assign(text);
    users_[id] = 1;
  } else {
    id = static_cast<Id>(texts_.size());
    texts_.emplace_back(text);
    users_.push_back(1);
  }
  // The key views the pool's own copy, since the caller's text may not outlive the call.
  ids_.emplace(texts_[id], id);
  return id;
}

std::optional<StringPool::Id> StringPool::find(std::string_view text) const {
  if (text.empty()) {
    return kEmpty;
  }
  const auto found = ids_.find(text);
  return found == ids_.end() ? std::nullopt : std::optional<Id>(found->second);
}

void StringPool::release(Id id) {
  if (id == kEmpty || --users_[id] > 0) {
    return;
  }
  // Comes before the swap, because the key being erased views this very text.
  ids_.erase(texts_[id]);
  // Gives the memory of a long text back; the slot itself is reused.
  std::string().swap(texts_[id]);
  free_.push_back(id);
}

} // namespace norvale::deskd

#include "search_index.h"

#include <algorithm>

namespace norvale::deskd {

namespace {

std::uint32_t gramKey(std::string_view text, std::size_t at, std::size_t length) {
  std::uint32_t key = static_cast<std::uint32_t>(length) << 24;
  for (std::size_t i = 0; i < length; ++i) {
    key |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])) << (8 * i);
  }
  return key;
}

void eraseOne(std::vector<std::uint32_t> &values, std::uint32_t value) {
  const auto found = std::find(values.begin(), values.end(), value);
  if (found != values.end()) {
    *found = values.back();
    values.pop_back();
  }
}

} // namespace

std::vector<std::uint32_t> SearchIndex::gramsOf(std::string_view text) {
  std::vector<std::uint32_t> grams;
  grams.reserve(text.size() * 3);
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (std::size_t length = 1; length <= 3 && at + length <= text.size(); ++length) {
      grams.push_back(gramKey(text, at, length));
    }
  }
  std::sort(grams.begin(), grams.end());
  grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
  return grams;
}

void SearchIndex::reserve(std::size_t slots) {
  slotTexts_.reserve(slots);
  users_.reserve(slots);
  ids_.reserve(slots);
}

void SearchIndex::put(std::uint32_t slot, const Texts &texts) {
  if (slot >= slotTexts_.size()) {
    std::array<TextId, kTextsPerTicket> none;
    none.fill(kNone);
    slotTexts_.resize(slot + 1, none);
  }
  std::array<TextId, kTextsPerTicket> next;
  next.fill(kNone);
  std::size_t count = 0;
  // Acquired before the old ones are released, so a text the ticket keeps is never dropped between.
  for (const std::string &text : texts) {
    if (text.empty()) {
      continue;
    }
    bool seen = false;
    for (std::size_t i = 0; i < count; ++i) {
      seen = seen || texts_[next[i]] == text;
    }
    if (!seen) {
      next[count++] = acquire(text, slot);
    }
  }
  for (const TextId old : slotTexts_[slot]) {
    if (old != kNone) {
      release(old, slot);
    }
  }
  slotTexts_[slot] = next;
}

SearchIndex::TextId SearchIndex::acquire(const std::string &text, std::uint32_t slot) {
  if (const auto found = ids_.find(text); found != ids_.end()) {
    users_[found->second].push_back(slot);
    return found->second;
  }
  TextId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    texts_[id] = text;
  } else {
    id = static_cast<TextId>(texts_.size());
    texts_.push_back(text);
    users_.emplace_back();
  }
  users_[id].push_back(slot);
  ids_.emplace(texts_[id], id);
  for (const std::uint32_t gram : gramsOf(text)) {
    grams_[gram].push_back(id);
  }
  return id;
}

void SearchIndex::release(TextId id, std::uint32_t slot) {
  eraseOne(users_[id], slot);
  if (!users_[id].empty()) {
    return;
  }
  for (const std::uint32_t gram : gramsOf(texts_[id])) {
    const auto found = grams_.find(gram);
    eraseOne(found->second, id);
    if (found->second.empty()) {
      grams_.erase(found);
    }
  }
  ids_.erase(texts_[id]);
  std::string().swap(texts_[id]);
  std::vector<std::uint32_t>().swap(users_[id]);
  free_.push_back(id);
}

SlotSet SearchIndex::find(std::string_view query, std::size_t slots) const {
  SlotSet found(slots);
  if (query.empty()) {
    return found;
  }
  const std::vector<TextId> *candidates = nullptr;
  if (query.size() <= 3) {
    const auto hit = grams_.find(gramKey(query, 0, query.size()));
    candidates = hit == grams_.end() ? nullptr : &hit->second;
  } else {
    for (std::size_t at = 0; at + 3 <= query.size(); ++at) {
      const auto hit = grams_.find(gramKey(query, at, 3));
      if (hit == grams_.end()) {
        return found;
      }
      if (!candidates || hit->second.size() < candidates->size()) {
        candidates = &hit->second;
      }
    }
  }
  if (!candidates) {
    return found;
  }
  // Up to three bytes the n-gram is the query itself; a longer query is checked in each text.
  const bool exact = query.size() <= 3;
  for (const TextId id : *candidates) {
    if (exact || std::string_view(texts_[id]).find(query) != std::string_view::npos) {
      for (const std::uint32_t slot : users_[id]) {
        found.insert(slot);
      }
    }
  }
  return found;
}

} // namespace norvale::deskd

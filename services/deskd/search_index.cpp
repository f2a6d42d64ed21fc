#include "search_index.h"

#include "ticket_number.h"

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

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t valueOf(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Calls `visit(first, last)` for runs of the numbers from 1 to `highest` whose decimal form begins
// with `digits` (one to nine digits, the first not 0): the digits themselves, then with one more
// digit of any value after them, and so on.
template <class Visit>
void forNumbersStartingWith(std::string_view digits, std::uint64_t highest, Visit visit) {
  const std::uint64_t value = valueOf(digits);
  for (std::uint64_t place = 1; value * place <= highest; place *= 10) {
    visit(value * place, std::min(value * place + place - 1, highest));
  }
}

// Calls `visit(first, last)` for runs of the numbers from 1 to `highest` whose decimal form holds
// `digits` (one to ten digits) somewhere; a number may come up in more than one run. A number holds
// them at a given place (counted from its last digit) when it has that many digits and more, and
// the digits it has there, taken as a number modulo 10^length, are theirs. The numbers
// with them at one place are runs as long as the place's power of ten, one every 10^length of them.
template <class Visit> void forNumbersHolding(std::string_view digits, std::uint64_t highest, Visit visit) {
  const std::uint64_t value = valueOf(digits);
  std::uint64_t span = 1;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    span *= 10;
  }
  // The least a number's leading digits may be: as many digits as the query has. With a leading
  // zero in the query, the digits before it cannot be none.
  const std::uint64_t leastLeading = span / 10;
  const std::uint64_t firstLeading = value < leastLeading ? value + span : value;
  for (std::uint64_t place = 1; leastLeading * place <= highest; place *= 10) {
    for (std::uint64_t leading = firstLeading; leading * place <= highest; leading += span) {
      visit(leading * place, std::min(leading * place + place - 1, highest));
    }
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
  numberOfSlot_.reserve(slots);
  slotByNumber_.reserve(slots + 1);
}

void SearchIndex::put(std::uint32_t slot, const Texts &texts) {
  OtherTexts others;
  for (std::size_t i = 1; i < kTextsPerTicket; ++i) {
    others[i - 1] = texts[i].empty() ? kNone : intern(texts[i]);
  }
  put(slot, texts[0], others);
}

void SearchIndex::put(std::uint32_t slot, std::string_view id, const OtherTexts &others) {
  if (slot >= slotTexts_.size()) {
    std::array<TextId, kTextsPerTicket> none;
    none.fill(kNone);
    slotTexts_.resize(slot + 1, none);
    numberOfSlot_.resize(slot + 1, 0);
  }
  const bool idIsNumber = putNumber(slot, id);
  std::array<TextId, kTextsPerTicket> next;
  next.fill(kNone);
  std::size_t count = 0;
  // Taken before the old ones are let go, so a text the ticket keeps is never dropped between.
  const auto take = [&](TextId text) {
    const auto taken = next.begin() + static_cast<std::ptrdiff_t>(count);
    if (text != kNone && std::find(next.begin(), taken, text) == taken) {
      users_[text].push_back(slot);
      next[count++] = text;
    }
  };
  if (!idIsNumber && !id.empty()) {
    take(intern(id));
  }
  for (const TextId text : others) {
    take(text);
  }
  for (const TextId old : slotTexts_[slot]) {
    if (old != kNone) {
      release(old, slot);
    }
  }
  slotTexts_[slot] = next;
}

bool SearchIndex::putNumber(std::uint32_t slot, std::string_view id) {
  if (const std::uint32_t old = numberOfSlot_[slot]; old != 0) {
    slotByNumber_[old] = kNone;
    numberOfSlot_[slot] = 0;
  }
  const std::optional<std::uint32_t> number = ticketNumberOf(id, kSearchedTicketIdPrefix);
  // Bounded by the desk's size, so that one odd id cannot make the array huge. Another slot may
  // have the number already when two ids differ only in case; the later one is held as a text.
  if (!number || *number > 2 * slotTexts_.size() + 1024) {
    return false;
  }
  if (*number >= slotByNumber_.size()) {
    slotByNumber_.resize(*number + 1, kNone);
  }
  if (slotByNumber_[*number] != kNone) {
    return false;
  }
  slotByNumber_[*number] = slot;
  numberOfSlot_[slot] = *number;
  return true;
}

SearchIndex::TextId SearchIndex::intern(std::string_view text) {
  if (const auto found = ids_.find(text); found != ids_.end()) {
    return found->second;
  }
  TextId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    texts_[id] = text;
  } else {
    id = static_cast<TextId>(texts_.size());
    texts_.emplace_back(text);
    users_.emplace_back();
  }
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
  if (!query.empty()) {
    findTexts(query, found);
    findNumbers(query, found);
  }
  return found;
}

void SearchIndex::findTexts(std::string_view query, SlotSet &found) const {
  const std::vector<TextId> *candidates = nullptr;
  if (query.size() <= 3) {
    const auto hit = grams_.find(gramKey(query, 0, query.size()));
    candidates = hit == grams_.end() ? nullptr : &hit->second;
  } else {
    for (std::size_t at = 0; at + 3 <= query.size(); ++at) {
      const auto hit = grams_.find(gramKey(query, at, 3));
      if (hit == grams_.end()) {
        return;
      }
      if (!candidates || hit->second.size() < candidates->size()) {
        candidates = &hit->second;
      }
    }
  }
  if (!candidates) {
    return;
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
}

void SearchIndex::findNumbers(std::string_view query, SlotSet &found) const {
  if (slotByNumber_.empty()) {
    return;
  }
  const std::uint64_t highest = slotByNumber_.size() - 1;
  const auto insertRun = [&](std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t number = first; number <= last; ++number) {
      if (const std::uint32_t slot = slotByNumber_[number]; slot != kNone) {
        found.insert(slot);
      }
    }
  };
  constexpr std::string_view prefix = kSearchedTicketIdPrefix;
  if (prefix.find(query) != std::string_view::npos) {
    insertRun(1, highest);
    return;
  }
  // The end of the prefix and then the first digits of the number.
  for (std::size_t split = 1; split <= prefix.size() && split < query.size(); ++split) {
    const std::string_view digits = query.substr(split);
    if (prefix.ends_with(query.substr(0, split)) && digits.size() <= 9 && digits[0] != '0' &&
        allDigits(digits)) {
      forNumbersStartingWith(digits, highest, insertRun);
    }
  }
  // Digits anywhere in the number.
  if (query.size() <= 10 && allDigits(query)) {
    forNumbersHolding(query, highest, insertRun);
  }
}

} // namespace norvale::deskd

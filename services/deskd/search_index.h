#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvale::deskd {

// Tickets by slot, one bit each.
class SlotSet {
public:
  explicit SlotSet(std::size_t slots) : words_((slots + 63) / 64, 0) {}
  void insert(std::uint32_t slot) { words_[slot / 64] |= std::uint64_t{1} << (slot % 64); }
  bool contains(std::uint32_t slot) const {
    return slot / 64 < words_.size() && (words_[slot / 64] >> (slot % 64) & 1) != 0;
  }
  // Calls `visit(slot)` for every slot in the set, lowest first.
  template <class Visit> void forEach(Visit visit) const {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        visit(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
      }
    }
  }

private:
  std::vector<std::uint64_t> words_;
};

// The free-text search of the desk: which tickets hold a query in one of their searched texts, as a
// case-insensitive substring (the texts and the query arrive lower-cased, as UTF-8). Many tickets
// share a text (a tenant, a channel, a subject), so each distinct text is held once with the tickets
// that have it, and the texts are found through their byte n-grams of length one to three: a query
// of up to three bytes is one n-gram and answered exactly; a longer one takes the texts of its
// rarest trigram and keeps those that hold the whole query.
// The ids the desk gave are the exception: every ticket has its own, so as texts they would
// outnumber all the shared ones together. They are held as numbers instead, and a query that can
// lie inside such an id (digits, or the prefix and digits) is answered from the digits' places.
// Not thread-safe: the owner's lock guards it.
class SearchIndex {
public:
  static constexpr std::size_t kTextsPerTicket = 7;
  // The ticket's id first, then its other searched texts.
  using Texts = std::array<std::string, kTextsPerTicket>;
  using TextId = std::uint32_t;
  static constexpr TextId kNone = 0xffffffffu;
  // A ticket's searched texts other than its id, by number (kNone for an empty one).
  using OtherTexts = std::array<TextId, kTextsPerTicket - 1>;

  // Room for `slots` tickets with about as many distinct texts.
  void reserve(std::size_t slots);
  // Indexes the texts of a ticket, replacing what the slot had.
  void put(std::uint32_t slot, const Texts &texts);
  // The same, for a caller that indexes many tickets sharing their texts and finds each distinct
  // one once: the id, and the numbers `intern` gave the other texts.
  void put(std::uint32_t slot, std::string_view id, const OtherTexts &others);
  // The number of `text` (not empty, lower-cased), held from now on; a ticket must be put with it
  // before anything else changes the index, since a text without tickets is let go only then.
  TextId intern(std::string_view text);
  // The slots whose texts hold `query` (not empty, lower-cased UTF-8), as a set over `slots` slots.
  SlotSet find(std::string_view query, std::size_t slots) const;

  // Distinct texts held (the ids held as numbers not among them), for the figures of a benchmark.
  std::size_t textCount() const { return users_.size() - free_.size(); }

private:
  void release(TextId id, std::uint32_t slot);
  static std::vector<std::uint32_t> gramsOf(std::string_view text);
  // Holds the id of `slot` as a number when it is one the desk gave and no other slot has it.
  bool putNumber(std::uint32_t slot, std::string_view id);
  void findTexts(std::string_view query, SlotSet &found) const;
  void findNumbers(std::string_view query, SlotSet &found) const;

  // By text: the text, and the slots that hold it.
  std::deque<std::string> texts_;
  std::vector<std::vector<std::uint32_t>> users_;
  std::vector<TextId> free_;
  std::unordered_map<std::string_view, TextId> ids_;
  // By n-gram (its bytes and its length packed): the texts that hold it.
  std::unordered_map<std::uint32_t, std::vector<TextId>> grams_;
  // By slot: its distinct texts, kNone for the unused places.
  std::vector<std::array<TextId, kTextsPerTicket>> slotTexts_;
  // The ids held as numbers: the slot of each number (kNone for none), and the number of each slot
  // (0 for none: the desk's numbers start at 1).
  std::vector<std::uint32_t> slotByNumber_;
  std::vector<std::uint32_t> numberOfSlot_;
};

} // namespace norvale::deskd

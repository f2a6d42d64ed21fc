#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvale::deskd {

// Texts that many tickets share (tenants, channels, groups, subjects) held once and referred to by a
// small number. Each text counts its users, so a text no ticket refers to any more is freed and its
// number reused. Not thread-safe: the owner's lock guards it.
class StringPool {
public:
  using Id = std::uint32_t;

  StringPool();

  // The empty text is always number 0 and never counted.
  static constexpr Id kEmpty = 0;

  // The number of `text`, adding it when new; each call counts one more user.
  Id acquire(std::string_view text);
  // One user fewer; the text is freed with its last one.
  void release(Id id);
  const std::string &text(Id id) const { return texts_[id]; }
  // The number of `text` when it is held; the empty text is always held.
  std::optional<Id> find(std::string_view text) const;
  // Distinct texts held, the empty one included.
  std::size_t size() const { return ids_.size() + 1; }
  // Every number held is below this.
  std::size_t idBound() const { return texts_.size(); }

private:
  // A deque keeps every text where it is, so the views used as keys stay valid as texts are added.
  std::deque<std::string> texts_;
  std::vector<std::uint32_t> users_;
  std::vector<Id> free_;
  std::unordered_map<std::string_view, Id> ids_;
};

} // namespace norvale::deskd

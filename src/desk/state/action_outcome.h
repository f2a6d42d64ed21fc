#pragma once

#include <QString>

#include <optional>

namespace norvale {

// The result of one change to a ticket (route, set state, add note).
struct ActionOutcome {
  // The desk service applied the change.
  bool ok = false;
  // Why the change was refused, in words for the user; none on success.
  std::optional<QString> message;
  // The ticket had changed meanwhile and the store has started fetching it again.
  bool reloaded = false;

  bool operator==(const ActionOutcome &) const = default;
};

} // namespace norvale

#pragma once

#include "change_feed.h"
#include "clock.h"
#include "sqlite_db.h"
#include "ticket_match.h"

#include "morvel/care/v1/desk.pb.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace norvale::deskd {

// The most tickets one list answers with, whatever the caller asks for.
constexpr int kMaxListLimit = 1000;
// A list answer stays below what a client receives by default (4 MiB), with room for framing.
constexpr std::size_t kMaxListAnswerBytes = 4 * 1024 * 1024 - 64 * 1024;

// How big a change may make a ticket. Notes stop at the first bound; routing and state changes keep
// some room beyond it, so that a full ticket can still be routed and closed. Even with that room a
// ticket stays small enough for GetTicket and the watch to deliver it whole.
struct ChangeLimits {
  int maxEvents;
  std::size_t maxBytes;
};
constexpr ChangeLimits kNoteLimits{1000, 3 * 1024 * 1024};
constexpr ChangeLimits kStateChangeLimits{1000 + 24, 3 * 1024 * 1024 + 512 * 1024};

enum class ChangeOutcome { Applied, NotFound, Stale, Invalid, Full };

struct ChangeResult {
  ChangeOutcome outcome = ChangeOutcome::NotFound;
  morvel::care::v1::Ticket ticket;
  // For Invalid: why, in words for the caller.
  std::string message;
};

// The desk's groups and tickets. All tickets are held in memory for fast lists and searches;
// every change is written to SQLite (write-through) before it is visible or announced. Held tickets
// are immutable and shared: a change swaps in a new one, so readers copy them without the lock, and
// the lock is held only while a change checks its version and writes its transaction. Announcing
// the change to the watches happens after the lock is released.
class TicketRepository {
public:
  // Receives every created or changed ticket, in version order per ticket.
  using Listener = std::function<void(const morvel::care::v1::Ticket &)>;
  // Edits a copy of the ticket; returns an error message to refuse the change.
  using Edit = std::function<std::string(morvel::care::v1::Ticket &, std::int64_t nowMicros)>;

  explicit TicketRepository(const std::filesystem::path &database);

  void setListener(Listener listener);

  std::vector<morvel::care::v1::Group> groups() const;
  bool hasGroup(const std::string &id) const;
  std::optional<morvel::care::v1::Group> group(const std::string &id) const;
  void list(const morvel::care::v1::DeskListTicketsRequest &request, int limit,
            morvel::care::v1::DeskListTicketsResponse &out) const;
  std::optional<morvel::care::v1::Ticket> get(const std::string &id) const;
  std::vector<std::string> ids() const;

  // Applies `edit` only when the ticket is still at `expectedVersion`; one change per version wins.
  // A change that would make the ticket exceed `limits` is refused as Full.
  ChangeResult change(const std::string &id, std::int64_t expectedVersion, const Edit &edit, TimePoint now,
                      ChangeLimits limits = kStateChangeLimits);
  // Stores a new ticket under the next free id and returns it.
  morvel::care::v1::Ticket create(morvel::care::v1::Ticket ticket, TimePoint now);

  // Used by the demo seed: writes groups and tickets as given, in one transaction.
  static void insertAll(SqliteDb &db, const std::vector<morvel::care::v1::Group> &groups,
                        const std::vector<morvel::care::v1::Ticket> &tickets);

private:
  struct Entry {
    std::shared_ptr<const morvel::care::v1::Ticket> ticket;
    TicketMatch match;
    // Encoded size, whole and without its timeline, for keeping list answers in bounds.
    std::size_t bytes = 0;
    std::size_t bytesWithoutEvents = 0;
  };

  void load();
  void save(const morvel::care::v1::Ticket &ticket, int firstNewEvent);
  // With the lock held: puts the ticket in place and queues its announcement.
  void keepLocked(morvel::care::v1::Ticket ticket);

  mutable std::shared_mutex mutex_;
  SqliteDb db_;
  std::vector<morvel::care::v1::Group> groups_;
  std::map<std::string, Entry> tickets_;
  std::int64_t nextNumber_ = 1;
  ChangeFeed feed_;
};

} // namespace norvale::deskd

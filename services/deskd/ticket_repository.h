#pragma once

#include "change_feed.h"
#include "clock.h"
#include "inbox_order.h"
#include "search_index.h"
#include "sqlite_db.h"
#include "ticket_table.h"

#include "morvel/care/v1/desk.pb.h"

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// The desk's groups and tickets. Every ticket is held in memory once, compactly and without its
// timeline, with a search index and the inbox order beside it, so that a list finds its tickets
// without looking at every one and stops when its page is full. Timelines stay in SQLite and are
// read when a whole ticket is asked for. Every change is written to SQLite (write-through) before it
// is visible or announced; a lock guards the memory, held shared by lists and reads and exclusively
// by a change while it checks its version, writes its transaction and updates the indexes.
// Announcing the change to the watches happens after the lock is released.
class TicketRepository {
public:
  // Receives every created or changed ticket, in version order per ticket.
  using Listener = std::function<void(const morvel::care::v1::Ticket &)>;
  // Edits a copy of the ticket; returns an error message to refuse the change.
  using Edit = std::function<std::string(morvel::care::v1::Ticket &, std::int64_t nowMicros)>;
  // Asked now and then during a list: true when its caller has gone and the work may stop.
  using Abandoned = std::function<bool()>;

  explicit TicketRepository(const std::filesystem::path &database);

  void setListener(Listener listener);

  std::vector<morvel::care::v1::Group> groups() const;
  bool hasGroup(const std::string &id) const;
  std::optional<morvel::care::v1::Group> group(const std::string &id) const;
  // The tickets that match the request, in the inbox's order, at most `limit` and without their
  // timelines, with `total` the number of all that match. False, with `out` left incomplete, when
  // `abandoned` said the caller has gone.
  bool list(const morvel::care::v1::DeskListTicketsRequest &request, int limit,
            morvel::care::v1::DeskListTicketsResponse &out, const Abandoned &abandoned = {}) const;
  // The whole ticket, its timeline included.
  std::optional<morvel::care::v1::Ticket> get(const std::string &id) const;
  std::size_t size() const;
  // The id of the ticket in `slot` (from 0 to size() - 1), which it keeps for good.
  std::string idAt(std::size_t slot) const;
  std::vector<std::string> ids() const;

  // Applies `edit` only when the ticket is still at `expectedVersion`; one change per version wins.
  // A change that would make the ticket exceed `limits` is refused as Full.
  ChangeResult change(const std::string &id, std::int64_t expectedVersion, const Edit &edit, TimePoint now,
                      ChangeLimits limits = kStateChangeLimits);
  // Stores a new ticket under the next free id and returns it; none when the desk has given its
  // highest number (kMaxTicketNumber), since the next id would not be one of the desk's own.
  std::optional<morvel::care::v1::Ticket> create(morvel::care::v1::Ticket ticket, TimePoint now);
  // The same for many tickets at once, in one transaction and under one lock; returns them as stored,
  // in the order given (and announced in that order). Stops at the desk's highest number: the
  // tickets beyond it are not stored and not returned.
  std::vector<morvel::care::v1::Ticket> createAll(std::vector<morvel::care::v1::Ticket> tickets,
                                                  TimePoint now);

  // Used by the demo seed: writes the groups, then every ticket that `next` gives (until it returns
  // false), in one transaction.
  static void insertAll(SqliteDb &db, const std::vector<morvel::care::v1::Group> &groups,
                        const std::function<bool(morvel::care::v1::Ticket &)> &next);

private:
  void load();
  void save(const morvel::care::v1::Ticket &ticket, int firstNewEvent);
  // With the lock held: the ticket's timeline as stored.
  void readEvents(const std::string &id, morvel::care::v1::Ticket &into) const;
  // With the lock held: puts the ticket (its timeline aside) in place and in the indexes.
  void keepLocked(const morvel::care::v1::Ticket &ticket);
  InboxOrder::Key orderKey(TicketTable::Slot slot) const;
  SearchIndex::Texts searchedTextsOf(TicketTable::Slot slot) const;
  // Once every ticket is in the table: the search index, the order and the filters' counts at once.
  void indexLoaded();

  // What a list's filters look at, per ticket, packed apart from the table: a list that must look at
  // every ticket reads a few bytes of each instead of its whole record.
  struct FilterKey {
    std::int32_t state = 0;
    StringPool::Id tenant = 0;
    StringPool::Id group = 0;
    auto operator<=>(const FilterKey &) const = default;
  };
  FilterKey filterKeyOf(TicketTable::Slot slot) const;
  void countFilterKey(const FilterKey &key, int by);

  mutable std::shared_mutex mutex_;
  // Serialises the readers of the one connection; a change holds the lock exclusively anyway.
  mutable std::mutex dbMutex_;
  mutable SqliteDb db_;
  std::vector<morvel::care::v1::Group> groups_;
  TicketTable table_;
  SearchIndex search_;
  InboxOrder order_;
  // By slot.
  std::vector<FilterKey> filterKeys_;
  // How many tickets hold each key (none held at zero), so that a list without a query knows its
  // total without looking at every ticket: a desk has few tenants, groups and states.
  std::map<FilterKey, std::size_t> filterCounts_;
  // Above kMaxTicketNumber once the desk has given every number it can.
  std::uint64_t nextNumber_ = 1;
  ChangeFeed feed_;
};

} // namespace norvale::deskd

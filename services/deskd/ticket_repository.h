#pragma once

#include "clock.h"
#include "sqlite_db.h"
#include "ticket_match.h"

#include "morvel/care/v1/desk.pb.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace norvale::deskd {

// The most tickets one list answers with, whatever the caller asks for.
constexpr int kMaxListLimit = 1000;

enum class ChangeOutcome { Applied, NotFound, Stale, Invalid };

struct ChangeResult {
  ChangeOutcome outcome = ChangeOutcome::NotFound;
  morvel::care::v1::Ticket ticket;
  // For Invalid: why, in words for the caller.
  std::string message;
};

// The desk's groups and tickets. All tickets are held in memory for fast lists and searches;
// every change is written to SQLite (write-through) before it is visible or announced.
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
  ChangeResult change(const std::string &id, std::int64_t expectedVersion, const Edit &edit, TimePoint now);
  // Stores a new ticket under the next free id and returns it.
  morvel::care::v1::Ticket create(morvel::care::v1::Ticket ticket, TimePoint now);

  // Used by the demo seed: writes groups and tickets as given, in one transaction.
  static void insertAll(SqliteDb &db, const std::vector<morvel::care::v1::Group> &groups,
                        const std::vector<morvel::care::v1::Ticket> &tickets);

private:
  struct Entry {
    morvel::care::v1::Ticket ticket;
    TicketMatch match;
  };

  void load();
  void save(const morvel::care::v1::Ticket &ticket, int firstNewEvent);

  mutable std::mutex mutex_;
  SqliteDb db_;
  std::vector<morvel::care::v1::Group> groups_;
  std::map<std::string, Entry> tickets_;
  std::int64_t nextNumber_ = 1;
  Listener listener_;
};

} // namespace norvale::deskd

#include "ticket_repository.h"

#include "migrations.h"
#include "ticket_match.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace norvale::deskd {

using namespace morvel::care::v1;

namespace {

// The two statements that write a ticket, prepared once for as many tickets as the caller writes.
class TicketWriter {
public:
  explicit TicketWriter(SqliteDb &db)
      : upsert_(db.prepare("INSERT INTO tickets (id, tenant_id, tenant_name, topic, source, channel_id, "
                           "channel_name, channel_number, "
                           "subject, description, state, resolution, group_id, assignee, incident_key, "
                           "opened_at_us, updated_at_us, "
                           "resolved_at_us, version, opened_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                           "?9, ?10, ?11, ?12, ?13, ?14, "
                           "?15, ?16, ?17, ?18, ?19, ?20) ON CONFLICT(id) DO UPDATE SET tenant_id = ?2, "
                           "tenant_name = ?3, topic = ?4, "
                           "source = ?5, channel_id = ?6, channel_name = ?7, channel_number = ?8, "
                           "subject = ?9, description = ?10, "
                           "state = ?11, resolution = ?12, group_id = ?13, assignee = ?14, incident_key "
                           "= ?15, opened_at_us = ?16, "
                           "updated_at_us = ?17, resolved_at_us = ?18, version = ?19, opened_by = ?20")),
        event_(db.prepare("INSERT INTO ticket_events (ticket_id, seq, at_us, author, text, state, internal) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)")) {}

  void write(const Ticket &t, int firstNewEvent) {
    upsert_.reset();
    upsert_.bind(1, t.id())
        .bind(2, t.tenantid())
        .bind(3, t.tenantname())
        .bind(4, std::int64_t{t.topic()})
        .bind(5, std::int64_t{t.source()})
        .bind(6, t.channelid())
        .bind(7, t.channelname())
        .bind(8, std::int64_t{t.channelnumber()})
        .bind(9, t.subject())
        .bind(10, t.description())
        .bind(11, std::int64_t{t.state()})
        .bind(12, t.resolution())
        .bind(13, t.group())
        .bind(14, t.assignee())
        .bind(15, t.incidentkey())
        .bind(16, microsOf(t.openedat()))
        .bind(17, microsOf(t.updatedat()))
        .bind(18, microsOf(t.resolvedat()))
        .bind(19, t.version())
        .bind(20, t.openedby());
    upsert_.run();
    for (int i = firstNewEvent; i < t.events_size(); ++i) {
      const TicketEvent &e = t.events(i);
      event_.reset();
      event_.bind(1, t.id())
          .bind(2, std::int64_t{i})
          .bind(3, microsOf(e.at()))
          .bind(4, e.author())
          .bind(5, e.text())
          .bind(6, std::int64_t{e.state()})
          .bind(7, std::int64_t{e.internal()});
      event_.run();
    }
  }

private:
  Statement upsert_;
  Statement event_;
};

// Each listed ticket costs its bytes plus a tag and a length prefix.
std::size_t framed(std::size_t bytes) {
  return 1 + google::protobuf::io::CodedOutputStream::VarintSize64(bytes) + bytes;
}

// A list walks the order only when its matches are this many times its page or more; fewer are
// gathered and sorted, which beats walking past the many tickets that do not match.
constexpr std::size_t kGatherFactor = 8;
// How many tickets a list walks between two questions whether its caller is still there.
constexpr std::size_t kAbandonCheckEvery = 16384;

} // namespace

TicketRepository::TicketRepository(const std::filesystem::path &database) : db_(database) {
  migrate(db_);
  load();
}

void TicketRepository::load() {
  Statement groups = db_.prepare("SELECT id, name, help FROM groups ORDER BY position, id");
  while (groups.step()) {
    Group g;
    g.set_id(groups.text(0));
    g.set_name(groups.text(1));
    g.set_help(groups.text(2));
    groups_.push_back(std::move(g));
  }
  Statement rows = db_.prepare(
      "SELECT id, tenant_id, tenant_name, topic, source, channel_id, channel_name, channel_number, subject, "
      "description, state, resolution, group_id, assignee, incident_key, opened_at_us, updated_at_us, "
      "resolved_at_us, version, opened_by FROM tickets");
  // Tickets are never deleted, so the highest rowid is about their number.
  Statement highest = db_.prepare("SELECT coalesce(max(rowid), 0) FROM tickets");
  const std::size_t expected = highest.step() ? static_cast<std::size_t>(highest.integer(0)) : 0;
  table_.reserve(expected);
  search_.reserve(expected);
  filterKeys_.reserve(expected);
  // Each row goes into the table as views of SQLite's own buffers: at a million tickets, a copy of
  // every text on its way (into a ticket, say) would be most of the start-up.
  while (rows.step()) {
    const TicketFields fields{.id = rows.textView(0),
                              .tenantId = rows.textView(1),
                              .tenantName = rows.textView(2),
                              .channelId = rows.textView(5),
                              .channelName = rows.textView(6),
                              .subject = rows.textView(8),
                              .description = rows.textView(9),
                              .resolution = rows.textView(11),
                              .group = rows.textView(12),
                              .assignee = rows.textView(13),
                              .incidentKey = rows.textView(14),
                              .openedBy = rows.textView(19),
                              .numbers = {.channelNumber = static_cast<std::int32_t>(rows.integer(7)),
                                          .topic = static_cast<std::int32_t>(rows.integer(3)),
                                          .source = static_cast<std::int32_t>(rows.integer(4)),
                                          .state = static_cast<std::int32_t>(rows.integer(10)),
                                          .openedAt = rows.integer(15),
                                          .updatedAt = rows.integer(16),
                                          // An open ticket has no resolvedAt at all: 0, as it is stored.
                                          .resolvedAt = rows.integer(17),
                                          .version = rows.integer(18)}};
    // Only the desk's own ids count: another id (a leading zero, ten digits) can never be one that
    // the desk gives, and taking its number would leave the ids the desk can write.
    if (const std::optional<std::uint32_t> number = ticketNumberOf(fields.id)) {
      nextNumber_ = std::max(nextNumber_, std::uint64_t{*number} + 1);
    }
    table_.put(fields);
  }
  indexLoaded();
}

void TicketRepository::indexLoaded() {
  // The search index is built beside the order and the counts, on the other core: all three only
  // read the table, which stays as it is until both are done, and each is the same whatever the
  // timing.
  std::jthread searching([this] {
    // Most texts are shared by many tickets, so each distinct one is lowered and found in the index
    // once rather than once per ticket. The fields are those of searchedTexts.
    std::vector<std::optional<SearchIndex::TextId>> known(table_.textIdBound());
    std::map<std::int32_t, SearchIndex::TextId> numbers;
    const auto text = [&](StringPool::Id id) {
      if (id == StringPool::kEmpty) {
        return SearchIndex::kNone;
      }
      if (!known[id]) {
        known[id] = search_.intern(searchedText(table_.text(id)));
      }
      return *known[id];
    };
    const auto number = [&](std::int32_t value) {
      const auto [at, added] = numbers.try_emplace(value, SearchIndex::kNone);
      if (added) {
        at->second = search_.intern(std::to_string(value));
      }
      return at->second;
    };
    for (TicketTable::Slot slot = 0; slot < table_.size(); ++slot) {
      const TicketRecord &r = table_.at(slot);
      search_.put(slot, searchedText(r.id),
                  {text(r.subject), text(r.channelName), text(r.channelId), number(r.numbers.channelNumber),
                   text(r.tenantName), text(r.tenantId)});
    }
  });
  std::vector<InboxOrder::Key> keys;
  keys.reserve(table_.size());
  // Counted by hash first, since the counts' ordered map would be searched once per ticket.
  const auto hashOf = [](const FilterKey &key) {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.state))
                                          << 48 ^
                                      static_cast<std::uint64_t>(key.tenant) << 24 ^ key.group);
  };
  std::unordered_map<FilterKey, std::size_t, decltype(hashOf)> counts(64, hashOf);
  for (TicketTable::Slot slot = 0; slot < table_.size(); ++slot) {
    keys.push_back(orderKey(slot));
    filterKeys_.push_back(filterKeyOf(slot));
    ++counts[filterKeys_.back()];
  }
  for (const auto &[key, tickets] : counts) {
    filterCounts_[key] += tickets;
  }
  std::sort(keys.begin(), keys.end(), InboxOrder::Before());
  order_.assignSorted(keys);
}

SearchIndex::Texts TicketRepository::searchedTextsOf(TicketTable::Slot slot) const {
  const TicketRecord &r = table_.at(slot);
  return searchedTexts({r.id, table_.text(r.subject), table_.text(r.channelName), table_.text(r.channelId),
                        r.numbers.channelNumber, table_.text(r.tenantName), table_.text(r.tenantId)});
}

TicketRepository::FilterKey TicketRepository::filterKeyOf(TicketTable::Slot slot) const {
  const TicketRecord &r = table_.at(slot);
  return {r.numbers.state, r.tenantId, r.group};
}

void TicketRepository::countFilterKey(const FilterKey &key, int by) {
  const auto found = filterCounts_.try_emplace(key, 0).first;
  found->second += static_cast<std::size_t>(by);
  if (found->second == 0) {
    filterCounts_.erase(found);
  }
}

InboxOrder::Key TicketRepository::orderKey(TicketTable::Slot slot) const {
  const TicketRecord &r = table_.at(slot);
  const bool isNew = r.numbers.state == TICKET_STATE_NEW;
  return {isNew, isNew ? r.numbers.openedAt : r.numbers.updatedAt, &r.id, slot};
}

void TicketRepository::keepLocked(const Ticket &ticket) {
  const SearchIndex::Texts texts = searchedTexts(ticket);
  bool searchedChanged = true;
  if (const auto held = table_.find(ticket.id())) {
    order_.erase(orderKey(*held));
    countFilterKey(filterKeys_[*held], -1);
    // Changes rarely touch the searched texts; the index is left alone when they do not.
    searchedChanged = searchedTextsOf(*held) != texts;
  }
  const TicketTable::Slot slot = table_.put(ticket);
  if (searchedChanged) {
    search_.put(slot, texts);
  }
  order_.insert(orderKey(slot));
  if (slot == filterKeys_.size()) {
    filterKeys_.emplace_back();
  }
  filterKeys_[slot] = filterKeyOf(slot);
  countFilterKey(filterKeys_[slot], 1);
}

void TicketRepository::readEvents(const std::string &id, Ticket &into) const {
  std::lock_guard lock(dbMutex_);
  Statement events = db_.prepare(
      "SELECT at_us, author, text, state, internal FROM ticket_events WHERE ticket_id = ? ORDER BY seq");
  events.bind(1, id);
  while (events.step()) {
    TicketEvent *e = into.add_events();
    setMicros(e->mutable_at(), events.integer(0));
    e->set_author(events.text(1));
    e->set_text(events.text(2));
    e->set_state(static_cast<TicketState>(events.integer(3)));
    e->set_internal(events.integer(4) != 0);
  }
}

void TicketRepository::setListener(Listener listener) {
  feed_.setListener(std::move(listener));
}

std::vector<Group> TicketRepository::groups() const {
  std::shared_lock lock(mutex_);
  return groups_;
}

bool TicketRepository::hasGroup(const std::string &id) const {
  return group(id).has_value();
}

std::optional<Group> TicketRepository::group(const std::string &id) const {
  std::shared_lock lock(mutex_);
  for (const Group &g : groups_) {
    if (g.id() == id) {
      return g;
    }
  }
  return std::nullopt;
}

bool TicketRepository::list(const DeskListTicketsRequest &request, int limit, DeskListTicketsResponse &out,
                            const Abandoned &abandoned) const {
  const std::string query = TicketMatch::normalisedQuery(request.query()).toStdString();
  const std::size_t pageSize = static_cast<std::size_t>(std::max(limit, 0));
  std::uint64_t states = 0;
  for (const int state : request.states()) {
    if (state >= 0 && state < 64) {
      states |= std::uint64_t{1} << state;
    }
  }
  const bool anyState = request.states().empty();
  const auto gone = [&abandoned] { return abandoned && abandoned(); };

  std::shared_lock lock(mutex_);
  // A tenant or group that no ticket holds matches nothing.
  std::optional<StringPool::Id> tenant;
  std::optional<StringPool::Id> group;
  bool nothing = false;
  if (!request.tenantid().empty()) {
    tenant = table_.textId(request.tenantid());
    nothing = nothing || !tenant;
  }
  if (!request.group().empty()) {
    group = table_.textId(request.group());
    nothing = nothing || !group;
  }
  const auto keyPasses = [&](const FilterKey &key) {
    return (anyState || (key.state >= 0 && key.state < 64 && (states >> key.state & 1) != 0)) &&
           (!tenant || key.tenant == *tenant) && (!group || key.group == *group);
  };
  const auto passes = [&](TicketTable::Slot slot) { return keyPasses(filterKeys_[slot]); };
  std::optional<SlotSet> matched;
  if (!query.empty() && !nothing) {
    matched = search_.find(query, table_.size());
  }

  // Counts every match for `total`, gathering them while they are few.
  std::size_t total = 0;
  bool counted = true;
  std::vector<InboxOrder::Key> gathered;
  const std::size_t gatherAtMost = std::max<std::size_t>(pageSize, 1) * kGatherFactor;
  const auto count = [&](TicketTable::Slot slot) {
    if (passes(slot)) {
      if (++total <= gatherAtMost) {
        gathered.push_back(orderKey(slot));
      }
    }
  };
  if (nothing) {
  } else if (matched) {
    matched->forEach(count);
  } else if (anyState && !tenant && !group) {
    total = table_.size();
    counted = false;
  } else {
    for (const auto &[key, tickets] : filterCounts_) {
      total += keyPasses(key) ? tickets : 0;
    }
    // Many matches: the walk below stops at a full page. Few: gathering them from the packed keys
    // beats walking past the many that do not match.
    if (total <= gatherAtMost) {
      for (TicketTable::Slot slot = 0; slot < filterKeys_.size(); ++slot) {
        if (passes(slot)) {
          gathered.push_back(orderKey(slot));
        }
      }
    }
  }
  if (gone()) {
    return false;
  }

  std::vector<TicketTable::Slot> page;
  page.reserve(std::min(pageSize, total));
  if (counted && total <= gatherAtMost) {
    const auto end = gathered.begin() + static_cast<std::ptrdiff_t>(std::min(pageSize, gathered.size()));
    std::partial_sort(gathered.begin(), end, gathered.end(), InboxOrder::Before());
    for (auto key = gathered.begin(); key != end; ++key) {
      page.push_back(key->slot);
    }
  } else {
    std::size_t walked = 0;
    for (auto key = order_.begin(); key != order_.end() && page.size() < pageSize; ++key) {
      if (++walked % kAbandonCheckEvery == 0 && gone()) {
        return false;
      }
      if ((!matched || matched->contains(key->slot)) && passes(key->slot)) {
        page.push_back(key->slot);
      }
    }
  }
  if (gone()) {
    return false;
  }

  // Should the tickets not fit in one answer, the list is cut short, which `total` tells the client.
  std::size_t bytes = 0;
  out.mutable_tickets()->Reserve(static_cast<int>(page.size()));
  for (const TicketTable::Slot slot : page) {
    Ticket *listed = out.add_tickets();
    table_.fill(slot, *listed);
    bytes += framed(listed->ByteSizeLong());
    if (bytes > kMaxListAnswerBytes) {
      out.mutable_tickets()->RemoveLast();
      break;
    }
  }
  out.set_total(static_cast<std::int32_t>(total));
  return true;
}

std::optional<Ticket> TicketRepository::get(const std::string &id) const {
  std::shared_lock lock(mutex_);
  const auto slot = table_.find(id);
  if (!slot) {
    return std::nullopt;
  }
  Ticket ticket;
  table_.fill(*slot, ticket);
  readEvents(id, ticket);
  return ticket;
}

std::size_t TicketRepository::size() const {
  std::shared_lock lock(mutex_);
  return table_.size();
}

std::string TicketRepository::idAt(std::size_t slot) const {
  std::shared_lock lock(mutex_);
  return table_.at(static_cast<TicketTable::Slot>(slot)).id;
}

std::vector<std::string> TicketRepository::ids() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> out;
  out.reserve(table_.size());
  for (TicketTable::Slot slot = 0; slot < table_.size(); ++slot) {
    out.push_back(table_.at(slot).id);
  }
  return out;
}

void TicketRepository::save(const Ticket &ticket, int firstNewEvent) {
  std::lock_guard dbLock(dbMutex_);
  Transaction transaction(db_);
  TicketWriter(db_).write(ticket, firstNewEvent);
  transaction.commit();
}

ChangeResult TicketRepository::change(const std::string &id, std::int64_t expectedVersion, const Edit &edit,
                                      TimePoint now, ChangeLimits limits) {
  ChangeResult result;
  {
    // Check, write and queueing the announcement happen under one lock, so two changes of the same
    // version cannot both pass the check and announcements are queued in commit order.
    std::unique_lock lock(mutex_);
    const auto slot = table_.find(id);
    if (!slot) {
      result.outcome = ChangeOutcome::NotFound;
      return result;
    }
    Ticket changed;
    table_.fill(*slot, changed);
    readEvents(id, changed);
    if (changed.version() != expectedVersion) {
      result.outcome = ChangeOutcome::Stale;
      result.ticket = std::move(changed);
      return result;
    }
    const int firstNewEvent = changed.events_size();
    const std::int64_t nowMicros = toMicros(now);
    if (std::string problem = edit(changed, nowMicros); !problem.empty()) {
      result.outcome = ChangeOutcome::Invalid;
      result.message = std::move(problem);
      return result;
    }
    changed.set_version(expectedVersion + 1);
    setMicros(changed.mutable_updatedat(), nowMicros);
    if (changed.events_size() > limits.maxEvents || changed.ByteSizeLong() > limits.maxBytes) {
      result.outcome = ChangeOutcome::Full;
      return result;
    }
    save(changed, firstNewEvent);
    keepLocked(changed);
    result.ticket = changed;
    feed_.post(std::make_shared<const Ticket>(std::move(changed)));
    result.outcome = ChangeOutcome::Applied;
  }
  feed_.deliver();
  return result;
}

std::optional<Ticket> TicketRepository::create(Ticket ticket, TimePoint now) {
  {
    std::unique_lock lock(mutex_);
    if (nextNumber_ > kMaxTicketNumber) {
      return std::nullopt;
    }
    ticket.set_id(ticketIdOf(static_cast<std::uint32_t>(nextNumber_++)));
    ticket.set_version(1);
    setMicros(ticket.mutable_openedat(), toMicros(now));
    setMicros(ticket.mutable_updatedat(), toMicros(now));
    save(ticket, 0);
    keepLocked(ticket);
    feed_.post(std::make_shared<const Ticket>(ticket));
  }
  feed_.deliver();
  return ticket;
}

std::vector<Ticket> TicketRepository::createAll(std::vector<Ticket> tickets, TimePoint now) {
  {
    std::unique_lock lock(mutex_);
    auto number = nextNumber_;
    // Only as many as the desk still has numbers for.
    const auto room = nextNumber_ > kMaxTicketNumber ? 0 : kMaxTicketNumber - nextNumber_ + 1;
    if (tickets.size() > room) {
      tickets.resize(room);
    }
    for (Ticket &ticket : tickets) {
      ticket.set_id(ticketIdOf(static_cast<std::uint32_t>(number++)));
      ticket.set_version(1);
      setMicros(ticket.mutable_openedat(), toMicros(now));
      setMicros(ticket.mutable_updatedat(), toMicros(now));
    }
    {
      std::lock_guard dbLock(dbMutex_);
      Transaction transaction(db_);
      TicketWriter writer(db_);
      for (const Ticket &ticket : tickets) {
        writer.write(ticket, 0);
      }
      transaction.commit();
    }
    // The numbers are taken only once the tickets are stored.
    nextNumber_ = number;
    for (const Ticket &ticket : tickets) {
      keepLocked(ticket);
      feed_.post(std::make_shared<const Ticket>(ticket));
    }
  }
  feed_.deliver();
  return tickets;
}

void TicketRepository::insertAll(SqliteDb &db, const std::vector<Group> &groups,
                                 const std::function<bool(Ticket &)> &next) {
  Transaction transaction(db);
  Statement group = db.prepare("INSERT INTO groups (id, name, help, position) VALUES (?, ?, ?, ?)");
  std::int64_t position = 0;
  for (const Group &g : groups) {
    group.reset();
    group.bind(1, g.id()).bind(2, g.name()).bind(3, g.help()).bind(4, position++);
    group.run();
  }
  TicketWriter writer(db);
  Ticket ticket;
  while (next(ticket)) {
    writer.write(ticket, 0);
  }
  transaction.commit();
}

} // namespace norvale::deskd

#include "ticket_repository.h"

#include "migrations.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <charconv>

namespace norvale::deskd {

using namespace morvel::care::v1;

namespace {

constexpr std::string_view kIdPrefix = "T";

void writeTicket(SqliteDb &db, const Ticket &t, int firstNewEvent) {
  Statement upsert = db.prepare("INSERT INTO tickets (id, tenant_id, tenant_name, topic, source, channel_id, "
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
                                "updated_at_us = ?17, resolved_at_us = ?18, version = ?19, opened_by = ?20");
  upsert.bind(1, t.id())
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
  upsert.run();
  Statement event =
      db.prepare("INSERT INTO ticket_events (ticket_id, seq, at_us, author, text, state, internal) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (int i = firstNewEvent; i < t.events_size(); ++i) {
    const TicketEvent &e = t.events(i);
    event.reset();
    event.bind(1, t.id())
        .bind(2, std::int64_t{i})
        .bind(3, microsOf(e.at()))
        .bind(4, e.author())
        .bind(5, e.text())
        .bind(6, std::int64_t{e.state()})
        .bind(7, std::int64_t{e.internal()});
    event.run();
  }
}

std::int64_t numberOf(const std::string &id) {
  if (id.size() <= kIdPrefix.size() || id.compare(0, kIdPrefix.size(), kIdPrefix) != 0) {
    return 0;
  }
  std::int64_t number = 0;
  const char *begin = id.data() + kIdPrefix.size();
  const auto [end, error] = std::from_chars(begin, id.data() + id.size(), number);
  return error == std::errc() && end == id.data() + id.size() ? number : 0;
}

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
  std::map<std::string, Ticket> loaded;
  Statement rows = db_.prepare(
      "SELECT id, tenant_id, tenant_name, topic, source, channel_id, channel_name, channel_number, subject, "
      "description, state, resolution, group_id, assignee, incident_key, opened_at_us, updated_at_us, "
      "resolved_at_us, version, opened_by FROM tickets");
  while (rows.step()) {
    Ticket t;
    t.set_id(rows.text(0));
    t.set_tenantid(rows.text(1));
    t.set_tenantname(rows.text(2));
    t.set_topic(static_cast<TicketTopic>(rows.integer(3)));
    t.set_source(static_cast<TicketSource>(rows.integer(4)));
    t.set_channelid(rows.text(5));
    t.set_channelname(rows.text(6));
    t.set_channelnumber(static_cast<std::int32_t>(rows.integer(7)));
    t.set_subject(rows.text(8));
    t.set_description(rows.text(9));
    t.set_state(static_cast<TicketState>(rows.integer(10)));
    t.set_resolution(rows.text(11));
    t.set_group(rows.text(12));
    t.set_assignee(rows.text(13));
    t.set_incidentkey(rows.text(14));
    setMicros(t.mutable_openedat(), rows.integer(15));
    setMicros(t.mutable_updatedat(), rows.integer(16));
    // An open ticket has no resolvedAt at all; a restart must not turn that into an empty one.
    if (const std::int64_t resolved = rows.integer(17); resolved != 0) {
      setMicros(t.mutable_resolvedat(), resolved);
    }
    t.set_version(rows.integer(18));
    t.set_openedby(rows.text(19));
    nextNumber_ = std::max(nextNumber_, numberOf(t.id()) + 1);
    const std::string id = t.id();
    loaded[id] = std::move(t);
  }
  Statement events = db_.prepare(
      "SELECT ticket_id, at_us, author, text, state, internal FROM ticket_events ORDER BY ticket_id, seq");
  while (events.step()) {
    const auto found = loaded.find(events.text(0));
    if (found == loaded.end()) {
      continue;
    }
    TicketEvent *e = found->second.add_events();
    setMicros(e->mutable_at(), events.integer(1));
    e->set_author(events.text(2));
    e->set_text(events.text(3));
    e->set_state(static_cast<TicketState>(events.integer(4)));
    e->set_internal(events.integer(5) != 0);
  }
  for (auto &[id, ticket] : loaded) {
    keepLocked(std::move(ticket));
  }
}

void TicketRepository::keepLocked(Ticket ticket) {
  Entry &entry = tickets_[ticket.id()];
  entry.match = TicketMatch(ticket);
  entry.bytes = ticket.ByteSizeLong();
  std::size_t eventBytes = 0;
  for (const TicketEvent &event : ticket.events()) {
    const std::size_t size = event.ByteSizeLong();
    eventBytes += 1 + google::protobuf::io::CodedOutputStream::VarintSize64(size) + size;
  }
  entry.bytesWithoutEvents = entry.bytes - eventBytes;
  entry.ticket = std::make_shared<const Ticket>(std::move(ticket));
  feed_.post(entry.ticket);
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

void TicketRepository::list(const DeskListTicketsRequest &request, int limit,
                            DeskListTicketsResponse &out) const {
  const QString query = TicketMatch::normalisedQuery(request.query());
  struct Found {
    std::shared_ptr<const Ticket> ticket;
    std::size_t bytes;
    std::size_t bytesWithoutEvents;
  };
  std::vector<Found> matching;
  {
    std::shared_lock lock(mutex_);
    matching.reserve(tickets_.size());
    for (const auto &[id, entry] : tickets_) {
      const Ticket &t = *entry.ticket;
      if (!request.states().empty() &&
          std::find(request.states().begin(), request.states().end(), t.state()) == request.states().end()) {
        continue;
      }
      if ((!request.tenantid().empty() && request.tenantid() != t.tenantid()) ||
          (!request.group().empty() && request.group() != t.group()) || !entry.match.matches(query)) {
        continue;
      }
      matching.push_back({entry.ticket, entry.bytes, entry.bytesWithoutEvents});
    }
  }
  // Held tickets never change, so ordering and copying need no lock.
  auto count = std::min<std::size_t>(matching.size(), static_cast<std::size_t>(std::max(limit, 0)));
  std::partial_sort(matching.begin(), matching.begin() + static_cast<std::ptrdiff_t>(count), matching.end(),
                    [](const Found &a, const Found &b) { return inboxBefore(*a.ticket, *b.ticket); });

  // Each listed ticket costs its bytes plus a tag and a length prefix.
  const auto framed = [](std::size_t bytes) {
    return 1 + google::protobuf::io::CodedOutputStream::VarintSize64(bytes) + bytes;
  };
  std::size_t whole = 0;
  std::size_t bare = 0;
  for (std::size_t i = 0; i < count; ++i) {
    whole += framed(matching[i].bytes);
    bare += framed(matching[i].bytesWithoutEvents);
  }
  // Too big whole: timelines are left out, the longest first, until the answer fits; the client gets
  // them with GetTicket. Should even the bare tickets not fit, the list is cut short, which `total`
  // tells the client.
  std::vector<bool> withoutEvents(count, false);
  if (whole > kMaxListAnswerBytes) {
    std::vector<std::size_t> byTimeline(count);
    for (std::size_t i = 0; i < count; ++i) {
      byTimeline[i] = i;
    }
    std::sort(byTimeline.begin(), byTimeline.end(), [&](std::size_t a, std::size_t b) {
      return matching[a].bytes - matching[a].bytesWithoutEvents >
             matching[b].bytes - matching[b].bytesWithoutEvents;
    });
    for (std::size_t i : byTimeline) {
      if (whole <= kMaxListAnswerBytes) {
        break;
      }
      whole -= framed(matching[i].bytes) - framed(matching[i].bytesWithoutEvents);
      withoutEvents[i] = true;
    }
    while (whole > kMaxListAnswerBytes && count > 0) {
      --count;
      whole -= framed(withoutEvents[count] ? matching[count].bytesWithoutEvents : matching[count].bytes);
    }
  }
  out.mutable_tickets()->Reserve(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) {
    Ticket *listed = out.add_tickets();
    *listed = *matching[i].ticket;
    if (withoutEvents[i]) {
      listed->clear_events();
    }
  }
  out.set_total(static_cast<std::int32_t>(matching.size()));
}

std::optional<Ticket> TicketRepository::get(const std::string &id) const {
  std::shared_ptr<const Ticket> found;
  {
    std::shared_lock lock(mutex_);
    const auto entry = tickets_.find(id);
    if (entry == tickets_.end()) {
      return std::nullopt;
    }
    found = entry->second.ticket;
  }
  return *found;
}

std::vector<std::string> TicketRepository::ids() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> out;
  out.reserve(tickets_.size());
  for (const auto &[id, entry] : tickets_) {
    out.push_back(id);
  }
  return out;
}

void TicketRepository::save(const Ticket &ticket, int firstNewEvent) {
  Transaction transaction(db_);
  writeTicket(db_, ticket, firstNewEvent);
  transaction.commit();
}

ChangeResult TicketRepository::change(const std::string &id, std::int64_t expectedVersion, const Edit &edit,
                                      TimePoint now, ChangeLimits limits) {
  ChangeResult result;
  {
    // Check, write and queueing the announcement happen under one lock, so two changes of the same
    // version cannot both pass the check and announcements are queued in commit order.
    std::unique_lock lock(mutex_);
    const auto found = tickets_.find(id);
    if (found == tickets_.end()) {
      result.outcome = ChangeOutcome::NotFound;
      return result;
    }
    if (found->second.ticket->version() != expectedVersion) {
      result.outcome = ChangeOutcome::Stale;
      result.ticket = *found->second.ticket;
      return result;
    }
    Ticket changed = *found->second.ticket;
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
    result.ticket = changed;
    keepLocked(std::move(changed));
    result.outcome = ChangeOutcome::Applied;
  }
  feed_.deliver();
  return result;
}

Ticket TicketRepository::create(Ticket ticket, TimePoint now) {
  {
    std::unique_lock lock(mutex_);
    // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on string + string here.
    std::string id(kIdPrefix);
    id.append(std::to_string(nextNumber_++));
    ticket.set_id(id);
    ticket.set_version(1);
    setMicros(ticket.mutable_openedat(), toMicros(now));
    setMicros(ticket.mutable_updatedat(), toMicros(now));
    save(ticket, 0);
    keepLocked(ticket);
  }
  feed_.deliver();
  return ticket;
}

void TicketRepository::insertAll(SqliteDb &db, const std::vector<Group> &groups,
                                 const std::vector<Ticket> &tickets) {
  Transaction transaction(db);
  Statement group = db.prepare("INSERT INTO groups (id, name, help, position) VALUES (?, ?, ?, ?)");
  std::int64_t position = 0;
  for (const Group &g : groups) {
    group.reset();
    group.bind(1, g.id()).bind(2, g.name()).bind(3, g.help()).bind(4, position++);
    group.run();
  }
  for (const Ticket &t : tickets) {
    writeTicket(db, t, 0);
  }
  transaction.commit();
}

} // namespace norvale::deskd

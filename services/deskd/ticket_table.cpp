#include "ticket_table.h"

#include "clock.h"

namespace norvale::deskd {

using morvel::care::v1::Ticket;

TicketTable::Slot TicketTable::put(const Ticket &t) {
  TicketRecord record;
  record.id = t.id();
  record.tenantId = pool_.acquire(t.tenantid());
  record.tenantName = pool_.acquire(t.tenantname());
  record.channelId = pool_.acquire(t.channelid());
  record.channelName = pool_.acquire(t.channelname());
  record.subject = pool_.acquire(t.subject());
  record.description = pool_.acquire(t.description());
  record.resolution = pool_.acquire(t.resolution());
  record.group = pool_.acquire(t.group());
  record.assignee = pool_.acquire(t.assignee());
  record.incidentKey = pool_.acquire(t.incidentkey());
  record.openedBy = pool_.acquire(t.openedby());
  record.channelNumber = t.channelnumber();
  record.topic = t.topic();
  record.source = t.source();
  record.state = t.state();
  record.openedAt = microsOf(t.openedat());
  record.updatedAt = microsOf(t.updatedat());
  record.resolvedAt = t.has_resolvedat() ? microsOf(t.resolvedat()) : 0;
  record.version = t.version();

  if (const std::optional<Slot> held = find(t.id())) {
    // Acquired before the old texts are released, so a text both share is never freed in between.
    release(records_[*held]);
    records_[*held] = std::move(record);
    return *held;
  }
  const auto slot = static_cast<Slot>(records_.size());
  const std::optional<std::uint32_t> number = ticketNumberOf(t.id());
  // Bounded by the desk's size, so that one odd id cannot make the array huge.
  if (number && *number <= 2 * records_.size() + 1024) {
    if (*number >= byNumber_.size()) {
      byNumber_.resize(*number + 1, kNoSlot);
    }
    byNumber_[*number] = slot;
  } else {
    slots_.emplace(t.id(), slot);
  }
  records_.push_back(std::move(record));
  return slot;
}

void TicketTable::release(const TicketRecord &r) {
  for (const StringPool::Id id :
       {r.tenantId, r.tenantName, r.channelId, r.channelName, r.subject, r.description, r.resolution, r.group,
        r.assignee, r.incidentKey, r.openedBy}) {
    pool_.release(id);
  }
}

std::optional<TicketTable::Slot> TicketTable::find(const std::string &id) const {
  if (const std::optional<std::uint32_t> number = ticketNumberOf(id);
      number && *number < byNumber_.size() && byNumber_[*number] != kNoSlot) {
    return byNumber_[*number];
  }
  const auto found = slots_.find(id);
  return found == slots_.end() ? std::nullopt : std::optional<Slot>(found->second);
}

std::optional<StringPool::Id> TicketTable::textId(const std::string &text) const {
  return pool_.find(text);
}

void TicketTable::fill(Slot slot, Ticket &out) const {
  const TicketRecord &r = records_[slot];
  out.set_id(r.id);
  out.set_tenantid(pool_.text(r.tenantId));
  out.set_tenantname(pool_.text(r.tenantName));
  out.set_topic(static_cast<morvel::care::v1::TicketTopic>(r.topic));
  out.set_source(static_cast<morvel::care::v1::TicketSource>(r.source));
  out.set_channelid(pool_.text(r.channelId));
  out.set_channelname(pool_.text(r.channelName));
  out.set_channelnumber(r.channelNumber);
  out.set_subject(pool_.text(r.subject));
  out.set_description(pool_.text(r.description));
  out.set_state(static_cast<morvel::care::v1::TicketState>(r.state));
  out.set_resolution(pool_.text(r.resolution));
  out.set_group(pool_.text(r.group));
  out.set_assignee(pool_.text(r.assignee));
  out.set_incidentkey(pool_.text(r.incidentKey));
  setMicros(out.mutable_openedat(), r.openedAt);
  setMicros(out.mutable_updatedat(), r.updatedAt);
  // An open ticket has no resolvedAt at all, not an empty one.
  if (r.resolvedAt != 0) {
    setMicros(out.mutable_resolvedat(), r.resolvedAt);
  }
  out.set_version(r.version);
  out.set_openedby(pool_.text(r.openedBy));
}

} // namespace norvale::deskd

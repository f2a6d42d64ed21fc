/*
 * Stores tickets as fixed-size records in blocks and swaps their texts for pool numbers, so equal
 * texts are held once. A put acquires the new texts, then either overwrites the record that has
 * the same id or appends one and indexes its id, by number in an array or by text in a map.
 * Lookups try the array first, then the map. Slots are handed out in rising order and never freed,
 * and fill turns a record back into a message.
 */
#include "ticket_table.h"

#include "clock.h"

#include <sys/mman.h>

#include <memory>
#include <new>

namespace norvale::deskd {

using morvel::care::v1::Ticket;

// The views point into `t` and are read before this returns. An absent resolvedAt becomes 0, which
// fill() takes as "leave the field out".
TicketTable::Slot TicketTable::put(const Ticket &t) {
  return put(TicketFields{.id = t.id(),
                          .tenantId = t.tenantid(),
                          .tenantName = t.tenantname(),
                          .channelId = t.channelid(),
                          .channelName = t.channelname(),
                          .subject = t.subject(),
                          .description = t.description(),
                          .resolution = t.resolution(),
                          .group = t.group(),
                          .assignee = t.assignee(),
                          .incidentKey = t.incidentkey(),
                          .openedBy = t.openedby(),
                          .numbers = {.channelNumber = t.channelnumber(),
                                      .topic = t.topic(),
                                      .source = t.source(),
                                      .state = t.state(),
                                      .openedAt = microsOf(t.openedat()),
                                      .updatedAt = microsOf(t.updatedat()),
                                      .resolvedAt = t.has_resolvedat() ? microsOf(t.resolvedat()) : 0,
                                      .version = t.version()}});
}

TicketTable::Slot TicketTable::put(const TicketFields &f) {
  TicketRecord record;
  record.id = f.id;
  record.tenantId = pool_.acquire(f.tenantId);
  record.tenantName = pool_.acquire(f.tenantName);
  record.channelId = pool_.acquire(f.channelId);
  record.channelName = pool_.acquire(f.channelName);
  record.subject = pool_.acquire(f.subject);
  record.description = pool_.acquire(f.description);
  record.resolution = pool_.acquire(f.resolution);
  record.group = pool_.acquire(f.group);
  record.assignee = pool_.acquire(f.assignee);
  record.incidentKey = pool_.acquire(f.incidentKey);
  record.openedBy = pool_.acquire(f.openedBy);
  record.numbers = f.numbers;

  if (const std::optional<Slot> held = find(f.id)) {
    // Acquired before the old texts are released, so a text both share is never freed in between.
    release(recordAt(*held));
    // Same id, same slot: neither index needs a change, and slots held elsewhere stay valid.
    recordAt(*held) = std::move(record);
    return *held;
  }
  const auto slot = static_cast<Slot>(size_);
  // With 1000 tickets held, numbers up to 3024 go into the array and 3025 goes into the map.
  const std::optional<std::uint32_t> number = ticketNumberOf(f.id);
  // Bounded by the desk's size, so that one odd id cannot make the array huge.
  if (number && *number <= 2 * size_ + 1024) {
    if (*number >= byNumber_.size()) {
      // Skipped numbers must read as kNoSlot, since 0 is a real slot: number 7 in an empty array
      // makes entries 0 to 6 kNoSlot.
      byNumber_.resize(*number + 1, kNoSlot);
    }
    byNumber_[*number] = slot;
  } else {
    slots_.emplace(f.id, slot);
  }
  // True for the very first ticket and whenever the last block is full. The block must exist
  // before recordAt(slot) reaches into it.
  if (size_ % kBlockRecords == 0) {
    blocks_.push_back(newBlock());
  }
  ++size_;
  recordAt(slot) = std::move(record);
  return slot;
}

// Aligned to its own size, because a large page can only back memory that starts on such a
// boundary.
TicketTable::Block TicketTable::newBlock() {
  void *memory = ::operator new (kBlockBytes, std::align_val_t{kBlockBytes});
  // Only advice: without large pages the block is small pages, as any other memory.
  madvise(memory, kBlockBytes, MADV_HUGEPAGE);
  auto *records = static_cast<TicketRecord *>(memory);
  // Every record is constructed now, used or not, so put() can assign to a slot and the deleter
  // can destroy the whole block without knowing how many are filled.
  std::uninitialized_value_construct_n(records, kBlockRecords);
  return Block(records);
}

void TicketTable::BlockDeleter::operator()(TicketRecord *records) const {
  std::destroy_n(records, kBlockRecords);
  ::operator delete (records, std::align_val_t{kBlockBytes});
}

// Must name exactly the texts that put() acquires: one left out would stay in the pool for good,
// one too many could free a text another ticket still uses. The id is the record's own string.
void TicketTable::release(const TicketRecord &r) {
  for (const StringPool::Id id :
       {r.tenantId, r.tenantName, r.channelId, r.channelName, r.subject, r.description, r.resolution, r.group,
        r.assignee, r.incidentKey, r.openedBy}) {
    pool_.release(id);
  }
}

std::optional<TicketTable::Slot> TicketTable::find(std::string_view id) const {
  if (const std::optional<std::uint32_t> number = ticketNumberOf(id);
      number && *number < byNumber_.size() && byNumber_[*number] != kNoSlot) {
    return byNumber_[*number];
  }
  // Also reached by numbered ids. Number 5000 stored while the desk held 10 tickets is in the map,
  // and stays there when the array later grows past 5000 with kNoSlot at that entry.
  const auto found = slots_.find(std::string(id));
  return found == slots_.end() ? std::nullopt : std::optional<Slot>(found->second);
}

std::optional<StringPool::Id> TicketTable::textId(const std::string &text) const {
  return pool_.find(text);
}

// Does not clear `out`: a timeline or a resolvedAt already in it survives, so pass a fresh message
// unless that is wanted.
void TicketTable::fill(Slot slot, Ticket &out) const {
  const TicketRecord &r = at(slot);
  out.set_id(r.id);
  out.set_tenantid(pool_.text(r.tenantId));
  out.set_tenantname(pool_.text(r.tenantName));
  out.set_topic(static_cast<morvel::care::v1::TicketTopic>(r.numbers.topic));
  out.set_source(static_cast<morvel::care::v1::TicketSource>(r.numbers.source));
  out.set_channelid(pool_.text(r.channelId));
  out.set_channelname(pool_.text(r.channelName));
  out.set_channelnumber(r.numbers.channelNumber);
  out.set_subject(pool_.text(r.subject));
  out.set_description(pool_.text(r.description));
  out.set_state(static_cast<morvel::care::v1::TicketState>(r.numbers.state));
  out.set_resolution(pool_.text(r.resolution));
  out.set_group(pool_.text(r.group));
  out.set_assignee(pool_.text(r.assignee));
  out.set_incidentkey(pool_.text(r.incidentKey));
  setMicros(out.mutable_openedat(), r.numbers.openedAt);
  setMicros(out.mutable_updatedat(), r.numbers.updatedAt);
  // An open ticket has no resolvedAt at all, not an empty one.
  if (r.numbers.resolvedAt != 0) {
    setMicros(out.mutable_resolvedat(), r.numbers.resolvedAt);
  }
  out.set_version(r.numbers.version);
  out.set_openedby(pool_.text(r.openedBy));
}

} // namespace norvale::deskd

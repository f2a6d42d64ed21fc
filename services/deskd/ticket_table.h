#pragma once

#include "string_pool.h"
#include "ticket_number.h"

#include "morvel/care/v1/desk.pb.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvale::deskd {

// A ticket's fields that are numbers, as the table keeps them and as they are handed to it: times in
// microseconds (0 for none), enums as their numbers.
struct TicketNumbers {
  std::int32_t channelNumber = 0;
  std::int32_t topic = 0;
  std::int32_t source = 0;
  std::int32_t state = 0;
  std::int64_t openedAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t resolvedAt = 0;
  std::int64_t version = 0;
};

// One ticket without its timeline, as compact as it stays readable: texts that tickets share are
// numbers into the table's pool, times are microseconds (0 for none).
struct TicketRecord {
  std::string id;
  StringPool::Id tenantId = 0;
  StringPool::Id tenantName = 0;
  StringPool::Id channelId = 0;
  StringPool::Id channelName = 0;
  StringPool::Id subject = 0;
  StringPool::Id description = 0;
  StringPool::Id resolution = 0;
  StringPool::Id group = 0;
  StringPool::Id assignee = 0;
  StringPool::Id incidentKey = 0;
  StringPool::Id openedBy = 0;
  TicketNumbers numbers;
};

// A ticket's fields without its timeline, as views of wherever they are held (a ticket, a row read
// from the database), with times in microseconds (0 for none).
struct TicketFields {
  std::string_view id;
  std::string_view tenantId;
  std::string_view tenantName;
  std::string_view channelId;
  std::string_view channelName;
  std::string_view subject;
  std::string_view description;
  std::string_view resolution;
  std::string_view group;
  std::string_view assignee;
  std::string_view incidentKey;
  std::string_view openedBy;
  TicketNumbers numbers;
};

// Every ticket of the desk, each held once, by slot: a ticket keeps its slot for as long as the
// table lives, so indexes may refer to tickets by slot. Timelines are not held here. Not thread-safe:
// the owner's lock guards it.
class TicketTable {
public:
  using Slot = std::uint32_t;

  // Puts the ticket (its timeline ignored) in place of the one with the same id, or in a new slot.
  Slot put(const morvel::care::v1::Ticket &ticket);
  Slot put(const TicketFields &fields);
  std::optional<Slot> find(std::string_view id) const;
  const TicketRecord &at(Slot slot) const { return blocks_[slot / kBlockRecords][slot % kBlockRecords]; }
  std::size_t size() const { return size_; }
  // Room for `tickets` tickets, so that loading a whole desk does not rehash its ids again and again.
  void reserve(std::size_t tickets) { byNumber_.reserve(tickets + 1); }

  // The ticket of `slot`, without its timeline, into `out`.
  void fill(Slot slot, morvel::care::v1::Ticket &out) const;
  const std::string &text(StringPool::Id id) const { return pool_.text(id); }
  // Every text's number is below this.
  std::size_t textIdBound() const { return pool_.idBound(); }
  // The pool's number of `text` when some ticket holds it.
  std::optional<StringPool::Id> textId(const std::string &text) const;

private:
  static constexpr Slot kNoSlot = 0xffffffffu;
  // A block is one large page (2 MiB) of records.
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
  static constexpr std::size_t kBlockRecords = kBlockBytes / sizeof(TicketRecord);
  struct BlockDeleter {
    void operator()(TicketRecord *records) const;
  };
  using Block = std::unique_ptr<TicketRecord[], BlockDeleter>;
  static Block newBlock();

  void release(const TicketRecord &record);

  TicketRecord &recordAt(Slot slot) { return blocks_[slot / kBlockRecords][slot % kBlockRecords]; }

  // Records in blocks that never move, so that an id may be read through a pointer. A million
  // tickets fill sixty-odd blocks, each asked to be one large page where the system has them: as
  // small pages, their first touch alone would be a good part of the start-up.
  std::vector<Block> blocks_;
  std::size_t size_ = 0;
  // The desk's own ids find their slot by their number, without hashing a million strings; any
  // other id, and a number far beyond the desk's size, is looked up by its text. Each id is in one.
  std::vector<Slot> byNumber_;
  std::unordered_map<std::string, Slot> slots_;
  StringPool pool_;
};

} // namespace norvale::deskd

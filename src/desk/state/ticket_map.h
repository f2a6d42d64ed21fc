#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvale {

// A loaded ticket. Stored tickets are never changed in place: a newer one replaces the pointer, so a
// list handed out by the store stays valid and unchanged while the store moves on.
using TicketPtr = std::shared_ptr<const morvel::care::v1::Ticket>;

// Tickets keyed by id, iterated in the order their ids were first put in; replacing a ticket keeps
// its place.
class TicketMap {
public:
  size_t size() const { return values_.size(); }
  bool isEmpty() const { return values_.empty(); }
  bool contains(const std::string &id) const { return index_.find(id) != index_.end(); }
  // The ticket with this id, or null.
  TicketPtr find(const std::string &id) const;
  // The ticket's place in the iteration order; the id must be there.
  size_t placeOf(const std::string &id) const { return index_.at(id); }
  // Stores the ticket under its id; true when the id was not there before.
  bool put(TicketPtr ticket);
  void clear();
  const std::vector<TicketPtr> &values() const { return values_; }

private:
  std::vector<TicketPtr> values_;
  std::unordered_map<std::string, size_t> index_;
};

} // namespace norvale

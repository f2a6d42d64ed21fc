#include "desk/state/ticket_map.h"

namespace norvale {

TicketPtr TicketMap::find(const std::string &id) const {
  const auto found = index_.find(id);
  return found == index_.end() ? nullptr : values_[found->second];
}

bool TicketMap::put(TicketPtr ticket) {
  const auto [position, inserted] = index_.try_emplace(ticket->id(), values_.size());
  if (inserted) {
    values_.push_back(std::move(ticket));
  } else {
    values_[position->second] = std::move(ticket);
  }
  return inserted;
}

void TicketMap::clear() {
  values_.clear();
  index_.clear();
}

} // namespace norvale

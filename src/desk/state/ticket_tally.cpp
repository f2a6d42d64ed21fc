#include "desk/state/ticket_tally.h"

#include <algorithm>

namespace norvale {

namespace {

const std::string &displayName(const morvel::care::v1::Ticket &ticket) {
  return ticket.tenantname().empty() ? ticket.tenantid() : ticket.tenantname();
}

} // namespace

void TicketTally::add(const morvel::care::v1::Ticket &ticket, size_t place) {
  QMap<TicketState, int> &group = groupCounts_[QString::fromStdString(ticket.group())];
  ++group[ticket.state()];
  if (ticket.state() == morvel::care::v1::TICKET_STATE_NEW) {
    ++newCount_;
  }
  if (!ticket.tenantid().empty()) {
    const auto [found, isNewTenant] = tenants_.try_emplace(ticket.tenantid());
    std::map<size_t, std::string> &names = found->second.names;
    const bool renames =
        isNewTenant || (names.rbegin()->first < place && names.rbegin()->second != displayName(ticket));
    const std::string before = isNewTenant ? std::string() : names.rbegin()->second;
    names[place] = displayName(ticket);
    if (renames) {
      placeTenant(ticket.tenantid(), isNewTenant ? nullptr : &before, &displayName(ticket));
    }
  }
  if (!ticket.incidentkey().empty()) {
    ++incidents_[ticket.incidentkey()][ticket.tenantid()];
  }
}

void TicketTally::remove(const morvel::care::v1::Ticket &ticket, size_t place) {
  const QString groupId = QString::fromStdString(ticket.group());
  const auto group = groupCounts_.find(groupId);
  if (group != groupCounts_.end()) {
    const auto state = group->find(ticket.state());
    if (state != group->end() && --*state == 0) {
      group->erase(state);
    }
    if (group->isEmpty()) {
      groupCounts_.erase(group);
    }
  }
  if (ticket.state() == morvel::care::v1::TICKET_STATE_NEW) {
    --newCount_;
  }
  if (const auto tenant = tenants_.find(ticket.tenantid()); tenant != tenants_.end()) {
    std::map<size_t, std::string> &names = tenant->second.names;
    const bool wasLast = !names.empty() && names.rbegin()->first == place;
    const std::string before = names.empty() ? std::string() : names.rbegin()->second;
    names.erase(place);
    if (names.empty()) {
      tenants_.erase(tenant);
      placeTenant(ticket.tenantid(), &before, nullptr);
    } else if (wasLast && names.rbegin()->second != before) {
      placeTenant(ticket.tenantid(), &before, &names.rbegin()->second);
    }
  }
  if (const auto incident = incidents_.find(ticket.incidentkey()); incident != incidents_.end()) {
    const auto network = incident->second.find(ticket.tenantid());
    if (network != incident->second.end() && --network->second == 0) {
      incident->second.erase(network);
    }
    if (incident->second.empty()) {
      incidents_.erase(incident);
    }
  }
}

void TicketTally::clear() {
  groupCounts_.clear();
  newCount_ = 0;
  tenants_.clear();
  incidents_.clear();
  ++tenantsRevision_;
  sortedTenants_.clear();
  sortKeys_.clear();
}

void TicketTally::placeTenant(const std::string &id, const std::string *before, const std::string *after) {
  const QString tenantId = QString::fromStdString(id);
  if (before) {
    const SortKey old{QString::fromStdString(*before).toLower(), tenantId};
    const auto at = std::lower_bound(sortKeys_.begin(), sortKeys_.end(), old);
    if (at != sortKeys_.end() && at->id == tenantId) {
      sortedTenants_.erase(sortedTenants_.begin() + (at - sortKeys_.begin()));
      sortKeys_.erase(at);
    }
  }
  if (after) {
    const QString display = QString::fromStdString(*after);
    SortKey key{display.toLower(), tenantId};
    // QString compares UTF-16 code units, a prefix first; networks of one name keep the order of
    // their ids, so the list does not depend on the order tickets came in.
    const auto at = std::lower_bound(sortKeys_.begin(), sortKeys_.end(), key);
    sortedTenants_.insert(sortedTenants_.begin() + (at - sortKeys_.begin()), TenantName{tenantId, display});
    sortKeys_.insert(at, std::move(key));
  }
  ++tenantsRevision_;
}

int TicketTally::incidentNetworks(const std::string &incidentKey) const {
  const auto found = incidents_.find(incidentKey);
  return found == incidents_.end() ? 0 : int(found->second.size());
}

} // namespace norvale

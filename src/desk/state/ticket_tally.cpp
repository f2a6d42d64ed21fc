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
    names[place] = displayName(ticket);
    if (renames) {
      ++tenantsRevision_;
      sortedTenants_.reset();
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
    names.erase(place);
    if (names.empty()) {
      tenants_.erase(tenant);
      ++tenantsRevision_;
      sortedTenants_.reset();
    } else if (wasLast && names.rbegin()->second != displayName(ticket)) {
      ++tenantsRevision_;
      sortedTenants_.reset();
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
  sortedTenants_.reset();
}

const std::vector<TenantName> &TicketTally::tenants() const {
  if (sortedTenants_) {
    return *sortedTenants_;
  }
  struct Keyed {
    QString key;
    TenantName tenant;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(tenants_.size());
  for (const auto &[id, tenant] : tenants_) {
    const QString display = QString::fromStdString(tenant.names.rbegin()->second);
    keyed.push_back({display.toLower(), {QString::fromStdString(id), display}});
  }
  // QString compares UTF-16 code units, a prefix first; networks of one name keep the order of
  // their ids, so the list does not depend on the hash map's.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    return a.key != b.key ? a.key < b.key : a.tenant.id < b.tenant.id;
  });
  std::vector<TenantName> sorted;
  sorted.reserve(keyed.size());
  for (Keyed &entry : keyed) {
    sorted.push_back(std::move(entry.tenant));
  }
  sortedTenants_ = std::move(sorted);
  return *sortedTenants_;
}

int TicketTally::incidentNetworks(const std::string &incidentKey) const {
  const auto found = incidents_.find(incidentKey);
  return found == incidents_.end() ? 0 : int(found->second.size());
}

} // namespace norvale

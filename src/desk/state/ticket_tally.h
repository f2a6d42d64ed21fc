#pragma once

#include "desk/state/ticket_map.h"

#include <QMap>
#include <QString>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvale {

// A network in the inbox's network filter.
struct TenantName {
  QString id;
  // The tenant's name, or its id when the tickets carry no name.
  QString name;

  bool operator==(const TenantName &) const = default;
};

// The counts the screens show of the loaded tickets, kept up to date ticket by ticket: per group and
// state, the new tickets, the networks (named as the last of their tickets in the loaded order
// names them) and the networks that share each incident. A change of one ticket costs a few map
// steps, never a walk of the loaded set, so a desk that takes hundreds of pushes a second still
// answers every screen's question at once.
//
// Each ticket is counted under its place in the loaded order (TicketMap's), which decides whose
// name a network takes; replacing a ticket is a remove of the old one and an add of the new one at
// the same place.
class TicketTally {
public:
  using TicketState = morvel::care::v1::TicketState;

  void add(const morvel::care::v1::Ticket &ticket, size_t place);
  void remove(const morvel::care::v1::Ticket &ticket, size_t place);
  void clear();

  // Loaded tickets counted by group id (empty for not routed) and state; only non-zero counts.
  const QMap<QString, QMap<TicketState, int>> &groupCounts() const { return groupCounts_; }
  int newCount() const { return newCount_; }
  // Networks sorted by lower-cased name (of one name, by id); a network that comes, goes or is
  // renamed takes or leaves its place in the list, which is never sorted anew.
  const std::vector<TenantName> &tenants() const { return sortedTenants_; }
  // Increases whenever tenants() would answer differently.
  quint64 tenantsRevision() const { return tenantsRevision_; }
  // How many networks have tickets with this incident key (0 for a key no loaded ticket has).
  int incidentNetworks(const std::string &incidentKey) const;

private:
  struct Tenant {
    // The display name of each of the network's tickets by its place; the last one names it.
    std::map<size_t, std::string> names;
  };
  // Where a network stands in tenants(): its lower-cased name, then its id.
  struct SortKey {
    QString lowered;
    QString id;
    bool operator<(const SortKey &other) const {
      return lowered != other.lowered ? lowered < other.lowered : id < other.id;
    }
  };

  // The network's entry in tenants() follows the name its tickets give it now (none when gone).
  void placeTenant(const std::string &id, const std::string *before, const std::string *after);

  QMap<QString, QMap<TicketState, int>> groupCounts_;
  int newCount_ = 0;
  std::unordered_map<std::string, Tenant> tenants_;
  quint64 tenantsRevision_ = 0;
  // tenants(), and each entry's sort key at the same index.
  std::vector<TenantName> sortedTenants_;
  std::vector<SortKey> sortKeys_;
  // Per incident key, the number of tickets of each network that carry it.
  std::unordered_map<std::string, std::unordered_map<std::string, int>> incidents_;
};

} // namespace norvale

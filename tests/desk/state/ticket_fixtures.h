#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <string>

namespace norvale::test {

// A ticket with only the fields a test cares about; times are whole seconds since the epoch.
inline morvel::care::v1::Ticket
makeTicket(const std::string &id, morvel::care::v1::TicketState state = morvel::care::v1::TICKET_STATE_NEW,
           long long version = 1) {
  morvel::care::v1::Ticket ticket;
  ticket.set_id(id);
  ticket.set_state(state);
  ticket.set_version(version);
  ticket.mutable_openedat()->set_seconds(1'700'000'000);
  ticket.mutable_updatedat()->set_seconds(1'700'000'000);
  return ticket;
}

inline morvel::care::v1::Group makeGroup(const std::string &id, const std::string &name) {
  morvel::care::v1::Group group;
  group.set_id(id);
  group.set_name(name);
  return group;
}

} // namespace norvale::test

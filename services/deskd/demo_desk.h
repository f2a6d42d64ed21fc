#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <cstdint>
#include <vector>

namespace norvale::deskd {

// The demo desk's groups and tickets, made from a fixed seed so every demo looks alike; times are
// spread over the weeks before `nowMicros`.
struct DemoDesk {
  std::vector<morvel::care::v1::Group> groups;
  std::vector<morvel::care::v1::Ticket> tickets;
};

DemoDesk makeDemoDesk(std::int64_t nowMicros, int ticketCount);

// The tenants and channels the demo and the simulation draw from.
struct DemoTenant {
  const char *id;
  const char *name;
};
struct DemoChannel {
  const char *id;
  const char *name;
  int number;
};
const std::vector<DemoTenant> &demoTenants();
const std::vector<DemoChannel> &demoChannels();

} // namespace norvale::deskd

#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <cstdint>
#include <random>
#include <vector>

namespace norvale::deskd {

// The demo desk's groups and tickets, made from a fixed seed so every demo looks alike; times are
// spread over the weeks before `nowMicros`.
struct DemoDesk {
  std::vector<morvel::care::v1::Group> groups;
  std::vector<morvel::care::v1::Ticket> tickets;
};

DemoDesk makeDemoDesk(std::int64_t nowMicros, int ticketCount);

// Makes the demo desk one ticket at a time, so that a desk of a million tickets is written without
// ever being held whole. The n-th ticket is the same whatever the size of the desk.
class DemoDeskMaker {
public:
  explicit DemoDeskMaker(std::int64_t nowMicros);
  const std::vector<morvel::care::v1::Group> &groups() const { return groups_; }
  morvel::care::v1::Ticket next();

private:
  std::int64_t nowMicros_;
  std::mt19937 random_;
  int made_ = 0;
  std::vector<morvel::care::v1::Group> groups_;
};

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

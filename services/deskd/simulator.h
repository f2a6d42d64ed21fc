#pragma once

#include "ticket_repository.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace norvale::deskd {

// Time between two simulated pieces of work.
constexpr std::chrono::milliseconds kSimulateInterval{4000};

// Other staff and tenants at work, for demos: now and then a ticket is opened or moved on. The same
// seed on the same desk makes the same choices.
class Simulator {
public:
  Simulator(TicketRepository &tickets, std::uint32_t seed,
            std::chrono::milliseconds interval = kSimulateInterval);
  ~Simulator();
  Simulator(const Simulator &) = delete;
  Simulator &operator=(const Simulator &) = delete;

  void start();
  void stop();
  // One piece of work, at once.
  void step();

private:
  void openTicket();
  void moveOn(const morvel::care::v1::Ticket &ticket);

  TicketRepository &tickets_;
  const std::chrono::milliseconds interval_;
  std::mt19937 random_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace norvale::deskd

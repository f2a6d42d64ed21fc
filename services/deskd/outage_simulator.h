#pragma once

#include "outage_plan.h"
#include "ticket_repository.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace norvale::deskd {

// What fails in an outage; one of a few, drawn by the seed.
struct OutageFault;

// An outage makes what is due once per tick: a tenth of a second keeps the storm smooth to watch,
// and at the highest rate a tick's tickets still fit in a watch's queue at once.
constexpr std::chrono::milliseconds kOutageTick{100};

struct OutageTally {
  long long opened = 0;
  long long changed = 0;
  // From the outage's beginning until it was over.
  std::chrono::milliseconds took{0};
};

// A fault that many networks feel at once, for demos and tests of the desk under load: new tickets
// from many tenants, all with the outage's incident key, at the plan's rate and for its duration, and
// now and then a change of a ticket (one for every ten new ones): colleagues route the outage's
// tickets, tenants chase them or add to tickets they had open. Everything goes through the
// repository, so it is stored, searchable and watched like any other change; the new tickets of a
// tick are stored in one transaction. The same seed on the same desk makes the same outage.
class OutageSimulator {
public:
  // Asked once per tick until it says the outage may begin.
  using Begin = std::function<bool()>;
  using Over = std::function<void(const OutageTally &)>;

  OutageSimulator(TicketRepository &tickets, OutagePlan plan, std::uint32_t seed);
  ~OutageSimulator();
  OutageSimulator(const OutageSimulator &) = delete;
  OutageSimulator &operator=(const OutageSimulator &) = delete;

  const OutagePlan &plan() const { return plan_; }
  const std::string &incidentKey() const { return incidentKey_; }
  const std::string &subject() const { return subject_; }

  // Runs the outage on a thread of its own: it begins once `begin` allows (at once without one),
  // keeps pace with the clock, ends by itself when all is made and then tells `over`.
  void start(Begin begin = {}, Over over = {});
  // Ends the outage early, or waits for its thread to finish.
  void stop();
  // True once the thread has made everything; false when `timeout` passed first or it was stopped.
  bool waitUntilOver(std::chrono::milliseconds timeout);

  // Makes what is due `elapsed` into the outage: the new tickets since the last call in one batch
  // (at most two ticks' worth, so that a stalled outage catches up gently), then the changes due.
  void advanceTo(std::chrono::milliseconds elapsed);
  bool over() const;
  OutageTally tally() const;

private:
  struct Tenant {
    std::string id;
    std::string name;
  };

  morvel::care::v1::Ticket newTicket(std::int64_t nowMicros);
  // One change of a ticket of the outage or of one that was open before it; false when none applied.
  bool changeOne();
  bool changeOutageTicket(const std::string &id);
  bool noteOnEarlierTicket();
  std::size_t pick(std::size_t size);

  TicketRepository &tickets_;
  const OutagePlan plan_;
  std::mt19937 random_;
  const OutageFault &fault_;
  std::string incidentKey_;
  std::string subject_;
  std::vector<Tenant> tenants_;
  // How many tickets the desk held before the outage: the earlier tickets that tenants add to.
  std::size_t earlierTickets_ = 0;
  // The latest of the outage's tickets, which colleagues route and tenants chase.
  std::vector<std::string> recent_;
  long long changesTried_ = 0;
  std::atomic<long long> opened_{0};
  // The desk gave its highest ticket number: no new ticket can be made.
  std::atomic<bool> deskFull_{false};
  std::atomic<long long> changed_{0};
  std::atomic<long long> tookMs_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool finished_ = false;
  std::thread thread_;
};

} // namespace norvale::deskd

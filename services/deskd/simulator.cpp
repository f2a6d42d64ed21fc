/*
 * Makes up desk activity through the repository's own create and change, so simulated work meets
 * the same version checks as real work. A background thread waits out the interval and calls
 * step(), which opens a ticket or moves a randomly drawn unfinished one a single state further.
 * The mutex guards stopping_ alone. The generator has no lock, so step() must not be called from
 * another thread while the background one is working.
 */
#include "simulator.h"

#include "demo_desk.h"

#include <array>

namespace norvale::deskd {

using namespace morvel::care::v1;

namespace {

const std::array<const char *, 3> kColleagues = {"Priya Raman", "Tomas Lindqvist", "Aiko Sato"};
const std::array<const char *, 4> kGroups = {"playout", "access", "headend", "guide"};

void addEvent(Ticket &t, std::int64_t now, const std::string &author, const std::string &text,
              TicketState state, bool internal) {
  TicketEvent *e = t.add_events();
  setMicros(e->mutable_at(), now);
  e->set_author(author);
  e->set_text(text);
  e->set_state(state);
  e->set_internal(internal);
}

} // namespace

Simulator::Simulator(TicketRepository &tickets, std::uint32_t seed, std::chrono::milliseconds interval)
    : tickets_(tickets), interval_(interval), random_(seed) {}

Simulator::~Simulator() {
  // A std::thread destroyed while joinable ends the process, so it is joined first.
  stop();
}

void Simulator::start() {
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // False after a full interval, true once stopping_ is set. The lock is dropped around step()
    // so that stop() can set the flag meanwhile; the flag is tested before each wait, so a
    // notification sent during a step is not missed.
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
      lock.unlock();
      step();
      lock.lock();
    }
  });
}

void Simulator::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined outside the lock, which the thread needs to leave its wait. A second call finds nothing
  // to join.
  if (thread_.joinable()) {
    thread_.join();
  }
}

void Simulator::step() {
  if (std::uniform_int_distribution<int>(0, 2)(random_) == 0) {
    openTicket();
    return;
  }
  // Tickets are never removed, so a slot drawn now still holds a ticket when it is read.
  const std::size_t count = tickets_.size();
  // Gives up after 20 draws, so a desk of mostly finished tickets gets a new one instead. The test
  // of `count` keeps `count - 1` from wrapping round on an empty desk.
  for (int attempt = 0; attempt < 20 && count > 0; ++attempt) {
    const auto ticket =
        tickets_.get(tickets_.idAt(std::uniform_int_distribution<std::size_t>(0, count - 1)(random_)));
    if (ticket && ticket->state() != TICKET_STATE_RESOLVED && ticket->state() != TICKET_STATE_NOT_RESOLVED) {
      moveOn(*ticket);
      return;
    }
  }
  openTicket();
}

void Simulator::openTicket() {
  const auto &tenants = demoTenants();
  const auto &channels = demoChannels();
  const DemoTenant &tenant =
      tenants[std::uniform_int_distribution<std::size_t>(0, tenants.size() - 1)(random_)];
  const DemoChannel &channel =
      channels[std::uniform_int_distribution<std::size_t>(0, channels.size() - 1)(random_)];
  Ticket t;
  t.set_tenantid(tenant.id);
  t.set_tenantname(tenant.name);
  t.set_topic(TICKET_TOPIC_CHANNEL);
  t.set_source(TICKET_SOURCE_TENANT);
  t.set_channelid(channel.id);
  t.set_channelname(channel.name);
  t.set_channelnumber(channel.number);
  t.set_subject(std::string("Picture breaks up on ") + channel.name);
  t.set_description("Several customers report that " + std::string(channel.name) +
                    " breaks up since a few minutes.");
  t.set_state(TICKET_STATE_NEW);
  t.set_openedby("Tenant service desk");
  addEvent(t, toMicros(Clock::now()), t.openedby(), t.description(), TICKET_STATE_NEW, false);
  // A desk that has given its highest number simply gets no more tickets.
  tickets_.create(std::move(t), Clock::now());
}

void Simulator::moveOn(const Ticket &ticket) {
  const std::string who =
      kColleagues[std::uniform_int_distribution<std::size_t>(0, kColleagues.size() - 1)(random_)];
  const std::string group =
      kGroups[std::uniform_int_distribution<std::size_t>(0, kGroups.size() - 1)(random_)];
  // A change that loses against a real user's change is simply dropped.
  tickets_.change(
      ticket.id(), ticket.version(),
      [&](Ticket &t, std::int64_t now) {
        // Runs under the repository's lock, so it must not call the repository.
        switch (t.state()) {
        case TICKET_STATE_NEW:
          t.set_group(group);
          t.set_state(TICKET_STATE_ACKNOWLEDGED);
          addEvent(t, now, who, "Routed to " + group + ".", TICKET_STATE_ACKNOWLEDGED, true);
          break;
        case TICKET_STATE_ACKNOWLEDGED:
          t.set_state(TICKET_STATE_IN_PROGRESS);
          t.set_assignee(who);
          addEvent(t, now, who, "Looking into it.", TICKET_STATE_IN_PROGRESS, true);
          break;
        case TICKET_STATE_WAITING_FOR_TENANT:
          t.set_state(TICKET_STATE_IN_PROGRESS);
          addEvent(t, now, t.openedby().empty() ? "Tenant" : t.openedby(),
                   "Here are the details you asked for.", TICKET_STATE_IN_PROGRESS, false);
          break;
        // Reached by a ticket in progress, and by any state without a case of its own; step() has
        // already kept finished ones out.
        default:
          t.set_state(TICKET_STATE_RESOLVED);
          t.set_resolution("Fixed on our side; the service is back to normal.");
          setMicros(t.mutable_resolvedat(), now);
          addEvent(t, now, who, t.resolution(), TICKET_STATE_RESOLVED, false);
          break;
        }
        // Empty means no problem; other text would make change() refuse the edit and store
        // nothing.
        return std::string();
      },
      Clock::now());
}

} // namespace norvale::deskd

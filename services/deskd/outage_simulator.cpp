/*
 * Plays an outage against the ticket repository: a thread opens tickets at the planned rate and,
 * for every ten opened, tries one change to an outage ticket or an older one. start() launches the
 * thread, which waits for its begin condition and then calls advanceTo() on each tick with the
 * time elapsed. advanceTo() works out how many tickets are due, stores them as one batch and then
 * makes the changes. The mutex guards the stop and finish flags and is released while tickets are
 * written. stop() ends the run early and joins the thread.
 */
#include "outage_simulator.h"

#include "demo_desk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iostream>

namespace norvale::deskd {

using namespace morvel::care::v1;

struct OutageFault {
  TicketTopic topic;
  // Empty when the fault is not one channel's.
  const char *channelId;
  const char *subject;
  // What the tenants' customers see, after "Customers report that ".
  const char *symptom;
  // Where colleagues route the outage's tickets.
  const char *group;
};

namespace {

// A row's channel id must be one of demoChannels(), or its tickets carry no channel; its group
// must be known to the repository, or its tickets are never routed and only collect chasers.
const std::array<OutageFault, 3> kFaults = {{
    {TICKET_TOPIC_CHANNEL, "ch-sport1", "Sport One off air", "Sport One shows no picture and has no sound",
     "playout"},
    {TICKET_TOPIC_CHANNEL, "ch-news24", "News 24 off air", "News 24 shows a black screen", "headend"},
    {TICKET_TOPIC_CONNECTION, "", "Set-top boxes cannot reach the platform",
     "their set-top boxes hang at start-up and show no channels", "access"},
}};

// Beyond the demo's networks, the many smaller ones that an outage reaches too: each place with each
// kind of network.
const std::array<const char *, 40> kPlaces = {
    "Ashford",  "Bramley",   "Carrow",  "Dunmore",   "Eastleigh", "Falkirk", "Grantham", "Hexham",
    "Ilkley",   "Jarrow",    "Keswick", "Ludlow",    "Malton",    "Newbury", "Otley",    "Penrith",
    "Ripon",    "Selby",     "Thirsk",  "Ulverston", "Ventnor",   "Whitby",  "Yeovil",   "Alnwick",
    "Bakewell", "Clitheroe", "Dorking", "Ely",       "Frome",     "Goole",   "Hythe",    "Ivybridge",
    "Kendal",   "Lewes",     "Morpeth", "Nairn",     "Oakham",    "Padstow", "Rye",      "Settle"};
const std::array<const char *, 8> kKinds = {"Cable",     "Fibre", "Net",  "TV",
                                            "Broadband", "Kabel", "Link", "Media"};

const std::array<const char *, 3> kColleagues = {"Priya Raman", "Tomas Lindqvist", "Aiko Sato"};
const std::array<const char *, 4> kChasers = {
    "Still no service here; any news?", "More customers are calling; when will it be fixed?",
    "Our whole network is affected now.", "Is there an estimate yet?"};
constexpr const char *kOpener = "Tenant service desk";
constexpr const char *kMonitoring = "Doctor";
// Colleagues keep the latest of the outage's tickets in mind, not all of them.
constexpr std::size_t kRecentTickets = 4096;
// Counts tries, not successes: 57 tickets opened allow 5 tries, however many of them are applied.
constexpr long long kNewTicketsPerChange = 10;

std::string lowered(std::string text) {
  // tolower is undefined for negative values other than EOF, so each character goes in as unsigned
  // char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void addEvent(Ticket &t, std::int64_t at, const std::string &author, const std::string &text,
              TicketState state, bool internal) {
  TicketEvent *e = t.add_events();
  setMicros(e->mutable_at(), at);
  e->set_author(author);
  e->set_text(text);
  e->set_state(state);
  e->set_internal(internal);
}

// Both closing states count; the simulator leaves such tickets alone.
bool isClosed(const Ticket &t) {
  return t.state() == TICKET_STATE_RESOLVED || t.state() == TICKET_STATE_NOT_RESOLVED;
}

} // namespace

// The seed fixes fault and incident: seed 7 gives kFaults[7 % 3], the News 24 row, and INC-3007.
// subject_ reads fault_, so fault_ must be declared before it in the class. earlierTickets_ is the
// desk's size at construction, which bounds the slots that noteOnEarlierTicket() draws from.
OutageSimulator::OutageSimulator(TicketRepository &tickets, OutagePlan plan, std::uint32_t seed)
    : tickets_(tickets), plan_(plan), random_(seed), fault_(kFaults[seed % kFaults.size()]),
      // Apart from the demo's incidents, and the same for the same seed.
      incidentKey_("INC-" + std::to_string(3000 + seed % 1000)), subject_(fault_.subject),
      earlierTickets_(tickets.size()) {
  for (const DemoTenant &tenant : demoTenants()) {
    tenants_.push_back({tenant.id, tenant.name});
  }
  // 40 places times 8 kinds add 320 tenants, such as "net-ashford-cable" named "Ashford Cable".
  for (const char *place : kPlaces) {
    for (const char *kind : kKinds) {
      const std::string name = std::string(place) + " " + kind;
      tenants_.push_back({"net-" + lowered(place) + "-" + lowered(kind), name});
    }
  }
  recent_.reserve(kRecentTickets);
}

// The thread uses this object, and destroying a joinable std::thread terminates the program, so it
// is joined first.
OutageSimulator::~OutageSimulator() {
  stop();
}

// Draws an index from 0 to size - 1. `size` must not be 0, as size - 1 would wrap to the largest
// value.
std::size_t OutageSimulator::pick(std::size_t size) {
  return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_);
}

// Call it once: assigning to thread_ while it is joinable terminates the program. `begin` may be
// empty, and the outage then starts at once; otherwise it is asked again every tick. It runs with
// the mutex held, so it must not call stop() or waitUntilOver().
void OutageSimulator::start(Begin begin, Over report) {
  thread_ = std::thread([this, begin = std::move(begin), report = std::move(report)] {
    const auto stopped = [this] { return stopping_; };
    std::unique_lock lock(mutex_);
    while (begin && !begin()) {
      if (wake_.wait_for(lock, kOutageTick, stopped)) {
        return;
      }
    }
    const auto began = std::chrono::steady_clock::now();
    try {
      // Ticks are counted from the beginning, so that a late tick does not delay the ones after it.
      for (long long tick = 1; !over(); ++tick) {
        if (wake_.wait_until(lock, began + tick * kOutageTick, stopped)) {
          return;
        }
        // Writing a batch can take a while; without the mutex, waitUntilOver() can still time out
        // and stop() can set its flag. stop() then waits in join until the batch is done.
        lock.unlock();
        advanceTo(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began));
        lock.lock();
      }
    } catch (const std::exception &error) {
      // What was stored stays; the outage just ends early.
      std::cerr << "norvale-deskd: the simulated outage failed: " << error.what() << std::endl;
      return;
    }
    // Measured from the first tick's base, so the wait for `begin` does not count. It is set
    // before finished_, so whoever sees the outage finished also finds its duration.
    tookMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                  .count();
    finished_ = true;
    // Waiters may wake before `report` has run. `report` runs without the mutex but still on this
    // thread, so it must not call stop(), which would make the thread join itself.
    lock.unlock();
    wake_.notify_all();
    if (report) {
      report(tally());
    }
  });
}

void OutageSimulator::stop() {
  {
    // The flag is set under the mutex so that it cannot slip in between the thread's check of
    // stopping_ and its going to sleep, where the notification would be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // A repeated call, such as the destructor's after an explicit stop(), finds nothing left to
  // join.
  if (thread_.joinable()) {
    thread_.join();
  }
}

// False means that the timeout passed or the outage was stopped before it finished.
bool OutageSimulator::waitUntilOver(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, timeout, [this] { return finished_ || stopping_; });
  return finished_;
}

bool OutageSimulator::over() const {
  return deskFull_ || opened_ >= plan_.totalTickets();
}

OutageTally OutageSimulator::tally() const {
  return {opened_, changed_, std::chrono::milliseconds(tookMs_)};
}

void OutageSimulator::advanceTo(std::chrono::milliseconds elapsed) {
  const long long total = plan_.totalTickets();
  // The target comes from the total time elapsed, not from adding up ticks, so rounding does not
  // build up: at 200 per second, 250 ms make 50 due and 255 ms make 51.
  const long long due = std::min(total, plan_.rate * static_cast<long long>(elapsed.count()) / 1000);
  // After a stall the backlog is worked off at no more than twice the normal pace instead of in
  // one huge batch. The minimum of 1 keeps low rates going, where two ticks' share rounds down to
  // 0.
  const long long mostPerBatch = std::max<long long>(1, 2 * plan_.rate * kOutageTick.count() / 1000);
  const long long count = std::min(due - opened_, mostPerBatch);
  if (count > 0) {
    const TimePoint now = Clock::now();
    std::vector<Ticket> batch;
    batch.reserve(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) {
      batch.push_back(newTicket(toMicros(now)));
    }
    const std::vector<Ticket> made = tickets_.createAll(std::move(batch), now);
    for (const Ticket &ticket : made) {
      if (recent_.size() < kRecentTickets) {
        recent_.push_back(ticket.id());
      } else {
        // While the list fills, its size equals opened_, so once it is full this slot holds the
        // oldest id: with 4096 opened, the next ticket replaces slot 0.
        recent_[static_cast<std::size_t>(opened_) % kRecentTickets] = ticket.id();
      }
      ++opened_;
    }
    // A desk that has given its highest number takes no more: the outage is over.
    deskFull_ = deskFull_ || static_cast<long long>(made.size()) < count;
  }
  // changesTried_ advances even when changeOne() fails, so a desk with nothing to change cannot
  // keep this loop running.
  for (; changesTried_ < opened_ / kNewTicketsPerChange; ++changesTried_) {
    if (changeOne()) {
      ++changed_;
    }
  }
}

// Leaves the id unset; advanceTo() takes the ids from the tickets that createAll returns.
Ticket OutageSimulator::newTicket(std::int64_t nowMicros) {
  const Tenant &tenant = tenants_[pick(tenants_.size())];
  Ticket t;
  t.set_tenantid(tenant.id);
  t.set_tenantname(tenant.name);
  t.set_topic(fault_.topic);
  if (fault_.channelId[0] != '\0') {
    for (const DemoChannel &channel : demoChannels()) {
      if (channel.id == std::string_view(fault_.channelId)) {
        t.set_channelid(channel.id);
        t.set_channelname(channel.name);
        t.set_channelnumber(channel.number);
      }
    }
  }
  t.set_subject(subject_);
  t.set_incidentkey(incidentKey_);
  // Monitoring raises some of them before the tenant's own desk does.
  const bool monitoring = pick(4) == 0;
  t.set_source(monitoring ? TICKET_SOURCE_DOCTOR : TICKET_SOURCE_TENANT);
  // Empty for a ticket from monitoring, though its first event names kMonitoring as author; later
  // customer notes on it are signed "Tenant".
  t.set_openedby(monitoring ? "" : kOpener);
  const std::string network = tenant.name.empty() ? tenant.id : tenant.name;
  t.set_description(monitoring ? "Raised by monitoring: " + subject_ + " for " + network + "."
                               : "Customers of " + network + " report that " + fault_.symptom + ".");
  t.set_state(TICKET_STATE_NEW);
  addEvent(t, nowMicros, monitoring ? kMonitoring : kOpener, t.description(), TICKET_STATE_NEW, false);
  return t;
}

bool OutageSimulator::changeOne() {
  // Two changes in three are of the outage's own tickets.
  if (!recent_.empty() && (earlierTickets_ == 0 || pick(3) != 0)) {
    return changeOutageTicket(recent_[pick(recent_.size())]);
  }
  return noteOnEarlierTicket();
}

bool OutageSimulator::changeOutageTicket(const std::string &id) {
  const auto ticket = tickets_.get(id);
  if (!ticket || isClosed(*ticket)) {
    return false;
  }
  // Both texts are drawn whichever branch the edit takes, so the number of draws does not depend
  // on whether the ticket is new.
  const std::string who = kColleagues[pick(kColleagues.size())];
  const std::string chaser = kChasers[pick(kChasers.size())];
  const auto group = tickets_.group(fault_.group);
  // A change that loses against a real user's change is simply dropped.
  const ChangeResult result = tickets_.change(
      id, ticket->version(),
      [&](Ticket &t, std::int64_t now) {
        // The first change to a new ticket routes and acknowledges it with an internal event;
        // later ones add a chaser that is not internal and leave the state alone. If the group is
        // unknown, a new ticket gets a chaser too.
        if (t.state() == TICKET_STATE_NEW && group) {
          t.set_group(group->id());
          t.set_state(TICKET_STATE_ACKNOWLEDGED);
          addEvent(t, now, who,
                   "Part of " + incidentKey_ + "; routed to " +
                       (group->name().empty() ? group->id() : group->name()) + ".",
                   TICKET_STATE_ACKNOWLEDGED, true);
        } else {
          addEvent(t, now, t.openedby().empty() ? "Tenant" : t.openedby(), chaser, TICKET_STATE_UNSPECIFIED,
                   false);
        }
        return std::string();
      },
      Clock::now(), ticket->state() == TICKET_STATE_NEW ? kStateChangeLimits : kNoteLimits);
  return result.outcome == ChangeOutcome::Applied;
}

bool OutageSimulator::noteOnEarlierTicket() {
  if (earlierTickets_ == 0) {
    return false;
  }
  // Tickets are never removed, so a slot drawn now still holds a ticket when it is read. On a desk
  // where about half are open, so many draws all find closed ones about never.
  for (int attempt = 0; attempt < 64; ++attempt) {
    // Slots below earlierTickets_ were filled before the outage, so its own tickets are not drawn.
    // With half the desk closed, 64 misses in a row have a chance of 1 in 2^64; the bound matters
    // on a desk where nearly all are closed.
    const auto ticket = tickets_.get(tickets_.idAt(pick(earlierTickets_)));
    if (!ticket || isClosed(*ticket)) {
      continue;
    }
    const ChangeResult result = tickets_.change(
        ticket->id(), ticket->version(),
        [this](Ticket &t, std::int64_t now) {
          addEvent(t, now, t.openedby().empty() ? "Tenant" : t.openedby(),
                   "Our customers are hit by the outage as well (" + subject_ + ").",
                   TICKET_STATE_UNSPECIFIED, false);
          return std::string();
        },
        Clock::now(), kNoteLimits);
    // The first open ticket settles the try: if its change is not applied, no other ticket is
    // drawn.
    return result.outcome == ChangeOutcome::Applied;
  }
  return false;
}

} // namespace norvale::deskd

// DeskStore's computed views over a desk of 1 000, 10 000 and 100 000 loaded tickets. The inbox
// calls `visible` on every rebuild, and a keystroke in the search field is setFilters + visible;
// nothing is cached or indexed, so these are full walks of the loaded tickets.
#include "desk/state/desk_store.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

using namespace norvale;
using namespace morvel::care::v1;

namespace {

// Answers at once: reload completes without waiting, so the bench measures the store alone.
class ImmediateDeskApi final : public DeskApi {
public:
  // Filled by Desk before the reload. Both are members, so co_return copies them, and they can
  // answer again.
  DeskListTicketsResponse page;
  std::vector<Group> groups;

  QCoro::Task<DeskSession> getDeskSession() override { co_return DeskSession(); }
  // The request is ignored: a search sent here would get the whole page back, unfiltered.
  QCoro::Task<DeskListTicketsResponse> listTickets(DeskListTicketsRequest) override { co_return page; }
  QCoro::Task<Ticket> getTicket(QString) override { co_return Ticket(); }
  QCoro::Task<std::vector<Group>> listGroups() override { co_return groups; }
  QCoro::Task<Ticket> routeTicket(RouteTicketRequest) override { co_return Ticket(); }
  QCoro::Task<Ticket> setTicketState(SetTicketStateRequest) override { co_return Ticket(); }
  QCoro::Task<Ticket> addNote(AddNoteRequest) override { co_return Ticket(); }
  std::unique_ptr<DeskEventStream> watch() override { return nullptr; }
  void close() override {}
};

// makeTicket picks from these four tables with fixed divisors (10, 6, 5 and 6), which must change
// along with the number of entries.
const char *const kTenants[] = {"Harbor Fibre", "Valemesh",   "Northlink", "Cobalt Air",   "Brightwave",
                                "Kestrel Net",  "Dunmore TV", "Lakeside",  "Ostvik Kabel", "Zürich Nord"};
const char *const kChannels[] = {"Sport One", "News 24", "Kids TV", "Cinema", "Music Box", "Doku"};
const char *const kProblems[] = {"Picture freezes every evening", "No signal after the storm",
                                 "Sound out of sync", "Channel missing from the list", "Slow connection"};
const TicketState kStates[] = {TICKET_STATE_NEW,         TICKET_STATE_ACKNOWLEDGED,
                               TICKET_STATE_IN_PROGRESS, TICKET_STATE_WAITING_FOR_TENANT,
                               TICKET_STATE_RESOLVED,    TICKET_STATE_NOT_RESOLVED};

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
std::string text(std::initializer_list<std::string_view> parts) {
  // The parts may view temporaries such as the result of std::to_string, which live until the
  // caller's full expression ends; the copy made here does not depend on them.
  std::string result;
  for (const std::string_view part : parts) {
    result.append(part);
  }
  return result;
}

// A desk like the demo data, scaled: 200 networks, eight groups, states spread over the filters.
Ticket makeTicket(int i, std::mt19937 &random) {
  // Fields taken from `i` repeat in fixed cycles, the others come from six draws on `random`.
  // Adding, dropping or reordering a draw changes the tickets that follow, and with them what the
  // figures are measured on. Ticket 45, for example, is T100045, a connection fault on ch-5
  // "Cinema", without a group and with incident INC-45.
  Ticket ticket;
  ticket.set_id(text({"T", std::to_string(100000 + i)}));
  const int tenant = static_cast<int>(random() % 200);
  ticket.set_tenantid(text({"net-", std::to_string(tenant)}));
  ticket.set_tenantname(text({kTenants[tenant % 10], " ", std::to_string(tenant)}));
  ticket.set_topic(i % 3 == 0 ? TICKET_TOPIC_CONNECTION : TICKET_TOPIC_CHANNEL);
  ticket.set_channelid(text({"ch-", std::to_string(i % 40)}));
  ticket.set_channelname(kChannels[i % 6]);
  ticket.set_channelnumber(i % 40);
  ticket.set_subject(text({kProblems[random() % 5], " (", std::to_string(i), ")"}));
  ticket.set_description(
      "The tenant reports the fault since yesterday evening; several households affected.");
  ticket.set_state(kStates[random() % 6]);
  // Every ninth ticket has no group; the others use g0 to g7, the ids that Desk creates.
  ticket.set_group(i % 9 == 0 ? std::string() : text({"g", std::to_string(i % 8)}));
  // A fifth of the tickets share ten keys, INC-0 to INC-45 in steps of five.
  ticket.set_incidentkey(i % 5 == 0 ? text({"INC-", std::to_string(i % 50)}) : std::string());
  // The offset stays below 5,000,000, so the latest opening, 1,784,999,999, still comes before the
  // earliest update, 1,785,000,000.
  ticket.mutable_openedat()->set_seconds(1'780'000'000 + static_cast<int>(random() % 5'000'000));
  ticket.mutable_updatedat()->set_seconds(1'785'000'000 + static_cast<int>(random() % 5'000'000));
  // A protobuf timestamp allows nanos from 0 to 999,999,999, which is the range of this remainder.
  ticket.mutable_updatedat()->set_nanos(static_cast<int>(random() % 1'000'000'000));
  ticket.set_version(1);
  return ticket;
}

// A store loaded with `count` generated tickets. The benchmarks build it ahead of their timed
// loops, so generating and loading are not measured.
struct Desk {
  std::shared_ptr<ImmediateDeskApi> api = std::make_shared<ImmediateDeskApi>();
  std::unique_ptr<DeskStore> store;

  explicit Desk(int count) {
    // A fixed seed: desks of the same size hold the same tickets in each benchmark and each run.
    std::mt19937 random(42);
    for (int i = 0; i < count; ++i) {
      *api->page.add_tickets() = makeTicket(i, random);
    }
    // Everything loaded: the filters stay local, as the store requires for a search without a query.
    api->page.set_total(count);
    for (int g = 0; g < 8; ++g) {
      Group group;
      group.set_id(text({"g", std::to_string(g)}));
      group.set_name(text({"Group ", std::to_string(g)}));
      api->groups.push_back(group);
    }
    store = std::make_unique<DeskStore>(api);
    // The page and the groups must be complete by now, since the fake copies them when it is
    // called. Its coroutines never suspend, so the check below can follow without an event loop.
    store->reload();
    if (store->tickets().size() != static_cast<size_t>(count)) {
      std::abort();
    }
  }
};

void measureVisible(benchmark::State &state, const Desk &desk) {
  // Reported as a counter, so that a time can be read against the number of tickets that passed
  // the filter.
  size_t shown = 0;
  for (auto _ : state) {
    const auto visible = desk.store->visible();
    shown = visible.size();
    benchmark::DoNotOptimize(visible.data());
  }
  state.counters["shown"] = static_cast<double>(shown);
}

void visibleDefault(benchmark::State &state) {
  const Desk desk(static_cast<int>(state.range(0)));
  measureVisible(state, desk);
}

void visibleSearch(benchmark::State &state) {
  Desk desk(static_cast<int>(state.range(0)));
  // "storm" occurs in one of the five problem texts and so in about a fifth of the subjects. The
  // filter is set once, outside the timing.
  desk.store->setFilters({.state = StateFilter::all, .text = QStringLiteral("storm")});
  measureVisible(state, desk);
}

// What one keystroke costs the store: the filter change (with its notification) and the new list.
void keystroke(benchmark::State &state) {
  Desk desk(static_cast<int>(state.range(0)));
  const QStringList typed{"h", "ha", "har", "harb", "harbo", "harbor"};
  int i = 0;
  for (auto _ : state) {
    // Each step differs from the one before, also when "harbor" wraps round to "h", so the store
    // gets a real change every time. The result is an average over short queries that match much
    // and longer ones that match less.
    desk.store->setFilters({.text = typed[i++ % typed.size()]});
    const auto visible = desk.store->visible();
    benchmark::DoNotOptimize(visible.data());
  }
}

// The same keystroke on a non-ASCII query, which takes the full lower-case conversion of every text.
void keystrokeNonAscii(benchmark::State &state) {
  Desk desk(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Occurs in the tenant name "Zürich Nord", which about a tenth of the tickets carry.
    desk.store->setFilters({.text = QString::fromUtf8("zür")});
    const auto visible = desk.store->visible();
    benchmark::DoNotOptimize(visible.data());
  }
}

void tenants(benchmark::State &state) {
  Desk desk(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The tickets spread over at most 200 tenants, so from the smallest desk to the largest it is
    // the walk that grows, not the number of distinct tenants.
    const auto result = desk.store->tenants();
    benchmark::DoNotOptimize(result.data());
  }
}

void groupCounts(benchmark::State &state) {
  Desk desk(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto result = desk.store->groupCounts();
    benchmark::DoNotOptimize(&result);
  }
}

void applyTicket(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  Desk desk(count);
  std::mt19937 random(7);
  std::vector<Ticket> pushes;
  for (int i = 0; i < 1000; ++i) {
    // The index stays below `count`, so each push carries the id of a ticket that is already
    // loaded and the list does not grow. The other seed gives it new random fields, while those
    // derived from the index stay the same.
    Ticket ticket = makeTicket(static_cast<int>(random() % static_cast<unsigned>(count)), random);
    ticket.set_version(2 + i);
    pushes.push_back(ticket);
  }
  size_t i = 0;
  for (auto _ : state) {
    // The pushes are made before the loop, so that building them is not timed, and are used in
    // turn.
    desk.store->applyTicket(pushes[i++ % pushes.size()]);
  }
}

} // namespace

// The library may call a benchmark function several times while it looks for a suitable iteration
// count, and each call builds its desk again; the largest size therefore takes far longer to run
// than its figures suggest.
BENCHMARK(visibleDefault)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(visibleSearch)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeNonAscii)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(tenants)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(groupCounts)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(applyTicket)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // Takes the benchmark flags it knows out of argc and argv.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

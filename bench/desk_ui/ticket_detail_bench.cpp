// Opening a ticket in the detail pane, from the selection until the pane has been repainted, through
// the real TicketDetail over a DeskStore fed by the fake desk API: tickets of 50, 5 000 and 50 000
// events (an alarm ticket that collected an event every few minutes for months). Then rebuilds of
// the pane for a ticket whose subject, description and notes are 1 MB each, as the store's every
// change causes, and opening the whole of such a description; and scrolling a long timeline. Each reports the
// median and the worst run, this thread's CPU time, and the process's proportional set size (PSS, after
// handing the allocator's free memory back) with the ticket shown; run one size a process for a clean PSS,
// e.g.
// --benchmark_filter='open_ticket/50000'.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./ticket_detail_bench
#include "desk/state/desk_store.h"
#include "desk/ui/ticket/ticket_detail.h"
#include "event_loop.h"
#include "fake_desk_api.h"
#include "kit/morvel_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "bench_measures.h"

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace norvale;
using namespace norvale::bench;
using namespace morvel::care::v1;

namespace {

constexpr long long kMarch5 = 1'772'701'620;

// The allocator's free memory is handed back first: what is left is what the process holds.
double trimmedPssMiB() {
  malloc_trim(0);
  return pssMiB();
}

Ticket baseTicket(const std::string &id) {
  Ticket ticket;
  ticket.set_id(id);
  ticket.set_version(3);
  ticket.set_state(TICKET_STATE_ACKNOWLEDGED);
  ticket.set_tenantid("net-7");
  ticket.set_tenantname("Harbor Fibre");
  ticket.set_topic(TICKET_TOPIC_CHANNEL);
  ticket.set_channelnumber(12);
  ticket.set_channelname("Sport One");
  ticket.set_subject("Signal alarm on the street cabinet");
  ticket.set_source(TICKET_SOURCE_DOCTOR);
  ticket.set_description("The cabinet's amplifier reports a low input level.\nSeveral households.");
  ticket.mutable_openedat()->set_seconds(kMarch5);
  ticket.mutable_updatedat()->set_seconds(kMarch5);
  return ticket;
}

// An alarm ticket: `count` events five minutes apart, a note of a line or two each, every seventh
// one internal and every fifth one a state change.
Ticket alarmTicket(int count) {
  Ticket ticket = baseTicket("T1");
  for (int i = 0; i < count; ++i) {
    TicketEvent *event = ticket.add_events();
    event->mutable_at()->set_seconds(kMarch5 + 300LL * i);
    event->set_author(i % 3 == 0 ? "Morvel" : "Dana Field");
    event->set_text("Input level " + std::to_string(-20 - i % 9) +
                    " dBmV at the cabinet; the amplifier restarted and the alarm cleared again." +
                    (i % 4 == 0 ? "\nChecked by the monitoring rule." : ""));
    event->set_internal(i % 7 == 3);
    event->set_state(i % 5 == 4 ? TICKET_STATE_IN_PROGRESS : TICKET_STATE_UNSPECIFIED);
  }
  return ticket;
}

std::string megabyte(const std::string &start) {
  std::string text = start;
  while (text.size() < 1'000'000)
    text += " the amplifier in the street cabinet resets every few minutes";
  return text;
}

// A ticket whose subject, network, description, resolution and one note are 1 MB each.
Ticket hugeTextTicket() {
  Ticket ticket = alarmTicket(50);
  ticket.set_subject(megabyte("Subject"));
  ticket.set_tenantname(megabyte("Network"));
  ticket.set_description(megabyte("Description"));
  ticket.set_resolution(megabyte("Resolution"));
  ticket.mutable_events(0)->set_text(megabyte("Note"));
  return ticket;
}

// The fake desk API, but tickets are fetched from a shelf at once and nothing of them is kept by the
// API: the fake records every reply, which would count each opened ticket's copy in the figures.
class ShelfDeskApi : public test::FakeDeskApi {
public:
  std::map<std::string, const Ticket *> shelf;

  QCoro::Task<Ticket> getTicket(QString id) override { co_return *shelf.at(id.toStdString()); }
};

struct Pane {
  std::shared_ptr<ShelfDeskApi> api = std::make_shared<ShelfDeskApi>();
  std::unique_ptr<DeskStore> store = std::make_unique<DeskStore>(api);
  std::unique_ptr<TicketDetail> detail;

  Pane() {
    store->reload();
    api->pending("listGroups")->reply(std::vector<Group>{});
    test::drainEvents();
    DeskListTicketsResponse page;
    *page.add_tickets() = baseTicket("T1");
    *page.add_tickets() = baseTicket("T2");
    page.set_total(2);
    api->pending("listTickets")->reply(page);
    test::drainEvents();
    detail = std::make_unique<TicketDetail>(store.get(), true);
    detail->resize(520, 900);
    detail->show();
    test::drainEvents();
  }
  ~Pane() {
    detail.reset();
    store.reset();
    test::drainEvents();
  }

  void open(const Ticket &ticket) {
    api->shelf[ticket.id()] = &ticket;
    store->select(QString::fromStdString(ticket.id()));
    test::drainEvents();
    detail->repaint();
  }
};

struct Runs {
  std::vector<double> millis;
  std::vector<double> cpuMillis;

  void report(benchmark::State &state) const {
    state.counters["median_ms"] = median(millis);
    state.counters["worst_ms"] = *std::max_element(millis.begin(), millis.end());
    state.counters["cpu_median_ms"] = median(cpuMillis);
    state.counters["pss_MiB"] = trimmedPssMiB();
  }
};

template <typename Step> void timed(benchmark::State &state, Runs &runs, Step step) {
  QElapsedTimer timer;
  const double cpuBefore = threadCpuMillis();
  timer.start();
  step();
  const double elapsed = double(timer.nsecsElapsed()) / 1e6;
  runs.cpuMillis.push_back(threadCpuMillis() - cpuBefore);
  runs.millis.push_back(elapsed);
  state.SetIterationTime(elapsed / 1000.0);
}

// From the selection of the ticket until the pane with its timeline has been repainted. Between
// runs another ticket is shown, so each run opens the ticket afresh.
// PSS is reported with the ticket shown, and as the growth over the same process with the ticket
// made (the bench's own copy, as a reply that has just arrived) but not yet opened: the store's copy
// and the pane's cost.
void open_ticket(benchmark::State &state) {
  Pane pane;
  const Ticket other = baseTicket("T2");
  const Ticket ticket = alarmTicket(int(state.range(0)));
  pane.open(other);
  const double before = trimmedPssMiB();
  Runs runs;
  for (auto _ : state) {
    pane.open(other);
    timed(state, runs, [&] { pane.open(ticket); });
  }
  runs.report(state);
  state.counters["pss_growth_MiB"] = trimmedPssMiB() - before;
  state.counters["ticket_bytes_MiB"] = double(ticket.SpaceUsedLong()) / (1024.0 * 1024.0);
  // the same with the pane gone (the store still holds the ticket): what is left is the data's
  pane.detail.reset();
  test::drainEvents();
  state.counters["growth_without_pane_MiB"] = trimmedPssMiB() - before;
}

// Scrolling the timeline of a 50 000-event ticket by 100 points a step (a turn of the wheel), each
// step until the pane has been repainted: from the top down, then from the middle on.
void scroll_timeline(benchmark::State &state) {
  Pane pane;
  const Ticket ticket = alarmTicket(int(state.range(0)));
  pane.open(ticket);
  QScrollBar *bar = pane.detail->findChild<QScrollArea *>()->verticalScrollBar();
  Runs runs;
  int steps = 0;
  for (auto _ : state) {
    if (++steps == 100)
      bar->setValue(bar->maximum() / 2);
    timed(state, runs, [&] {
      bar->setValue(bar->value() + 100);
      pane.detail->repaint();
    });
  }
  runs.report(state);
}

// A rebuild of the pane showing the same ticket (as every change of the store causes), with
// ordinary texts (0) or texts of 1 MB (1).
void rebuild(benchmark::State &state) {
  Pane pane;
  pane.open(state.range(0) ? hugeTextTicket() : alarmTicket(50));
  Runs runs;
  for (auto _ : state) {
    timed(state, runs, [&] {
      pane.detail->refresh();
      pane.detail->repaint();
    });
  }
  runs.report(state);
}

// Opening a ticket with texts of 1 MB, and then the whole of its 1 MB description.
void open_huge_texts(benchmark::State &state) {
  Pane pane;
  const Ticket other = baseTicket("T2");
  const Ticket ticket = hugeTextTicket();
  Runs runs;
  Runs whole;
  for (auto _ : state) {
    pane.open(other);
    timed(state, runs, [&] { pane.open(ticket); });
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMillis();
    if (auto *show = pane.detail->findChild<MorvelButton *>(QStringLiteral("show-whole-text"))) {
      show->press();
      test::drainEvents();
      pane.detail->repaint();
      whole.millis.push_back(double(timer.nsecsElapsed()) / 1e6);
      whole.cpuMillis.push_back(threadCpuMillis() - cpuBefore);
    }
  }
  runs.report(state);
  if (!whole.millis.empty()) {
    state.counters["whole_median_ms"] = median(whole.millis);
    state.counters["whole_worst_ms"] = *std::max_element(whole.millis.begin(), whole.millis.end());
  }
}

} // namespace

BENCHMARK(open_ticket)
    ->Arg(50)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scroll_timeline)->Arg(50'000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(rebuild)->Arg(0)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(open_huge_texts)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The desk in an outage: tickets pushed at a steady rate into the real DeskStore while the real
// InboxScreen is on screen with a ticket open, as the live watch delivers them (each push a posted
// event of its own). The desk is the demo desk of norvale-deskd (1 250 tickets); 70 % of the pushes
// are new tickets of many networks on one fault, the rest changes of loaded tickets. Per rate it
// reports, over a few seconds of storm:
//   - cpu_per_push_ms: this (the UI) thread's CPU time per pushed ticket, everything included
//     (the push, the refreshes, layout and painting);
//   - busy_p99_ms / busy_max_ms: how long the UI thread was busy with one event at a time, the 99th
//     percentile and the longest: while it is busy, nothing the person does is answered;
//   - frames: how often the inbox was painted, and pushes: how many tickets were pushed.
// A subject of 1 MB on one loaded ticket and on some pushed ones rides along, so that a long text
// shows in these figures too.
//
// Each rate runs twice: with the list at its top (at_arrivals:0), where the storm's new tickets
// join the list below the view, and scrolled to where they come in (at_arrivals:1), so that every
// push moves the rows in view and a frame is painted for it.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./storm_bench [--benchmark_filter=storm/rate:300/]
#include "demo_desk.h"
#include "desk/state/desk_store.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "event_loop.h"
#include "fake_desk_api.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "bench_measures.h"
#include "loaded_desk.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace norvale;
using namespace norvale::bench;
using namespace morvel::care::v1;

namespace {

constexpr double kStormSeconds = 4;

// Times every event the UI thread handles from the outside in (nested ones are part of their
// parent's time), and counts how often the inbox's window was painted.
class TimedApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject *receiver, QEvent *event) override {
    if (event->type() == QEvent::UpdateRequest && receiver == watched)
      ++paints;
    if (depth_++ > 0) {
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    if (recording)
      busyMillis.push_back(double(timer.nsecsElapsed()) / 1e6);
    return handled;
  }

  bool recording = false;
  std::vector<double> busyMillis;
  QObject *watched = nullptr;
  int paints = 0;

private:
  int depth_ = 0;
};

TimedApplication *timedApp() {
  return static_cast<TimedApplication *>(QCoreApplication::instance());
}

std::string megabyteSubject() {
  return std::string(1 << 20, 'x');
}

void storm(benchmark::State &state) {
  const int rate = int(state.range(0));
  // 0: the list at its top, as it opens; 1: scrolled to where the storm's new tickets come in (after
  // the new tickets that waited longer), so that every push moves the rows in view
  const bool atArrivals = state.range(1) != 0;
  const std::int64_t nowMicros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
  const deskd::DemoDesk demo = deskd::makeDemoDesk(nowMicros, 1250);
  auto api = std::make_shared<test::FakeDeskApi>();
  auto store = std::make_unique<DeskStore>(api);
  DeskListTicketsResponse page = wholePage(demo);
  page.mutable_tickets(7)->set_subject(megabyteSubject());
  loadWholeDesk(*store, *api, demo.groups, page);

  auto inbox = std::make_unique<InboxScreen>(store.get(), true);
  inbox->resize(1280, 800);
  inbox->show();
  test::drainEvents();
  // a ticket open beside the list, as while someone triages
  store->select(QString::fromStdString(demo.tickets[3].id()));
  api->pending("getTicket")->reply(demo.tickets[3]);
  test::drainEvents();
  if (atArrivals) {
    MorvelTableBase *table = inbox->table();
    int arrivals = 0;
    while (arrivals < table->rowCount() && inbox->table()->rowAt(arrivals)->state() == TICKET_STATE_NEW)
      ++arrivals;
    table->setScrollOffset(std::max(0, arrivals * table->rowHeight() - table->visibleHeight() / 2));
    test::drainEvents();
  }
  timedApp()->watched = inbox.get();

  // The pushes are made before the storm: the watch's messages are read on gRPC's threads, so only
  // what the UI thread does with them counts.
  std::vector<Ticket> changes(demo.tickets.begin(), demo.tickets.end());
  std::vector<Ticket> storm;
  const int planned = int(rate * kStormSeconds * 1.2) + 10;
  for (int i = 0; i < planned; ++i) {
    Ticket ticket;
    if (i % 10 < 7) {
      ticket = demo.tickets[std::size_t(i) % demo.tickets.size()];
      ticket.clear_events();
      ticket.set_id("T" + std::to_string(900000 + i));
      ticket.set_state(TICKET_STATE_NEW);
      ticket.set_tenantid("net-outage-" + std::to_string(i % 400));
      ticket.set_tenantname("Outage network " + std::to_string(i % 400));
      ticket.set_incidentkey("outage-fiber-cut");
      ticket.set_version(1);
      ticket.mutable_openedat()->set_seconds(nowMicros / 1'000'000 + i / 1000);
      if (i % 100 == 0)
        ticket.set_subject(megabyteSubject());
    } else {
      Ticket &changed = changes[std::size_t(i * 7) % changes.size()];
      changed.clear_events();
      changed.set_version(changed.version() + 1);
      changed.set_state(changed.state() == TICKET_STATE_ACKNOWLEDGED ? TICKET_STATE_IN_PROGRESS
                                                                     : TICKET_STATE_ACKNOWLEDGED);
      changed.mutable_updatedat()->set_seconds(nowMicros / 1'000'000 + i / 1000);
      ticket = changed;
    }
    storm.push_back(std::move(ticket));
  }
  int pushed = 0;
  const auto push = [&] {
    if (pushed >= planned)
      return;
    // the watch hands each event over as an event of its own
    QMetaObject::invokeMethod(
        store.get(),
        [s = store.get(), ticket = std::move(storm[std::size_t(pushed)])]() mutable {
          // as the workspace hands the watch's ticket on: moved into the store's shared copy
          s->applyTicket(std::make_shared<const Ticket>(std::move(ticket)));
        },
        Qt::QueuedConnection);
    ++pushed;
  };

  for (auto _ : state) {
    pushed = 0;
    timedApp()->busyMillis.clear();
    timedApp()->paints = 0;
    timedApp()->recording = true;
    const double cpuBefore = threadCpuMillis();
    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const int due = int(double(clock.nsecsElapsed()) / 1e9 * rate);
      while (pushed < due)
        push();
    });
    // a wake-up per push at most, as the watch's posted events make
    ticker.start(std::max(1, 1000 / rate));
    // the event loop sleeps while there is nothing to do, as the app's does
    QEventLoop loop;
    QTimer::singleShot(int(kStormSeconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();
    // the last pushes and the frame that shows them, which in a stream waits a stream's frame
    QTimer::singleShot(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(2 * MorvelFramePacer::kStreamFrame)
                .count()),
        &loop, &QEventLoop::quit);
    loop.exec();
    test::drainEvents();
    const double cpu = threadCpuMillis() - cpuBefore;
    timedApp()->recording = false;
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    state.counters["pushes"] = pushed;
    state.counters["cpu_per_push_ms"] = cpu / std::max(1, pushed);
    state.counters["busy_p99_ms"] = percentile(timedApp()->busyMillis, 0.99);
    state.counters["busy_max_ms"] = percentile(timedApp()->busyMillis, 1.0);
    state.counters["frames"] = timedApp()->paints;
    state.counters["rows"] = inbox->table()->rowCount();
  }

  timedApp()->watched = nullptr;
  inbox.reset();
  store.reset();
  test::drainEvents();
}

} // namespace

BENCHMARK(storm)
    ->ArgsProduct({{20, 100, 300, 1000}, {0, 1}})
    ->ArgNames({"rate", "at_arrivals"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  TimedApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The palette and the saved views on a desk of 100 000 loaded tickets (the demo desk's generator
// at that size, through the fake desk API into a real DeskStore):
// - open: the palette sheet made from the menu's commands, 20 saved views, the desk's groups and
//   networks, shown and painted (the goal is 50 ms);
// - keystroke: one key typed into its field until the list has been ranked again and repainted
//   (the goal is 8 ms); a text with a digit also starts the service's search, which the fake
//   never answers, so only the local work is timed;
// - view counts: the recount after one pushed ticket, and the count after a view was saved (its
//   filters matched against every ticket, the other views' answers kept).
// Wall time and this thread's CPU time are both reported: on a shared machine the first also counts
// waiting for a core.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./palette_bench
#include "demo_desk.h"
#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/view_counter.h"
#include "desk/ui/palette/palette_sheet.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"
#include "kit/morvel_text_field.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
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

constexpr int kTickets = 100000;

void report(benchmark::State &state, const std::vector<double> &wall, const std::vector<double> &cpu) {
  state.counters["median_ms"] = median(wall);
  state.counters["worst_ms"] = *std::max_element(wall.begin(), wall.end());
  state.counters["cpu_median_ms"] = median(cpu);
  state.counters["cpu_worst_ms"] = *std::max_element(cpu.begin(), cpu.end());
}

// The desk, its saved views and the menu's commands, made once for every benchmark.
struct Desk {
  std::shared_ptr<test::FakeDeskApi> api = std::make_shared<test::FakeDeskApi>();
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::unique_ptr<DeskStore> store = std::make_unique<DeskStore>(api);
  std::unique_ptr<DeskViews> views;
  std::vector<std::unique_ptr<QAction>> actions;
  deskd::DemoDesk demo;

  Desk() : demo(deskd::makeDemoDesk(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000, kTickets)) {
    loadWholeDesk(*store, *api, demo.groups, wholePage(demo));

    views = std::make_unique<DeskViews>(store.get(), QString(), QString(), clock);
    const QStringList texts{QString(), QStringLiteral("fibre"), QStringLiteral("t-1"), QString(),
                            QStringLiteral("power")};
    for (int i = 0; i < 20; ++i) {
      store->setFilters(
          {StateFilter::values()[i % 5], QString(),
           i % 3 == 0 ? QString::fromStdString(demo.groups[size_t(i) % demo.groups.size()].id()) : QString(),
           texts[i % texts.size()]});
      views->saveCurrent(QStringLiteral("View ") + QString::number(i));
    }
    store->setFilters({StateFilter::open, QString(), QString(), QString()});
    test::drainEvents();
    for (const char *label : {"About Norvale", "Check for Updates…", "Sign Out", "Notify Me of New Tickets",
                              "Quit Norvale", "Find", "Mark All as Read", "Hide Sidebar", "Reload", "Inbox",
                              "By group", "Save View…", "Enter Full Screen", "Minimize"}) {
      actions.push_back(std::make_unique<QAction>(QString::fromUtf8(label)));
    }
  }

  PaletteSources sources() const {
    PaletteSources sources{store.get(), views.get(), {}};
    for (const auto &action : actions)
      sources.commands.append(action.get());
    return sources;
  }

  ~Desk() {
    views.reset();
    store.reset();
    test::drainEvents();
    test::cancelAllPending();
  }
};

Desk &desk() {
  static Desk *made = new Desk();
  return *made;
}

void paletteOpen(benchmark::State &state) {
  Desk &d = desk();
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMillis();
    timer.start();
    auto sheet = std::make_unique<PaletteSheet>(d.sources());
    sheet->resize(sheet->sizeHint());
    sheet->show();
    sheet->repaint();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    cpu.push_back(threadCpuMillis() - cpuBefore);
    wall.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
    state.counters["entries"] = sheet->results()->count();
    sheet.reset();
    test::drainEvents();
  }
  report(state, wall, cpu);
}

void paletteKeystroke(benchmark::State &state) {
  Desk &d = desk();
  PaletteSheet sheet(d.sources());
  sheet.resize(sheet.sizeHint());
  sheet.show();
  test::drainEvents();
  QLineEdit *field = sheet.field()->lineEdit();
  field->setFocus();
  // Words typed and erased: commands, a group, a network, views, and a ticket id.
  const QStringList words{QStringLiteral("reload"), QStringLiteral("netw"), QStringLiteral("view 1"),
                          QStringLiteral("t-10"), QStringLiteral("harb")};
  std::vector<std::pair<Qt::Key, QString>> keys;
  for (const QString &word : words) {
    for (const QChar c : word)
      keys.emplace_back(Qt::Key_unknown, QString(c));
    for (int i = 0; i < word.size(); ++i)
      keys.emplace_back(Qt::Key_Backspace, QString());
  }
  std::vector<double> wall, cpu;
  size_t next = 0;
  for (auto _ : state) {
    const auto &[key, text] = keys[next++ % keys.size()];
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMillis();
    timer.start();
    QCoreApplication::sendEvent(field, &press);
    sheet.repaint();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    cpu.push_back(threadCpuMillis() - cpuBefore);
    wall.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  report(state, wall, cpu);
  test::cancelAllPending();
}

void viewCountsAfterAPush(benchmark::State &state) {
  Desk &d = desk();
  std::vector<double> wall, cpu;
  qint64 version = 1000;
  for (auto _ : state) {
    Ticket pushed = d.demo.tickets[size_t(version) % d.demo.tickets.size()];
    pushed.set_version(++version);
    d.store->applyTicket(pushed);
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMillis();
    timer.start();
    d.views->counter().recount();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    cpu.push_back(threadCpuMillis() - cpuBefore);
    wall.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  report(state, wall, cpu);
}

// A view saved: its filters are new and matched against every ticket; the other 20 keep theirs.
void viewCountsAfterASave(benchmark::State &state) {
  Desk &d = desk();
  std::vector<double> wall, cpu;
  int saved = 0;
  for (auto _ : state) {
    QList<SavedView> views = d.views->views();
    SavedView added = views.front();
    added.name = QStringLiteral("Saved ") + QString::number(saved);
    added.text = QStringLiteral("power ") + QString::number(saved++);
    views.append(added);
    d.views->counter().setViews(d.views->views());
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMillis();
    timer.start();
    d.views->counter().setViews(views);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    cpu.push_back(threadCpuMillis() - cpuBefore);
    wall.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  report(state, wall, cpu);
}

} // namespace

BENCHMARK(paletteOpen)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(paletteKeystroke)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(viewCountsAfterAPush)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(viewCountsAfterASave)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

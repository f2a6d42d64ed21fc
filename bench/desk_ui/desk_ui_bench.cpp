// A keystroke in the inbox's search field, from the key press until the inbox has been repainted,
// through the real InboxScreen over a DeskStore filled through the fake desk API. The desks are the
// demo desk of norvale-deskd (1 250 tickets) and the same generator at 10 000 tickets. Each run
// types and erases words for 50 keystrokes and reports the median and the worst keystroke, and the
// proportional set size (PSS) of this process with the inbox on screen. Wall time and this thread's
// CPU time are both reported: on a shared machine the first also counts waiting for a core.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./desk_ui_bench
#include "demo_desk.h"
#include "desk/state/desk_store.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "event_loop.h"
#include "fake_desk_api.h"
#include "kit/morvel_search_field.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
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

constexpr int kKeystrokes = 50;

struct Desk {
  std::shared_ptr<test::FakeDeskApi> api = std::make_shared<test::FakeDeskApi>();
  std::unique_ptr<DeskStore> store = std::make_unique<DeskStore>(api);
  std::unique_ptr<InboxScreen> inbox;

  explicit Desk(int count) {
    const deskd::DemoDesk demo =
        deskd::makeDemoDesk(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000, count);
    loadWholeDesk(*store, *api, demo.groups, wholePage(demo));
    inbox = std::make_unique<InboxScreen>(store.get(), true);
    inbox->resize(1280, 800);
    inbox->show();
    test::drainEvents();
  }
  ~Desk() {
    inbox.reset();
    store.reset();
    test::drainEvents();
  }
};

// One keystroke: a character typed, or Backspace when `text` is empty.
struct Keystroke {
  Qt::Key key;
  QString text;
};

// 50 keystrokes that type words and erase them again, so the list shrinks and grows back.
std::vector<Keystroke> keystrokes() {
  const QStringList words{QStringLiteral("sport"), QStringLiteral("harbor"), QStringLiteral("t-1"),
                          QStringLiteral("freez")};
  std::vector<Keystroke> keys;
  for (int w = 0; int(keys.size()) < kKeystrokes; ++w) {
    const QString word = words[w % words.size()];
    for (const QChar c : word)
      keys.push_back({Qt::Key_unknown, QString(c)});
    for (int i = 0; i < word.size(); ++i)
      keys.push_back({Qt::Key_Backspace, QString()});
  }
  keys.resize(kKeystrokes, Keystroke{Qt::Key_Backspace, QString()});
  return keys;
}

void keystroke(benchmark::State &state) {
  Desk desk(int(state.range(0)));
  QLineEdit *field = desk.inbox->searchField()->lineEdit();
  field->setFocus();
  const std::vector<Keystroke> keys = keystrokes();
  std::vector<double> millis;
  std::vector<double> cpuMillis;
  std::size_t next = 0;
  for (auto _ : state) {
    const Keystroke &stroke = keys[next++ % keys.size()];
    QKeyEvent key(QEvent::KeyPress, stroke.key, Qt::NoModifier, stroke.text);
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMillis();
    timer.start();
    QCoreApplication::sendEvent(field, &key);
    while (desk.inbox->refreshPending())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    desk.inbox->repaint();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    cpuMillis.push_back(threadCpuMillis() - cpuBefore);
    state.SetIterationTime(elapsed / 1000.0);
    millis.push_back(elapsed);
  }
  state.counters["median_ms"] = median(millis);
  state.counters["worst_ms"] = *std::max_element(millis.begin(), millis.end());
  state.counters["cpu_median_ms"] = median(cpuMillis);
  state.counters["cpu_worst_ms"] = *std::max_element(cpuMillis.begin(), cpuMillis.end());
  state.counters["rows"] = desk.inbox->table()->rowCount();
  state.counters["pss_MiB"] = pssMiB();
}

} // namespace

BENCHMARK(keystroke)
    ->Arg(1250)
    ->Arg(10000)
    ->Iterations(kKeystrokes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

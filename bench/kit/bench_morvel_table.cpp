// A MorvelTable of 10 000 rows with the inbox's eight columns (two badges, a two-line subject),
// drawn offscreen at the main window's size: how long a refresh takes after the rows change, and
// how long one frame takes while scrolling.
#include "kit/morvel_badge.h"
#include "kit/morvel_label.h"
#include "kit/morvel_table.h"
#include "kit/morvel_timing.h"
#include "kit/morvel_two_line_cell.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace norvale;

namespace {

constexpr int kRows = 10'000;
constexpr int kTableHeight = 760;
constexpr int kPagePoints = kTableHeight - 27; // less the header and its line

struct Row {
  QString id, tenant, topic, subject, second, source, state, group, updated;
  MorvelTone stateTone;
};

std::vector<Row> makeRows(int n, int salt) {
  static const QStringList tenants{"Harbor Fibre", "Valemesh", "Northlink", "Cobalt Air", "Brightwave"};
  static const QStringList topics{"No service", "Slow connection", "Intermittent drops", "Billing question"};
  static const QStringList states{"New", "Acknowledged", "In progress", "Waiting for tenant", "Resolved"};
  static const MorvelTone tones[]{MorvelTone::accent, MorvelTone::neutral, MorvelTone::warning,
                                  MorvelTone::neutral, MorvelTone::success};
  std::vector<Row> rows;
  rows.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const int k = i + salt;
    rows.push_back({QStringLiteral("T%1").arg(100000 + i), tenants[k % 5], topics[k % 4],
                    QStringLiteral("Line %1 drops every evening after the storm").arg(k),
                    k % 7 == 0 ? QStringLiteral("same fault: 3 networks") : QString(),
                    k % 2 ? "Portal" : "Phone", states[k % 5], k % 3 ? QStringLiteral("Field") : QString(),
                    QStringLiteral("%1 h").arg(k % 48), tones[k % 5]});
  }
  return rows;
}

template <typename F> std::function<QWidget *(const Row &, QWidget *)> label(F get, int weight = 0) {
  return [get, weight](const Row &r, QWidget *reuse) -> QWidget * {
    auto *l = morvelReuse<MorvelLabel>(reuse);
    if (weight && !reuse)
      l->setStyleFn([weight](const QWidget *w) { return MorvelText::body(w, std::nullopt, weight); });
    l->setText(get(r));
    return l;
  };
}

std::function<QWidget *(const Row &, QWidget *)> badge(QString Row::*text, bool tone) {
  return [text, tone](const Row &r, QWidget *reuse) -> QWidget * {
    auto *b = morvelReuse<MorvelBadge>(reuse);
    b->setLabel(r.*text);
    b->setTone(tone ? r.stateTone : MorvelTone::neutral);
    return b;
  };
}

std::unique_ptr<MorvelTable<Row>> makeTable() {
  QList<MorvelColumn<Row>> cols{
      {"id", "Ticket", label([](const Row &r) { return r.id; }, 600), {}, 92},
      {"tenant", "Network", label([](const Row &r) { return r.tenant; }), {}, std::nullopt, 2},
      {"topic", "Topic", label([](const Row &r) { return r.topic; }), {}, 190},
      {"subject",
       "Subject",
       [](const Row &r, QWidget *reuse) -> QWidget * {
         auto *c = morvelReuse<MorvelTwoLineCell>(reuse);
         c->setLines(r.subject, r.second);
         return c;
       },
       {},
       std::nullopt,
       5},
      {"source", "From", badge(&Row::source, false), {}, 84},
      {"state", "State", badge(&Row::state, true), {}, 150},
      {"group", "Group", label([](const Row &r) { return r.group; }), {}, std::nullopt, 1},
      {"updated", "Age / updated", label([](const Row &r) { return r.updated; }), {}, 110},
  };
  auto table = std::make_unique<MorvelTable<Row>>(cols, [](const Row &r) { return r.id; });
  table->setRowHeight(40);
  table->resize(1320 - 207, kTableHeight);
  table->show();
  QCoreApplication::processEvents();
  return table;
}

// The rows change (another list of the same size, as after a filter or a live update) and the
// table brings its order, keys and the rows in view up to date.
void BM_RefreshAfterRowsChange(benchmark::State &state) {
  auto table = makeTable();
  const std::vector<Row> a = makeRows(kRows, 0);
  const std::vector<Row> b = makeRows(kRows, 1);
  table->setRows(a);
  bool flip = false;
  for (auto _ : state) {
    table->setRows(flip ? a : b);
    benchmark::DoNotOptimize(table->rowCount());
    flip = !flip;
  }
}
BENCHMARK(BM_RefreshAfterRowsChange)->Unit(benchmark::kMicrosecond);

// The same, followed by drawing the table as the next frame shows it.
void BM_RefreshAndPaint(benchmark::State &state) {
  auto table = makeTable();
  const std::vector<Row> a = makeRows(kRows, 0);
  const std::vector<Row> b = makeRows(kRows, 1);
  QImage frame(table->size(), QImage::Format_ARGB32_Premultiplied);
  bool flip = false;
  for (auto _ : state) {
    table->setRows(flip ? a : b);
    frame.fill(Qt::white);
    table->render(&frame);
    flip = !flip;
  }
}
BENCHMARK(BM_RefreshAndPaint)->Unit(benchmark::kMicrosecond);

// One frame while scrolling, as the window shows it: move the list by `step` points and let the
// window repaint what the move made dirty (the backing store keeps the rest).
void BM_ScrollFrame(benchmark::State &state) {
  const int step = int(state.range(0));
  auto table = makeTable();
  table->setRows(makeRows(kRows, 0));
  QCoreApplication::processEvents();
  const int max = kRows * 40 - table->visibleHeight();
  int offset = 0;
  for (auto _ : state) {
    offset = offset + step > max ? 0 : offset + step;
    table->setScrollOffset(offset);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}
// 16 points (one wheel notch on a trackpad) and one page of the list (760 less the header).
BENCHMARK(BM_ScrollFrame)->ArgName("points")->Arg(16)->Arg(kPagePoints)->Unit(benchmark::kMicrosecond);

// The same move drawn in full into an image (what a screenshot or a first frame costs).
void BM_ScrollAndRenderAll(benchmark::State &state) {
  const int step = int(state.range(0));
  auto table = makeTable();
  table->setRows(makeRows(kRows, 0));
  QImage frame(table->size(), QImage::Format_ARGB32_Premultiplied);
  const int max = kRows * 40 - table->visibleHeight();
  int offset = 0;
  for (auto _ : state) {
    offset = offset + step > max ? 0 : offset + step;
    table->setScrollOffset(offset);
    frame.fill(Qt::white);
    table->render(&frame);
  }
}
BENCHMARK(BM_ScrollAndRenderAll)->ArgName("points")->Arg(16)->Arg(kPagePoints)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  MorvelTiming::current().animations = false;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

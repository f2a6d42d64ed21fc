#include "kit/morvel_badge.h"
#include "kit/morvel_label.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_table.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"
#include "seen_colour.h"
#include "table_rows.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

using namespace norvale;

namespace {

using test::Item;
using test::items;
using Table = MorvelTable<Item>;

constexpr int kRowHeight = 40;
constexpr int kVisibleRows = 5;

// A window with the table and a field beside it; the owner applies reported selections unless
// told not to, and outer key presses are recorded.
class Host : public QWidget {
public:
  explicit Host(int n, bool applySelection = true) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    field = new QLineEdit(this);
    column->addWidget(field);
    table = new Table(
        test::keyAndStateColumns(), [](const Item &i) { return i.key; }, this);
    table->setRowHeight(kRowHeight);
    table->setEmptyText("No tickets here");
    table->setFixedHeight(26 + 1 + kRowHeight * kVisibleRows);
    table->setOnSelect([this, applySelection](const QSet<QString> &keys) {
      reported.append(keys);
      if (applySelection)
        table->setSelected(keys);
    });
    column->addWidget(table);
    table->setRows(items(n));
    resize(400, field->sizeHint().height() + table->height());
  }

  void keyPressEvent(QKeyEvent *e) override { outerKeys.append(e->key()); }

  QLineEdit *field;
  Table *table;
  QList<QSet<QString>> reported;
  QList<int> outerKeys;
};

// Counts the paint events each watched widget receives.
struct PaintCounter : QObject {
  QHash<QObject *, int> count;
  QHash<QObject *, QRegion> lastRegion;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      ++count[watched];
      lastRegion[watched] = static_cast<QPaintEvent *>(event)->region();
    }
    return false;
  }
};

// Where the scroll bar's handle is drawn.
QRect handleOf(QScrollBar *bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal)
    option.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// One filling column of each row's key, counting in `built` the cells it builds.
QList<MorvelColumn<Item>> countedKeyColumn(int &built) {
  return {{"key",
           "Key",
           [&built](const Item &item, QWidget *reuse) -> QWidget * {
             ++built;
             auto *l = morvelReuse<MorvelLabel>(reuse);
             l->setText(item.key);
             return l;
           },
           {},
           std::nullopt,
           1}};
}

// A shown table of keys and states, 20 rows: each row's state is read from `states` ("Open" when
// absent) as its cell is built, and `built` counts the cells built per column key.
struct StatesTable {
  QHash<QString, QString> states;
  QHash<QString, int> built;
  QWidget host;
  Table *table;

  StatesTable() {
    QList<MorvelColumn<Item>> cols = test::keyAndStateColumns();
    const auto keyCell = cols[0].cell;
    cols[0].cell = [this, keyCell](const Item &item, QWidget *reuse) {
      ++built["key"];
      return keyCell(item, reuse);
    };
    cols[1].cell = [this](const Item &item, QWidget *reuse) -> QWidget * {
      ++built["state"];
      auto *b = morvelReuse<MorvelBadge>(reuse);
      b->setLabel(states.value(item.key, QStringLiteral("Open")));
      return b;
    };
    table = new Table(
        cols, [](const Item &i) { return i.key; }, &host);
    table->setRowHeight(kRowHeight);
    table->setGeometry(0, 0, 300, 26 + 1 + kRowHeight * kVisibleRows);
    table->setRows(items(20));
    host.show();
  }
};

// The events a real double click delivers: press, release, double click, release.
// Two clicks on the place of row `index`: each lands on whatever row widget is there by then (the
// rows may have moved under the pointer in between).
void doubleClick(MorvelTableBase *table, int index) {
  const QPoint at(20, 10);
  using Send = void (*)(QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, QPoint, int);
  for (const Send send : {Send(&QTest::mousePress), Send(&QTest::mouseRelease), Send(&QTest::mouseDClick),
                          Send(&QTest::mouseRelease)}) {
    // a row taken away leaves nothing there to click
    if (QWidget *row = table->rowWidget(index))
      send(row, Qt::LeftButton, {}, at, -1);
  }
}

QString onlyKey(const QSet<QString> &keys) {
  return keys.size() == 1 ? *keys.begin() : QString();
}

} // namespace

class MorvelTableTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { MorvelTiming::current().animations = false; }

  void keyboardMoves_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing selected, down: first") << 20 << "" << int(Qt::Key_Down) << "K0";
    QTest::newRow("nothing selected, up: first") << 20 << "" << int(Qt::Key_Up) << "K0";
    QTest::newRow("nothing selected, page down: tenth") << 20 << "" << int(Qt::Key_PageDown) << "K9";
    QTest::newRow("page down, fewer than 10 rows: last") << 5 << "" << int(Qt::Key_PageDown) << "K4";
    QTest::newRow("nothing selected, end: last") << 20 << "" << int(Qt::Key_End) << "K19";
    QTest::newRow("home") << 20 << "K7" << int(Qt::Key_Home) << "K0";
    QTest::newRow("down on the last row stays") << 20 << "K19" << int(Qt::Key_Down) << "K19";
    QTest::newRow("up on the first row stays") << 20 << "K0" << int(Qt::Key_Up) << "K0";
    QTest::newRow("up") << 20 << "K5" << int(Qt::Key_Up) << "K4";
    QTest::newRow("page up near the top: first") << 20 << "K3" << int(Qt::Key_PageUp) << "K0";
    QTest::newRow("page up") << 20 << "K15" << int(Qt::Key_PageUp) << "K5";
    QTest::newRow("other keys pass on") << 20 << "K3" << int(Qt::Key_F5) << "";
  }
  void keyboardMoves() {
    QFETCH(int, rows);
    QFETCH(QString, selected);
    QFETCH(int, key);
    QFETCH(QString, expected);
    Host host(rows);
    if (!selected.isEmpty())
      host.table->setSelected({selected});
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(host.table, &press);
    if (expected.isEmpty()) {
      QCOMPARE(host.outerKeys, QList<int>{key});
      QVERIFY(host.reported.isEmpty());
      return;
    }
    QVERIFY(host.outerKeys.isEmpty()); // handled by the table
    QCOMPARE(host.reported.size(), 1);
    QCOMPARE(onlyKey(host.reported.last()), expected);
    QCOMPARE(host.table->cursor(), std::optional<QString>(expected));
  }

  void heldArrowRepeats() {
    Host host(20);
    for (int i = 0; i < 3; ++i) {
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), /*autorep*/ i > 0);
      QApplication::sendEvent(host.table, &repeat);
    }
    QCOMPARE(onlyKey(host.reported.last()), QString("K2"));
  }

  void keyUpChangesNothing() {
    Host host(20);
    host.table->setSelected({"K3"});
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(host.table, &release);
    QVERIFY(!release.isAccepted());
    QVERIFY(host.reported.isEmpty());
    QVERIFY(!host.table->cursor());
  }

  void enterPassesOnWithoutCurrentRow() {
    Host host(20);
    int opened = 0;
    host.table->setOnOpen([&](const Item &) { ++opened; });
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.table->setFocus();
    QTest::keyClick(host.table, Qt::Key_Return);
    QCOMPARE(host.outerKeys, QList<int>{Qt::Key_Return});
    QCOMPARE(opened, 0);
    host.table->setSelected({"K4"});
    QTest::keyClick(host.table, Qt::Key_Return);
    QTest::keyClick(host.table, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(host.outerKeys.size(), 1); // consumed now
    QCOMPARE(opened, 2);
  }

  void cursorMovesPastUnappliedSelection() {
    Host host(20, /*applySelection*/ false);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.table->setSelected({"K2"});
    QTest::keyClick(host.table, Qt::Key_Down);
    QCOMPARE(onlyKey(host.reported.last()), QString("K3"));
    // not applied by the owner: not drawn selected, but the cursor moved on
    QVERIFY(!host.table->rowWidget(3)->isSelected());
    QVERIFY(host.table->rowWidget(2)->isSelected());
    QTest::keyClick(host.table, Qt::Key_Down);
    QCOMPARE(onlyKey(host.reported.last()), QString("K4"));
  }

  void cursorOfVanishedRowIsIgnored() {
    Host host(20);
    host.table->click(8);
    host.table->setSelected({"K5"});
    host.table->setRows(items(6)); // K8, the cursor's row, is gone
    QTest::keyClick(host.table, Qt::Key_Up);
    QCOMPARE(onlyKey(host.reported.last()), QString("K4"));
  }

  void reveal_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("below: bottom edges meet")
        << 0 << 5 << 5 * kRowHeight + kRowHeight - kVisibleRows * kRowHeight;
    QTest::newRow("above: top edges meet") << 400 << 3 << 3 * kRowHeight;
    QTest::newRow("in view: stays") << 200 << 6 << 200;
    QTest::newRow("last row in view exactly") << 0 << 4 << 0;
  }
  void reveal() {
    QFETCH(int, offset);
    QFETCH(int, index);
    QFETCH(int, expected);
    Host host(50);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(host.table->visibleHeight(), kVisibleRows * kRowHeight);
    host.table->setScrollOffset(offset);
    host.table->reveal(index);
    QCOMPARE(host.table->scrollOffset(), expected);
  }

  void keyboardMoveRevealsRow() {
    Host host(50);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.table->setSelected({"K4"});
    QTest::keyClick(host.table, Qt::Key_Down);
    QCOMPARE(host.table->scrollOffset(), 6 * kRowHeight - kVisibleRows * kRowHeight);
    QTest::keyClick(host.table, Qt::Key_End);
    QCOMPARE(host.table->scrollOffset(), 50 * kRowHeight - kVisibleRows * kRowHeight);
    QVERIFY(host.table->rowWidget(49));
  }

  void doubleClickTiming_data() {
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("0.30 s apart") << qint64(300'000) << true;
    QTest::newRow("just under 0.35 s") << qint64(349'999) << true;
    QTest::newRow("0.35 s apart") << qint64(350'000) << false;
  }
  void doubleClickTiming() {
    QFETCH(qint64, gap);
    QFETCH(bool, doubleClick);
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    qint64 now = 1'000'000;
    host.table->setClock([&] { return now; });
    QList<QString> opened;
    host.table->setOnOpen([&](const Item &i) { opened.append(i.key); });
    QTest::mouseClick(host.table->rowWidget(1), Qt::LeftButton);
    now += gap;
    QTest::mouseClick(host.table->rowWidget(1), Qt::LeftButton);
    QCOMPARE(opened.size(), doubleClick ? 1 : 0);
    // a third tap right after starts a new pair, it does not open again
    now += 1000;
    QTest::mouseClick(host.table->rowWidget(1), Qt::LeftButton);
    QCOMPARE(opened.size(), doubleClick ? 1 : 1);
  }

  // An owner may replace the rows inside onSelect (a live update, a re-sort). A click knows its
  // row by key from before onSelect: a double click opens the row clicked twice, wherever it is
  // now, and nothing when the second click hit another row or the row is gone.
  void rowsReplacedInsideOnSelect_data() {
    QTest::addColumn<QString>("firstSelect");
    QTest::addColumn<QString>("secondSelect");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("the first click re-sorts: the second hits another row") << "reverse"
                                                                           << "keep" << QStringList{};
    QTest::newRow("the second click leaves only the clicked row, at the top")
        << "keep"
        << "only K3" << QStringList{"K3"};
    QTest::newRow("the second click takes the row away") << "keep"
                                                         << "only K0" << QStringList{};
  }
  void rowsReplacedInsideOnSelect() {
    QFETCH(QString, firstSelect);
    QFETCH(QString, secondSelect);
    QFETCH(QStringList, opened);
    Host host(6);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QStringList opens;
    host.table->setOnOpen([&](const Item &i) { opens << i.key; });
    int calls = 0;
    host.table->setOnSelect([&](const QSet<QString> &keys) {
      host.table->setSelected(keys);
      const QString change = ++calls == 1 ? firstSelect : secondSelect;
      std::vector<Item> next = items(6);
      if (change == "reverse")
        std::reverse(next.begin(), next.end());
      else if (change.startsWith("only "))
        next = {Item{change.mid(5)}};
      if (change != "keep")
        host.table->setRows(next);
    });
    doubleClick(host.table, 3);
    QCOMPARE(calls, 2); // both clicks reached the owner
    QCOMPARE(opens, opened);
  }

  void realDoubleClickOpensOnce() {
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QStringList opens;
    host.table->setOnOpen([&](const Item &i) { opens << i.key; });
    doubleClick(host.table, 2);
    QCOMPARE(opens, QStringList{"K2"});
    QCOMPARE(onlyKey(host.reported.last()), QString("K2"));
  }

  // Scrolling moves what is drawn and builds only the rows that come into view.
  void scrollingBindsOnlyEnteringRows() {
    int built = 0;
    Host host(1000);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    std::vector<Item> rows = items(1000);
    const QList<MorvelColumn<Item>> cols = countedKeyColumn(built);
    Table table(
        cols, [](const Item &i) { return i.key; }, &host);
    table.setRowHeight(kRowHeight);
    table.setGeometry(0, 0, 300, 26 + 1 + kRowHeight * kVisibleRows);
    table.setRows(rows);
    table.show();
    QCoreApplication::processEvents();
    PaintCounter paints;
    for (int i = 0; i < kVisibleRows; ++i)
      table.rowWidget(i)->installEventFilter(&paints);
    built = 0;
    table.setScrollOffset(16); // row 5 peeks in at the bottom
    QCOMPARE(built, 1);
    QVERIFY(table.rowWidget(5));
    QCoreApplication::processEvents();
    // the rows that only moved keep what they showed: the window moved their pixels
    for (int i = 1; i < kVisibleRows; ++i)
      QVERIFY2(!paints.count.contains(table.rowWidget(i)), qPrintable(QString::number(i)));
    built = 0;
    table.setScrollOffset(24); // still the same rows in view
    QCOMPARE(built, 0);
    table.setScrollOffset(24 + kRowHeight * kVisibleRows); // one page on: row 5 stays, 6 to 10 come in
    QCOMPARE(built, kVisibleRows);
    QCOMPARE(table.rowWidget(6)->y(), 6 * kRowHeight - table.scrollOffset());
    QCOMPARE(qobject_cast<MorvelLabel *>(table.rowWidget(6)->cells().first())->text(), QString("K6"));
  }

  // A list that grows by a row changes the scroll bar's range; with hundreds of rows its handle
  // keeps its least length and, at the top, its place, so the bar is not painted again. A change it
  // shows (scrolled, or so few rows that the handle grows) paints it.
  void scrollBarPaintsOnlyWhatItShows() {
    Host host(1000);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    PaintCounter paints;
    QScrollBar *bar = host.table->scrollBar();
    bar->installEventFilter(&paints);
    const int rangeBefore = bar->maximum();
    host.table->setRows(items(1001));
    QCoreApplication::processEvents();
    QCOMPARE(bar->maximum(), rangeBefore + kRowHeight);
    QCOMPARE(paints.count.value(bar), 0);

    host.table->setScrollOffset(kRowHeight * 500);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count.value(bar), 1);
    // in the middle, rows that come or go move the handle a little, down or up: only where it was
    // and is now is painted, and the bar on screen is then what a whole repaint shows
    for (const int rows : {1400, 1100, 3000, 1250}) {
      const QRect handleBefore = handleOf(bar);
      paints.count.clear();
      host.table->setRows(items(rows));
      QCoreApplication::processEvents();
      QVERIFY(handleOf(bar) != handleBefore);
      QCOMPARE(paints.count.value(bar), 1);
      const QRect painted = paints.lastRegion.value(bar).boundingRect();
      QVERIFY(painted.contains(handleBefore.united(handleOf(bar))));
      QVERIFY(painted.height() < bar->height() / 2);
      const QImage onScreen = host.windowHandle()->screen()->grabWindow(host.winId()).toImage();
      const QImage whole = bar->grab().toImage();
      QCOMPARE(onScreen.copy(QRect(bar->mapTo(&host, QPoint()), bar->size())).convertToFormat(whole.format()),
               whole);
    }
    host.table->setScrollOffset(0);
    QCoreApplication::processEvents();
    paints.count.clear();
    host.table->setRows(items(8));
    QCoreApplication::processEvents();
    QCOMPARE(paints.count.value(bar), 1);
  }

  // A row built again where it is repaints only the cells that show something new: a changed state
  // repaints its badge, not the row's other cells nor other rows.
  void aRowChangedInPlaceRepaintsOnlyItsChangedCells() {
    StatesTable shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.host));
    Table &table = *shown.table;
    QCoreApplication::processEvents();
    PaintCounter paints;
    for (int i = 0; i < kVisibleRows; ++i) {
      for (QWidget *cell : table.rowWidget(i)->cells())
        cell->installEventFilter(&paints);
    }
    shown.states.insert(QStringLiteral("K1"), QStringLiteral("Closed"));
    table.setRows(items(20), {QStringLiteral("K1")});
    QCoreApplication::processEvents();
    QCOMPARE(paints.count.value(table.rowWidget(1)->cells()[1]), 1);
    QCOMPARE(paints.count.size(), 1);
  }

  // An edit may say that some rows changed in some columns only: of those rows only those cells are
  // built again, while a row named changed is built whole. Every cell then shows its row as it is.
  void rowsChangedInSomeColumnsBuildOnlyThoseCells() {
    StatesTable shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.host));
    Table &table = *shown.table;
    QHash<QString, int> &built = shown.built;
    QHash<QString, QString> &states = shown.states;

    built.clear();
    for (const QString key : {"K0", "K1", "K2", "K3", "K15"})
      states.insert(key, QStringLiteral("Closed"));
    table.editRows([](std::vector<Item> &) {
      Table::Changed changed;
      changed.keys = {QStringLiteral("K0")};
      changed.test = [](const Item &item) { return item.key != QStringLiteral("K4"); };
      changed.testColumns = {QStringLiteral("state")};
      return changed;
    });
    // K0 whole; K1, K2 and K3 in view their state only; K4 not at all; K15 is out of view
    QCOMPARE(built.value("key"), 1);
    QCOMPARE(built.value("state"), 4);
    for (int i = 0; i < kVisibleRows; ++i) {
      const QString key = table.keyAt(i);
      QCOMPARE(qobject_cast<MorvelBadge *>(table.rowWidget(i)->cells()[1])->label(),
               states.value(key, QStringLiteral("Open")));
    }
  }

  // A row inserted above the others moves them: the rows that stay in view keep their widgets and
  // are moved, not built again; only the new row, the rows named changed and a row that enters the
  // view are built. Every widget then shows its own row.
  void insertedRowsMoveTheOthers_data() {
    QTest::addColumn<int>("insertAt");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<int>("builds");
    QTest::newRow("at the top") << 0 << QStringList{"new"} << 1;
    QTest::newRow("in the middle") << 2 << QStringList{"new"} << 1;
    QTest::newRow("in the middle, a moved row changed too") << 2 << QStringList{"new", "K3"} << 2;
    QTest::newRow("below the view") << 40 << QStringList{"new"} << 0;
  }
  void insertedRowsMoveTheOthers() {
    QFETCH(int, insertAt);
    QFETCH(QStringList, changed);
    QFETCH(int, builds);
    int built = 0;
    QWidget host;
    const QList<MorvelColumn<Item>> cols = countedKeyColumn(built);
    Table table(
        cols, [](const Item &i) { return i.key; }, &host);
    table.setRowHeight(kRowHeight);
    table.setGeometry(0, 0, 300, 26 + 1 + kRowHeight * kVisibleRows);
    std::vector<Item> rows = items(50);
    table.setRows(rows);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QList<MorvelTableRow *> before;
    for (int i = 0; i < kVisibleRows; ++i)
      before << table.rowWidget(i);

    rows.insert(rows.begin() + insertAt, Item{"new"});
    built = 0;
    table.setRows(rows, QSet<QString>(changed.cbegin(), changed.cend()));
    QCOMPARE(built, builds);
    for (int i = 0; i < kVisibleRows; ++i) {
      MorvelTableRow *row = table.rowWidget(i);
      QCOMPARE(row->key(), table.keyAt(i));
      QCOMPARE(qobject_cast<MorvelLabel *>(row->cells().first())->text(), table.keyAt(i));
      QCOMPARE(row->geometry().top(), i * kRowHeight - table.scrollOffset());
      // a row that was in view before is shown by the widget that showed it
      const int was = i < insertAt ? i : i - 1;
      if (i != insertAt && was < kVisibleRows)
        QCOMPARE(row, before[was]);
    }
  }

  // The pointer moving from one row to the next repaints those two rows only.
  void hoverRepaintsOnlyTheRowsItLeavesAndEnters() {
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    PaintCounter counter;
    QHash<QObject *, int> &paints = counter.count;
    for (int i = 0; i < kVisibleRows; ++i)
      host.table->rowWidget(i)->installEventFilter(&counter);
    QEnterEvent enter1(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(host.table->rowWidget(1), &enter1);
    QCOMPARE(host.table->hoverIndex(), 1);
    QCoreApplication::processEvents();
    paints.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(host.table->rowWidget(1), &leave);
    QEnterEvent enter2(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(host.table->rowWidget(2), &enter2);
    QCOMPARE(host.table->hoverIndex(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(host.table->rowWidget(2)->backgroundColor(), MorvelTheme::of(host.table).hover);
    QVERIFY(paints.value(host.table->rowWidget(1)) >= 1);
    QVERIFY(paints.value(host.table->rowWidget(2)) >= 1);
    for (int i : {0, 3, 4})
      QVERIFY2(!paints.contains(host.table->rowWidget(i)), qPrintable(QString::number(i)));
  }

  // Focused from the keyboard, the table rings the row its cursor is on, also with no selection.
  void focusedTableShowsItsCursor() {
    Host host(20, /*applySelection*/ false);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    host.field->setFocus();
    QVERIFY(!host.table->rowWidget(0)->showsCursorRing());
    QTest::keyClick(host.field, Qt::Key_Tab);
    QVERIFY(host.table->hasFocus());
    QVERIFY(host.table->rowWidget(0)->showsCursorRing()); // nothing current: the next arrow lands here
    QTest::keyClick(host.table, Qt::Key_Down);
    QTest::keyClick(host.table, Qt::Key_Down);
    QVERIFY(host.table->rowWidget(1)->showsCursorRing()); // the owner selected nothing
    QVERIFY(!host.table->rowWidget(0)->showsCursorRing());
    host.table->setSelected({"K1"});
    QVERIFY(!host.table->rowWidget(1)->showsCursorRing()); // drawn selected: the colour says it
    host.field->setFocus();
    QVERIFY(!host.table->rowWidget(1)->showsCursorRing());
  }

  void clickSelectsFocusesAndSetsCursor() {
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    host.field->setFocus();
    QTest::mouseClick(host.table->rowWidget(3), Qt::LeftButton);
    QVERIFY(host.table->hasFocus());
    QCOMPARE(onlyKey(host.reported.last()), QString("K3"));
    QCOMPARE(host.table->cursor(), std::optional<QString>("K3"));
  }

  void selectedRowColourFollowsFocus() {
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    const MorvelPalette &pal = MorvelTheme::of(host.table);
    host.table->setSelected({"K1"});
    host.table->setFocus();
    QTRY_VERIFY(host.table->hasFocus());
    QCOMPARE(host.table->rowWidget(1)->backgroundColor(), pal.selection);
    host.field->setFocus();
    QTRY_VERIFY(host.field->hasFocus());
    QCOMPARE(host.table->rowWidget(1)->backgroundColor(), pal.pressed);
    // odd rows carry a stripe that shows, fainter than the hover highlight; even rows none
    const auto seenRow = [&host](int index) {
      return test::renderedAt(host.table->rowWidget(index), {2, kRowHeight / 2});
    };
    const QColor plain = seenRow(2);
    QCOMPARE(seenRow(4), plain);
    const double stripe = test::colourDifference(seenRow(3), plain);
    QVERIFY2(stripe >= test::kFaintestDifference, qPrintable(QString::number(stripe)));
    QVERIFY(stripe < test::colourDifference(test::seenOver(pal.hover, plain), plain));
  }

  void rowsAreLazyAndRecycled() {
    Host host(10'000);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const int built = int(host.table->findChildren<MorvelTableRow *>().size());
    QVERIFY2(built <= kVisibleRows + 1, qPrintable(QString::number(built)));
    QVERIFY(host.table->findChild<QWidget *>("row-K0"));
    QVERIFY(!host.table->findChild<QWidget *>("row-K500"));
    QVERIFY(host.table->findChild<QWidget *>("col-key"));
    QVERIFY(host.table->findChild<QWidget *>("col-state"));
    host.table->setScrollOffset(500 * kRowHeight);
    auto *row = host.table->findChild<MorvelTableRow *>("row-K500");
    QVERIFY(row && row->isVisible());
    QCOMPARE(qobject_cast<MorvelLabel *>(row->cells().first())->text(), QString("K500"));
    QVERIFY(!host.table->findChild<QWidget *>("row-K0"));
    QCOMPARE(int(host.table->findChildren<MorvelTableRow *>().size()), built);
  }

  void rowsChangeRebindsInPlace() {
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    MorvelTableRow *first = host.table->rowWidget(0);
    QWidget *cell = first->cells().first();
    std::vector<Item> next = items(20);
    next[0].key = "X0";
    host.table->setRows(next);
    QCOMPARE(host.table->rowWidget(0), first);
    QCOMPARE(first->cells().first(), cell); // the same cell widget, updated
    QCOMPARE(first->objectName(), QString("row-X0"));
    QCOMPARE(qobject_cast<MorvelLabel *>(cell)->text(), QString("X0"));
  }

  void emptyTableShowsTextAndIgnoresKeys() {
    Host host(0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *empty = host.table->findChild<MorvelLabel *>("table-empty");
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->text(), QString("No tickets here"));
    for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(host.table, &press);
    }
    QCOMPARE(host.outerKeys, QList<int>({Qt::Key_Down, Qt::Key_End, Qt::Key_Return}));
    QVERIFY(host.reported.isEmpty());
    host.table->setRows(items(3));
    QVERIFY(!empty->isVisible());
  }

  void contextMenuOfARow() {
    Host host(20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QString forRow;
    QSet<QString> withSelection;
    host.table->setSelected({"K1"});
    host.table->setContextMenu([&](const Item &item, const QSet<QString> &selected) {
      forRow = item.key;
      withSelection = selected;
      return QList<MorvelMenuItem>{{"Copy ID", [] {}, std::nullopt}};
    });
    QTest::mouseClick(host.table->rowWidget(2), Qt::RightButton, {}, QPoint(30, 10));
    QCOMPARE(forRow, QString("K2"));
    QCOMPARE(withSelection, QSet<QString>{"K1"});
    auto *layer = host.findChild<MorvelLayer *>();
    QVERIFY(layer);
    QCOMPARE(layer->content()->pos(), host.table->rowWidget(2)->mapTo(&host, QPoint(30, 10)));
    QVERIFY(host.reported.isEmpty()); // a right click does not select
  }

  void columnBoxes() {
    Host host(1);
    const auto boxes = host.table->columnBoxes(400);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0], qMakePair(0.0, 120.0));
    QCOMPARE(boxes[1], qMakePair(120.0, 280.0));
    // the badge cell is as small as its text, 8 points in from its box
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QWidget *badge = host.table->rowWidget(0)->cells()[1];
    QCOMPARE(badge->x(), 128);
    QCOMPARE(badge->width(), badge->sizeHint().width());
  }

  void dragOfAColumnEdgeResizesIt() {
    Host host(3);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QList<QHash<QString, qreal>> heard;
    host.table->setOnColumnsResized([&](const QHash<QString, qreal> &widths) { heard.append(widths); });
    auto *keyHeader = host.table->findChild<QWidget *>("col-key");
    auto *stateHeader = host.table->findChild<QWidget *>("col-state");
    QVERIFY(keyHeader && stateHeader);
    QTest::mouseMove(keyHeader, QPoint(60, 10));
    QCOMPARE(keyHeader->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(keyHeader, QPoint(118, 10));
    QCOMPARE(keyHeader->cursor().shape(), Qt::SplitHCursor);

    QTest::mousePress(keyHeader, Qt::LeftButton, {}, QPoint(118, 10));
    QTest::mouseMove(keyHeader, QPoint(148, 10));
    // the rows follow while the button is still down
    QCOMPARE(host.table->rowWidget(0)->cells()[1]->x(), 158);
    QVERIFY(heard.isEmpty());
    QTest::mouseRelease(keyHeader, Qt::LeftButton, {}, QPoint(148, 10));
    QCOMPARE(keyHeader->width(), 150);
    QCOMPARE(stateHeader->geometry(), QRect(150, 0, 250, stateHeader->height()));
    QCOMPARE(heard, (QList<QHash<QString, qreal>>{{{"key", 150.0}}}));
    QVERIFY(host.reported.isEmpty()); // a drag selects nothing

    // grabbed from the left end of the next cell, dragged far past the start: kept at the minimum
    QTest::mousePress(stateHeader, Qt::LeftButton, {}, QPoint(1, 10));
    QTest::mouseMove(stateHeader, QPoint(-300, 10));
    QTest::mouseRelease(stateHeader, Qt::LeftButton, {}, QPoint(-300, 10));
    QCOMPARE(host.table->columnWidths(), (QHash<QString, qreal>{{"key", MorvelTableBase::kMinColumnWidth}}));

    // the one column that fills the rest has no edge to drag
    QVERIFY(!host.table->canResizeColumn(1));
    const int right = stateHeader->width() - 1;
    QTest::mousePress(stateHeader, Qt::LeftButton, {}, QPoint(right, 10));
    QTest::mouseMove(stateHeader, QPoint(right - 100, 10));
    QTest::mouseRelease(stateHeader, Qt::LeftButton, {}, QPoint(right - 100, 10));
    QCOMPARE(heard.size(), 2);
    QCOMPARE(host.table->columnBoxes(400)[1].second, 400 - MorvelTableBase::kMinColumnWidth);
  }

  void draggedEdgeStaysUnderThePointer() {
    // a fixed column between two that share the rest: widening it also narrows the one before it
    const auto label = [](const Item &item, QWidget *reuse) -> QWidget * {
      auto *l = morvelReuse<MorvelLabel>(reuse);
      l->setText(item.key);
      return l;
    };
    Table table({{"a", "A", label, {}, std::nullopt, 1},
                 {"b", "B", label, {}, 100},
                 {"c", "C", label, {}, std::nullopt, 1}},
                [](const Item &i) { return i.key; });
    table.setRows(items(2));
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto *b = table.findChild<QWidget *>("col-b");
    auto *c = table.findChild<QWidget *>("col-c");
    QCOMPARE(b->geometry().right() + 1, 250);
    QVERIFY(!table.canResizeColumn(2));
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(1, 10));
    QTest::mouseMove(c, QPoint(31, 10));
    QCOMPARE(b->geometry().right() + 1, 280);
    QCOMPARE(c->x(), 280);
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(31, 10));
  }

  // Columns shown or hidden by hand: told to the owner, given back as choices; the last column shown
  // cannot be hidden, and choices that would hide every column, or name no column, are no choice.
  void columnsChosenByHand() {
    Host host(3);
    host.table->setColumnsChoosable(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QList<QHash<QString, bool>> heard;
    host.table->setOnColumnsChosen([&](const QHash<QString, bool> &choices) { heard.append(choices); });
    host.table->setColumnShown(1, false);
    QVERIFY(!host.table->isColumnShown(1));
    QVERIFY(!host.table->findChild<QWidget *>("col-state")->isVisible());
    QVERIFY(!host.table->rowWidget(0)->cells()[1]->isVisible());
    host.table->setColumnShown(0, false); // the last one shown stays
    QVERIFY(host.table->isColumnShown(0));
    QCOMPARE(heard, (QList<QHash<QString, bool>>{{{"state", false}}}));
    QCOMPARE(host.table->columnMenuItems()[1].icon, std::nullopt);
    QCOMPARE(host.table->columnMenuItems()[0].icon, std::optional<MorvelGlyph>(MorvelIcons::check));
    host.table->columnMenuItems()[1].onChosen();
    QVERIFY(host.table->isColumnShown(1));

    host.table->setColumnChoices({{"key", false}, {"state", false}});
    QVERIFY(host.table->isColumnShown(0) && host.table->isColumnShown(1));
    host.table->setColumnChoices({{"gone", false}, {"key", false}});
    QCOMPARE(host.table->columnChoices(), (QHash<QString, bool>{{"key", false}}));
    QCOMPARE(heard.size(), 2); // given back, not told again
  }

  void columnWidthsGivenBack() {
    Host host(1);
    host.table->setColumnWidths({{"key", 200.0}, {"gone", 90.0}, {"state", 100.0}});
    // the filling column stays filling; an unknown key is no column
    QCOMPARE(host.table->columnWidths(), (QHash<QString, qreal>{{"key", 200.0}}));
    QCOMPARE(host.table->columnBoxes(400)[1], qMakePair(200.0, 200.0));
  }
};

QTEST_MAIN(MorvelTableTest)
#include "morvel_table_test.moc"

// Under a right-to-left language the kit's own painting mirrors: what stands first in a control (a
// label's text, a badge's pill, a select's words before its chevron, a sidebar row's icon before its
// name and count, a button's icon before its label, the first segment, a table's first column with
// its sort arrow) stands on the right, and the arrow keys go the way the control stands. Each
// piece is painted left to right and right to left; the blocks of ink of the second, found on
// screen, are those of the first mirrored. The words themselves are not mirrored, only their place.

#include "kit/morvel_badge.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_table.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_two_line_cell.h"
#include "seen_colour.h"

#include <QTest>

#include <functional>

using namespace norvale;

using MakePiece = std::function<QWidget *()>;
Q_DECLARE_METATYPE(MakePiece)

namespace {

struct Block {
  int from;
  int to;
  bool operator==(const Block &other) const = default;
};

// The runs of columns that hold ink (pixels unlike the page), gaps under 6 px joined, so that a
// text's words make one block and separate things separate blocks. The outermost 3 columns are
// left out: an outline there is the same either way.
QList<Block> inkBlocks(const QImage &image, const QColor &page) {
  QList<Block> blocks;
  int gap = 1000;
  for (int x = 3; x < image.width() - 3; ++x) {
    bool ink = false;
    for (int y = 3; y < image.height() - 3 && !ink; ++y)
      ink = test::colourDifference(image.pixelColor(x, y), page) > test::kVisibleDifference * 4;
    if (ink) {
      if (gap < 6 && !blocks.isEmpty())
        blocks.last().to = x;
      else
        blocks.append({x, x});
      gap = 0;
    } else {
      ++gap;
    }
  }
  return blocks;
}

QImage painted(QWidget *piece, Qt::LayoutDirection direction) {
  piece->setLayoutDirection(direction);
  return piece->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString describe(const QList<Block> &blocks) {
  QStringList parts;
  for (const Block &b : blocks)
    parts << QStringLiteral("%1–%2").arg(b.from).arg(b.to);
  return parts.join(QStringLiteral(", "));
}

} // namespace

class MorvelDirectionTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light); }

  void paintingMirrorsRightToLeft_data() {
    QTest::addColumn<MakePiece>("make");
    QTest::addColumn<int>("blocks");
    QTest::newRow("label") << MakePiece([] {
      auto *label = new MorvelLabel(QStringLiteral("Waiting for tenant"));
      label->setWrap(false);
      return label;
    }) << 1;
    QTest::newRow("wrapped label") << MakePiece([] { return new MorvelLabel(QStringLiteral("Resolved")); })
                                   << 1;
    QTest::newRow("badge") << MakePiece([] {
      return new MorvelBadge(QStringLiteral("Tenant"), MorvelTone::accent);
    }) << 1;
    QTest::newRow("select") << MakePiece([] {
      return new MorvelSelect<int>(
          {{1, QStringLiteral("Field")}}, 1, [](const int &) {}, QString(), 240);
    }) << 2;
    QTest::newRow("sidebar row") << MakePiece([] {
      auto *sidebar = new MorvelSidebar;
      sidebar->setItems(
          {{QStringLiteral("inbox"), QStringLiteral("Inbox"), MorvelIcons::inbox, QStringLiteral("12")}});
      return sidebar;
    }) << 3;
    QTest::newRow("two-line cell") << MakePiece([] {
      auto *cell = new MorvelTwoLineCell;
      cell->setLines(QStringLiteral("Link down"), QStringLiteral("open 5 min"));
      return cell;
    }) << 1;
    QTest::newRow("button with icon") << MakePiece([] {
      auto *button = new MorvelButton(QStringLiteral("Route"), MorvelButtonKind::plain, [] {});
      button->setIcon(MorvelIcons::route);
      return button;
    }) << 2;
    // the header's words and sort arrow, and each row's cells, in column order from the right
    QTest::newRow("table") << MakePiece([] {
      using Row = QString;
      const auto text = [](const Row &row, QWidget *reuse) -> QWidget * {
        auto *label = morvelReuse<MorvelLabel>(reuse);
        label->setWrap(false);
        label->setText(row);
        return label;
      };
      auto *table = new MorvelTable<Row>({{QStringLiteral("id"), QStringLiteral("Ticket"), text,
                                           [](const Row &row) { return QVariant(row); }, 110},
                                          {QStringLiteral("state"),
                                           QStringLiteral("State"),
                                           [](const Row &, QWidget *reuse) -> QWidget * {
                                             auto *badge = morvelReuse<MorvelBadge>(
                                                 reuse, QStringLiteral("Open"), MorvelTone::accent);
                                             return badge;
                                           },
                                           {},
                                           120}},
                                         [](const Row &row) { return row; });
      table->setRows({QStringLiteral("T1042")});
      table->sortBy(0);
      table->setFixedHeight(26 + 1 + 40);
      return table;
    }) << 2;
    QTest::newRow("segmented") << MakePiece([] {
      return new MorvelSegmented<int>({{1, QStringLiteral("Internal")}, {2, QStringLiteral("To tenant")}}, 1,
                                      [](const int &) {});
    }) << 0;
  }

  // The segmented control's arrows go the way its segments stand: under right to left the first
  // segment is on the right, so Left moves on to the next one.
  void segmentedArrowsFollowTheDirection_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("left to right, Right") << Qt::LeftToRight << int(Qt::Key_Right) << 1 << 2;
    QTest::newRow("left to right, Left") << Qt::LeftToRight << int(Qt::Key_Left) << 1 << 0;
    QTest::newRow("right to left, Left") << Qt::RightToLeft << int(Qt::Key_Left) << 1 << 2;
    QTest::newRow("right to left, Right") << Qt::RightToLeft << int(Qt::Key_Right) << 1 << 0;
    QTest::newRow("right to left, Left at the last") << Qt::RightToLeft << int(Qt::Key_Left) << 2 << 2;
    QTest::newRow("right to left, Home") << Qt::RightToLeft << int(Qt::Key_Home) << 2 << 0;
  }
  void segmentedArrowsFollowTheDirection() {
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    int chosen = from;
    MorvelSegmented<int> segmented(
        {{0, QStringLiteral("Open")}, {1, QStringLiteral("Waiting")}, {2, QStringLiteral("All")}}, from,
        [&chosen](const int &value) { chosen = value; });
    segmented.setLayoutDirection(direction);
    QTest::keyClick(&segmented, Qt::Key(key));
    QCOMPARE(chosen, to);
  }

  // Under right to left the table's first column stands on the right, in the header and in the
  // rows alike, and a dragged edge follows the pointer the other way.
  void tableColumnsStandFromTheRight() {
    const auto text = [](const QString &row, QWidget *reuse) -> QWidget * {
      auto *label = morvelReuse<MorvelLabel>(reuse);
      label->setText(row);
      return label;
    };
    MorvelTable<QString> table({{QStringLiteral("a"), QStringLiteral("A"), text, {}, 100},
                                {QStringLiteral("b"), QStringLiteral("B"), text, {}, std::nullopt, 1}},
                               [](const QString &row) { return row; });
    table.setRows({QStringLiteral("K1")});
    table.setLayoutDirection(Qt::RightToLeft);
    table.resize(400, 120);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto *a = table.findChild<QWidget *>(QStringLiteral("col-a"));
    auto *b = table.findChild<QWidget *>(QStringLiteral("col-b"));
    QCOMPARE(a->geometry().right() + 1, table.width());
    QCOMPARE(a->width(), 100);
    QCOMPARE(b->x(), 0);
    QWidget *cellA = table.rowWidget(0)->cells()[0];
    QCOMPARE(cellA->geometry().right() + 1, table.rowWidget(0)->width() - 8);
    // the edge between a and b is a's left side: dragging it left widens a
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(1, 10));
    QTest::mouseMove(a, QPoint(-29, 10));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(-29, 10));
    QCOMPARE(a->width(), 130);
    QCOMPARE(a->geometry().right() + 1, table.width());
  }

  void paintingMirrorsRightToLeft() {
    QFETCH(MakePiece, make);
    QFETCH(int, blocks);
    test::ColourPage page(MorvelTheme::of(nullptr).content);
    QWidget *piece = make();
    piece->setParent(&page);
    const QSize size(std::max(300, piece->sizeHint().width() + 120),
                     std::max(piece->sizeHint().height(), 24));
    page.resize(size);
    piece->setGeometry(QRect(QPoint(), size));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    const QImage ltr = painted(piece, Qt::LeftToRight);
    const QImage rtl = painted(piece, Qt::RightToLeft);
    // The ink against what is behind the piece's start (the page, or the piece's own fill).
    const QColor ground = ltr.pixelColor(ltr.width() / 2, 2);
    const QList<Block> left = inkBlocks(ltr, ground);
    const QList<Block> right = inkBlocks(rtl, ground);
    if (blocks > 0)
      QCOMPARE(left.size(), blocks);
    QVERIFY2(!left.isEmpty(), "nothing painted");
    QList<Block> mirrored;
    for (auto it = left.crbegin(); it != left.crend(); ++it)
      mirrored.append({ltr.width() - 1 - it->to, ltr.width() - 1 - it->from});
    QCOMPARE(right.size(), mirrored.size());
    for (qsizetype i = 0; i < right.size(); ++i) {
      // A text's ink is not its mirror image, but it covers the same span, give or take a pixel.
      QVERIFY2(
          std::abs(right[i].from - mirrored[i].from) <= 2 && std::abs(right[i].to - mirrored[i].to) <= 2,
          qPrintable(
              QStringLiteral("left to right %1; right to left %2").arg(describe(left), describe(right))));
    }
    // And the mirror is not the same picture: what stood on the left stands on the right.
    QVERIFY(left != right);
  }
};

QTEST_MAIN(MorvelDirectionTest)
#include "morvel_direction_test.moc"

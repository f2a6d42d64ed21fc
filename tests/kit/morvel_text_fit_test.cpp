// A message longer than its place must never lose its end without a trace: the pieces that hold
// messages and headings wrap and grow in height, and the one-line places cut with "…" while
// keeping the whole text for screen readers and the tool tip. Each piece gets a 300-character text
// at a narrow width, laid out by real layouts as a screen would.

#include "kit/morvel_accessible.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_centered_column.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_select.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_table.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_two_line_cell.h"
#include "label_lines.h"
#include "seen_colour.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>

using namespace norvale;

using MakePiece = std::function<QWidget *(const QString &)>;
Q_DECLARE_METATYPE(MakePiece)

namespace {

// 300 characters of words, markup-like on purpose, ending in a word that must be seen.
QString longText() {
  QString text = QStringLiteral("<b>Someone</b> else changed this ticket while you were working.");
  while (text.size() < 293)
    text += QStringLiteral(" again");
  text.truncate(293);
  return text + QStringLiteral(" ENDING");
}

// The label inside `piece` that holds `text`.
MorvelLabel *labelHolding(QWidget *piece, const QString &text) {
  if (auto *self = qobject_cast<MorvelLabel *>(piece); self && self->text() == text)
    return self;
  for (auto *label : piece->findChildren<MorvelLabel *>()) {
    if (label->text() == text)
      return label;
  }
  return nullptr;
}

// What the tool tip shows after the pointer rests on `widget` at `pos`, as plain text; empty when
// no tip shows.
QString toolTipAt(QWidget *widget, QPoint pos) {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
  help.ignore();
  QApplication::sendEvent(widget, &help);
  if (!help.isAccepted() || !QToolTip::isVisible())
    return {};
  return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText().replace(QChar::LineSeparator, u'\n');
}

// The first and last columns of `widget` painted on its page that hold ink, or {-1, -1}.
QPair<int, int> inkColumns(QWidget *widget) {
  const QImage image = widget->grab().toImage();
  const QColor page = MorvelTheme::of(widget).content;
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (test::colourDifference(image.pixelColor(x, y), page) > 4 * test::kVisibleDifference) {
        first = first < 0 ? x : first;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

} // namespace

class MorvelTextFitTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { morvelInstallAccessibility(); }

  void wrappingPiecesShowEveryLine_data() {
    QTest::addColumn<MakePiece>("make");
    QTest::addColumn<int>("width");
    using Make = MakePiece;
    QTest::newRow("banner") << Make([](const QString &t) { return new MorvelBanner(t, MorvelTone::warning); })
                            << 220;
    QTest::newRow("empty state") << Make([](const QString &t) { return new MorvelEmpty(t, true); }) << 220;
    QTest::newRow("heading") << Make([](const QString &t) {
      return new MorvelLabel(t, [](const QWidget *w) { return MorvelText::headline(w); });
    }) << 220;
    QTest::newRow("body label") << Make([](const QString &t) { return new MorvelLabel(t); }) << 220;
    QTest::newRow("sheet title") << Make([](const QString &t) {
      return new MorvelSheet(t, QString(), new QWidget, {}, 240);
    }) << 240;
    QTest::newRow("sheet subtitle") << Make([](const QString &t) {
      return new MorvelSheet(QStringLiteral("Route ticket T1"), t, new QWidget, {}, 240);
    }) << 240;
    QTest::newRow("form row label and hint") << Make([](const QString &t) {
      auto *box = new QWidget;
      auto *column = new QVBoxLayout(box);
      column->addWidget(new MorvelFormRow(t, new QWidget, QString(), 90));
      column->addWidget(new MorvelFormRow(QStringLiteral("Note"), new QWidget, t, 90));
      return box;
    }) << 260;
    // The full-window screens (damaged copy, unreachable, no role) centre a column of 440.
    QTest::newRow("centred column") << Make([](const QString &t) {
      auto *column = new MorvelCenteredColumn(440, 12);
      column->column()->addWidget(new MorvelLabel(
          t, [](const QWidget *w) { return MorvelText::headline(w); }, column));
      column->column()->addWidget(new MorvelBanner(t, MorvelTone::danger, column));
      return column;
    }) << 700;
  }
  void wrappingPiecesShowEveryLine() {
    QFETCH(MakePiece, make);
    QFETCH(int, width);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *piece = make(longText());
    column->addWidget(piece);
    column->addStretch(1);
    window.resize(width, 1400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto labels =
        piece->findChildren<MorvelLabel *>() + QList<MorvelLabel *>{labelHolding(piece, longText())};
    int checked = 0;
    for (MorvelLabel *label : labels) {
      if (!label || label->text() != longText())
        continue;
      ++checked;
      QVERIFY(label->wraps());
      const int lines = test::linesNeeded(label);
      QVERIFY2(lines >= 3, qPrintable(QString::number(lines))); // narrow enough to matter
      const int needed = int(lines * label->textStyle().lineHeightPx());
      QVERIFY2(label->height() >= needed,
               qPrintable(QStringLiteral("%1 of %2 lines").arg(label->height()).arg(needed)));
      // ...and nothing around it cuts it: the label lies inside the window and inside each parent.
      for (QWidget *w = label; w != &window; w = w->parentWidget()) {
        const QRect inParent(w->mapTo(w->parentWidget(), QPoint()), w->size());
        QVERIFY2(
            w->parentWidget()->rect().contains(inParent),
            qPrintable(QStringLiteral("%1 cut by %2")
                           .arg(w->metaObject()->className(), w->parentWidget()->metaObject()->className())));
      }
    }
    QVERIFY(checked > 0);
  }

  // A label in a one-line place cuts with "…", reads whole, and shows whole in its tool tip, as
  // plain text, however narrow the place; uncut, it shows no tip.
  void oneLineLabelCutsAndKeepsTheWhole() {
    QWidget window;
    auto *label = new MorvelLabel(longText(), &window);
    label->setWrap(false);
    label->setGeometry(0, 0, 160, 20);
    window.resize(200, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QVERIFY(label->shownText().size() < 40);
    QCOMPARE(morvelAccessibleName(label), longText());
    QCOMPARE(toolTipAt(label, QPoint(10, 10)), longText());
    // too narrow for a letter: still "…", never an empty place that looks like no text at all
    label->setGeometry(0, 0, 4, 20);
    QCOMPARE(label->shownText(), QString(QChar(0x2026)));
    QCOMPARE(toolTipAt(label, QPoint(1, 10)), longText());
    label->setGeometry(0, 0, 160, 20);
    label->setText(QStringLiteral("Open"));
    QCOMPARE(label->shownText(), QStringLiteral("Open"));
    QCOMPARE(toolTipAt(label, QPoint(10, 10)), QString());
  }

  // A one-line label paints the text it holds now, cut to the width it has now, where its alignment
  // puts it: what it shaped for an earlier text, width or alignment never shows.
  void oneLineLabelPaintsWhatItHoldsNow() {
    test::ColourPage page(MorvelTheme::of(nullptr).content);
    page.resize(320, 40);
    auto *label = new MorvelLabel(QStringLiteral("Open"), &page);
    label->setWrap(false);
    label->setGeometry(0, 0, 300, 24);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto [openFrom, openTo] = inkColumns(label);
    QVERIFY(openFrom >= 0 && openFrom < 4);
    QVERIFY(openTo < 60);

    label->setText(longText());
    QCOMPARE(label->sizeHint().width() > 300, true);
    QVERIFY(inkColumns(label).second > 250);
    QVERIFY(inkColumns(label).second < 300);
    label->setGeometry(0, 0, 120, 24);
    QVERIFY(inkColumns(label).second > 90);
    QVERIFY(inkColumns(label).second < 120);

    label->setText(QStringLiteral("Open"));
    QCOMPARE(inkColumns(label), qMakePair(openFrom, openTo));
    label->setGeometry(0, 0, 300, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto [rightFrom, rightTo] = inkColumns(label);
    QVERIFY(rightTo > 295);
    QVERIFY(std::abs((rightTo - rightFrom) - (openTo - openFrom)) <= 1);
  }

  // A form's label wraps between words, never inside one: a box too narrow for its longest word
  // (a German compound) grows to hold it, and rows given labelWidthFor() line up.
  void aFormLabelNeverBreaksAWord() {
    QWidget window;
    const QString longWord = QStringLiteral("Benutzername");
    auto *row = new MorvelFormRow(longWord, new QLineEdit, {}, 30, &window);
    const QStringList labels{longWord, QStringLiteral("Code")};
    const int shared = MorvelFormRow::labelWidthFor(labels, 30, &window);
    auto *other = new MorvelFormRow(QStringLiteral("Code"), new QLineEdit, {}, shared, &window);
    other->move(0, 60);
    window.resize(400, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QFontMetricsF metrics(row->labelWidget()->textStyle().font);
    QVERIFY(row->labelWidget()->width() >= metrics.horizontalAdvance(longWord));
    QCOMPARE(test::linesNeeded(row->labelWidget()), 1);
    QCOMPARE(other->labelWidget()->width(), row->labelWidget()->width());
  }

  // Badges and selects cut their label the same way.
  void badgeAndSelectCutAndKeepTheWhole() {
    QWidget window;
    auto *badge = new MorvelBadge(longText(), MorvelTone::accent, &window);
    badge->setGeometry(0, 0, 80, 20);
    auto *select = new MorvelSelect<int>(
        {{1, longText()}}, 1, [](const int &) {}, QStringLiteral("Choose"), 170, &window);
    select->move(0, 30);
    window.resize(200, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(badge->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(morvelAccessibleName(badge), longText());
    QCOMPARE(toolTipAt(badge, QPoint(5, 5)), longText());
    QVERIFY(select->paintedText().endsWith(QChar(0x2026)));
    QCOMPARE(toolTipAt(select, QPoint(5, 5)), longText());
    // whole, they show no tip
    badge->setLabel(QStringLiteral("Open"));
    badge->resize(badge->sizeHint());
    QCOMPARE(badge->shownText(), QStringLiteral("Open"));
    QCOMPARE(toolTipAt(badge, QPoint(5, 5)), QString());
  }

  // Table cells let the mouse through to their row; the row still shows a cut cell whole.
  void tableCellShowsItsWholeTextFromTheRow() {
    MorvelTable<QString> table({MorvelColumn<QString>{"subject", "Subject",
                                                      [](const QString &row, QWidget *reuse) {
                                                        auto *cell = morvelReuse<MorvelTwoLineCell>(reuse);
                                                        cell->setLines(row, QStringLiteral("Zürich"));
                                                        return cell;
                                                      }},
                                MorvelColumn<QString>{"state",
                                                      "State",
                                                      [](const QString &, QWidget *reuse) {
                                                        auto *badge = morvelReuse<MorvelBadge>(reuse);
                                                        badge->setLabel(QStringLiteral("Waiting for tenant"));
                                                        return badge;
                                                      },
                                                      {},
                                                      40.0}},
                               [](const QString &row) { return row.left(8); });
    table.setRows({longText()});
    table.resize(300, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    MorvelTableRow *row = table.rowWidget(0);
    QVERIFY(row);
    const QRect subject = row->cells()[0]->geometry();
    QCOMPARE(toolTipAt(row, subject.center()), longText() + QStringLiteral("\nZürich"));
    const QRect state = row->cells()[1]->geometry();
    QCOMPARE(toolTipAt(row, state.center()), QStringLiteral("Waiting for tenant"));
  }
};

QTEST_MAIN(MorvelTextFitTest)
#include "morvel_text_fit_test.moc"

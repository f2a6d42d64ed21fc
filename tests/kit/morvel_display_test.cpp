/*
 * Checks what the kit's display widgets show and how the sidebar answers mouse and keyboard. The
 * colour tests put a widget on a page of a known background, wait until the window is exposed and
 * sample rendered pixels; other tests read accessors, palettes and geometry or send events. Two
 * process-wide objects are shared by the tests: the timing settings, changed once before the first
 * test, and the theme, whose brightness override has to be set before colours are compared and is
 * dropped after each test.
 */
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_spinner.h"
#include "kit/morvel_table.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"
#include "seen_colour.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>

using namespace norvale;

class MorvelDisplayTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { MorvelTiming::current().animations = false; }
  // Qt Test calls this after each data row too, and also when a failed check has returned early,
  // so a forced brightness cannot leak into the next test.
  void cleanup() { MorvelTheme::instance().setBrightnessOverride(std::nullopt); }

  void dangerBannerInBothAppearances_data() {
    // The brightness travels as an int, which needs no metatype of its own, and is cast back after
    // QFETCH.
    QTest::addColumn<int>("brightness");
    QTest::newRow("light") << int(MorvelBrightness::light);
    QTest::newRow("dark") << int(MorvelBrightness::dark);
  }
  // What a person sees of a danger banner on any page it sits on: a box tinted towards the danger
  // colour with an edge of its own, and text that stays legible on the tint.
  void dangerBannerInBothAppearances() {
    QFETCH(int, brightness);
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness(brightness));
    const MorvelPalette &palette = MorvelPalette::forBrightness(MorvelBrightness(brightness));
    const QColor danger = palette.danger;
    // The same banner has to work on three backgrounds, since a tint that stands out on one may
    // vanish on another.
    for (const QColor &ground : {palette.window, palette.content, palette.surface}) {
      // The page owns the banner and lives on the stack, so both go at the end of each round.
      test::ColourPage page(ground);
      auto *banner =
          new MorvelBanner("Cannot reach the server (connection refused).", MorvelTone::danger, &page);
      page.resize(420, 80);
      // Leaves 10 pixels of bare page on each side of the banner: 420 - 400 wide and 80 - 60 high.
      banner->setGeometry(10, 10, 400, 60);
      page.show();
      QVERIFY(QTest::qWaitForWindowExposed(&page));
      // Samples (4, 30), near the left side at half height, to meet the fill rather than the edge
      // line or the text.
      const QColor fill = test::renderedAt(banner, {4, banner->height() / 2});
      // The middle of the top row, (200, 0), lies on the edge line and well away from the corners.
      const QColor edge = test::renderedAt(banner, {banner->width() / 2, 0});
      const QString seen =
          QStringLiteral("page %1, fill %2, edge %3").arg(ground.name(), fill.name(), edge.name());
      QVERIFY2(test::colourDifference(fill, ground) >= test::kVisibleDifference, qPrintable(seen));
      // Being different from the page is not enough: the fill must also lie closer to the danger
      // colour than the page does, so a plain grey box would fail.
      QVERIFY2(test::colourDifference(fill, danger) < test::colourDifference(ground, danger),
               qPrintable(seen));
      QVERIFY2(test::colourDifference(edge, fill) >= test::kVisibleDifference, qPrintable(seen));
      // Contrast is measured against the sampled fill, not the page, because the fill is what lies
      // behind the text. The textColor() check after the loop ties this to the colour the banner
      // really uses.
      QVERIFY2(test::contrastRatio(danger, fill) >= test::kLegibleContrast, qPrintable(seen));
    }
    MorvelBanner banner("Cannot reach the server (connection refused).", MorvelTone::danger);
    QCOMPARE(banner.textColor(), danger);
    auto *label = banner.findChild<MorvelLabel *>();
    QCOMPARE(label->textStyle().color, danger);
    QVERIFY(label->wraps());
    // a long message wraps instead of being cut
    banner.resize(200, 10);
    QVERIFY(banner.heightForWidth(200) > banner.heightForWidth(1000));
  }

  // Every tone, neutral included, in both appearances: the badge shows as a pill tinted towards its
  // tone on the pages that hold badges, and its text stays legible on it.
  void badgeTones_data() {
    QTest::addColumn<int>("tone");
    // Counts from 0 up to danger, so danger has to stay the last tone and the values have to stay
    // without gaps for each tone to get a row.
    for (int t = 0; t <= int(MorvelTone::danger); ++t)
      QTest::newRow(qPrintable(QString::number(t))) << t;
  }
  void badgeTones() {
    QFETCH(int, tone);
    for (MorvelBrightness b : {MorvelBrightness::light, MorvelBrightness::dark}) {
      MorvelTheme::instance().setBrightnessOverride(b);
      const MorvelPalette &palette = MorvelPalette::forBrightness(b);
      const QColor full = morvelToneColor(palette, MorvelTone(tone));
      for (const QColor &ground : {palette.content, palette.surface}) {
        test::ColourPage page(ground);
        auto *badge = new MorvelBadge("Open", MorvelTone(tone), &page);
        // The badge takes its own preferred size, and the page is 8 pixels larger both ways, which
        // leaves a 4 pixel margin around it.
        badge->resize(badge->sizeHint());
        page.resize(badge->size() + QSize(8, 8));
        badge->move(4, 4);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(badge->textColor(), full);
        // Half height is where the rounded end of the pill reaches furthest left, so x = 2 is
        // already inside the fill there.
        const QColor fill = test::renderedAt(badge, {2, badge->height() / 2});
        // The text is judged as it appears over the fill, which differs from the plain tone colour
        // if that colour is partly transparent.
        const QColor text = test::seenOver(full, fill);
        const QString seen = QStringLiteral("page %1, fill %2").arg(ground.name(), fill.name());
        QVERIFY2(test::colourDifference(fill, ground) >= test::kVisibleDifference, qPrintable(seen));
        QVERIFY2(test::colourDifference(fill, text) < test::colourDifference(ground, text), qPrintable(seen));
        QVERIFY2(test::contrastRatio(text, fill) >= test::kLegibleContrast, qPrintable(seen));
      }
    }
  }

  void emptyShowsSpinnerOnlyWhenBusy() {
    MorvelEmpty idle("No tickets here");
    idle.resize(300, 200);
    idle.show();
    // isVisible() is false for any child of a window that is not shown, so without showing it
    // first the idle check would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowExposed(&idle));
    // The spinner exists in the idle state as well and is merely hidden, which is why it can be
    // called without a null check.
    QVERIFY(!idle.spinner()->isVisible());
    QCOMPARE(idle.message(), QString("No tickets here"));
    MorvelEmpty busy("Loading tickets…", true);
    busy.resize(300, 200);
    busy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&busy));
    QVERIFY(busy.spinner()->isVisible());
    QCOMPARE(busy.spinner()->radius(), 10.0);
    auto *label = busy.findChild<MorvelLabel *>();
    // QRect::bottom() is the last row inside the rectangle, hence the extra - 1. A spinner with
    // its bottom at 99 and a label at y = 108 give 108 - 99 - 1 = 8 free rows.
    QCOMPARE(label->y() - busy.spinner()->geometry().bottom() - 1, 8);
    // the whole column is centred
    const int top = busy.spinner()->y();
    const int bottom = busy.height() - label->geometry().bottom() - 1;
    // An odd number of spare pixels cannot be halved evenly, so a difference of one is allowed.
    QVERIFY(qAbs(top - bottom) <= 1);
  }

  void iconFontShipsEveryKitGlyph() {
    QVERIFY(!morvelIconFamily().isEmpty());
    // QFontInfo reports the font that was really matched, so a silent fallback to another family
    // shows up here.
    QCOMPARE(QFontInfo(morvelIconFont(16)).family(), morvelIconFamily());
    // A raw font answers for its own glyphs alone, whereas normal text drawing could borrow a
    // missing one from another font.
    const QRawFont raw = QRawFont::fromFont(morvelIconFont(16));
    // The list is kept by hand: a new glyph is checked only once it is added here.
    for (MorvelGlyph g :
         {MorvelIcons::check, MorvelIcons::chevronUp, MorvelIcons::chevronDown, MorvelIcons::search,
          MorvelIcons::clearCircle, MorvelIcons::inbox, MorvelIcons::groups, MorvelIcons::route,
          MorvelIcons::note, MorvelIcons::update, MorvelIcons::warning, MorvelIcons::person})
      QVERIFY2(raw.supportsCharacter(QChar(g.code)), qPrintable(QString::number(g.code, 16)));
  }

  void iconPaintsInItsColour() {
    MorvelIcon icon(MorvelIcons::checkCircle, 24, QColor(Qt::red));
    icon.resize(icon.sizeHint());
    QCOMPARE(icon.size(), QSize(24, 24));
    const QImage image = icon.grab().toImage();
    int red = 0;
    // Only pixels of exactly pure red count, so blended pixels along the outline are left out.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        red += image.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(red > 50); // a filled circle, not an empty box
  }

  void sidebarRows() {
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light);
    const MorvelPalette &p = MorvelPalette::light();
    MorvelSidebar sidebar;
    QList<QString> told;
    // The callback just records the id and does not call setSelected(), which lets the test see
    // that a click alone leaves the selection where it was.
    sidebar.setOnSelect([&](const QString &id) { told << id; });
    sidebar.setItems({{"inbox", "Inbox", MorvelIcons::inbox, QString("24")},
                      {"groups", "Groups", MorvelIcons::groups, std::nullopt}});
    sidebar.setSelected("inbox");
    sidebar.resize(200, 300);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    MorvelSidebarRow *inbox = sidebar.row("inbox");
    MorvelSidebarRow *groups = sidebar.row("groups");
    QCOMPARE(inbox->backgroundColor(), p.accent);
    QCOMPARE(inbox->labelColor(), QColor(Qt::white));
    QCOMPARE(inbox->badgeColor(), QColor(Qt::white));
    // An unselected row paints no background of its own; the sidebar shows through.
    QCOMPARE(groups->backgroundColor().alpha(), 0);
    QCOMPARE(groups->iconColor(), p.accent);
    QCOMPARE(groups->labelColor(), p.text);
    QVERIFY(!groups->item().badge);
    QCOMPARE(groups->cursor().shape(), Qt::PointingHandCursor);
    // The hover event is built by hand, coming from (-1, -1) outside the row, so the result does
    // not depend on where the real pointer is.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(groups, &enter);
    QCOMPARE(groups->backgroundColor(), p.hover);
    QTest::mouseClick(groups, Qt::LeftButton);
    QCOMPARE(told, QList<QString>{"groups"});
    QVERIFY(inbox->isSelected()); // the caller decides
    // new counts keep the row widgets
    sidebar.setItems({{"inbox", "Inbox", MorvelIcons::inbox, QString("25")},
                      {"groups", "Groups", MorvelIcons::groups, std::nullopt}});
    // Compares pointers: rows with known ids must be updated in place, so that callers holding a
    // row keep a valid one.
    QCOMPARE(sidebar.row("inbox"), inbox);
    QCOMPARE(*inbox->item().badge, QString("25"));
  }

  // One Tab stop; the arrows move a ringed cursor without choosing, Return or Space choose.
  void sidebarFromTheKeyboard() {
    QWidget window;
    // Gives Tab a place to come from and, as the only other stop in the window, a place to go to.
    auto *before = new QLineEdit(&window);
    auto *sidebar = new MorvelSidebar(&window);
    sidebar->setGeometry(0, 30, 200, 200);
    QList<QString> told;
    // Here the caller does move the selection, as an application would.
    sidebar->setOnSelect([&](const QString &id) {
      told << id;
      sidebar->setSelected(id);
    });
    sidebar->setItems({{"inbox", "Inbox", MorvelIcons::inbox, QString("24")},
                       {"groups", "Groups", MorvelIcons::groups, std::nullopt},
                       {"mine", "Mine", MorvelIcons::person, std::nullopt}});
    sidebar->setSelected("groups");
    window.show();
    // Keyboard focus needs an active window; an exposed one is not enough.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sidebar);
    QVERIFY(sidebar->row("groups")->showsFocusRing()); // starts on the selected row
    QTest::keyClick(sidebar, Qt::Key_Down);
    QTest::keyClick(sidebar, Qt::Key_Down); // stops at the last row
    QVERIFY(told.isEmpty());
    QVERIFY(sidebar->row("mine")->showsFocusRing());
    QVERIFY(!sidebar->row("groups")->showsFocusRing());
    QTest::keyClick(sidebar, Qt::Key_Return);
    QCOMPARE(told, QList<QString>{"mine"});
    // Home moves the cursor to the first row without telling anyone; the Space after it is what
    // reports "inbox".
    QTest::keyClick(sidebar, Qt::Key_Home);
    QTest::keyClick(sidebar, Qt::Key_Space);
    QCOMPARE(told, QList<QString>({"mine", "inbox"}));
    // Already on the first row, so the cursor stays and does not wrap to the last one.
    QTest::keyClick(sidebar, Qt::Key_Up);
    QCOMPARE(sidebar->keyboardCursor(), QString("inbox"));
    QTest::keyClick(sidebar, Qt::Key_Tab); // passes on
    QCOMPARE(QApplication::focusWidget(), before);
    QVERIFY(!sidebar->row("inbox")->showsFocusRing());
  }

  // Scroll bars take the colour of what they lie on: the sidebar's in the sidebar, the window's
  // in a sheet, the content's in a table.
  void scrollBarsSitOnTheirBackground() {
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::dark);
    const MorvelPalette &p = MorvelPalette::dark();
    MorvelSidebar sidebar;
    MorvelSheet sheet("Route T1", QString(), new QWidget, {});
    MorvelTable<int> table({}, [](const int &v) { return QString::number(v); });
    const QList<QPair<QWidget *, QColor>> cases{
        {&sidebar, p.sidebar}, {&sheet, p.window}, {&table, p.content}};
    for (const auto &[owner, ground] : cases) {
      auto *area = owner->findChild<QAbstractScrollArea *>();
      QVERIFY(area);
      QCOMPARE(area->verticalScrollBar()->palette().color(QPalette::Window), ground);
      // The handle is the pressed colour blended onto the same ground, so it follows the
      // background as well.
      QCOMPARE(area->verticalScrollBar()->palette().color(QPalette::Button), morvelBlend(ground, p.pressed));
    }
    // Switches the appearance while the widgets are alive: the scroll bar palette has to follow
    // without the sidebar being rebuilt.
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light);
    QCOMPARE(
        sidebar.findChild<QAbstractScrollArea *>()->verticalScrollBar()->palette().color(QPalette::Window),
        MorvelPalette::light().sidebar);
  }

  // Handing the sidebar the header or footer it already shows (a refresh) keeps that widget.
  void sidebarKeepsTheSameHeaderAndFooter() {
    MorvelSidebar sidebar;
    // A QPointer turns null when its widget is deleted, which is how the checks below notice a
    // deletion.
    QPointer<QWidget> header = new QWidget;
    QPointer<QWidget> footer = new QWidget;
    sidebar.setHeader(header);
    sidebar.setFooter(footer);
    sidebar.setHeader(header);
    sidebar.setFooter(footer);
    // deleteLater() takes effect only when its event is delivered, and no event loop runs here.
    // Delivering it by hand exposes a header that was wrongly scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(header && footer);
    QCOMPARE(sidebar.header(), header.data());
    QCOMPARE(header->parentWidget(), &sidebar);
    QPointer<QWidget> next = new QWidget;
    sidebar.setHeader(next);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!header); // a different one replaces it
    QCOMPARE(sidebar.header(), next.data());
  }
};

QTEST_MAIN(MorvelDisplayTest)
#include "morvel_display_test.moc"

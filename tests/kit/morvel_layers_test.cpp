/*
 * Drives the kit's menus, sheets and drop-down selects as layers stacked over an app window.
 * Opening a menu or sheet puts its layer up at once and returns a task, which completes when the
 * layer closes. The tests therefore inspect the top layer right after opening, act on it with keys
 * or clicks, and then let the event loop run until the completion callback has fired. They share
 * the process-wide timing settings and the focus ring's keyboard mode, so a test that changes the
 * timing puts it back.
 */
#include "kit/morvel_app.h"
#include "kit/morvel_button.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_menu_layout.h"
#include "kit/morvel_select.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace norvale;

namespace {

// A shown app window of 800 by 600, made afresh for each test that needs one. The expected
// positions and sizes in the tests are worked out from these dimensions. The destructor deletes
// the app even when a failed check leaves the test early.
struct Window {
  Window() {
    app = new MorvelApp(new QWidget, "Norvale");
    app->resize(800, 600);
    app->show();
  }
  ~Window() { delete app; }
  MorvelApp *app;
};

// What a sheet's task delivered. An empty value alone is ambiguous, since it means both "still
// open" and "closed without a choice"; done tells the two apart.
template <typename T> struct Outcome {
  bool done = false;
  std::optional<T> value;
};

// Starts a sheet and records its outcome when the task completes.
template <typename T>
std::shared_ptr<Outcome<T>> openSheet(QWidget *context, std::function<QWidget *()> builder) {
  // Shared between the caller and the callback, so a completion that comes after the test function
  // has returned still writes to live memory.
  auto outcome = std::make_shared<Outcome<T>>();
  // The task runs up to its first wait inside this call, so the sheet is already the top layer
  // when openSheet returns. If context is deleted first, the callback is dropped and done stays
  // false.
  QCoro::connect(showMorvelSheet<T>(context, std::move(builder)), context, [outcome](std::optional<T> v) {
    outcome->done = true;
    outcome->value = v;
  });
  return outcome;
}

// Builds a sheet with one text field and one "Route" button that closes it with the int 7. Callers
// that need to press the button pass ok to get hold of it.
MorvelSheet *smallSheet(QPointer<MorvelButton> *ok = nullptr) {
  auto *field = new QLineEdit;
  auto *okButton = new MorvelButton("Route", MorvelButtonKind::primary);
  auto *sheet = new MorvelSheet("Route T1", "Line drops", field, {okButton});
  // The button has to exist before the sheet that takes it, so its handler is set afterwards. It
  // holds a QPointer, which makes a press after the sheet has gone do nothing.
  QPointer<MorvelSheet> s(sheet);
  okButton->setOnPressed([s] {
    if (s)
      morvelPop(s, 7);
  });
  if (ok)
    *ok = okButton;
  return sheet;
}

} // namespace

class MorvelLayersTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Without animations a layer closes with no fade, so tests can check the result of a click or
  // key directly.
  void initTestCase() { MorvelTiming::current().animations = false; }

  // Each row gives the window size, the panel size, the requested top left corner and the corner
  // expected after clamping. The panel keeps 4 points away from the window's edges.
  void menuPlacement_data() {
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QSizeF>("panel");
    QTest::addColumn<QPointF>("requested");
    QTest::addColumn<QPointF>("placed");
    QTest::newRow("fits") << QSizeF(800, 600) << QSizeF(200, 100) << QPointF(100, 50) << QPointF(100, 50);
    // The furthest x that still fits is 800 - 200 - 4 = 596, so 790 is pulled back to it.
    QTest::newRow("near the right edge")
        << QSizeF(800, 600) << QSizeF(200, 100) << QPointF(790, 50) << QPointF(596, 50);
    // The upper limit for y would be 600 - 700 - 4 = -104. The lower limit of 4 has to win over
    // it, so that the top of the menu stays reachable.
    QTest::newRow("taller than the window")
        << QSizeF(800, 600) << QSizeF(200, 700) << QPointF(10, 300) << QPointF(10, 4);
    // 600 - 100 - 4 = 496 is the lowest y at which the whole panel fits.
    QTest::newRow("near the bottom") << QSizeF(800, 600) << QSizeF(200, 100) << QPointF(10, 590)
                                     << QPointF(10, 496);
    QTest::newRow("off the top left")
        << QSizeF(800, 600) << QSizeF(200, 100) << QPointF(-20, -5) << QPointF(4, 4);
    // The same rule sideways: 150 - 200 - 4 is negative, so x becomes 4.
    QTest::newRow("wider than the window")
        << QSizeF(150, 600) << QSizeF(200, 100) << QPointF(50, 10) << QPointF(4, 10);
  }
  void menuPlacement() {
    QFETCH(QSizeF, window);
    QFETCH(QSizeF, panel);
    QFETCH(QPointF, requested);
    QFETCH(QPointF, placed);
    QCOMPARE(morvelMenuPlacement(window, panel, requested), placed);
  }

  void emptyMenuReturnsAtOnce() {
    Window w;
    auto task = showMorvelMenu(w.app, {}, QPointF(10, 10), 100);
    // Ready without the event loop having run: with no items there is nothing to wait for, and no
    // layer may be created even for a moment.
    QVERIFY(task.isReady());
    QVERIFY(w.app->layers().isEmpty());
    QVERIFY(!w.app->findChild<MorvelLayer *>());
  }

  void menuPlacedAndChoiceRunsAfterClosing() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    // Recorded inside the action itself. Checked afterwards, the layer would be gone in either
    // order and the test would prove nothing.
    bool layerGoneWhenChosen = false;
    int chosen = 0;
    QList<MorvelMenuItem> items{{"Route…", [] {}, MorvelIcons::route},
                                {"Close ticket",
                                 [&] {
                                   ++chosen;
                                   layerGoneWhenChosen = w.app->layers().isEmpty();
                                 },
                                 std::nullopt}};
    bool finished = false;
    QCoro::connect(showMorvelMenu(w.app, items, QPointF(790, 50), 200), w.app, [&] { finished = true; });
    MorvelLayer *layer = w.app->topLayer();
    QVERIFY(layer);
    QCOMPARE(layer->kind(), MorvelLayer::Kind::menu);
    QCOMPARE(layer->backdrop()->accessibleName(), QString("Close menu"));
    QCOMPARE(layer->backdropColor().alpha(), 0);
    QWidget *panel = layer->content();
    QCOMPARE(panel->width(), 200);
    // The requested x of 790 does not fit a panel 200 wide, so it ends at 596.
    QCOMPARE(panel->x(), 800 - 200 - 4);
    QCOMPARE(panel->y(), 50);
    // The object names count from 0, so this is the second item, "Close ticket".
    QTest::mouseClick(panel->findChild<QWidget *>("menu-item-1"), Qt::LeftButton);
    QCOMPARE(chosen, 1);
    QVERIFY(layerGoneWhenChosen);
    // The action has already run during the click, but the task's completion arrives through the
    // event loop and has to be waited for.
    QTRY_VERIFY(finished);
  }

  void menuClosesOnOutsideClick() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    int chosen = 0;
    bool finished = false;
    QCoro::connect(showMorvelMenu(w.app, {{"One", [&] { ++chosen; }, std::nullopt}}, QPointF(10, 10), 100),
                   w.app, [&] { finished = true; });
    // a press that reaches the layer itself, outside the panel, closes it as the backdrop does
    QTest::mouseClick(w.app->topLayer(), Qt::LeftButton, {}, QPoint(700, 500));
    QTRY_VERIFY(finished);
    // Dismissing the menu completes its task like a choice does, yet runs no action.
    QCOMPARE(chosen, 0);
    QVERIFY(w.app->layers().isEmpty());
  }

  void selectWithoutValue() {
    Window w;
    auto *select =
        new MorvelSelect<int>({{1, "Field"}, {2, "Billing"}}, std::nullopt, {}, "Choose", 170, w.app->home());
    QCOMPARE(select->currentIndex(), -1);
    QCOMPARE(select->shownText(), QString("Choose"));
    QCOMPARE(select->shownColor(), MorvelTheme::of(select).textTertiary);
    // With no value set, no option may carry the check mark.
    for (const MorvelMenuItem &item : select->menuItems())
      QVERIFY(!item.icon);
    select->setValue(3); // not an option: still the placeholder
    QCOMPARE(select->shownText(), QString("Choose"));
    select->setValue(2);
    QCOMPARE(select->shownText(), QString("Billing"));
    QCOMPARE(select->shownColor(), MorvelTheme::of(select).text);
    const auto items = select->menuItems();
    QVERIFY(!items[0].icon);
    QCOMPARE(items[1].icon, std::optional<MorvelGlyph>(MorvelIcons::check));
  }

  void choosingTheCurrentOptionAgainReports() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    QList<int> told;
    // Starts on 2, and the click below picks 2 again. The callback must still fire, because the
    // caller may want to act on a repeated choice.
    auto *select = new MorvelSelect<int>(
        {{1, "Field"}, {2, "Billing"}}, 2, [&](const int &v) { told << v; }, "Choose", 170, w.app->home());
    select->move(30, 40);
    select->show();
    QTest::mouseClick(select, Qt::LeftButton);
    MorvelLayer *layer = w.app->topLayer();
    QVERIFY(layer);
    // the menu opens under the box, 2 points down, at least as wide as the box
    QCOMPARE(layer->content()->pos(), QPoint(30, 40 + select->height() + 2));
    QCOMPARE(layer->content()->width(), 170);
    QTest::mouseClick(layer->content()->findChild<QWidget *>("menu-item-1"), Qt::LeftButton);
    QCOMPARE(told, QList<int>{2});
  }

  // The drop-down from the keyboard alone: Tab to it, open, move, pick or cancel; focus comes back
  // to the box every time and no menu stays open.
  void selectFromTheKeyboard_data() {
    QTest::addColumn<int>("value"); // 0: none
    // One character for each key press: space, \r for Return, v and ^ for Down and Up, < and > for
    // Home and End, \x1b for Escape, and b for the letter itself.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("told");
    QTest::newRow("space opens on the current one, return picks it") << 2 << " \r" << QList<int>{2};
    // The first Down only opens the menu with 1 lit; the second moves to 2, which Return picks.
    QTest::newRow("down opens, down moves") << 1 << "vv\r" << QList<int>{2};
    QTest::newRow("return opens, end") << 1 << "\r>\r" << QList<int>{3};
    QTest::newRow("home") << 3 << " <\r" << QList<int>{1};
    QTest::newRow("up stops at the top") << 1 << " ^^\r" << QList<int>{1};
    QTest::newRow("escape closes without a choice") << 1 << " v\x1b" << QList<int>{};
    QTest::newRow("nothing chosen: the first is lit") << 0 << " \r" << QList<int>{1};
    // From "Field" the first b lights "Billing" and the second goes on to "Backbone", option 3.
    QTest::newRow("a letter jumps to the next option with it") << 1 << " bb\r" << QList<int>{3};
    // From "Backbone", the last option, the search starts again at the top, passes "Field" and
    // finds "Billing".
    QTest::newRow("a letter wraps round") << 3 << " b\r" << QList<int>{2};
  }
  void selectFromTheKeyboard() {
    QFETCH(int, value);
    QFETCH(QString, keys);
    QFETCH(QList<int>, told);
    Window w;
    auto *before = new QLineEdit(w.app->home());
    QList<int> reported;
    auto *select = new MorvelSelect<int>(
        {{1, "Field"}, {2, "Billing"}, {3, "Backbone"}}, value ? std::optional<int>(value) : std::nullopt,
        [&](const int &v) { reported << v; }, "Choose", 170, w.app->home());
    select->move(0, 40);
    select->show();
    before->show();
    QVERIFY(QTest::qWaitForWindowActive(w.app));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), select);
    QVERIFY(morvelShowsFocusRing(select));
    for (QChar c : keys) {
      const Qt::Key key = c == ' '      ? Qt::Key_Space
                          : c == '\r'   ? Qt::Key_Return
                          : c == 'v'    ? Qt::Key_Down
                          : c == '^'    ? Qt::Key_Up
                          : c == '<'    ? Qt::Key_Home
                          : c == '>'    ? Qt::Key_End
                          : c == '\x1b' ? Qt::Key_Escape
                                        : Qt::Key_B;
      // Each key goes to whatever has focus at that moment: the box first, the menu panel once it
      // is open. A menu that failed to take focus would leave the later keys with the box.
      QTest::keyClick(QApplication::focusWidget(), key, Qt::NoModifier);
      if (key == Qt::Key_Space && w.app->topLayer()) {
        // opened: the current value is lit, and the select says it is expanded
        auto *panel = qobject_cast<MorvelMenuPanel *>(w.app->topLayer()->content());
        QVERIFY(panel && panel->hasFocus());
        // The options are numbered from 1 in list order, so value 3 is row 2. With nothing chosen,
        // row 0 is lit.
        QCOMPARE(panel->activeIndex(), value ? value - 1 : 0);
        QVERIFY(select->isExpanded());
      }
    }
    QCOMPARE(reported, told);
    QVERIFY(w.app->layers().isEmpty());
    QCOMPARE(QApplication::focusWidget(), select);
    QTRY_VERIFY(!select->isExpanded()); // told when the menu's task completes
  }

  // A menu opened with the pointer lights nothing until the keys or the pointer move.
  void menuKeysWithoutALitRow() {
    Window w;
    auto *button = new MorvelButton(
        "Open", MorvelButtonKind::secondary, [] {}, w.app->home());
    button->show();
    QVERIFY(QTest::qWaitForWindowActive(w.app));
    // The mode is held in a shared instance, and key presses in an earlier test may have left it
    // on. Turning it off makes the menu open as if by pointer.
    MorvelFocusRing::instance().setKeyboardMode(false);
    button->setFocus();
    QString chosen;
    // The task is dropped on purpose: the menu stays open without it and its actions still run.
    showMorvelMenu(w.app,
                   {{"Route…", [&] { chosen = "route"; }, std::nullopt},
                    {"Add note…", [&] { chosen = "note"; }, std::nullopt}},
                   QPointF(10, 10), 100);
    auto *panel = qobject_cast<MorvelMenuPanel *>(w.app->topLayer()->content());
    QCOMPARE(panel->activeIndex(), -1);
    QTest::keyClick(panel, Qt::Key_Return); // nothing lit: nothing chosen, still open
    QVERIFY(chosen.isEmpty());
    QVERIFY(w.app->topLayer());
    QTest::keyClick(panel, Qt::Key_Up); // from nothing, up lights the last row
    QCOMPARE(panel->activeIndex(), 1);
    QVERIFY(panel->rows()[1]->hovered());
    QTest::keyClick(panel, Qt::Key_Tab); // Tab does not leave an open menu
    QCOMPARE(QApplication::focusWidget(), panel);
    QTest::keyClick(panel, Qt::Key_Enter);
    QCOMPARE(chosen, QString("note"));
    // Focus returns to the widget that had it before the menu opened.
    QCOMPARE(QApplication::focusWidget(), button);
  }

  // Closing a sheet, whichever way, gives focus back to the control that opened it.
  void sheetGivesFocusBackToItsOpener_data() {
    QTest::addColumn<QString>("closeBy");
    QTest::newRow("escape") << "escape";
    QTest::newRow("its own button") << "button";
    QTest::newRow("backdrop") << "backdrop";
  }
  void sheetGivesFocusBackToItsOpener() {
    QFETCH(QString, closeBy);
    Window w;
    auto *field = new QLineEdit(w.app->home());
    QPointer<MorvelButton> ok;
    std::shared_ptr<Outcome<int>> outcome;
    auto *opener = new MorvelButton("Route…", MorvelButtonKind::secondary, {}, w.app->home());
    // The sheet opens from the button's own handler, so outcome stays null until the key press
    // below has run it.
    opener->setOnPressed([&] { outcome = openSheet<int>(opener, [&] { return smallSheet(&ok); }); });
    opener->move(0, 40);
    field->show();
    opener->show();
    QVERIFY(QTest::qWaitForWindowActive(w.app));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), opener);
    QTest::keyClick(opener, Qt::Key_Space);
    QVERIFY(outcome && w.app->topLayer());
    // isAncestorOf() is false for the widget itself, so focus resting on the layer needs its own
    // comparison.
    QVERIFY(w.app->topLayer()->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == w.app->topLayer());
    if (closeBy == "escape") {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (closeBy == "button") {
      ok->setFocus(Qt::TabFocusReason);
      QTest::keyClick(ok, Qt::Key_Space);
    } else {
      // (5, 5) is in the corner of the window, clear of the card in the middle.
      QTest::mouseClick(w.app->topLayer()->backdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    QTRY_VERIFY(outcome->done);
    // Only the sheet's own button passes a value on; the other two ways close it with none.
    QCOMPARE(outcome->value.has_value(), closeBy == "button");
    QCOMPARE(QApplication::focusWidget(), opener);
  }

  void sheetClosedByEscapeWithNone() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.app));
    auto outcome = openSheet<int>(w.app, [] { return smallSheet(); });
    MorvelLayer *layer = w.app->topLayer();
    QVERIFY(layer);
    QCOMPARE(layer->backdrop()->accessibleName(), QString("Close"));
    // Black at 0x66, 102 of 255, which dims the page to 60 percent of its brightness.
    QCOMPARE(layer->backdropColor(), QColor(0, 0, 0, 0x66));
    QVERIFY(layer->content()->hasFocus()); // focus taken by the card
    QTest::keyClick(layer, Qt::Key_Escape);
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->value);
    QVERIFY(w.app->layers().isEmpty());
  }

  // A sheet or menu never outlives the widget that opened it: deleted, hidden or disabled (its
  // ticket went away, its session ended, a blocking screen took the window), it closes with no
  // value.
  void layersCloseWithTheirOpener_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("opener deleted") << "delete";
    QTest::newRow("opener's page hidden") << "hide";
    QTest::newRow("opener's page disabled") << "disable";
  }
  void layersCloseWithTheirOpener() {
    QFETCH(QString, end);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    // The opener sits inside a page, and the test acts on the page alone. Deletion, hiding and
    // disabling must all reach the layers through the parent.
    auto *page = new QWidget(w.app->home());
    auto *opener = new QWidget(page);
    page->show();
    auto sheet = std::make_shared<Outcome<int>>();
    // Connected with the app as context, not the opener as openSheet would do. Once the opener is
    // deleted, a callback tied to it would never run and the test could not see the sheet close.
    QCoro::connect(showMorvelSheet<int>(opener, [] { return smallSheet(); }), w.app,
                   [sheet](std::optional<int> v) {
                     sheet->done = true;
                     sheet->value = v;
                   });
    bool menuDone = false;
    QCoro::connect(showMorvelMenu(opener, {{"One", [] {}, std::nullopt}}, QPointF(10, 10), 100), w.app,
                   [&] { menuDone = true; });
    // The menu lies on top of the open sheet, so both have to notice the end of the same opener.
    QCOMPARE(w.app->layers().size(), 2);
    if (end == "delete") {
      delete page;
    } else if (end == "hide") {
      page->hide();
    } else {
      page->setEnabled(false);
    }
    QTRY_VERIFY(sheet->done && menuDone);
    QVERIFY(!sheet->value);
    QTRY_VERIFY(w.app->layers().isEmpty());
  }

  void escapeInAFieldOfTheSheetClosesIt() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.app));
    auto outcome = openSheet<int>(w.app, [] { return smallSheet(); });
    auto *field = w.app->topLayer()->content()->findChild<QLineEdit *>();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // The text field gets the key first, and Escape has to travel on from it to the layer.
    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->value);
  }

  void tabStaysInsideTheSheet() {
    Window w;
    // A focusable field outside the sheet: it is where focus would escape to if Tab followed the
    // window's normal order.
    auto *homeField = new QLineEdit(w.app->home());
    homeField->show();
    QVERIFY(QTest::qWaitForWindowActive(w.app));
    QPointer<MorvelButton> ok;
    openSheet<int>(w.app, [&] { return smallSheet(&ok); });
    MorvelLayer *layer = w.app->topLayer();
    auto *sheetField = layer->content()->findChild<QLineEdit *>();
    // Focus starts on the card. From there Tab goes to the field, to the button and round to the
    // field again, and Backtab goes from the field back to the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sheetField);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ok.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sheetField);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), ok.data());
    QVERIFY(!homeField->hasFocus());
  }

  void sheetClosedByBackdropWithNone() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    auto outcome = openSheet<int>(w.app, [] { return smallSheet(); });
    MorvelLayer *layer = w.app->topLayer();
    // a click on the card goes to the card, not to the backdrop under it, and does not close it
    QWidget *hit = layer->childAt(layer->content()->geometry().center());
    // childAt() returns the deepest child at that point, which may be a widget inside the card, so
    // both the card and its descendants are accepted.
    QVERIFY(hit == layer->content() || layer->content()->isAncestorOf(hit));
    QTest::mouseClick(layer->content(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!layer->isClosing());
    QTest::mouseClick(layer->backdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->value);
  }

  void sheetClosesWithItsValue() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    QPointer<MorvelButton> ok;
    auto outcome = openSheet<int>(w.app, [&] { return smallSheet(&ok); });
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, std::optional<int>(7));
  }

  void sheetOfTheWrongTypeGivesNone() {
    Window w;
    QPointer<MorvelButton> ok;
    // The button still closes the sheet with the int 7, while this opener waits for a QDate. The
    // task must complete with none and not hang or convert.
    auto outcome = openSheet<QDate>(w.app, [&] { return smallSheet(&ok); });
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->value);
  }

  void sheetTransitionRunsItsTime() {
    // Has to be set before the sheet opens, or there would be no transition to observe.
    MorvelTiming::current().animations = true;
    MorvelTiming::current().sheetTransitionMs = 30;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    auto outcome = openSheet<int>(w.app, [] { return smallSheet(); });
    MorvelLayer *layer = w.app->topLayer();
    QVERIFY(layer->progress() < 1.0);
    // The graphics effect is there only while the card is in transition.
    QVERIFY(layer->content()->graphicsEffect());
    QTRY_COMPARE(layer->progress(), 1.0);
    QTRY_VERIFY(!layer->content()->graphicsEffect()); // the finished card is drawn directly
    QTest::keyClick(layer, Qt::Key_Escape);
    // The task completes after the closing transition, not at the key press.
    QVERIFY(!outcome->done); // fading out first
    QTRY_VERIFY(outcome->done);
    // Resets the timing to its defaults and then turns animations off again as initTestCase() did,
    // since that runs only once.
    MorvelTiming::current() = MorvelTiming{};
    MorvelTiming::current().animations = false;
  }

  void tallSheetScrollsItsBody() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app));
    QPointer<MorvelSheet> sheet;
    QPointer<MorvelButton> ok;
    // The builder runs inside openSheet, so sheet and ok are filled in by the time it returns.
    openSheet<int>(w.app, [&] {
      auto *body = new QWidget;
      body->setFixedHeight(2000);
      ok = new MorvelButton("Done", MorvelButtonKind::primary, [] {});
      sheet = new MorvelSheet("Long", QString(), body, {ok});
      return sheet;
    });
    QVERIFY(sheet);
    QCOMPARE(sheet->width(), 520);
    // The card's height is capped at the window's less 80, so a body of 2000 has to scroll.
    QCOMPARE(sheet->height(), 600 - 80);
    QTRY_VERIFY(sheet->scrollArea()->verticalScrollBar()->maximum() > 0);
    // the actions stay inside the card
    const QRect okInSheet(ok->mapTo(sheet, QPoint(0, 0)), ok->size());
    QVERIFY(sheet->rect().contains(okInSheet));
    // Both values are bottom() of a QRect and off by the same one, so their difference is the true
    // gap of 16 below the button.
    QCOMPARE(sheet->rect().bottom() - okInSheet.bottom(), 16);
  }

  void shortSheetTakesItsOwnHeight() {
    Window w;
    QPointer<MorvelSheet> sheet;
    openSheet<int>(w.app, [&] {
      sheet = smallSheet();
      return sheet;
    });
    QVERIFY(sheet->height() < 300);
    // A maximum of 0 means the whole body is in view.
    QCOMPARE(sheet->scrollArea()->verticalScrollBar()->maximum(), 0);
    // QRect::center() rounds down for an even width: a card of 520 at x = 140 ends at 659, and
    // (140 + 659) / 2 gives 399.
    QCOMPARE(sheet->geometry().center().x(), 400 - 1);
  }
};

QTEST_MAIN(MorvelLayersTest)
#include "morvel_layers_test.moc"

/*
 * Drives the kit's controls with synthetic mouse, key, hover and focus events, then checks what
 * they report to their callers, how they size themselves and which pixels they paint. initTestCase
 * runs first and fixes the animation and theme settings that the later colour and size comparisons
 * depend on. A slot ending in _data fills a table, and its namesake runs once per row of it.
 * Keyboard mode of the focus ring and the clipboard belong to the whole process, so they carry
 * over from one test to the next. Tests that need focus wait for an active window before they ask
 * for it.
 */
#include "kit/morvel_button.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"
#include "seen_colour.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace norvale;

namespace {

void hover(QWidget *w, bool in) {
  // The event goes straight to the widget, so the real pointer may be anywhere. The old position
  // (-1, -1) lies outside the widget and the new one (2, 2) inside. sendEvent returns after
  // delivery, so a caller can check the result on its next line.
  QHoverEvent e(in ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
  QApplication::sendEvent(w, &e);
}

// Where `canvas` paints exactly `colour` (the caret is the only thing drawn in pure accent).
QList<QPoint> pixelsIn(QWidget *canvas, const QColor &colour) {
  // grab() renders the widget off screen, in device pixels. The counts and coordinates taken from
  // it match widget points only at a scale of 1. Comparing exact colours leaves out antialiased
  // edge pixels, whose blended colour differs from the one sought.
  const QImage image = canvas->grab().toImage();
  QList<QPoint> found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour.rgb())
        found << QPoint(x, y);
  return found;
}

QSet<int> columnsOf(const QList<QPoint> &pixels) {
  // Many pixels share a column, and the set keeps each column once. A bar 2 wide and 16 high has
  // 32 pixels but gives 2 columns. The set has no order, so a caller that compares neighbours must
  // sort first.
  QSet<int> columns;
  for (const QPoint &p : pixels)
    columns.insert(p.x());
  return columns;
}

} // namespace

class MorvelControlsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    // Assertions follow directly on the event that causes a change. A highlight or height still
    // moving towards its end value would be read halfway.
    MorvelTiming::current().animations = false;
    // Expected colours come from MorvelPalette::light(), so the brightness must not depend on the
    // desktop the tests run on.
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light);
  }

  // The box shows the chosen label alone: options coming or going around it change nothing on
  // screen and paint nothing; another chosen label, or none, paints the box.
  void selectPaintsOnlyWhenItsLabelChanges() {
    // Counts paint events on their way to the select. Returning false lets them through, so the
    // control still paints as usual while it is being counted.
    struct Paints : QObject {
      int count = 0;
      bool eventFilter(QObject *, QEvent *event) override {
        count += event->type() == QEvent::Paint;
        return false;
      }
    } paints;
    QWidget window;
    auto *select = new MorvelSelect<int>({{1, "Field"}, {2, "Billing"}}, 1, {}, "Choose", 170, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the paints caused by showing the window finish before the filter goes on. Otherwise
    // they would be counted against the first set().
    QCoreApplication::processEvents();
    select->installEventFilter(&paints);
    // Option 3 is new, but value 1 still reads "Field", so the count stays 0.
    select->set({{1, "Field"}, {2, "Billing"}, {3, "Care"}}, 1);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    // The chosen value is still 1, yet its label goes from "Field" to "Field team". This shows
    // that the comparison is on the label, not on the value. Qt merges updates requested within
    // one pass of the event loop, so exactly one paint is expected.
    select->set({{1, "Field team"}, {2, "Billing"}}, 1);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 1);
    // With no value chosen the box falls back to the placeholder "Choose", which is another shown
    // text and so the second paint.
    select->set({{1, "Field team"}, {2, "Billing"}}, std::nullopt);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 2);
    QCOMPARE(select->shownText(), QString("Choose"));
  }

  void busyButtonIgnoresClicksAndKeys() {
    int pressed = 0;
    MorvelButton button("Save", MorvelButtonKind::primary, [&] { ++pressed; });
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Taken while idle, since the width check further down measures how much the spinner adds to
    // it.
    const int idleWidth = button.sizeHint().width();
    // The label reads on the accent fill; busy, it is visibly dimmed below legible contrast, yet there.
    const QColor fill = test::renderedAt(&button, {3, button.height() / 2});
    QVERIFY(test::contrastRatio(test::seenOver(button.foregroundColor(), fill), fill) >=
            test::kLegibleContrast);
    button.setBusy(true);
    QVERIFY(!button.isActive());
    // Uses the fill sampled before the button went busy, so both contrast checks compare the label
    // against the same background.
    const QColor dimmed = test::seenOver(button.foregroundColor(), fill);
    QVERIFY(test::contrastRatio(dimmed, fill) < test::kLegibleContrast);
    QVERIFY(test::colourDifference(dimmed, fill) >= test::kVisibleDifference);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    QCOMPARE(pressed, 0);
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    // spinner (12) and 6 of space take the place where no icon was
    QCOMPARE(button.sizeHint().width(), idleWidth + 18);
    // Ending the busy state must bring back all ways of pressing: one click, Space, Return and
    // Enter make 4. The earlier click and keys must not have been queued, or the count would be
    // higher.
    button.setBusy(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter);
    QCOMPARE(pressed, 4);
    QCOMPARE(button.foregroundColor(), QColor(Qt::white));
  }

  void buttonWithoutActionShowsNoHighlight() {
    // No callback is passed, and that alone makes the button inert: a press does not register, the
    // highlight stays fully transparent, the cursor stays an arrow and the button takes no focus.
    MorvelButton button("Route", MorvelButtonKind::secondary);
    hover(&button, true);
    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(!button.pressed());
    QCOMPARE(button.highlightColor().alpha(), 0);
    QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    // Pairs with the press above, so that no mouse button is left down for the tests that follow.
    QTest::mouseRelease(&button, Qt::LeftButton);
  }

  void highlights_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("press");
    QTest::addColumn<QColor>("expected");
    const MorvelPalette &p = MorvelPalette::light();
    // The kind travels through the table as an int and is cast back in highlights(). Alpha 26 of
    // 255 is about a tenth black over the accent fill, and the pressed row's 51 is a fifth.
    QTest::newRow("primary hovered") << int(MorvelButtonKind::primary) << false << QColor(0, 0, 0, 26);
    QTest::newRow("primary pressed while hovered")
        << int(MorvelButtonKind::primary) << true << QColor(0, 0, 0, 51);
    QTest::newRow("secondary hovered") << int(MorvelButtonKind::secondary) << false << p.hover;
    QTest::newRow("destructive pressed") << int(MorvelButtonKind::destructive) << true << p.pressed;
    QTest::newRow("plain pressed") << int(MorvelButtonKind::plain) << true << p.pressed;
  }
  void highlights() {
    QFETCH(int, kind);
    QFETCH(bool, press);
    QFETCH(QColor, expected);
    MorvelButton button("Route", MorvelButtonKind(kind), [] {});
    button.resize(button.sizeHint());
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    // Rows that press are hovered first as well, so they show that the pressed colour replaces the
    // hover colour. For a primary button that means alpha 51, not 26 and not the sum 77.
    hover(&button, true);
    if (press)
      QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.highlightColor(), expected);
    if (press)
      QTest::mouseRelease(&button, Qt::LeftButton);
    // Holds for both kinds of row: after a release the pressed state is gone, and hovering alone
    // must not have set it.
    QVERIFY(!button.pressed());
  }

  void focusRingOnlyAfterKeyboard() {
    QWidget window;
    auto *first = new MorvelButton(
        "One", MorvelButtonKind::secondary, [] {}, &window);
    auto *second = new MorvelButton(
        "Two", MorvelButtonKind::secondary, [] {}, &window);
    second->move(100, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The reason given with the focus decides whether a ring shows: Tab brings one, while a mouse
    // click or a plain setFocus from code does not. Focus itself is the same in all three cases,
    // hence the separate hasFocus() checks.
    second->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(second->hasFocus());
    QVERIFY(!second->focusShown());
    first->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(first->hasFocus());
    QVERIFY(first->focusShown());
    second->setFocus(Qt::MouseFocusReason);
    QVERIFY(!first->focusShown());
    QVERIFY(!second->focusShown());
  }

  void iconOnlyButtonHasNoGap() {
    MorvelButton iconOnly(QString(), MorvelButtonKind::plain, [] {});
    iconOnly.setIcon(MorvelIcons::refresh);
    // The icon takes 14 and the padding 12 on either side, 38 in all. The gap between icon and
    // label must not be counted when the label is empty.
    QCOMPARE(iconOnly.sizeHint().width(), 14 + 2 * 12);
    MorvelButton labelled("Go", MorvelButtonKind::plain, [] {});
    MorvelButton both("Go", MorvelButtonKind::plain, [] {});
    both.setIcon(MorvelIcons::refresh);
    // Label and padding are equal on both sides and cancel out, which leaves the icon's 14 and the
    // gap of 5.
    QCOMPARE(both.sizeHint().width() - labelled.sizeHint().width(), 14 + 5);
    labelled.setCompact(true);
    // Only `labelled` turns compact and loses 8 of its width, so the difference grows from 19 to
    // 27.
    QCOMPARE(both.sizeHint().width() - labelled.sizeHint().width(), 14 + 5 + 8);
  }

  void obscuredFieldIsOneLine() {
    MorvelTextField plain;
    MorvelTextField obscured;
    obscured.setObscure(true);
    // Obscuring wins over the line limit: the field stays on one line while the 5 is kept for
    // later. Without that the switch back at the end of this test could not bring up the
    // multi-line editor.
    obscured.setMaxLines(5);
    QVERIFY(obscured.lineEdit());
    QCOMPARE(obscured.lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(obscured.effectiveMaxLines(), 1);
    QCOMPARE(obscured.height(), plain.height());
    MorvelTextField note;
    note.setMaxLines(5);
    note.setMinLines(2);
    QVERIFY(note.textEdit());
    QVERIFY(note.height() > plain.height());
    // turning obscuring off again restores the multi-line editor and keeps the text
    obscured.setText("abc");
    // This replaces the editor widget, so a pointer from lineEdit() taken earlier must not be used
    // afterwards. The text has to be carried across to the new editor.
    obscured.setObscure(false);
    QVERIFY(obscured.textEdit());
    QCOMPARE(obscured.text(), QString("abc"));
  }

  void textFieldReportsChangesAndSubmit() {
    MorvelTextField field;
    QStringList changes;
    QStringList submits;
    field.setOnChanged([&](const QString &t) { changes << t; });
    field.setOnSubmitted([&](const QString &t) { submits << t; });
    // Set before show(), because the field is expected to hold the keyboard as soon as its window
    // is active, with no setFocus() call from the test.
    field.setAutofocus(true);
    field.show();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    QVERIFY(field.lineEdit()->hasFocus());
    QTest::keyClicks(field.lineEdit(), "ab");
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    // Each keystroke reports the whole text, not the character typed. Return adds no entry here
    // and goes to the submit callback instead, which also gets the whole text.
    QCOMPARE(changes, QStringList({"a", "ab"}));
    QCOMPARE(submits, QStringList({"ab"}));
    field.setEnabled(false);
    QCOMPARE(field.lineEdit()->palette().color(QPalette::Text), MorvelPalette::light().textTertiary);
  }

  // The caret is drawn in the accent colour (Qt would draw it in the text colour), in one-line
  // and multi-line fields, and only while the field holds the keyboard.
  void caretIsAccent_data() {
    QTest::addColumn<int>("maxLines");
    QTest::newRow("one line") << 1;
    QTest::newRow("several lines") << 3;
  }
  void caretIsAccent() {
    QFETCH(int, maxLines);
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *field = new MorvelTextField(&window);
    field->setMaxLines(maxLines);
    field->setGeometry(0, 40, 200, field->height());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Puts the keyboard elsewhere first, so that the zero count below is about a field without
    // focus.
    other->setFocus();
    auto accentPixels = [&] {
      // A multi-line editor is a scroll area that draws its text and caret in its viewport, while
      // a line edit draws on itself. Grabbing the right canvas also keeps accent drawn around the
      // editor out of the count.
      QWidget *canvas = field->textEdit() ? field->textEdit()->viewport() : field->editor();
      return pixelsIn(canvas, MorvelPalette::light().accent).size();
    };
    QCOMPARE(accentPixels(), 0);
    field->editor()->setFocus();
    QTRY_VERIFY(field->editor()->hasFocus());
    QTest::keyClicks(field->editor(), "ab");
    // A lower bound rather than an exact number, since the caret's height follows the font. The
    // message gives the count found when the check fails.
    QVERIFY2(accentPixels() >= 8, qPrintable(QString::number(accentPixels()))); // a caret's height
  }

  void multiLineReturnInsertsNewLine() {
    MorvelTextField field;
    field.setMaxLines(4);
    int submits = 0;
    field.setOnSubmitted([&](const QString &) { ++submits; });
    field.show();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    // Measured while the field is empty, as the base for the growth check. Two lines stay within
    // the limit of 4, so the field may still grow to fit them.
    const int oneLine = field.height();
    field.textEdit()->setFocus();
    QTest::keyClicks(field.textEdit(), "a");
    QTest::keyClick(field.textEdit(), Qt::Key_Return);
    QTest::keyClicks(field.textEdit(), "b");
    QCOMPARE(field.text(), QString("a\nb"));
    QCOMPARE(submits, 0);
    QVERIFY(field.height() > oneLine); // grew by a line
  }

  void searchFieldClear() {
    MorvelSearchField search("Search tickets", 220);
    QStringList changes;
    search.setOnChanged([&](const QString &t) { changes << t; });
    search.show();
    QVERIFY(QTest::qWaitForWindowExposed(&search));
    QCOMPARE(search.width(), 220);
    QVERIFY(!search.clearButton()->isVisible());
    // Text set from code is not reported, yet the clear button must appear for it. Its visibility
    // therefore has to follow the text itself and not the report of an edit.
    search.setText("fibre");
    QVERIFY(search.clearButton()->isVisible());
    QTest::mouseClick(search.clearButton(), Qt::LeftButton);
    QCOMPARE(search.text(), QString());
    QCOMPARE(changes, QStringList({""})); // the clear button is the user's; setText was not
    QVERIFY(!search.clearButton()->isVisible());
    // Focus given to the search field as a whole must end up in its inner line edit, where typing
    // goes.
    search.setFocus();
    QTRY_VERIFY(search.lineEdit()->hasFocus());
  }

  // A screen writes its model's text back into the field on every refresh; hearing that write as
  // an edit would re-filter in a loop. Only what the user does is reported.
  void onChangedReportsUserEditsOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("one line") << "line";
    QTest::newRow("several lines") << "lines";
    QTest::newRow("obscured") << "obscured";
    QTest::newRow("search") << "search";
  }
  void onChangedReportsUserEditsOnly() {
    QFETCH(QString, kind);
    // `told` collects what the callback hears and `edited` what the textEdited signal carries. The
    // two are separate ways to the same news and are compared at the end.
    QStringList told;
    QStringList edited;
    auto report = [&](const QString &t) { told << t; };
    std::unique_ptr<QWidget> owner;
    // These closures and the editor pointer give both field classes one shape, so that the steps
    // below are written once. They hold raw pointers, and `owner` keeps the widget alive until the
    // test ends.
    std::function<void(const QString &)> setText;
    std::function<QString()> text;
    QWidget *editor = nullptr;
    if (kind == "search") {
      auto *search = new MorvelSearchField("Search tickets", 220);
      search->setOnChanged(report);
      connect(search, &MorvelSearchField::textEdited, this, [&](const QString &t) { edited << t; });
      setText = [search](const QString &t) { search->setText(t); };
      text = [search] { return search->text(); };
      editor = search->lineEdit();
      owner.reset(search);
    } else {
      auto *field = new MorvelTextField();
      field->setMaxLines(kind == "lines" ? 3 : 1);
      field->setObscure(kind == "obscured");
      field->setOnChanged(report);
      connect(field, &MorvelTextField::textEdited, this, [&](const QString &t) { edited << t; });
      setText = [field](const QString &t) { field->setText(t); };
      text = [field] { return field->text(); };
      // Fetched only after setMaxLines() and setObscure(), since either may swap the editor for
      // another widget.
      editor = field->editor();
      owner.reset(field);
    }
    owner->show();
    QVERIFY(QTest::qWaitForWindowActive(owner.get()));
    setText("from the model");
    QCOMPARE(text(), QString("from the model"));
    QVERIFY2(told.isEmpty(), qPrintable(told.join('|')));
    editor->setFocus();
    // Moves the caret to the end, so the test does not depend on where setText() leaves it. The
    // "!" then lands after "model" in all four kinds.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "!");
    QCOMPARE(told, QStringList({"from the model!"}));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(told, QStringList({"from the model!", "from the model"}));
    // Emptying the field from code must be as silent as filling it, so the count stays at the two
    // reports from the keystrokes.
    setText(QString());
    QCOMPARE(told.size(), 2);
    QCOMPARE(edited, told);
  }

  void segmentedMarksOnlyKnownValues() {
    QList<QString> told;
    // The value "mine" is not among the two options. It must leave all segments unmarked (-1)
    // rather than fall back to the first.
    MorvelSegmented<QString> seg({{"all", "All"}, {"open", "Open"}}, QString("mine"),
                                 [&](const QString &v) { told << v; });
    QCOMPARE(seg.currentIndex(), -1);
    seg.resize(seg.sizeHint());
    seg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&seg));
    // Clicks the middle of the second segment. The rectangles are known only once the control has
    // its size, hence the resize before.
    QTest::mouseClick(&seg, Qt::LeftButton, {}, seg.segmentRect(1).center().toPoint());
    QCOMPARE(told, QList<QString>{"open"});
    QCOMPARE(seg.currentIndex(), -1); // the caller decides
    seg.setValue(QString("open"));
    QCOMPARE(seg.currentIndex(), 1);
    seg.setValue(std::nullopt);
    QCOMPARE(seg.currentIndex(), -1);
  }

  void segmentedArrowsChooseNeighbours_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("told");
    QTest::newRow("right") << "all" << int(Qt::Key_Right) << "open";
    // The options stand in the order all, open, mine, so Left from index 2 gives index 1, "open".
    // At either end the choice stops and does not wrap round.
    QTest::newRow("left") << "mine" << int(Qt::Key_Left) << "open";
    QTest::newRow("right at the end stays") << "mine" << int(Qt::Key_Right) << "";
    QTest::newRow("left at the start stays") << "all" << int(Qt::Key_Left) << "";
    QTest::newRow("nothing marked, right: first") << "" << int(Qt::Key_Right) << "all";
    QTest::newRow("nothing marked, left: last") << "" << int(Qt::Key_Left) << "mine";
    QTest::newRow("end") << "all" << int(Qt::Key_End) << "mine";
    QTest::newRow("home") << "mine" << int(Qt::Key_Home) << "all";
  }
  void segmentedArrowsChooseNeighbours() {
    QFETCH(QString, value);
    QFETCH(int, key);
    QFETCH(QString, told);
    QWidget window;
    // Gives Tab a place to start from, so that the segmented control is reached as a keyboard user
    // would reach it, ring included.
    auto *before = new QLineEdit(&window);
    QList<QString> reported;
    auto *seg = new MorvelSegmented<QString>(
        {{"all", "All"}, {"open", "Open"}, {"mine", "Mine"}},
        value.isEmpty() ? std::nullopt : std::optional<QString>(value),
        [&](const QString &v) { reported << v; }, &window);
    seg->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab); // one Tab stop
    QCOMPARE(QApplication::focusWidget(), seg);
    QVERIFY(morvelShowsFocusRing(seg));
    QTest::keyClick(seg, Qt::Key(key));
    // An empty cell in the table stands for no report at all. It is compared with an empty list,
    // not with a list holding an empty string, so a callback made with an empty value would fail
    // here.
    QCOMPARE(reported, told.isEmpty() ? QList<QString>() : QList<QString>{told});
  }

  // The ring follows the last kind of input and comes back with the window's activation.
  // An accent ring on the accent fill of a primary button would not show at all.
  void aPrimaryButtonShowsItsRing() {
    QWidget window;
    auto *primary = new MorvelButton(
        "Route…", MorvelButtonKind::primary, [] {}, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    primary->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(primary->hasFocus());
    // Focus was set from code and no key was pressed, so keyboard mode is forced on. Switching it
    // off later, with the focus unmoved, makes the ring the one difference between the two
    // pictures.
    MorvelFocusRing::instance().setKeyboardMode(true);
    QVERIFY(primary->focusShown());
    const QImage ringed = primary->grab().toImage();
    MorvelFocusRing::instance().setKeyboardMode(false);
    QVERIFY(!primary->focusShown());
    const QImage plain = primary->grab().toImage();
    // Beside the label, where only the fill and the ring are, the ring is the colour drawn on the
    // accent.
    const int y = primary->height() / 2;
    // Guards the next check: if the plain picture already had this colour at that spot, finding it
    // in the ringed picture would prove nothing.
    QVERIFY(plain.pixelColor(2, y) != MorvelTheme::of(primary).onAccent);
    QCOMPARE(ringed.pixelColor(2, y), MorvelTheme::of(primary).onAccent);
  }

  void focusRingSurvivesWindowDeactivation() {
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *button = new MorvelButton(
        "Route", MorvelButtonKind::secondary, [] {}, &window);
    button->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QVERIFY(button->focusShown());
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!button->hasFocus());
    QVERIFY(!button->focusShown()); // no ring in a window in the background
    // No key is pressed on the way back. The ring can return only because keyboard mode outlasts
    // the time in the background, even though the button lost its focus meanwhile.
    QApplication::setActiveWindow(&window);
    QTRY_VERIFY(button->hasFocus());
    QVERIFY(button->focusShown());
    QTest::mousePress(field, Qt::LeftButton); // the pointer takes over
    QVERIFY(!button->focusShown());
    QTest::mouseRelease(field, Qt::LeftButton);
  }

  // The box fills the whole widget: the edge column is painted, the padding is not eaten away.
  void buttonBoxReachesItsEdges() {
    MorvelButton button("Route", MorvelButtonKind::primary, [] {});
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    const int mid = image.height() / 2;
    const QColor accent = MorvelPalette::light().accent;
    // Samples the first and last columns at half height, away from the corners. A box inset by
    // even one pixel would show something other than the accent there.
    for (int x : {0, image.width() - 1})
      QCOMPARE(image.pixelColor(x, mid).rgb(), accent.rgb());
    QCOMPARE(image.pixelColor(image.width() / 2, 0).rgb(), accent.rgb());
  }

  void formRow() {
    MorvelFormRow bare("Group", new QLineEdit, QString(), 90);
    // An empty hint makes no hint widget at all, so callers must expect null here.
    QVERIFY(!bare.hintWidget());
    QCOMPARE(bare.labelWidget()->width(), 90);
    MorvelFormRow hinted("Note", new QLineEdit, "Only staff see this note.", 80);
    QVERIFY(hinted.hintWidget());
    QCOMPARE(hinted.hintWidget()->text(), QString("Only staff see this note."));
    hinted.resize(400, hinted.sizeHint().height());
    hinted.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hinted));
    QCOMPARE(hinted.labelWidget()->width(), 80);
    // The label's 80 and a gap of 10 put the field at 90.
    QCOMPARE(hinted.child()->x(), 80 + 10);
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps to the row just below
    // it and the 3 is the gap. A field from 0 with height 30 has bottom 29, which puts the hint at
    // 33.
    QCOMPARE(hinted.hintWidget()->y(), hinted.child()->geometry().bottom() + 1 + 3);
  }

  void selectableTextKeepsSelectionForSameText() {
    MorvelSelectableText text("Resolved by replacing the line card.");
    QVERIFY(text.textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(!(text.textInteractionFlags() & Qt::TextEditable));
    text.setSelection(0, 8);
    // Setting the same text again must leave the document alone, because rebuilding it would drop
    // the selection that a reader has just made. A different text does drop it.
    text.setText("Resolved by replacing the line card.");
    QVERIFY(text.hasSelectedText());
    text.setText("Another resolution.");
    QVERIFY(!text.hasSelectedText());
  }

  // The kit's caret, 2 points of accent (Qt draws none of its own), shows while the text holds the
  // keyboard and nothing is selected, and the arrows move it; the focus ring follows the keyboard.
  void selectableTextShowsTheKitCaret() {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *text = new MorvelSelectableText("Resolved by replacing the line card.", &window);
    column->addWidget(other);
    column->addWidget(text);
    window.resize(400, window.sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QColor accent = MorvelPalette::light().accent;
    QVERIFY(pixelsIn(text->viewport(), accent).isEmpty());

    QTest::keyClick(other, Qt::Key_Tab);
    QTRY_VERIFY(text->hasFocus());
    // The right edge at half height is clear of the caret, which stands at the start of the text,
    // so accent found there can only be the ring.
    const QPoint rightEdge(text->viewport()->width() - 1, text->viewport()->height() / 2);
    QCOMPARE(text->viewport()->grab().toImage().pixelColor(rightEdge).rgb(), accent.rgb()); // the ring
    MorvelFocusRing::instance().setKeyboardMode(false); // the ring goes, the caret stays
    QVERIFY(text->viewport()->grab().toImage().pixelColor(rightEdge).rgb() != accent.rgb());

    // Needs keyboard mode off, as the ring is drawn in the same accent and would be counted too.
    // Too few pixels give an empty list, which then fails the check for 2 columns. Sorting is
    // needed because the set has no order.
    auto caretColumns = [&] {
      const QList<QPoint> caret = pixelsIn(text->viewport(), accent);
      // a caret's height, in one bar 2 points wide
      if (caret.size() < 16)
        return QList<int>();
      QList<int> columns = columnsOf(caret).values();
      std::sort(columns.begin(), columns.end());
      return columns;
    };
    for (int i = 0; i < 3; ++i)
      QTest::keyClick(text, Qt::Key_Right);
    // The arrow keys above switch keyboard mode on again, so it is turned off before each
    // measurement.
    MorvelFocusRing::instance().setKeyboardMode(false);
    QVERIFY(text->caret().isShown());
    const QList<int> before = caretColumns();
    QCOMPARE(before.size(), 2);
    // Two neighbouring columns mean one solid bar, not two thin lines apart.
    QCOMPARE(before[1], before[0] + 1);
    QTest::keyClick(text, Qt::Key_End);
    MorvelFocusRing::instance().setKeyboardMode(false);
    const QList<int> after = caretColumns();
    QCOMPARE(after.size(), 2);
    // From after the third letter to the end of the sentence is far more than 50 pixels, so a
    // small shift in painting cannot pass for the move.
    QVERIFY(after[0] > before[0] + 50);

    QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);
    QVERIFY(!text->caret().isShown()); // a selection shows instead
  }

  // A keyboard user who moves the caret through a long text in a scroll area keeps it in view.
  void selectableTextKeepsTheCaretInView() {
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Forty lines need far more than the area's height of 120, so the end is out of view at first.
    // trimmed() drops the last line break, which would otherwise add an empty line.
    auto *text = new MorvelSelectableText(QString("A line of the description.\n").repeated(40).trimmed());
    column->addWidget(text);
    area.setWidget(content);
    area.resize(300, 120);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    QScrollBar *bar = area.verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->value() > 0);
    // cursorRect() is in the coordinates of the text's own viewport. It is mapped to the scroll
    // area's viewport, where the whole caret, and not just its top, must lie inside.
    const QRect caret(text->viewport()->mapTo(area.viewport(), text->cursorRect().topLeft()),
                      text->cursorRect().size());
    QVERIFY(area.viewport()->rect().contains(caret));
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
  }

  void selectableTextCannotBeEdited() {
    const QString original = "Line card replaced.";
    MorvelSelectableText text(original);
    text.show();
    QVERIFY(QTest::qWaitForWindowActive(&text));
    text.setFocus();
    QTRY_VERIFY(text.hasFocus());
    // Gives Ctrl+V something to insert. With an empty clipboard the paste step would pass without
    // testing anything.
    QGuiApplication::clipboard()->setText("pasted");
    QTest::keyClicks(&text, "typed");
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space})
      QTest::keyClick(&text, Qt::Key(key));
    QTest::keyClick(&text, Qt::Key_V, Qt::ControlModifier);
    // Cut, Delete and typing act on a selection by removing or replacing it, so these keys are
    // tried again with "Line" selected.
    text.setSelection(0, 4);
    QTest::keyClick(&text, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&text, Qt::Key_Delete);
    QTest::keyClicks(&text, "x");
    // Checks the document on screen and the widget's own text() separately, so that neither can
    // change without the other noticing.
    QCOMPARE(text.toPlainText(), original);
    QCOMPARE(text.text(), original);
  }

  // Shift with the arrows selects, Ctrl+C copies the selected text alone, lines broken with "\n".
  void selectableTextSelectsAndCopiesWithTheKeyboard() {
    const QString note = "Since Monday.\nSeveral households.";
    MorvelSelectableText text(note);
    text.show();
    QVERIFY(QTest::qWaitForWindowActive(&text));
    text.setFocus();
    QTRY_VERIFY(text.hasFocus());
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(&text, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(text.selectedText(), QString("Since"));
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Since"));
    // A rich text editor puts HTML beside the plain text by default, which would carry formatting
    // into whatever is pasted into.
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
    // Down lands somewhere in the second line, and End then takes the selection to that line's
    // end, whatever the column. The anchor stays at 0, so the whole note is selected.
    QTest::keyClick(&text, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&text, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(text.selectionStart(), 0);
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    // QTextCursor::selectedText() separates paragraphs with U+2029, so comparing with the note
    // proves that the copy carries "\n" instead.
    QCOMPARE(QGuiApplication::clipboard()->text(), note);
  }

  // Outside text is never read as markup, whatever it looks like.
  void selectableTextShowsMarkupLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("html") << "<b>bold</b> &amp; <i>slanted</i><br>";
    QTest::newRow("link and image") << "<a href=\"https://example.test\">here</a><img src=\"x.png\">";
    QTest::newRow("markdown") << "**not bold** _nor this_\n# no heading";
    QTest::newRow("rich text marker") << "<!DOCTYPE HTML><html><body><p>x</p></body></html>";
  }
  void selectableTextShowsMarkupLiterally() {
    QFETCH(QString, text);
    // What is laid out on screen and what a screen reader reads both hold the markup as written.
    const auto shown = [](MorvelSelectableText &view) { return view.document()->toPlainText(); };
    // Reads through the accessibility interface, from 0 to its character count, just as a screen
    // reader would ask for the text.
    const auto spoken = [](MorvelSelectableText &view) {
      QAccessibleTextInterface *reader = QAccessible::queryAccessibleInterface(&view)->textInterface();
      return reader ? reader->text(0, reader->characterCount()) : QString();
    };
    MorvelSelectableText view;
    view.setText(text);
    QCOMPARE(shown(view), text);
    QCOMPARE(spoken(view), text);
    // by name too (QTextEdit's own setText would take it for rich text)
    QVERIFY(QMetaObject::invokeMethod(&view, "setText", Q_ARG(QString, text + "!")));
    // The added "!" makes this text differ from the one before, so the check cannot pass on what
    // setText() left there earlier.
    QCOMPARE(shown(view), text + "!");
    QCOMPARE(spoken(view), text + "!");
  }

  // Inside a layout the text takes the height its lines need at the width it gets, all in view.
  void selectableTextHeightFollowsItsWidth() {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // Without margins the text gets exactly the window's width, which lets the checks below use
    // 500 and 250 directly.
    column->setContentsMargins(0, 0, 0, 0);
    auto *text = new MorvelSelectableText(
        QString("The amplifier in the street cabinet was replaced and the line measured again. ")
            .repeated(6));
    auto *oneLine = new MorvelSelectableText("Short.");
    column->addWidget(text);
    column->addWidget(oneLine);
    // Takes up the spare height of the tall window, so that it is not shared out among the texts
    // and their heights stay what their lines need.
    column->addStretch(1);
    window.resize(500, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Serves as the unit for the checks that follow, so it is first held between one font height
    // and two line spacings.
    const int lineHeight = oneLine->height();
    QVERIFY(lineHeight >= oneLine->fontMetrics().height());
    QVERIFY(lineHeight < 2 * oneLine->fontMetrics().lineSpacing());
    const int wide = text->height();
    QVERIFY2(wide >= 3 * lineHeight, qPrintable(QString::number(wide)));
    QCOMPARE(wide, text->heightForWidth(500));
    QCOMPARE(text->minimumSizeHint().height(), lineHeight); // a layout may squeeze it as a label
    QVERIFY(text->document()->size().height() <= wide);

    window.resize(250, 800);
    // The resize reaches the widgets through events, so the new size is waited for. Width comes
    // first, because the height is only right for a given width.
    QTRY_COMPARE(text->width(), 250);
    QTRY_COMPARE(text->height(), text->heightForWidth(250));
    // Half the width needs clearly more lines, so the growth must exceed one line's height. The
    // short text still fits on one line and keeps its height.
    QVERIFY2(text->height() > wide + lineHeight, qPrintable(QString::number(text->height())));
    QVERIFY(text->document()->size().height() <= text->height());
    QCOMPARE(text->verticalScrollBar()->value(), 0);
    QCOMPARE(oneLine->height(), lineHeight);
  }
};

// Builds the QApplication and runs the slots. The class is declared in a .cpp file, so its moc
// output has to be included below for Q_OBJECT to link.
QTEST_MAIN(MorvelControlsTest)
#include "morvel_controls_test.moc"

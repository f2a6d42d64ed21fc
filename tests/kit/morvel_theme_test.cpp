/*
 * Checks that widgets get their look, colours and text styles from the shared theme and the app
 * frame above them, and that a change of appearance reaches them while they are showing. Tests
 * that need a known appearance force it through the override on the one MorvelTheme instance,
 * which outlives each test, so it is lifted after every one. Expected colours are either literals
 * or entries of the light and dark palettes. The tests about wrapping and repainting show real
 * windows and wait for exposure, because visibility and paint events depend on it.
 */
#include "kit/morvel_app.h"
#include "kit/morvel_button.h"
#include "kit/morvel_palette.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace norvale;

namespace {

struct PaintCounter : QObject {
  int count = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint)
      ++count;
    // False passes the event on to the watched widget; true would swallow the paint and leave the
    // widget undrawn.
    return false;
  }
};

} // namespace

class MorvelThemeTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Qt Test calls this after every test function and data row, even when a failed check returned
  // early, so tests need not undo their own override.
  void cleanup() { MorvelTheme::instance().setBrightnessOverride(std::nullopt); }

  void withoutAppDefaultsToNative() {
    QWidget lone;
    QCOMPARE(MorvelTheme::dataOf(&lone).look, MorvelLook::native);
    QCOMPARE(MorvelTheme::dataOf(nullptr).look, MorvelLook::native);
    const MorvelPalette &p = MorvelTheme::of(&lone);
    // Compares addresses: of() must hand out one of the two shared palettes, not a copy. Either
    // will do, since no override is set here.
    QVERIFY(&p == &MorvelPalette::light() || &p == &MorvelPalette::dark());
  }

  void dataComesFromTheAppAbove() {
    MorvelApp app(new QWidget, "Norvale", MorvelThemeData{MorvelLook::native});
    QWidget *inside = app.home();
    QCOMPARE(MorvelTheme::dataOf(inside).look, MorvelLook::native);
    QCOMPARE(MorvelApp::of(inside), &app);
  }

  void toneOrderAndColours_data() {
    QTest::addColumn<int>("tone");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    // fromRgba() reads 0xAARRGGBB and keeps the alpha, so 0x9E000000 is black at 158 of 255, about
    // 62 %.
    QTest::newRow("neutral") << int(MorvelTone::neutral) << QColor::fromRgba(0x9E000000)
                             << QColor::fromRgba(0xADFFFFFF);
    QTest::newRow("accent") << int(MorvelTone::accent) << QColor::fromRgba(0xFF084AC4)
                            << QColor::fromRgba(0xFF8EC6FF);
    QTest::newRow("success") << int(MorvelTone::success) << QColor::fromRgba(0xFF1A632C)
                             << QColor::fromRgba(0xFF40DA58);
    QTest::newRow("warning") << int(MorvelTone::warning) << QColor::fromRgba(0xFF8D3F00)
                             << QColor::fromRgba(0xFFFFB139);
    QTest::newRow("danger") << int(MorvelTone::danger) << QColor::fromRgba(0xFFA80010)
                            << QColor::fromRgba(0xFFFFABA6);
  }
  void toneOrderAndColours() {
    QFETCH(int, tone);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QCOMPARE(morvelToneColor(MorvelPalette::light(), MorvelTone(tone)), light);
    QCOMPARE(morvelToneColor(MorvelPalette::dark(), MorvelTone(tone)), dark);
    // The rows carry tones as ints, so the enum's numbering is pinned at both ends as well.
    QCOMPARE(int(MorvelTone::neutral), 0);
    QCOMPARE(int(MorvelTone::danger), 4);
  }

  void alphaReplacesAlpha() {
    // textSecondary has alpha 0x9E; at 15 % it becomes black at 0.15, not 0.62 × 0.15
    const QColor c = morvelWithAlpha(MorvelPalette::light().textSecondary, 0.15);
    // rgb() reports the alpha as 0xFF whatever it really is, so the mask leaves just red, green
    // and blue.
    QCOMPARE(c.rgb() & 0xFFFFFF, 0u);
    // 0.15 × 255 = 38.25, rounded to 38; multiplying by the old alpha would give about 24.
    QCOMPARE(c.alpha(), qRound(0.15 * 255));
    // 0.4 × 255 is exactly 102, so whole colours can be compared without a rounding allowance.
    QCOMPARE(morvelWithAlpha(QColor(10, 20, 30), 0.4), QColor(10, 20, 30, 102));
  }

  void textStyles() {
    // Styles take their colour from the appearance in force, so it is fixed before the first one
    // is built.
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light);
    QWidget w;
    const MorvelPalette &p = MorvelPalette::light();
    const MorvelTextStyle body = MorvelText::body(&w);
    QCOMPARE(body.font.pixelSize(), 13);
    QCOMPARE(body.lineHeightPx(), 13 * 1.25);
    // QFont keeps letter spacing in 1/64 of a point
    QVERIFY(qAbs(body.font.letterSpacing() + 0.1) <= 1.0 / 64);
    QCOMPARE(body.font.letterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(body.color, p.text);
    QCOMPARE(MorvelText::body(&w, QColor(Qt::red), 600).font.weight(), QFont::DemiBold);
    const MorvelTextStyle caption = MorvelText::caption(&w);
    QCOMPARE(caption.font.pixelSize(), 11);
    QCOMPARE(caption.color, p.textSecondary);
    const MorvelTextStyle redCaption = MorvelText::caption(&w, QColor(Qt::red));
    QCOMPARE(redCaption.font.pixelSize(), 11);
    QCOMPARE(redCaption.color, QColor(Qt::red));
    QCOMPARE(MorvelText::secondary(&w).color, p.textSecondary);
    QCOMPARE(MorvelText::headline(&w).font.pixelSize(), 15);
    QCOMPARE(MorvelText::headline(&w).font.weight(), QFont::DemiBold);
    QCOMPARE(MorvelText::title(&w).font.pixelSize(), 22);
    QCOMPARE(MorvelText::title(&w).font.weight(), QFont::Bold);
    QVERIFY(qAbs(MorvelText::title(&w).font.letterSpacing() - 0.2) <= 1.0 / 64);
  }

  // A builder set after the home screen wraps it; the home screen stays shown and survives a
  // second builder, whose first wrapper goes.
  void builderAfterHomeWrapsIt() {
    auto *home = new QWidget;
    home->setObjectName("home");
    MorvelApp app(home, "Norvale");
    app.resize(400, 300);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // A QPointer turns null when its widget is deleted, which is how the test sees a wrapper go.
    QList<QPointer<QWidget>> wrappers;
    auto wrap = [&](QWidget *child) {
      auto *frame = new QWidget;
      child->setParent(frame);
      wrappers << frame;
      return frame;
    };
    app.setBuilder(wrap);
    QCOMPARE(home->parentWidget(), wrappers.last().data());
    QVERIFY(home->isVisible());
    QVERIFY(wrappers.last()->isVisible());
    // The home screen now sits inside the first wrapper, and deleting a QWidget deletes its
    // children, so it has to be moved out before that wrapper goes.
    app.setBuilder(wrap);
    // Waits with the event loop running, so a deferred deletion passes too.
    QTRY_VERIFY(!wrappers.first());                   // the old wrapper is gone ...
    QCOMPARE(app.findChild<QWidget *>("home"), home); // ... the home screen is not
    QCOMPARE(home->parentWidget(), wrappers.last().data());
    QVERIFY(home->isVisible());
    // a builder that shows something else instead hides the home screen, and dropping it restores it
    app.setBuilder([](QWidget *) { return new QWidget; });
    QVERIFY(!home->isVisible());
    app.setBuilder({});
    QVERIFY(home->isVisible());
    QCOMPARE(home->parentWidget(), &app);
  }

  // Qt's own widgets (a field's context menu, the menu bar) take the kit's colours, in both
  // appearances, and texts are formatted for en_US.
  void appFrameSetsQtPalettesAndLocale() {
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light);
    MorvelApp app(new QWidget, "Norvale");
    QCOMPARE(QLocale().name(), QString("en_US"));
    QCOMPARE(app.home()->locale().name(), QString("en_US"));
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Window), MorvelPalette::light().window);
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Highlight), MorvelPalette::light().accent);
    QCOMPARE(QApplication::palette("QMenuBar").color(QPalette::WindowText), MorvelPalette::light().text);
    // Set while the app exists and checked with no event loop in between: the palettes must follow
    // within this call.
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::dark);
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Window), MorvelPalette::dark().window);
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Text), MorvelPalette::dark().text);
  }

  void switchingAppearanceRepaintsKitWidgets() {
    MorvelTheme &theme = MorvelTheme::instance();
    theme.setBrightnessOverride(MorvelBrightness::light);
    // without an action, so that a pointer resting over it cannot tint it
    MorvelButton button("Route", MorvelButtonKind::secondary);
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    PaintCounter paints;
    button.installEventFilter(&paints);
    // Drains paints still pending from the first showing, so that they are not counted as a
    // reaction to the switch.
    QCoreApplication::processEvents();
    const int paintsBefore = paints.count;
    QCOMPARE(button.backgroundColor(), MorvelPalette::light().control);
    // Created after the light override, so it counts just the changes that follow.
    QSignalSpy changed(&theme, &MorvelTheme::changed);
    theme.setBrightnessOverride(MorvelBrightness::dark);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(MorvelTheme::dataOf(&button).look, MorvelLook::native); // the data does not change
    // The widget is repainted without anyone asking, in the dark control colour.
    QTRY_VERIFY(paints.count > paintsBefore);
    // grab() paints the widget itself and would raise the count, so it comes after the wait for an
    // unprompted repaint.
    const QImage after = button.grab().toImage();
    QCOMPARE(after.pixelColor(4, after.height() / 2).rgb(), MorvelPalette::dark().control.rgb());
    theme.setBrightnessOverride(MorvelBrightness::dark); // same appearance: no change reported
    QCOMPARE(changed.size(), 1);
  }
};

// Creates the QApplication that widgets and palettes need before any test runs.
QTEST_MAIN(MorvelThemeTest)
#include "morvel_theme_test.moc"

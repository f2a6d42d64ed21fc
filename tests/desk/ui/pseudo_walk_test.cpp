// The pseudo-locale proves the screens: with every text of the app turned into longer accented
// letters in brackets, a tour of every screen and sheet at the smallest window, in the light and
// the dark appearance, finds no text in plain English (a text that escaped translation) and no text
// cut without "…" and its tool tip, or cut off by what holds it. The menus are read item by item.

#include "desk/ui/pseudo_translator.h"
#include "desk/ui/shell/menu_bar.h"
#include "kit/morvel_theme.h"
#include "screen_walk.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace norvale;

class PseudoWalkTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QCoreApplication::installTranslator(new PseudoTranslator(Qt::LeftToRight, this)); }

  // The walk's own measure: plain English is found, the pseudo form and the data are not.
  void theWalkTellsEnglishFromThePseudoForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("untranslated");
    QTest::newRow("pseudo") << PseudoTranslator::pseudo(QStringLiteral("Sign in")) << false;
    QTest::newRow("pseudo, cut") << PseudoTranslator::pseudo(QStringLiteral("Sign in")).left(6) +
                                        QChar(0x2026)
                                 << false;
    QTest::newRow("pseudo around data") << PseudoTranslator::pseudo(QStringLiteral("%1 by %2"))
                                               .arg(QStringLiteral("T1"), test::TourDesk::data().first())
                                        << false;
    QTest::newRow("english") << QStringLiteral("Sign in") << true;
    QTest::newRow("english beside pseudo")
        << PseudoTranslator::pseudo(QStringLiteral("Route")) + QStringLiteral(" ticket") << true;
    QTest::newRow("an id") << QStringLiteral("T1") << false;
  }
  void theWalkTellsEnglishFromThePseudoForm() {
    QFETCH(QString, text);
    QFETCH(bool, untranslated);
    QWidget root;
    test::ScreenWalk walk(&root, {true, test::TourDesk::data()});
    QCOMPARE(!walk.untranslatedPart(text).isEmpty(), untranslated);
  }

  void everyScreenIsTranslatedAndShownWhole_data() {
    QTest::addColumn<MorvelBrightness>("brightness");
    QTest::newRow("light") << MorvelBrightness::light;
    QTest::newRow("dark") << MorvelBrightness::dark;
  }
  void everyScreenIsTranslatedAndShownWhole() {
    QFETCH(MorvelBrightness, brightness);
    QStringList seen;
    QStringList menuProblems;
    QStringList problems = test::walkTheTour(
        brightness, {true, test::TourDesk::data()}, [&](const QString &name, QWidget *root) {
          seen << name;
          // The menus of the window, item by item (an item hidden until it has a use is never read);
          // the columns menu makes its items as it opens.
          if (auto *columns = root->window()->findChild<QMenu *>(QStringLiteral("columns-menu")))
            Q_EMIT columns->aboutToShow();
          for (const QMenu *menu : root->window()->findChildren<QMenu *>())
            for (const QAction *action : menu->actions())
              if (!action->isSeparator() && action->isVisible() &&
                  !PseudoTranslator::isPseudo(action->text()))
                menuProblems << name +
                                    QStringLiteral(": menu item \"%1\" not translated").arg(action->text());
        });
    menuProblems.removeDuplicates();
    problems << menuProblems;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // The tour did go everywhere: start-up, sign-in, both roles' desks with every ticket and sheet.
    for (const char *screen : {"damaged copy", "unreachable", "sign-in with code", "inbox (dispatcher)",
                               "detail of T3 (viewer)", "act-route sheet of T1", "act-state sheet of T2",
                               "groups (viewer)", "live updates paused", "first load failed", "no role"})
      QVERIFY2(seen.contains(QLatin1String(screen)), screen);
  }
};

QTEST_MAIN(PseudoWalkTest)
#include "pseudo_walk_test.moc"

// The update screens draw themselves in colours of their own, outside the kit's theme, so their
// pairs are measured here, as the kit's are: every text with what lies right behind it, and a
// button's edge and focus ring with the page around it, read from the pixels painted, in the light
// and the dark look, against WCAG 2.2 AA (text 4.5:1, edges and the focus ring 3:1). The card sits
// on a screen's surface, the blocking screen on its background: every text is read on both.
// The whole table is printed, one pair a line, so the figures can be read off a run.

#include "seen_colour.h"
#include "update/ui/update_button.h"
#include "update/ui/update_palette.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace norvale;

Q_DECLARE_METATYPE(UpdatePalette)

namespace {

constexpr double kText = 4.5;
constexpr double kEdge = 3.0;

struct Measure {
  QString pair;
  double least;
  double ratio;
};

} // namespace

class UpdateContrastTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void everyPairMeetsAa_data() {
    QTest::addColumn<UpdatePalette>("palette");
    QTest::newRow("light") << UpdatePalette::light();
    QTest::newRow("dark") << UpdatePalette::dark();
  }

  void everyPairMeetsAa() {
    QFETCH(UpdatePalette, palette);
    QList<Measure> table;
    for (const auto &[pageName, pageColour] :
         {std::pair{"surface", palette.surface}, std::pair{"background", palette.background}}) {
      test::ColourPage page(pageColour);
      page.resize(520, 160);
      const auto where = [pageName = pageName](const char *what) {
        return QStringLiteral("%1 on %2").arg(QLatin1String(what), QLatin1String(pageName));
      };

      // The texts, in the roles the card and the blocking screen give them.
      for (const auto &[role, colour] :
           {std::pair{"text", palette.text}, std::pair{"secondary text", palette.secondaryText},
            std::pair{"danger text", palette.danger}}) {
        auto *label = new QLabel(QStringLiteral("The update could not be installed"), &page);
        styleUpdateLabel(label, colour, updateFont());
        label->setGeometry(10, 10, 360, 30);
        label->show();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = page.grab().toImage();
        table << Measure{where(role), kText,
                         test::contrastRatio(test::inkIn(image, label->geometry(), pageColour), pageColour)};
        delete label;
      }

      // The buttons: each label on its fill, the outlined one's edge and each focus ring on the page.
      for (const bool primary : {true, false}) {
        auto *button = new UpdateButton(QStringLiteral("Update Now"), primary, &page);
        button->setUpdatePalette(palette);
        button->setGeometry(20, 60, button->sizeHint().width() + 20, button->sizeHint().height() + 6);
        button->show();
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        const QRect box = button->geometry();
        QImage image = page.grab().toImage();
        const QColor fill = image.pixelColor(box.x() + 6, box.center().y());
        table << Measure{where(primary ? "primary button label / fill" : "button label / fill"), kText,
                         test::contrastRatio(test::inkIn(image, box.adjusted(8, 4, -8, -4), fill), fill)};
        if (!primary)
          table << Measure{
              where("button edge"), kEdge,
              test::contrastRatio(test::inkIn(image, QRect(box.x() + 1, box.y() + 8, 2, 6), pageColour),
                                  pageColour)};
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        image = page.grab().toImage();
        table << Measure{where(primary ? "primary button focus ring" : "button focus ring"), kEdge,
                         test::contrastRatio(
                             test::inkIn(image, QRect(box.x(), box.y() + 8, 2, 6), pageColour), pageColour)};
        delete button;
      }
    }

    QStringList failing;
    for (const Measure &m : std::as_const(table)) {
      qInfo("%-40s %5.2f (needs %.1f)", qPrintable(m.pair), m.ratio, m.least);
      if (m.ratio < m.least)
        failing << QStringLiteral("%1: %2 < %3").arg(m.pair).arg(m.ratio, 0, 'f', 2).arg(m.least);
    }
    QVERIFY2(failing.isEmpty(), qPrintable(failing.join(u'\n')));
    QCOMPARE(table.size(), 2 * (3 + 5));
  }
};

QTEST_MAIN(UpdateContrastTest)
#include "update_contrast_test.moc"

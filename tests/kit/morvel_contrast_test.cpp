// WCAG 2.2 AA, measured as a person sees it: every pair of a text, an edge or the focus ring with
// what lies right behind it, read from the pixels the kit paints, on every page the piece may sit
// on, in the light and the dark appearance. Text needs 4.5:1 (the tones on their own tints in
// banners and badges, secondary and placeholder text, the words on a filled button or a selected
// sidebar row); a control's edge and the focus ring need 3:1. Disabled controls are left out: WCAG
// asks no contrast of what cannot be used, and the kit dims them on purpose.
// The whole table is printed, one pair a line, so the figures can be read off a run.

#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_label.h"
#include "kit/morvel_select.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_theme.h"
#include "seen_colour.h"

#include <QPainter>
#include <QTest>

#include <functional>

using namespace norvale;

namespace {

constexpr double kText = 4.5;
constexpr double kEdge = 3.0;

// A widget that paints the focus ring as the kit's controls do, over its page.
class RingProbe : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMorvelFocusRing(p, QRectF(rect()).adjusted(4, 4, -4, -4), 6, this);
  }
};

struct Measure {
  QString pair;
  double least;
  double ratio;
};

} // namespace

class MorvelContrastTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void cleanup() { MorvelTheme::instance().setBrightnessOverride(std::nullopt); }

  void everyPairMeetsAa_data() {
    QTest::addColumn<MorvelBrightness>("brightness");
    QTest::newRow("light") << MorvelBrightness::light;
    QTest::newRow("dark") << MorvelBrightness::dark;
  }

  void everyPairMeetsAa() {
    QFETCH(MorvelBrightness, brightness);
    MorvelTheme::instance().setBrightnessOverride(brightness);
    const MorvelPalette &palette = MorvelPalette::forBrightness(brightness);
    QList<Measure> table;
    const struct {
      const char *name;
      QColor colour;
    } pages[] = {{"content", palette.content},
                 {"window", palette.window},
                 {"surface", palette.surface},
                 {"sidebar", palette.sidebar}};
    const char *toneNames[] = {"neutral", "accent", "success", "warning", "danger"};

    for (const auto &page : pages) {
      test::ColourPage ground(page.colour);
      ground.resize(560, 300);
      const auto where = [&](const QString &what) {
        return QStringLiteral("%1 on %2").arg(what, QLatin1String(page.name));
      };
      for (int t = 0; t <= int(MorvelTone::danger); ++t) {
        auto *banner = new MorvelBanner(QStringLiteral("Cannot reach the server"), MorvelTone(t), &ground);
        banner->setGeometry(10, 10, 300, 44);
        auto *badge = new MorvelBadge(QStringLiteral("Waiting"), MorvelTone(t), &ground);
        badge->setGeometry(330, 10, badge->sizeHint().width(), badge->sizeHint().height());
        // Children made after the page is shown show only when told.
        banner->show();
        badge->show();
        ground.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ground));
        const QImage image = ground.grab().toImage();
        const QColor bannerFill = image.pixelColor(14, 32);
        const auto *label = banner->findChild<MorvelLabel *>();
        const QRect text(label->mapTo(&ground, QPoint()), label->size());
        table << Measure{where(QStringLiteral("%1 banner text / tint").arg(QLatin1String(toneNames[t]))),
                         kText, test::contrastRatio(test::inkIn(image, text, bannerFill), bannerFill)};
        const QColor badgeFill = image.pixelColor(badge->x() + 2, badge->y() + badge->height() / 2);
        table << Measure{
            where(QStringLiteral("%1 badge text / tint").arg(QLatin1String(toneNames[t]))), kText,
            test::contrastRatio(test::inkIn(image, badge->geometry().adjusted(4, 2, -4, -2), badgeFill),
                                badgeFill)};
        delete banner;
        delete badge;
      }

      // Secondary and tertiary text on the page.
      for (const auto &[name, colour] : {std::pair{"secondary text", palette.textSecondary},
                                         std::pair{"tertiary text", palette.textTertiary}}) {
        auto *label = new MorvelLabel(
            QStringLiteral("Waiting for tenant"),
            [colour = colour](const QWidget *w) { return MorvelText::body(w, colour); }, &ground);
        label->setGeometry(10, 70, 300, 24);
        label->show();
        ground.show();
        const QImage image = ground.grab().toImage();
        table << Measure{
            where(QLatin1String(name)), kText,
            test::contrastRatio(test::inkIn(image, label->geometry(), page.colour), page.colour)};
        delete label;
      }

      // A text field: its placeholder on its fill, its edge against the page.
      auto *field = new MorvelTextField(&ground);
      field->setPlaceholder(QStringLiteral("Search tickets"));
      field->setGeometry(10, 110, 260, field->sizeHint().height());
      auto *select = new MorvelSelect<int>(
          {{1, QStringLiteral("Field")}}, std::nullopt, [](const int &) {}, QStringLiteral("Choose a group"),
          200, &ground);
      select->move(290, 110);
      auto *secondary = new MorvelButton(
          QStringLiteral("Cancel"), MorvelButtonKind::secondary, [] {}, &ground);
      secondary->setGeometry(10, 160, secondary->sizeHint().width(), secondary->sizeHint().height());
      auto *primary = new MorvelButton(
          QStringLiteral("Save"), MorvelButtonKind::primary, [] {}, &ground);
      primary->setGeometry(150, 160, primary->sizeHint().width(), primary->sizeHint().height());
      auto *destructive = new MorvelButton(
          QStringLiteral("Close ticket"), MorvelButtonKind::destructive, [] {}, &ground);
      destructive->setGeometry(260, 160, destructive->sizeHint().width(), destructive->sizeHint().height());
      auto *ring = new RingProbe(&ground);
      ring->setGeometry(420, 160, 100, 40);
      for (QWidget *piece :
           std::initializer_list<QWidget *>{field, select, secondary, primary, destructive, ring})
        piece->show();
      ground.show();
      const QImage image = ground.grab().toImage();
      const QRect fieldBox = field->geometry();
      const QColor fieldFill = image.pixelColor(fieldBox.center().x(), fieldBox.center().y());
      table << Measure{
          where(QStringLiteral("placeholder / field")), kText,
          test::contrastRatio(test::inkIn(image, fieldBox.adjusted(4, 4, -4, -4), fieldFill), fieldFill)};
      table << Measure{
          where(QStringLiteral("field edge")), kEdge,
          test::contrastRatio(
              test::inkIn(image, QRect(fieldBox.center().x(), fieldBox.top(), 1, 3), page.colour),
              page.colour)};
      table << Measure{
          where(QStringLiteral("select placeholder / box")), kText,
          test::contrastRatio(test::inkIn(image, select->geometry().adjusted(4, 4, -40, -4), palette.control),
                              palette.control)};
      table << Measure{
          where(QStringLiteral("select edge")), kEdge,
          test::contrastRatio(
              test::inkIn(image, QRect(select->geometry().center().x(), select->y(), 1, 3), page.colour),
              page.colour)};
      table << Measure{where(QStringLiteral("secondary button edge")), kEdge,
                       test::contrastRatio(
                           test::inkIn(image, QRect(secondary->geometry().center().x(), secondary->y(), 1, 3),
                                       page.colour),
                           page.colour)};
      const QColor primaryFill = image.pixelColor(primary->x() + 3, primary->geometry().center().y());
      table << Measure{
          where(QStringLiteral("primary button text / fill")), kText,
          test::contrastRatio(test::inkIn(image, primary->geometry().adjusted(6, 3, -6, -3), primaryFill),
                              primaryFill)};
      const QColor destructiveFill =
          image.pixelColor(destructive->x() + 3, destructive->geometry().center().y());
      table << Measure{where(QStringLiteral("destructive button text")), kText,
                       test::contrastRatio(test::inkIn(image, destructive->geometry().adjusted(6, 3, -6, -3),
                                                       destructiveFill),
                                           destructiveFill)};
      table << Measure{
          where(QStringLiteral("focus ring")), kEdge,
          test::contrastRatio(
              test::inkIn(image, QRect(ring->geometry().center().x(), ring->y() + 3, 1, 4), page.colour),
              page.colour)};
    }

    // The selected row of the sidebar: its name on the accent fill.
    MorvelSidebar sidebar;
    sidebar.setItems(
        {{QStringLiteral("inbox"), QStringLiteral("Inbox"), MorvelIcons::inbox, QStringLiteral("12")}});
    sidebar.setSelected(QStringLiteral("inbox"));
    sidebar.resize(220, 200);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    QWidget *row = sidebar.findChild<QWidget *>(QStringLiteral("sidebar-inbox"));
    QVERIFY(row);
    const QImage image = sidebar.grab().toImage();
    const QRect rowBox(row->mapTo(&sidebar, QPoint()), row->size());
    const QColor rowFill = image.pixelColor(rowBox.left() + 3, rowBox.center().y());
    table << Measure{
        QStringLiteral("selected sidebar row text / accent"), kText,
        test::contrastRatio(test::inkIn(image, rowBox.adjusted(30, 4, -30, -4), rowFill), rowFill)};

    QStringList failures;
    for (const Measure &m : table) {
      qInfo("%-48s %5.2f (needs %.1f)", qPrintable(m.pair), m.ratio, m.least);
      if (m.ratio < m.least)
        failures << QStringLiteral("%1: %2").arg(m.pair).arg(m.ratio, 0, 'f', 2);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
  }
};

QTEST_MAIN(MorvelContrastTest)
#include "morvel_contrast_test.moc"

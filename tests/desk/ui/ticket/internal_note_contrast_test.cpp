// The internal note's tile, the one tint of the desk's own: its note text and its "Internal" mark
// reach 4.5:1 against the tile as painted, on the pages the timeline sits on, light and dark.

#include "desk/ui/ticket/event_tile.h"
#include "kit/morvel_label.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_theme.h"
#include "seen_colour.h"

#include <QTest>

using namespace norvale;

// Measures contrast on the rendered pixels and not on the palette values, so whatever is blended
// while painting counts as well.
class InternalNoteContrastTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs after each test function, also when a check has returned early, so a forced brightness
  // does not outlast its test. The theme is one shared instance.
  void cleanup() { MorvelTheme::instance().setBrightnessOverride(std::nullopt); }

  // Two brightnesses times three page colours give six renderings. The brightness is set before
  // the tile is built, so that the tile takes its colours from the right palette.
  void theInternalTileReadsAtAa() {
    for (const MorvelBrightness brightness : {MorvelBrightness::light, MorvelBrightness::dark}) {
      MorvelTheme::instance().setBrightnessOverride(brightness);
      const MorvelPalette &palette = MorvelPalette::forBrightness(brightness);
      for (const QColor &ground : {palette.content, palette.surface, palette.window}) {
        test::ColourPage page(ground);
        // The page owns the tile and deletes it when the loop body ends.
        auto *tile = new EventTile(&page);
        morvel::care::v1::TicketEvent event;
        event.mutable_at()->set_seconds(1'700'000'000);
        event.set_author("dana");
        event.set_text("Checking the router at the centre.");
        event.set_internal(true);
        tile->setEvent(event);
        page.resize(420, 200);
        // A widget without a height for its width reports -1, and the tile then gets a fixed 120
        // pixels.
        tile->setGeometry(10, 10, 400, tile->heightForWidth(400) > 0 ? tile->heightForWidth(400) : 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = page.grab().toImage();
        // Samples the tile's own colour three pixels in from its left and bottom edges, in the
        // margin where no text is drawn.
        const QColor fill = image.pixelColor(tile->x() + 3, tile->geometry().bottom() - 3);
        // Smoothed text has many half-tone pixels at its edges, so the pixel that stands out most
        // from the fill is taken as the text colour. The search starts at 1, the contrast of a
        // colour with itself.
        const auto strongest = [&](const QWidget *piece) {
          double most = 1;
          const QRect area(piece->mapTo(&page, QPoint()), piece->size());
          for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
              most = std::max(most, test::contrastRatio(image.pixelColor(x, y), fill));
          return most;
        };
        const auto *mark = tile->findChild<MorvelLabel *>(QStringLiteral("internal-mark"));
        QVERIFY(mark && mark->isVisible());
        const double markRatio = strongest(mark);
        // Stays at 1 if the tile has no selectable text, so a missing note fails the check below
        // and does not pass unseen.
        double noteRatio = 1;
        for (const auto *text : tile->findChildren<MorvelSelectableText *>())
          noteRatio = std::max(noteRatio, strongest(text));
        const QString seen = QStringLiteral("%1 page %2, tile %3: mark %4, note %5")
                                 .arg(palette.isDark() ? "dark" : "light", ground.name(), fill.name())
                                 .arg(markRatio, 0, 'f', 2)
                                 .arg(noteRatio, 0, 'f', 2);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(markRatio >= 4.5, qPrintable(seen));
        QVERIFY2(noteRatio >= 4.5, qPrintable(seen));
      }
    }
  }
};

QTEST_MAIN(InternalNoteContrastTest)
#include "internal_note_contrast_test.moc"

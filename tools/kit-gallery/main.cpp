// The kit gallery: every piece of the UI kit in its states, switchable between light and dark.
//   norvale-kit-gallery [--dark] [--sheet | --menu] [--screenshot FILE]
// With --screenshot the window is drawn once into FILE (PNG) and the program ends.
#include "gallery_window.h"

#include "kit/morvel_app.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char **argv) {
  QApplication qapp(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption dark("dark", "Start in the dark appearance.");
  QCommandLineOption sheet("sheet", "Open the sample sheet.");
  QCommandLineOption menu("menu", "Open the sample menu.");
  QCommandLineOption shot("screenshot", "Draw the window into FILE and quit.", "FILE");
  parser.addOptions({dark, sheet, menu, shot});
  parser.process(qapp);

  using namespace norvale;
  if (parser.isSet(dark))
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::dark);
  if (parser.isSet(shot))
    MorvelTiming::current().animations = false;
  MorvelApp *app = buildKitGallery();
  app->resize(1320, 1180);
  app->show();
  if (parser.isSet(sheet))
    openGallerySheet(app);
  if (parser.isSet(menu))
    openGalleryMenu(app);
  if (parser.isSet(shot)) {
    const QString file = parser.value(shot);
    QTimer::singleShot(200, app, [app, file] {
      const bool ok = app->grab().save(file, "PNG");
      QApplication::exit(ok ? 0 : 1);
    });
  }
  return QApplication::exec();
}

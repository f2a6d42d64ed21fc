// The widths the user dragged the detail and the inbox columns to come back from a settings file
// that may have been edited or damaged: a width past any screen is no choice at all (the columns
// are laid out and summed in int), while the sound entries beside it still count.

#include "desk/state/desk_preferences.h"
#include "platform/kept_geometry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace norvale;

class DeskPreferencesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void keptWidthsAreBoundedWhenReadBack() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
      QSettings damaged(file, QSettings::IniFormat);
      damaged.setValue(QStringLiteral("desk/detailWidth"), 2147483647);
      damaged.setValue(QStringLiteral("desk/inboxColumnWidths"),
                       QStringLiteral("id=%1,subject=99999999999,tenant=120,title=%2")
                           .arg(kMostKeptExtent + 1)
                           .arg(kMostKeptExtent));
    }
    const DeskPreferences preferences(std::make_unique<QSettings>(file, QSettings::IniFormat));
    QCOMPARE(preferences.detailWidth(), std::nullopt);
    QCOMPARE(
        preferences.inboxColumnWidths(),
        (QHash<QString, int>{{QStringLiteral("tenant"), 120}, {QStringLiteral("title"), kMostKeptExtent}}));
  }
};

QTEST_GUILESS_MAIN(DeskPreferencesTest)
#include "desk_preferences_test.moc"

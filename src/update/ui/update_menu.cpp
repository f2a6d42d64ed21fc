/*
 * Makes a disabled version entry and an entry that starts a check, or returns an empty list when
 * no updater is installed.
 */
#include "update/ui/update_menu.h"

#include "update/ui/update_texts.h"
#include "update/update_task.h"
#include "update/updater.h"

#include <QAction>
#include <QPointer>

namespace norvale {

QList<QAction *> updateMenuItems(QObject *parent) {
  Updater *updater = Updater::installed();
  if (!updater) {
    return {};
  }
  // Shows the running version; there is nothing to choose.
  auto *version = new QAction(updater->identity().label(), parent);
  version->setObjectName(QStringLiteral("update-menu-version"));
  version->setEnabled(false);
  auto *check = new QAction(update_texts::checkForUpdates(), parent);
  check->setObjectName(QStringLiteral("update-menu-check"));
  check->setMenuRole(QAction::ApplicationSpecificRole);
  // The action may outlive the updater, so the lambda holds a weak pointer and a late click does
  // nothing. With the action as context, the connection ends with it.
  QObject::connect(check, &QAction::triggered, check, [updater = QPointer<Updater>(updater)] {
    if (updater) {
      startUpdateTask(updater->checkNow());
    }
  });
  return {version, check};
}

} // namespace norvale

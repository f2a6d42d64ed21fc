#include "update/ui/update_menu.h"

#include <QAction>

namespace norvale {

QList<QAction *> updateMenuItems(QObject *parent) {
  Q_UNUSED(parent);
  return {};
}

} // namespace norvale

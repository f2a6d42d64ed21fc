#pragma once

#include <QList>

class QAction;
class QObject;

namespace norvale {

// The update entries of the application menu, parented to `parent`. The menu bar adds them in
// the order given.
QList<QAction *> updateMenuItems(QObject *parent);

} // namespace norvale

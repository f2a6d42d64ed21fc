#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace norvale {

// The kit's pieces as a screen reader sees them. The kit paints its own controls, so Qt knows
// nothing of their meaning: these interfaces give each piece its role, its name, its state (and
// value, and the actions a screen reader can run), and read the table's rows and the segmented
// control's segments, which are not widgets. Installed once, before the first kit widget shows.
void morvelInstallAccessibility();

// The name that assistive technology reads for `widget` (its accessible interface's name).
QString morvelAccessibleName(QWidget *widget);

// Tells assistive technology that something about `widget` changed (its name, value, state), or
// asks for its attention (an alert).
void morvelNotifyAccessible(QWidget *widget, QAccessible::Event event);

} // namespace norvale

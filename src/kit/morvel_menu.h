#pragma once

#include "kit/morvel_icon.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace norvale {

struct MorvelMenuItem {
  QString label;
  std::function<void()> onChosen;
  std::optional<MorvelGlyph> icon;
};

// Opens a pop-up menu over the window of `context` with its top-left corner at `position` (in the
// coordinates of the layer host, see morvelLayerHost), at least `minWidth` and at most 360 wide.
// Completes when the menu closes; a chosen item's onChosen runs after the menu has closed. With no
// items it completes at once and shows nothing.
QCoro::Task<> showMorvelMenu(QWidget *context, QList<MorvelMenuItem> items, QPointF position,
                             qreal minWidth = 0);

} // namespace norvale

#pragma once

class QWidget;

namespace norvale {

// Tells a benchmark or an out-of-process test when a view has first been drawn, and where: one info
// line of the logging category "norvale.desk.ui.first_paint",
// "<milestone> <wall-clock ms since the epoch> <x> <y> <width> <height>", the place in its window's
// coordinates. The category is off unless enabled
// (QT_LOGGING_RULES="norvale.desk.ui.first_paint.info=true"); then nothing is watched.
void reportFirstPaint(QWidget *widget, const char *milestone);

} // namespace norvale

#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace norvale {

// Tells a benchmark or an out-of-process test when a view has first been drawn, and where: one info
// line of the logging category "norvale.desk.ui.first_paint",
// "<milestone> <wall-clock ms since the epoch> <x> <y> <width> <height> cpu=<ms>", the place in its
// window's coordinates and the processor time the process has used so far, all threads (on a
// loaded machine the wall-clock time says more about the other processes). The category is off
// unless enabled
// (QT_LOGGING_RULES="norvale.desk.ui.first_paint.info=true"); then nothing is watched.
void reportFirstPaint(QWidget *widget, const char *milestone);

// Calls `then` once from the event loop, as soon as `widget` has first been painted and that frame
// handed on, so that work the first frame does not show waits for it instead of delaying it. A
// widget that is not painted within `atLatest` (a window that starts unmapped, on a desktop that
// never exposes it) does not hold the work back for longer. Nothing is called once the widget is
// gone.
void afterFirstPaint(QWidget *widget, std::function<void()> then, std::chrono::milliseconds atLatest);

} // namespace norvale

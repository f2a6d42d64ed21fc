#pragma once

#include <QByteArray>

namespace norvale {

// Sizes and places the app keeps in the user's settings file are read back from a file that a
// person, a sync tool or a damaged disk may have changed. A width past any screen would lay out a
// window or table no one can use, and extreme coordinates wrap int arithmetic (a QRect's width
// from INT_MIN to INT_MAX). What is read back is held to this: no screen in use is wider or
// taller, and 32 columns of it still sum far below INT_MAX.
constexpr int kMostKeptExtent = 16384;

// Whether a width read back from the settings is one the app could have written: 1 to
// kMostKeptExtent.
bool isPlausibleKeptWidth(qint64 width);

// Whether a window geometry as QWidget::saveGeometry writes it (magic, version, then the frame and
// normal rectangles and, from version 3, the widget's own) holds only rectangles a screen can
// show: sizes from 1 to kMostKeptExtent, corners within four times that of the origin either way.
// Anything else, damaged bytes included, is not restored.
bool isPlausibleKeptGeometry(const QByteArray &saved);

} // namespace norvale

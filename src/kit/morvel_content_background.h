#pragma once

class QWidget;

namespace norvale {

// Gives a screen the page background of the palette (white, or near black in the dark appearance)
// and body text as the default below it, again whenever the appearance changes.
void useMorvelContentBackground(QWidget *screen);

} // namespace norvale

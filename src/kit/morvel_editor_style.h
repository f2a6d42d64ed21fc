#pragma once

class QWidget;

namespace norvale {

// Gives one of the toolkit's text editors (inside a kit field) the kit's look: body text, palette
// colours for text, placeholder and selection, and "•" for obscured characters. Editors take no
// caret of Qt's: theirs is MorvelCaret's (see morvel_caret.h).
void morvelStyleEditor(QWidget *editor, const QWidget *context, bool enabled);

} // namespace norvale

#include "kit/morvel_palette.h"

class QAbstractScrollArea;

namespace norvale {

// Makes a scroll area see-through (no frame, no filled viewport or content, no focus of its own) so the kit's
// painted background shows, and colours its scroll bars from the palette to sit on `background` (the
// palette colour the area is painted over: content in pages, sidebar in the sidebar, window in
// sheets), now and on every change of appearance. Call it after QScrollArea::setWidget, which turns
// the content's filling back on.
void morvelPrepareScrollArea(QAbstractScrollArea *area,
                             QColor MorvelPalette::*background = &MorvelPalette::content);

} // namespace norvale

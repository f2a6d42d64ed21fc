#pragma once

class QWidget;

namespace norvale {

// Gives one of the toolkit's text editors (inside a kit field) the kit's look: body text, palette
// colours for text, placeholder and selection, a 2-point caret and "•" for obscured characters.
void morvelStyleEditor(QWidget *editor, const QWidget *context, bool enabled);

} // namespace norvale

class QAbstractScrollArea;

namespace norvale {

// Makes a scroll area see-through (no frame, no filled viewport or content, no focus of its own) so the kit's
// painted background shows, and colours its scroll bars from the palette, now and on every change of
// appearance. Call it after QScrollArea::setWidget, which turns the content's filling back on.
void morvelPrepareScrollArea(QAbstractScrollArea *area);

} // namespace norvale

#pragma once

class QWidget;

namespace norvale {

// Gives one of the toolkit's text editors (inside a kit field) the kit's look: body text, palette
// colours for text, placeholder and selection, a 2-point caret and "•" for obscured characters.
void morvelStyleEditor(QWidget *editor, const QWidget *context, bool enabled);

} // namespace norvale

#pragma once

#include <QString>

class QEvent;
class QFont;
class QHelpEvent;
class QWidget;

namespace norvale {

// A one-line place (a table cell, a select, a badge) cuts a text that does not fit with "…". The
// whole text stays with the place: screen readers read it as the place's name, and resting the
// pointer on the place shows it as a tool tip, always as plain text.

// `text` as a tool tip that shows it literally, markup included.
QString morvelPlainToolTip(const QString &text);

// Answers a tool-tip request (QEvent::ToolTip) on `widget`: shows `whole` when the place shows it
// cut (`shown` differs from it), hides any tip otherwise. True when it was such a request.
bool morvelAnswerCutTextTip(QWidget *widget, QEvent *event, const QString &whole, const QString &shown);

// Hands a tool-tip request on `from` to the widgets under the pointer, deepest first, up to `from`
// (excluded), also through children that let the mouse pass (table cells). True when one of them
// answered it.
bool morvelForwardToolTip(QWidget *from, QHelpEvent *event);

} // namespace norvale

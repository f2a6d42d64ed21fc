#include "kit/morvel_selectable_text.h"

#include "kit/morvel_editor_style.h"
#include "kit/morvel_theme.h"

namespace norvale {

MorvelSelectableText::MorvelSelectableText(const QString &text, QWidget *parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setContentsMargins(0, 0, 0, 0);
  setMargin(0);
  QLabel::setText(text);
  restyle();
  morvelFollowTheme(this, [this] { restyle(); });
}

void MorvelSelectableText::setText(const QString &text) {
  if (text == QLabel::text())
    return;
  QLabel::setText(text);
  // a selection made in the old text means nothing in the new one
  if (hasSelectedText())
    setSelection(0, 0);
}

void MorvelSelectableText::restyle() {
  morvelStyleEditor(this, this, true);
}

} // namespace norvale

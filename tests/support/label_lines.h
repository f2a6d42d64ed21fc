#pragma once

#include "kit/morvel_banner.h"
#include "kit/morvel_label.h"
#include "kit/morvel_text.h"

#include <QTextLayout>

namespace norvale::test {

// The lines `label` needs at its current width, laid out apart from the label.
inline int linesNeeded(const MorvelLabel *label) {
  QTextLayout layout(label->text(), label->textStyle().font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label->width());
    ++lines;
  }
  layout.endLayout();
  return lines;
}

// Whether `label` wraps its text and is tall enough for every line of it at its width.
inline bool showsEveryLine(const MorvelLabel *label) {
  const int lines = linesNeeded(label);
  return lines > 1 && label->height() >= int(lines * label->textStyle().lineHeightPx());
}

// Whether the banner's text wraps and shows every line, inside the banner.
inline bool showsEveryLine(const MorvelBanner *banner) {
  const MorvelLabel *label = banner->findChild<MorvelLabel *>();
  return label && showsEveryLine(label) && banner->rect().contains(label->geometry());
}

} // namespace norvale::test

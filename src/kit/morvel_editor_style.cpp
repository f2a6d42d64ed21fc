/*
 * Makes Qt's text editors and scroll areas blend into surfaces the kit paints: one shared proxy
 * style answers for caret width and password character, and palettes carry the colours.
 * morvelStyleEditor applies the theme once per call and keeps no connection to it, while
 * morvelPrepareScrollArea subscribes to the theme and recolours its scroll bars by itself.
 */
#include "kit/morvel_editor_style.h"

#include "kit/morvel_palette.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace norvale {

namespace {

class EditorStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
    // The kit's editors draw their own caret in the accent colour (Qt's takes the text colour).
    if (metric == PM_TextCursorWidth)
      return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter)
      return 0x2022;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// One instance serves every editor. QWidget::setStyle takes no ownership, so the style is parented
// to qApp and deleted with it; the first call therefore has to come after the application object
// exists.
QStyle *editorStyle() {
  static EditorStyle *style = [] {
    auto *s = new EditorStyle();
    s->setParent(qApp);
    return s;
  }();
  return style;
}

} // namespace

void morvelStyleEditor(QWidget *editor, const QWidget *context, bool enabled) {
  const MorvelPalette &pal = MorvelTheme::of(context);
  // QWidget::setStyle polishes the widget again even for the same style, so a repeated call skips
  // it.
  if (editor->style() != editorStyle())
    editor->setStyle(editorStyle());
  QPalette p = editor->palette();
  const QColor text = enabled ? pal.text : pal.textTertiary;
  // The three groups get equal colours, so the text and selection look the same when the window
  // loses activation. The dimmed look comes from `enabled` alone, not from Qt's Disabled group.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::PlaceholderText, pal.textTertiary);
    p.setColor(group, QPalette::Base, Qt::transparent);
    p.setColor(group, QPalette::Window, Qt::transparent);
    p.setColor(group, QPalette::Highlight, morvelWithAlpha(pal.accent, 0.3));
    p.setColor(group, QPalette::HighlightedText, pal.text);
  }
  editor->setPalette(p);
  editor->setFont(MorvelText::body(context).font);
  editor->setAutoFillBackground(false);
}

namespace {

// `background` is a pointer to a palette member, not a colour, so that each run reads it from the
// palette in force at that moment.
void styleScrollBars(QAbstractScrollArea *area, QColor MorvelPalette::*background) {
  const MorvelPalette &pal = MorvelTheme::of(area);
  const QColor ground = pal.*background;
  for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
    QPalette p = bar->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      p.setColor(group, QPalette::Window, ground);
      p.setColor(group, QPalette::Base, ground);
      p.setColor(group, QPalette::Button, morvelBlend(ground, pal.pressed));
      p.setColor(group, QPalette::Light, ground);
      p.setColor(group, QPalette::Midlight, ground);
      p.setColor(group, QPalette::Mid, morvelBlend(ground, pal.separator));
      p.setColor(group, QPalette::Dark, morvelBlend(ground, pal.separator));
      p.setColor(group, QPalette::Shadow, morvelBlend(ground, pal.separator));
      p.setColor(group, QPalette::ButtonText, pal.textSecondary);
    }
    bar->setPalette(p);
  }
}

} // namespace

void morvelPrepareScrollArea(QAbstractScrollArea *area, QColor MorvelPalette::*background) {
  area->setFrameShape(QFrame::NoFrame);
  // Focus goes to the fields inside, never to the scrolling frame around them.
  area->setFocusPolicy(Qt::NoFocus);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  if (auto *scroll = qobject_cast<QScrollArea *>(area); scroll && scroll->widget())
    scroll->widget()->setAutoFillBackground(false);
  styleScrollBars(area, background);
  // With `area` as the context object the connection ends when the area is destroyed, so the
  // captured pointer cannot dangle. Each call adds a connection, so one call per area is enough.
  QObject::connect(&MorvelTheme::instance(), &MorvelTheme::changed, area,
                   [area, background] { styleScrollBars(area, background); });
}

} // namespace norvale

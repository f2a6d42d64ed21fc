#include "kit/morvel_editor_style.h"

#include "kit/morvel_palette.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QWidget>

namespace norvale {

namespace {

class EditorStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
    if (metric == PM_TextCursorWidth)
      return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter)
      return 0x2022;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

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
  if (editor->style() != editorStyle())
    editor->setStyle(editorStyle());
  QPalette p = editor->palette();
  const QColor text = enabled ? pal.text : pal.textTertiary;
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

} // namespace norvale

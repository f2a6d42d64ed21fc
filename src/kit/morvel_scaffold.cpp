/*
 * Keeps one body widget in a layout without margins and paints the background behind it, reading
 * the theme's content colour at each paint unless the caller set one.
 */
#include "kit/morvel_scaffold.h"

#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace norvale {

MorvelScaffold::MorvelScaffold(QWidget *body, std::optional<QColor> background, QWidget *parent)
    : QWidget(parent), background_(background) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Needs the layout made above, since setBody adds the body to it.
  setBody(body);
  morvelFollowTheme(this);
  morvelUseBodyText(this);
}

void MorvelScaffold::setBody(QWidget *body) {
  if (body_ == body)
    return;
  // The page disposes of the body it replaces, so callers must not keep using it; deletion waits
  // for the event loop.
  if (body_)
    body_->deleteLater();
  body_ = body;
  if (body_)
    layout()->addWidget(body_);
}

void MorvelScaffold::setBackground(std::optional<QColor> background) {
  background_ = background;
  update();
}

QColor MorvelScaffold::backgroundColor() const {
  return background_.value_or(MorvelTheme::of(this).content);
}

void MorvelScaffold::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), backgroundColor());
}

} // namespace norvale

/*
 * Fills a screen through its Window palette role: auto-fill makes Qt paint that colour behind the
 * children, and the callback registered last rewrites only that role.
 */
#include "kit/morvel_content_background.h"

#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QPalette>
#include <QWidget>

namespace norvale {

namespace {

void paintContent(QWidget *screen) {
  QPalette palette = screen->palette();
  palette.setColor(QPalette::Window, MorvelTheme::of(screen).content);
  screen->setPalette(palette);
}

} // namespace

void useMorvelContentBackground(QWidget *screen) {
  morvelUseBodyText(screen);
  screen->setAutoFillBackground(true);
  paintContent(screen);
  morvelFollowTheme(screen, [screen] { paintContent(screen); });
}

} // namespace norvale

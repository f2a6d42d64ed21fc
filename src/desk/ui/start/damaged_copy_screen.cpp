/*
 * Shows an icon and one message, centred, with no control to act on. The colours come from the
 * theme and are set again when it changes, while the text is fixed at construction.
 */
#include "desk/ui/start/damaged_copy_screen.h"

#include "desk/ui/start/start_texts.h"
#include "kit/morvel_centered_column.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QVBoxLayout>

namespace norvale {

DamagedCopyScreen::DamagedCopyScreen(QWidget *parent) : MorvelScaffold(nullptr, std::nullopt, parent) {
  setObjectName(QStringLiteral("damaged-copy"));
  auto *body = new MorvelCenteredColumn(440, 12, this);
  auto *symbol = new MorvelIcon(MorvelIcons::error, 44, QColor(), body);
  body->column()->addWidget(symbol, 0, Qt::AlignHCenter);
  // Run once by hand for the first colours, then again on each theme change; the icon starts with
  // an invalid QColor as a placeholder until the first run.
  const auto colour = [this, symbol] {
    setBackground(MorvelTheme::of(this).window);
    symbol->setColor(MorvelTheme::of(this).danger);
  };
  colour();
  morvelFollowTheme(this, colour);

  auto *message = new MorvelLabel(
      start_texts::damagedCopy(), [](const QWidget *w) { return MorvelText::headline(w); }, body);
  message->setObjectName(QStringLiteral("damaged-copy-message"));
  message->setWrap(true);
  message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  body->column()->addWidget(message);
  setBody(body);
}

} // namespace norvale

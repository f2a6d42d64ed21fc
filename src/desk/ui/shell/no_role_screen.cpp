/*
 * Lays out a centred column with a padlock, a title, an explanation and a sign-out button, and
 * makes it the body of the scaffold. The screen keeps no state of its own; its one action goes to
 * the session controller.
 */
#include "desk/ui/shell/no_role_screen.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/detached.h"
#include "desk/state/session_controller.h"
#include "desk/ui/shell/shell_texts.h"
#include "kit/morvel_button.h"
#include "kit/morvel_centered_column.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QVBoxLayout>

namespace norvale {

namespace {
// Material Icons "lock".
constexpr MorvelGlyph kPadlock{0xe897};
} // namespace

NoRoleScreen::NoRoleScreen(SessionController *session, QWidget *parent)
    : MorvelScaffold(nullptr, std::nullopt, parent) {
  setObjectName(QStringLiteral("no-role-screen"));
  auto *body = new MorvelCenteredColumn(420, 12, this);
  QVBoxLayout *column = body->column();

  auto *padlock = new MorvelIcon(kPadlock, 40, QColor(), body);
  column->addWidget(padlock, 0, Qt::AlignHCenter);
  // The padlock is made with an unset colour and gets its real one here, along with the
  // background. The same function sets the first colours and is handed to morvelFollowTheme for
  // later themes.
  const auto colour = [this, padlock] {
    setBackground(MorvelTheme::of(this).window);
    padlock->setColor(MorvelTheme::of(this).textSecondary);
  };
  colour();
  morvelFollowTheme(this, colour);

  auto *title = new MorvelLabel(
      shell_texts::noRoleTitle(), [](const QWidget *w) { return MorvelText::title(w); }, body);
  title->setObjectName(QStringLiteral("no-role"));
  title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column->addWidget(title);

  auto *text = new MorvelLabel(
      shell_texts::noRoleText(), [](const QWidget *w) { return MorvelText::secondary(w); }, body);
  text->setWrap(true);
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(text);

  // The handler holds the plain `session` pointer and does not test it, so the session must be
  // valid whenever the button can be pressed.
  auto *signOut = new MorvelButton(
      shared_texts::signOut(), MorvelButtonKind::secondary, [session] { startDetached(session->signOut()); },
      body);
  signOut->setObjectName(QStringLiteral("no-role-signout"));
  column->addSpacing(8);
  column->addWidget(signOut, 0, Qt::AlignHCenter);

  setBody(body);
}

} // namespace norvale

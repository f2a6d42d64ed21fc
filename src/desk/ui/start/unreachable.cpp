/*
 * Shows why the restore failed and hands the two ways out to the session controller. Neither
 * button changes the screen itself: each starts a detached task, and the root swaps screens when
 * the controller reports a new state. The reason is read from the controller on each refresh.
 */
#include "desk/ui/start/unreachable.h"

#include "desk/state/detached.h"
#include "desk/state/session_controller.h"
#include "desk/ui/start/start_texts.h"
#include "kit/morvel_button.h"
#include "kit/morvel_centered_column.h"
#include "kit/morvel_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace norvale {

Unreachable::Unreachable(SessionController *session, QWidget *parent)
    : MorvelScaffold(nullptr, std::nullopt, parent), session_(session) {
  setObjectName(QStringLiteral("unreachable"));
  auto *body = new MorvelCenteredColumn(440, 12, this);
  QVBoxLayout *column = body->column();

  auto *headline = new MorvelLabel(
      start_texts::cannotReachServer(), [](const QWidget *w) { return MorvelText::headline(w); }, body);
  headline->setObjectName(QStringLiteral("restore-unreachable"));
  headline->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column->addWidget(headline);

  reason_ = new MorvelLabel(
      QString(), [](const QWidget *w) { return MorvelText::secondary(w); }, body);
  reason_->setObjectName(QStringLiteral("restore-error"));
  reason_->setWrap(true);
  reason_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(reason_);

  auto *buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addStretch(1);
  // The task is the controller's own, so it can run on after this screen has been replaced; the
  // screen is needed only at the click.
  auto *retry = new MorvelButton(
      start_texts::tryAgain(), MorvelButtonKind::primary, [this] { startDetached(session_->restore()); },
      body);
  retry->setObjectName(QStringLiteral("restore-retry"));
  buttons->addWidget(retry);
  auto *signIn = new MorvelButton(
      start_texts::signInAgain(), MorvelButtonKind::secondary,
      [this] { startDetached(session_->discardSaved()); }, body);
  signIn->setObjectName(QStringLiteral("restore-signin"));
  buttons->addWidget(signIn);
  buttons->addStretch(1);
  column->addSpacing(8);
  column->addLayout(buttons);

  setBody(body);
  // The reason label was made empty; this fills it the same way as the root's later calls do.
  refresh();
}

void Unreachable::refresh() {
  // Without an error the label goes blank.
  const QString reason = session_->restoreError().value_or(QString());
  reason_->setText(reason);
}

} // namespace norvale

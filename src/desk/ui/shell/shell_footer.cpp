/*
 * Lays out the sidebar's foot and keeps its two changing texts current. The constructor builds the
 * rows with empty texts, then subscribes: the watcher's signals lead to refreshStatus and the
 * store's to refreshRole. Both get their words from static functions that depend on their
 * arguments alone. The status circle keeps no colour of its own but asks the footer for it at each
 * paint, so a change of status has to request a repaint as well as set the text.
 */
#include "desk/ui/shell/shell_footer.h"
#include "desk/ui/shared_texts.h"

#include "desk/api/desk_user.h"
#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/session_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/first_paint_probe.h"
#include "desk/ui/shell/shell_texts.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_thin_line.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace norvale {

namespace {

// The filled circle in front of the watch status, 8 points across.
class StatusDot : public QWidget {
public:
  // The footer is passed as the parent too, so Qt deletes the circle together with it and the
  // plain pointer does not outlive its target.
  explicit StatusDot(ShellFooter *footer, QWidget *parent) : QWidget(parent), footer_(footer) {
    setFixedSize(8, 8);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The default pen would draw an outline around the filled circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(footer_->statusColor());
    painter.drawEllipse(QRectF(rect()));
  }

private:
  ShellFooter *footer_;
};

} // namespace

QString ShellFooter::statusText(WatchStatus status, bool paused) {
  if (status == WatchStatus::live && !paused) {
    return shell_texts::live();
  }
  // Stopped is tested before paused, so a watch that is both reads "Offline". A live but paused
  // watch fails the first test and this one, and reads "Reconnecting".
  if (status == WatchStatus::stopped) {
    return shell_texts::offline();
  }
  if (paused) {
    return shell_texts::reconnecting();
  }
  return shell_texts::connecting();
}

bool ShellFooter::statusIsGood(WatchStatus status, bool paused) {
  return status == WatchStatus::live && !paused;
}

QString ShellFooter::roleLine(const DeskUser &user, bool readOnly) {
  // Either reason is enough: a user without the right to change, or a store that is read-only
  // whatever the user's roles are. Otherwise the roles "a" and "b" give "a, b".
  if (!user.canChange || readOnly) {
    return shell_texts::viewerReadOnly();
  }
  return user.roles.isEmpty() ? shared_texts::appName() : user.roles.join(QStringLiteral(", "));
}

ShellFooter::ShellFooter(Workspace *workspace, DeskContext context, QWidget *parent)
    : QWidget(parent), workspace_(workspace), store_(workspace->store()), watcher_(workspace->watcher()) {
  setObjectName(QStringLiteral("shell-footer"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The thin line that parts the footer from the sidebar's items.
  outer->addWidget(new MorvelThinLine(this));
  auto *column = new QVBoxLayout();
  column->setContentsMargins(14, 10, 14, 12);
  column->setSpacing(0);
  outer->addLayout(column);

  auto *statusRow = new QHBoxLayout();
  statusRow->setSpacing(6);
  dot_ = new StatusDot(this, this);
  statusRow->addWidget(dot_, 0, Qt::AlignVCenter);
  status_ = new MorvelLabel(
      QString(), [](const QWidget *w) { return MorvelText::caption(w); }, this);
  status_->setObjectName(QStringLiteral("watch-status"));
  status_->setWrap(false);
  statusRow->addWidget(status_, 1);
  column->addLayout(statusRow);
  column->addSpacing(6);

  // The name is read once, here. The label is not kept in a field, and no signal renews it.
  auto *name = new MorvelLabel(
      workspace->user().username, [](const QWidget *w) { return MorvelText::body(w, std::nullopt, 600); },
      this);
  name->setObjectName(QStringLiteral("user-name"));
  name->setWrap(false);
  column->addWidget(name);
  role_ = new MorvelLabel(
      QString(), [](const QWidget *w) { return MorvelText::caption(w); }, this);
  role_->setObjectName(QStringLiteral("role-label"));
  role_->setWrap(false);
  column->addWidget(role_);
  column->addSpacing(6);

  auto *signOut = new MorvelButton(
      shared_texts::signOut(), MorvelButtonKind::secondary,
      [session = context.session] { startDetached(session->signOut()); }, this);
  signOut->setObjectName(QStringLiteral("sign-out"));
  signOut->setCompact(true);
  column->addWidget(signOut, 0, Qt::AlignLeft);

  connect(watcher_, &WatchController::statusChanged, this, &ShellFooter::refreshStatus);
  connect(watcher_, &WatchController::pausedChanged, this, &ShellFooter::refreshStatus);
  connect(store_, &DeskStore::changed, this, &ShellFooter::refreshRole);
  // Signals report only later changes, so both texts are filled once by hand.
  refreshStatus();
  refreshRole();
}

QColor ShellFooter::statusColor() const {
  const MorvelPalette &palette = MorvelTheme::of(this);
  // Once the watcher is gone the colour is the warning one, as for any state other than live and
  // not paused.
  const bool good = watcher_ && statusIsGood(watcher_->status(), watcher_->paused());
  return good ? palette.success : palette.warning;
}

void ShellFooter::refreshStatus() {
  if (!watcher_) {
    return;
  }
  const QString text = statusText(watcher_->status(), watcher_->paused());
  // The first good state is reported once per footer. The flag stays set, so a watch that pauses
  // and comes back to live does not report again.
  if (!liveReported_ && statusIsGood(watcher_->status(), watcher_->paused())) {
    liveReported_ = true;
    reportFirstPaint(status_, "desk-live-drawn");
  }
  status_->setText(text);
  // The circle reads the new colour only when it paints, and setting the label's text does not
  // repaint it.
  dot_->update();
}

void ShellFooter::refreshRole() {
  // Both are guarded pointers that turn null when their objects are destroyed; the label then
  // keeps its last text.
  if (!workspace_ || !store_) {
    return;
  }
  const QString line = roleLine(workspace_->user(), store_->readOnly());
  role_->setText(line);
}

} // namespace norvale

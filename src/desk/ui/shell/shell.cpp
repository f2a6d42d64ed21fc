/*
 * Keeps one WorkspaceDesk in step with the session's workspace, replacing it on a change. The
 * session must not be null.
 */
#include "desk/ui/shell/shell.h"

#include "desk/state/session_controller.h"
#include "desk/ui/shell/workspace_desk.h"

#include <QVBoxLayout>

namespace norvale {

Shell::Shell(DeskContext context, QWidget *parent) : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("shell"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  connect(context_.session, &SessionController::changed, this, &Shell::refresh);
  refresh();
}

void Shell::refresh() {
  Workspace *workspace = context_.session->workspace();
  // Nothing to do if the same workspace already has its body, or if there is still none.
  if (workspace == workspace_ && (body_ || !workspace)) {
    return;
  }
  if (body_) {
    // Hidden at once, since deleteLater() removes it only when control returns to the event loop.
    body_->hide();
    layout()->removeWidget(body_);
    body_->deleteLater();
  }
  workspace_ = workspace;
  if (workspace) {
    body_ = new WorkspaceDesk(workspace, context_, this);
    layout()->addWidget(body_);
    body_->show();
  }
}

} // namespace norvale

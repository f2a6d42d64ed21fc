#pragma once

#include "desk/ui/desk_context.h"
#include "desk/ui/shell/workspace_desk.h"

#include <QPointer>
#include <QWidget>

namespace norvale {

class Workspace;

// The signed-in desk: the body of the session controller's open workspace, made again when the
// workspace changes, and nothing while none is open.
class Shell : public QWidget {
  Q_OBJECT

public:
  explicit Shell(DeskContext context, QWidget *parent = nullptr);

  WorkspaceDesk *body() const { return body_; }

private:
  void refresh();

  DeskContext context_;
  QPointer<Workspace> workspace_;
  QPointer<WorkspaceDesk> body_;
};

} // namespace norvale

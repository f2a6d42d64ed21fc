#pragma once

#include "desk/ui/desk_context.h"

#include <QPointer>
#include <QWidget>

namespace norvale {

// Fills the window with the screen that the session controller's state asks for, re-chosen on every
// notification of the controller. A screen that stays chosen is kept (with what is typed into it);
// one that is no longer chosen goes, with its state.
class Root : public QWidget {
  Q_OBJECT

public:
  enum class Screen { restoring, shell, unreachable, signIn };

  // The first that holds: a restore runs; signed in; the last restore failed; otherwise sign-in.
  static Screen choose(const SessionController &session);

  explicit Root(DeskContext context, QWidget *parent = nullptr);

  Screen screen() const { return screen_; }
  QWidget *current() const { return current_; }

private:
  void refresh();
  QWidget *make(Screen screen);

  DeskContext context_;
  Screen screen_ = Screen::restoring;
  QPointer<QWidget> current_;
};

} // namespace norvale

/*
 * Keeps one handler per command in a map. Changes to the map go through later(), which folds those
 * of one turn into a single changed(). run() checks the owner first, so a stale entry is not
 * called.
 */
#include "desk/state/app_commands.h"

#include "desk/state/navigation.h"

#include <QTimer>

namespace norvale {

AppCommands::AppCommands(QObject *parent) : QObject(parent) {}

void AppCommands::bind(Cmd cmd, const QObject *owner, Handler handler) {
  bindings_[cmd] = Binding{owner, std::move(handler)};
  later();
}

void AppCommands::unbind(Cmd cmd, const QObject *owner) {
  const auto found = bindings_.find(cmd);
  if (found == bindings_.end() || found->second.owner != owner) {
    return;
  }
  bindings_.erase(found);
  later();
}

bool AppCommands::isBound(Cmd cmd) const {
  const auto found = bindings_.find(cmd);
  return found != bindings_.end() && found->second.owner;
}

bool AppCommands::run(Cmd cmd) {
  if (!isBound(cmd)) {
    return false;
  }
  // A copy: the handler may bind or unbind while it runs.
  const Handler handler = bindings_[cmd].handler;
  handler();
  return true;
}

void AppCommands::dispose() {
  disposed_ = true;
  disconnect(this, &AppCommands::changed, nullptr, nullptr);
}

void AppCommands::later() {
  // A second bind in the same turn finds the flag set and shares the first one's signal.
  if (notifyPending_ || disposed_) {
    return;
  }
  notifyPending_ = true;
  QTimer::singleShot(0, this, [this] {
    notifyPending_ = false;
    if (!disposed_) {
      Q_EMIT changed();
    }
  });
}

void findInInbox(Navigation &navigation, AppCommands &commands) {
  navigation.go(Section::inbox);
  if (commands.run(Cmd::search)) {
    return;
  }
  // With the bus as context, the timer is dropped if the bus dies first, so the pointer holds.
  QTimer::singleShot(0, &commands, [bus = &commands] {
    if (!bus->disposed()) {
      bus->run(Cmd::search);
    }
  });
}

} // namespace norvale

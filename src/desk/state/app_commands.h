#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

namespace norvale {

class Navigation;

// The commands that a screen can take on while it is shown.
enum class Cmd {
  search, // move the keyboard focus into the inbox's search field
};

// The command bus between the menu bar and the screens: a screen binds a handler while it is shown,
// and a menu item runs whatever is bound. At most one handler per command.
//
// A handler belongs to an owner object: unbind removes it only for that owner (so a screen leaving
// cannot remove the binding of the screen that replaced it), and a handler whose owner has been
// destroyed counts as unbound. Binding changes are announced by changed() once the current turn of
// the event loop is over, because screens bind while they are being built; nothing is announced
// after dispose().
class AppCommands : public QObject {
  Q_OBJECT

public:
  using Handler = std::function<void()>;

  explicit AppCommands(QObject *parent = nullptr);

  // Makes `handler` of `owner` the handler of `cmd`, replacing any earlier one.
  void bind(Cmd cmd, const QObject *owner, Handler handler);
  // Removes the handler of `cmd` if `owner` bound it; otherwise nothing.
  void unbind(Cmd cmd, const QObject *owner);
  // Calls the handler of `cmd`; false when none is bound.
  bool run(Cmd cmd);
  bool isBound(Cmd cmd) const;

  void dispose();
  bool disposed() const { return disposed_; }

Q_SIGNALS:
  void changed();

private:
  struct Binding {
    QPointer<const QObject> owner;
    Handler handler;
  };

  void later();

  std::map<Cmd, Binding> bindings_;
  bool notifyPending_ = false;
  bool disposed_ = false;
};

// The menu bar's "Find": shows the inbox and puts the focus into its search field. When the inbox
// was not on screen, nothing is bound yet, so the command is tried once more on the next turn of
// the event loop, by when the inbox has been built.
void findInInbox(Navigation &navigation, AppCommands &commands);

} // namespace norvale

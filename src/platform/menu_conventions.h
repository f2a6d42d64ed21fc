#pragma once

#include <Qt>

namespace norvale {

// Where the application's menus live: macOS has one menu bar for the whole application at the top
// of the screen, with the system's own items; other systems put a menu bar into the window.
enum class MenuBarKind { native, inWindow };

inline constexpr MenuBarKind platformMenuBarKind() {
#if defined(Q_OS_MACOS)
  return MenuBarKind::native;
#else
  return MenuBarKind::inWindow;
#endif
}

// What the sidebar toggle holds besides Ctrl (which Qt maps to Command on macOS): Control on macOS
// (Qt's Meta there); elsewhere Alt, because the remaining modifier (Super) belongs to the desktop.
inline constexpr Qt::KeyboardModifiers sidebarToggleModifiers(MenuBarKind kind) {
  return kind == MenuBarKind::native ? Qt::ControlModifier | Qt::MetaModifier
                                     : Qt::ControlModifier | Qt::AltModifier;
}

// Full screen: Control-Command-F on macOS, F11 elsewhere.
inline constexpr QKeyCombination fullScreenKey(MenuBarKind kind) {
  return kind == MenuBarKind::native ? QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_F)
                                     : QKeyCombination(Qt::Key_F11);
}

} // namespace norvale

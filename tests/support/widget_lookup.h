#pragma once

#include <QString>
#include <QWidget>

namespace norvale::test {

// The widget below `root` with this object name (a view key), or null.
template <typename W = QWidget> W *byKey(const QWidget *root, const QString &key) {
  return root->findChild<W *>(key);
}

// The same for a widget the test expects: when it is missing, the log names the key, so that the
// failing check that follows says what was not there.
template <typename W = QWidget> W *expectKey(const QWidget *root, const QString &key) {
  auto *widget = byKey<W>(root, key);
  if (!widget)
    qWarning("no %s", qPrintable(key));
  return widget;
}

// The widget with this key is below `root` and shows whenever `root` does.
inline bool shownBelow(const QWidget *root, const QString &key) {
  const QWidget *widget = byKey(root, key);
  return widget && widget->isVisibleTo(root);
}

} // namespace norvale::test

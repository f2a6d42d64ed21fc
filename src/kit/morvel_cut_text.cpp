#include "kit/morvel_cut_text.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace norvale {

QString morvelPlainToolTip(const QString &text) {
  // A tool tip that looks like markup is read as markup: escaped into a paragraph of its own, the
  // text is shown as it is.
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

bool morvelAnswerCutTextTip(QWidget *widget, QEvent *event, const QString &whole, const QString &shown) {
  if (event->type() != QEvent::ToolTip)
    return false;
  auto *help = static_cast<QHelpEvent *>(event);
  if (shown != whole && !whole.isEmpty()) {
    QToolTip::showText(help->globalPos(), morvelPlainToolTip(whole), widget);
    help->accept();
  } else {
    QToolTip::hideText();
    help->ignore();
  }
  return true;
}

namespace {

// The deepest visible descendant of `w` at `pos` (in w's coordinates), mouse-transparent ones too.
QWidget *deepestAt(QWidget *w, QPoint pos) {
  const QObjectList &children = w->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto *child = qobject_cast<QWidget *>(*it);
    if (child && child->isVisible() && !child->isWindow() && child->geometry().contains(pos))
      return deepestAt(child, pos - child->pos());
  }
  return w;
}

} // namespace

bool morvelForwardToolTip(QWidget *from, QHelpEvent *event) {
  // The application hands an unanswered request on to the parents, `from` among them: that one
  // passes it on instead of forwarding it again.
  static QWidget *forwarding = nullptr;
  if (forwarding == from)
    return false;
  QWidget *target = deepestAt(from, event->pos());
  if (target == from)
    return false;
  forwarding = from;
  QHelpEvent asked(QEvent::ToolTip, target->mapFrom(from, event->pos()), event->globalPos());
  QCoreApplication::sendEvent(target, &asked);
  forwarding = nullptr;
  return asked.isAccepted();
}

} // namespace norvale

/*
 * Keeps the sidebar's rows for saved views in step with the DeskViews of the current session.
 * Keys, menu actions and drops arrive as row ids, are turned into an index and forwarded to
 * DeskViews; its changed signal then updates the undo strip and is passed on as changed(), after
 * which items() gives the new rows. When the session's views are replaced, follow() moves the
 * connection to the new object. An index holds only until the list changes, so work that waits for
 * the user goes by name.
 */
#include "desk/ui/palette/views_section.h"

#include "desk/state/desk_views.h"
#include "desk/state/detached.h"
#include "desk/state/navigation.h"
#include "desk/state/session_views.h"
#include "desk/ui/palette/palette_texts.h"
#include "desk/ui/palette/view_name_sheet.h"
#include "kit/morvel_app.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace norvale {

namespace {

// Material Icons "bookmark_border".
constexpr MorvelGlyph kViewIcon{0xe867};
// Marks a row id as a view's and keeps it apart from other ids: the view "Mine" has the id
// "view-Mine", and indexOfId() cuts the first five characters off again.
const QString kIdPrefix = QStringLiteral("view-");

} // namespace

ViewsSection::ViewsSection(MorvelSidebar *sidebar, DeskContext context, QObject *parent)
    : QObject(parent), sidebar_(sidebar), context_(context) {
  undo_ = new QWidget();
  undo_->setObjectName(QStringLiteral("view-undo"));
  auto *row = new QHBoxLayout(undo_);
  row->setContentsMargins(16, 6, 16, 6);
  undoText_ = new MorvelLabel(
      QString(), [](const QWidget *w) { return MorvelText::body(w); }, undo_);
  undoText_->setObjectName(QStringLiteral("view-undo-text"));
  undoButton_ = new MorvelButton(palette_texts::undo(), MorvelButtonKind::secondary);
  undoButton_->setObjectName(QStringLiteral("view-undo-button"));
  undoButton_->setOnPressed([this] {
    if (DeskViews *kept = views()) {
      kept->undoRemove();
    }
  });
  row->addWidget(undoText_, 1);
  row->addWidget(undoButton_);
  undo_->hide();

  sidebar->setOnKey([this](const QString &id, QKeyEvent *event) { return onKey(id, event); });
  sidebar->setOnContextMenu([this](const QString &id, QPoint at) { showMenu(id, at); });
  sidebar->setOnDrop([this](const QString &dragged, const QString &target) {
    const int from = indexOfId(dragged);
    const int to = indexOfId(target);
    // Both ends have to be views, so a drop from or onto another kind of row changes nothing.
    if (DeskViews *kept = views(); kept && from >= 0 && to >= 0) {
      kept->move(from, to);
    }
  });
  if (context_.views) {
    connect(context_.views, &SessionViews::replaced, this, &ViewsSection::follow);
  }
  follow();
}

DeskViews *ViewsSection::views() const {
  return context_.views ? context_.views->current() : nullptr;
}

void ViewsSection::follow() {
  // Cuts the old object's connections to this one, or its changes would still refresh the strip.
  // followed_ is a QPointer and already null if that object was destroyed.
  if (followed_) {
    disconnect(followed_, nullptr, this, nullptr);
  }
  followed_ = views();
  if (followed_) {
    connect(followed_, &DeskViews::changed, this, [this] {
      refreshUndo();
      Q_EMIT changed();
    });
  }
  refreshUndo();
  // Emitted without views too, so that the rows of a session that ended can go away.
  Q_EMIT changed();
}

QString ViewsSection::idOf(const QString &name) {
  return kIdPrefix + name;
}

int ViewsSection::indexOfId(const QString &id) const {
  DeskViews *kept = views();
  return kept && id.startsWith(kIdPrefix) ? kept->indexOf(id.mid(kIdPrefix.size())) : -1;
}

QList<MorvelSidebarItem> ViewsSection::items() const {
  QList<MorvelSidebarItem> items;
  DeskViews *kept = views();
  if (!kept) {
    return items;
  }
  const QList<SavedView> &saved = kept->views();
  const QList<ViewCount> &counts = kept->counts();
  for (qsizetype i = 0; i < saved.size(); ++i) {
    // value() gives a default ViewCount when the counts are shorter than the views, where
    // operator[] would be out of range. A count of 12 with atLeast set is shown as "12+".
    const ViewCount count = counts.value(i);
    MorvelSidebarItem item{idOf(saved[i].name), saved[i].name, kViewIcon,
                           QString::number(count.count) + (count.atLeast ? QStringLiteral("+") : QString())};
    if (i == 0) {
      item.heading = palette_texts::viewsHeading();
    }
    items.append(std::move(item));
  }
  return items;
}

bool ViewsSection::choose(const QString &id) {
  const int index = indexOfId(id);
  DeskViews *kept = views();
  if (index < 0 || !kept) {
    return false;
  }
  if (context_.navigation) {
    context_.navigation->go(Section::inbox);
  }
  kept->choose(index);
  return true;
}

bool ViewsSection::moveBy(int index, int step) {
  DeskViews *kept = views();
  return kept && kept->move(index, index + step);
}

void ViewsSection::remove(int index) {
  if (DeskViews *kept = views()) {
    kept->remove(index);
  }
}

// Holds the name and a QPointer across the wait, because the views can change or be replaced while
// the sheet is open. If the DeskViews is gone by then, the callback answers none and the sheet
// closes without a rename.
QCoro::Task<> ViewsSection::rename(int index) {
  QPointer<DeskViews> kept = views();
  // The menu can pass -1 when the views went away while it was open.
  if (!kept || !sidebar_ || index < 0 || index >= kept->views().size()) {
    co_return;
  }
  const QString name = kept->views()[index].name;
  QCoro::Task<std::optional<bool>> closing = showMorvelSheet<bool>(sidebar_, [kept, name] {
    return new ViewNameSheet(palette_texts::renameViewTitle(), QString(), palette_texts::rename(), name,
                             [kept, name](const QString &newName) {
                               // Found again by name: the views may have moved meanwhile.
                               return kept ? kept->rename(kept->indexOf(name), newName)
                                           : SavedViews::Refusal::none;
                             });
  });
  co_await std::move(closing);
}

bool ViewsSection::onKey(const QString &id, QKeyEvent *event) {
  const int index = indexOfId(id);
  if (index < 0) {
    return false;
  }
  // Arrow keys carry the keypad modifier on macOS and on a number pad; left in, it would fail the
  // exact comparisons below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::AltModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    moveBy(index, event->key() == Qt::Key_Up ? -1 : 1);
    return true;
  }
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F2) {
    startDetached(rename(index));
    return true;
  }
  if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
    remove(index);
    return true;
  }
  return false;
}

void ViewsSection::showMenu(const QString &id, QPoint globalPos) {
  const int index = indexOfId(id);
  if (index < 0 || !sidebar_) {
    return;
  }
  const QString name = id.mid(kIdPrefix.size());
  QPointer<ViewsSection> self(this);
  // Looks the view up when an action runs, not when the menu opens, so a list reordered meanwhile
  // still yields the right row; -1 without the section or its views.
  const auto at = [self, name] { return self && self->views() ? self->views()->indexOf(name) : -1; };
  QList<MorvelMenuItem> items{
      {palette_texts::rename(), [self, at] { self ? startDetached(self->rename(at())) : void(); },
       std::nullopt},
      {palette_texts::deleteView(), [self, at] { self ? self->remove(at()) : void(); }, std::nullopt},
  };
  QWidget *host = morvelLayerHost(sidebar_);
  if (host) {
    startDetached(showMorvelMenu(sidebar_, items, host->mapFromGlobal(globalPos)));
  }
}

void ViewsSection::refreshUndo() {
  DeskViews *kept = views();
  const std::optional<QString> removed = kept ? kept->undoableRemoval() : std::nullopt;
  undoText_->setText(removed ? palette_texts::viewDeleted(*removed) : QString());
  undo_->setVisible(removed.has_value());
}

} // namespace norvale

/*
 * Opens the palette and carries out what was chosen in it. open() gathers the store, the saved
 * views and the current commands, waits for the sheet to close and passes the chosen key to run(),
 * which splits it into a kind and a value. The session, the views and the action bar's controls
 * can change while a sheet is open, so they are looked up again at each use instead of being
 * remembered.
 */
#include "desk/ui/palette/desk_palette.h"

#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/detached.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/session_views.h"
#include "desk/state/workspace.h"
#include "desk/ui/palette/palette_sheet.h"
#include "desk/ui/palette/palette_texts.h"
#include "desk/ui/palette/view_name_sheet.h"
#include "kit/morvel_button.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_text_field.h"

namespace norvale {

DeskPalette::DeskPalette(QWidget *anchor, DeskContext context, Commands commands, QObject *parent)
    : QObject(parent), anchor_(anchor), context_(context), commands_(std::move(commands)),
      route_(new QAction(palette_texts::routeCommand(), this)),
      setState_(new QAction(palette_texts::setStateCommand(), this)),
      addNote_(new QAction(palette_texts::addNoteCommand(), this)) {
  // The action bar's own buttons and field do the work, as a click would.
  connect(route_, &QAction::triggered, this, [this] {
    // Looked up again when triggered: the bar may have gone or been disabled since commands() last
    // set the action's state.
    if (auto *button = qobject_cast<MorvelButton *>(ticketControl("act-route"))) {
      button->press();
    }
  });
  connect(setState_, &QAction::triggered, this, [this] {
    if (auto *button = qobject_cast<MorvelButton *>(ticketControl("act-state"))) {
      button->press();
    }
  });
  connect(addNote_, &QAction::triggered, this, [this] {
    if (auto *note = qobject_cast<MorvelTextField *>(ticketControl("note-text"))) {
      note->editor()->setFocus(Qt::ShortcutFocusReason);
    }
  });
}

// Searches the anchor's whole window by object name and gives null as soon as a step fails: no
// anchor, no bar, or a control that is hidden or disabled. Qt counts a hidden or disabled parent
// in both checks.
QWidget *DeskPalette::ticketControl(const char *key) const {
  QWidget *bar =
      anchor_ ? anchor_->window()->findChild<QWidget *>(QStringLiteral("ticket-actions")) : nullptr;
  QWidget *control = bar && bar->isVisible() ? bar->findChild<QWidget *>(QLatin1String(key)) : nullptr;
  return control && control->isVisible() && control->isEnabled() ? control : nullptr;
}

QList<QAction *> DeskPalette::commands() {
  QList<QAction *> all = commands_();
  // The enabled states are refreshed only here, so whoever reads them should call commands()
  // first.
  route_->setEnabled(ticketControl("act-route") != nullptr);
  setState_->setEnabled(ticketControl("act-state") != nullptr);
  addNote_->setEnabled(ticketControl("note-text") != nullptr);
  all << route_ << setState_ << addNote_;
  return all;
}

DeskStore *DeskPalette::store() const {
  if (!context_.session || !context_.session->user() || !context_.session->workspace()) {
    return nullptr;
  }
  return context_.session->workspace()->store();
}

DeskViews *DeskPalette::views() const {
  return context_.views ? context_.views->current() : nullptr;
}

QCoro::Task<> DeskPalette::open() {
  // The palette may be destroyed while the sheet is open. This guard lives in the coroutine and is
  // checked before members are touched again.
  QPointer<DeskPalette> self(this);
  if (!anchor_ || !store()) {
    co_return;
  }
  PaletteSources sources{store(), views(), {}};
  for (QAction *command : commands()) {
    sources.commands.append(command);
  }
  QCoro::Task<std::optional<QString>> closing =
      showMorvelSheet<QString>(anchor_, [sources] { return new PaletteSheet(sources); });
  const std::optional<QString> chosen = co_await std::move(closing);
  // A sheet closed without a choice gives no value, and nothing is run.
  if (self && chosen) {
    self->run(*chosen);
  }
}

QCoro::Task<> DeskPalette::saveView() {
  QPointer<DeskViews> views = this->views();
  if (!anchor_ || !views) {
    co_return;
  }
  // Saving happens in the sheet's callback, so the sheet's result is not needed. The callback
  // holds a guarded pointer to the views and not this object, because either may go while the
  // sheet is open.
  QCoro::Task<std::optional<bool>> closing = showMorvelSheet<bool>(anchor_, [views] {
    return new ViewNameSheet(palette_texts::saveViewTitle(), palette_texts::saveViewSubtitle(),
                             palette_texts::save(), QString(), [views](const QString &name) {
                               return views ? views->saveCurrent(name) : SavedViews::Refusal::none;
                             });
  });
  co_await std::move(closing);
}

void DeskPalette::run(const QString &key) {
  DeskStore *desk = store();
  if (!desk) {
    return;
  }
  // Only the first colon splits, so a value may contain more: "group:a:b" gives the kind "group"
  // and the value "a:b".
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  const QString kind = key.left(colon);
  const QString what = key.mid(colon + 1);
  DeskViews *kept = views();
  if (kind == QLatin1String("command")) {
    for (QAction *command : commands()) {
      // The command is found again by its label's key in a fresh list, and its state is checked
      // anew, since it may have been disabled while the palette was open. One that no longer
      // qualifies is neither run nor recorded as recent.
      if (PaletteSources::commandKey(*command) == key && command->isEnabled()) {
        if (kept) {
          // Recorded before trigger(), which runs the command's handlers at once; the views are
          // not touched after them.
          kept->use(key);
        }
        command->trigger();
        return;
      }
    }
    return;
  }
  if (kept) {
    kept->use(key);
  }
  // The remaining kinds show their result in the inbox, so it is brought up first.
  if (context_.navigation) {
    context_.navigation->go(Section::inbox);
  }
  if (kind == QLatin1String("ticket")) {
    // run() does not wait for the selection to finish.
    startDetached(desk->select(what));
  } else if (kind == QLatin1String("group")) {
    // The fields not named here take their defaults, so this choice replaces the earlier filters
    // and does not add to them.
    desk->setFilters({.groupId = what});
  } else if (kind == QLatin1String("tenant")) {
    desk->setFilters({.tenant = what});
  } else if (kind == QLatin1String("view") && kept) {
    kept->choose(kept->indexOf(what));
  }
}

} // namespace norvale

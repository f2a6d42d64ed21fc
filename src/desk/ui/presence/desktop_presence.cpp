/*
 * Turns pushed tickets into desktop notifications and store changes into a badge count, for
 * whichever workspace the session has. onSession() is the hub: it runs at construction and on the
 * session's changed signal, and moves connections, marks, pacing and badge over to the current
 * workspace. A pushed ticket passes the settings and window checks, then isNews(), then the pacer,
 * which lets it through or leaves it to showSummary(). An activated notification comes back
 * through open(). The notifier and the badge may be null, and their work is then skipped.
 */
#include "desk/ui/presence/desktop_presence.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/presence/presence_texts.h"
#include "platform/app_paths.h"
#include "platform/app_settings.h"
#include "platform/desktop_app.h"
#include "platform/outside_text.h"
#include "platform/window_activation.h"

#include <QWidget>

namespace norvale {

namespace {

// The tag of the summary that merges a burst.
const QString kSummaryTag = QStringLiteral("summary");
// Notifications are small: a longer subject is cut (the ticket itself shows it whole).
constexpr qsizetype kMaxSubjectLength = 200;

QString bounded(const QString &text) {
  return shortenedText(text, kMaxSubjectLength);
}

} // namespace

DesktopParts DesktopParts::ofThisSystem() {
  return DesktopParts{DesktopNotifier::forThisSystem(), LauncherBadge::forThisSystem(), openAppSettings(),
                      applicationDataRoot() + QLatin1Char('/') + desktopAppId()};
}

// Members are initialised in the order of their declaration, so clock_ has to stay declared before
// pacer_ and badgeRefresh_, which are built from it.
DesktopPresence::DesktopPresence(SessionController *session, Navigation *navigation, DesktopParts parts,
                                 QObject *parent)
    : QObject(parent), session_(session), navigation_(navigation), notifier_(std::move(parts.notifier)),
      badge_(std::move(parts.badge)),
      preferences_(std::make_unique<DeskPreferences>(std::move(parts.settings))),
      dataFolder_(std::move(parts.dataFolder)), clock_(std::move(parts.clock)),
      pacer_(clock_, [this](int count) { showSummary(count); }),
      badgeRefresh_(clock_, kBadgeDelay, [this] { refreshBadge(); }) {
  if (notifier_) {
    connect(notifier_.get(), &DesktopNotifier::activated, this, &DesktopPresence::open);
  }
  connect(session_, &SessionController::changed, this, &DesktopPresence::onSession);
  // Picks up a session that was signed in before this object was made.
  onSession();
}

DesktopPresence::~DesktopPresence() {
  if (badge_) {
    badge_->setCount(0);
  }
}

void DesktopPresence::onSession() {
  Workspace *current = session_ && session_->user() ? session_->workspace() : nullptr;
  // The second test catches a workspace that was destroyed before the signal: workspace_ is then
  // null by itself and equals a null current, but marks_ still belongs to the old one and has to
  // go.
  if (current == workspace_ && (current != nullptr) == (marks_ != nullptr)) {
    return;
  }
  if (workspace_) {
    disconnect(workspace_, nullptr, this, nullptr);
    disconnect(workspace_->store(), nullptr, this, nullptr);
  }
  workspace_ = current;
  // A burst of the session that ended is no news in the next one.
  pacer_.reset();
  marks_.reset();
  if (current) {
    const QString file = dataFolder_.isEmpty()
                             ? QString()
                             : SeenVersions::fileFor(dataFolder_, current->user().username,
                                                     SessionController::deskEndpoint().toString());
    marks_ = std::make_unique<UnreadMarks>(current, file, clock_);
    connect(current, &Workspace::ticketPushed, this, &DesktopPresence::onPushed);
    connect(current->store(), &DeskStore::changed, this, [this] { badgeRefresh_.request(); });
  }
  // A refresh still pending is dropped because the count is set at once here, without the delay.
  badgeRefresh_.cancel();
  refreshBadge();
  Q_EMIT marksReplaced();
}

void DesktopPresence::onPushed(const morvel::care::v1::Ticket &ticket, const TicketPtr &before) {
  if (!notifier_ || !preferences_->notifyNewTickets() || windowActive() || !isNews(ticket, before)) {
    return;
  }
  // Asked last, so that tickets turned away above do not use up the pace or count in the summary.
  if (!pacer_.next()) {
    return; // the summary counts it
  }
  // The raw id identifies the ticket; the one-line form is only for display.
  const QString tag = QString::fromStdString(ticket.id());
  const QString id = oneLineText(ticket.id());
  const bool isNew = !before;
  QString title = presence_texts::newTicket(id);
  if (!isNew && workspace_) {
    title = presence_texts::routedTo(
        id, oneLineText(workspace_->store()->groupName(QString::fromStdString(ticket.group()))));
  }
  const QString network = oneLineText(ticket.tenantname().empty() ? ticket.tenantid() : ticket.tenantname());
  notifier_->show(tag, {title, bounded(oneLineText(ticket.subject())) + QLatin1Char('\n') + network, tag});
}

// Goes by what changed, not by the present state: for a known ticket only a new assignee or a new
// group counts. If someone else edits just the subject of the user's ticket, the result is false;
// if they move it from group A to "billing", it is true for a user with the role "Billing".
bool DesktopPresence::isNews(const morvel::care::v1::Ticket &ticket, const TicketPtr &before) const {
  if (!workspace_) {
    return false;
  }
  const DeskUser &user = workspace_->user();
  // The user's own doing is no news to them.
  if (lastChangedBy(ticket) == user.username) {
    return false;
  }
  if (!before) {
    return true;
  }
  const QString assignee = QString::fromStdString(ticket.assignee());
  if (!assignee.isEmpty() && assignee == user.username && before->assignee() != ticket.assignee()) {
    return true;
  }
  if (ticket.group().empty() || before->group() == ticket.group()) {
    return false;
  }
  const QString group = QString::fromStdString(ticket.group());
  const QString groupName = workspace_->store()->groupName(group);
  return std::any_of(user.roles.cbegin(), user.roles.cend(), [&](const QString &role) {
    return role.compare(group, Qt::CaseInsensitive) == 0 || role.compare(groupName, Qt::CaseInsensitive) == 0;
  });
}

// The summary follows the same choices as the tickets it counts: none while announcements are off,
// and none while the user is at the desk, which shows the tickets themselves.
void DesktopPresence::showSummary(int count) {
  if (notifier_ && preferences_->notifyNewTickets() && !windowActive()) {
    notifier_->show(kSummaryTag, {presence_texts::newTickets(count), QString(), QString()});
  }
}

// Without an anchor the window counts as inactive, so announcements are not held back.
bool DesktopPresence::windowActive() const {
  return anchor_ && anchor_->window()->isActiveWindow();
}

void DesktopPresence::refreshBadge() {
  if (badge_) {
    badge_->setCount(workspace_ ? workspace_->store()->newCount() : 0);
  }
}

void DesktopPresence::open(const QString &ticketId, const QString &activationToken) {
  if (anchor_) {
    QWidget *window = anchor_->window();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    // Comes after show(), since windowHandle() is null until the native window exists.
    activateWindow(window->windowHandle(), activationToken);
  }
  // Signed out or without a ticket id, activation only brings the window forward.
  if (!workspace_ || ticketId.isEmpty()) {
    return;
  }
  if (navigation_) {
    navigation_->go(Section::inbox);
  }
  startDetached(workspace_->store()->select(ticketId));
}

} // namespace norvale

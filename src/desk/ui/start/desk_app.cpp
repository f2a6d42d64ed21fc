#include "desk/ui/start/desk_app.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/app_commands.h"
#include "desk/state/detached.h"
#include "desk/state/navigation.h"
#include "desk/state/session_controller.h"
#include "desk/state/session_views.h"
#include "desk/ui/first_paint_probe.h"
#include "desk/ui/shell/menu_bar.h"
#include "desk/ui/start/root.h"
#include "kit/morvel_app.h"
#include "update/ui/update_card.h"
#include "update/ui/update_host.h"

#include <QVBoxLayout>

namespace norvale {

QWidget *wrapPage(QWidget *page, DeskContext context) {
  if (!page) {
    page = new QWidget();
    page->setFixedSize(0, 0);
  }
  // The menu bar stays outside the update host, so that a blocking update leaves "Check for
  // Updates…" and Quit within reach where the menu bar is part of the window.
  auto *host = new UpdateHost(page);
  // The card's "Update now" is first drawn when an update is offered; the app's own update test
  // clicks it where this says it is.
  QObject::connect(host, &UpdateHost::cardMade, host, [](UpdateCard *card) {
    reportFirstPaint(card->findChild<QWidget *>(QStringLiteral("update-now")), "update-now-drawn");
  });
  return new DeskMenuBar(host, context);
}

DeskApp::DeskApp(std::unique_ptr<SessionController> session, DesktopParts desktop, QWidget *parent)
    : QWidget(parent), session_(std::move(session)), navigation_(std::make_unique<Navigation>()),
      commands_(std::make_unique<AppCommands>()),
      desktop_(std::make_unique<DesktopPresence>(session_.get(), navigation_.get(), std::move(desktop))),
      views_(std::make_unique<SessionViews>(session_.get(), desktop_->dataFolder())) {
  setObjectName(QStringLiteral("desk-app"));
  desktop_->setAnchor(this);
  // The sidebar as the user left it, also in an earlier run; toggled only by the user.
  if (!desktop_->preferences()->sidebarVisible()) {
    navigation_->toggleSidebar();
  }
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  frame_ = new MorvelApp(nullptr, shared_texts::appName(), MorvelThemeData{MorvelLook::native}, this);
  frame_->setBuilder([this](QWidget *page) {
    QWidget *wrapped = wrapPage(page, context());
    if (page) {
      menuBar_ = qobject_cast<DeskMenuBar *>(wrapped);
    }
    return wrapped;
  });
  root_ = new Root(context());
  frame_->setHome(root_);
  layout->addWidget(frame_);

  // Listening before the restore starts, so that no change of the controller goes unseen.
  connect(session_.get(), &SessionController::changed, this, &DeskApp::onSession);
  startDetached(session_->restore());
}

DeskApp::~DeskApp() {
  disconnect(session_.get(), nullptr, this, nullptr);
  // The views go first: they watch the objects below until their last moment.
  delete frame_;
  views_.reset();
  desktop_.reset();
  navigation_->dispose();
  commands_->dispose();
}

void DeskApp::onSession() {
  Workspace *current = session_->workspace();
  const bool lostTrack = hadWorkspace_ && !lastWorkspace_;
  if (current == lastWorkspace_ && !lostTrack) {
    return;
  }
  if (hadWorkspace_) {
    navigation_->reset();
    if (!desktop_->preferences()->sidebarVisible()) {
      navigation_->toggleSidebar();
    }
  }
  lastWorkspace_ = current;
  hadWorkspace_ = current != nullptr;
}

} // namespace norvale

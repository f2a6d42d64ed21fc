/*
 * Builds a centred column of labels, release notes and buttons once, then only changes texts,
 * visibility and enabled state. refresh() reads the updater's decision, phase, error and location
 * problem and maps them onto those widgets, keeping no copy of that state. A click goes to the
 * updater and changes nothing here directly; the new state appears at the next refresh().
 * restyle() has to run before refresh(), because the notes receive palette_ when they are shown.
 * The updater is held weakly, so code that runs after construction checks it first.
 */
#include "update/ui/update_blocking_screen.h"

#include "update/ui/release_notes_view.h"
#include "update/ui/update_button.h"
#include "update/ui/update_texts.h"
#include "update/update_task.h"
#include "update/updater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace norvale {

namespace {

constexpr int kNotesMaxHeight = 140;

} // namespace

UpdateBlockingScreen::UpdateBlockingScreen(Updater &updater, QWidget *parent)
    : QWidget(parent), updater_(&updater), palette_(UpdatePalette::forWidget(this)) {
  setObjectName(QStringLiteral("update-required"));
  setAccessibleName(update_texts::updateRequired());

  // Equal stretches above and below, and left and right, keep the fixed-width column in the middle
  // at any window size.
  auto *outer = new QVBoxLayout(this);
  outer->addStretch();
  auto *centre = new QHBoxLayout;
  outer->addLayout(centre);
  outer->addStretch();
  auto *columnWidget = new QWidget(this);
  columnWidget->setFixedWidth(kColumnWidth);
  centre->addStretch();
  centre->addWidget(columnWidget);
  centre->addStretch();

  auto *column = new QVBoxLayout(columnWidget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  title_ = makeUpdateLabel(columnWidget);
  version_ = makeUpdateLabel(columnWidget);
  reason_ = makeUpdateLabel(columnWidget, "update-reason");
  releaseTitle_ = makeUpdateLabel(columnWidget, "update-release");
  notes_ = new ReleaseNotesView(kNotesMaxHeight, kColumnWidth, columnWidget);
  looking_ = makeUpdateLabel(columnWidget, "update-looking");
  location_ = makeUpdateLabel(columnWidget, "update-location");
  error_ = makeUpdateLabel(columnWidget, "update-error");
  progress_ = makeUpdateLabel(columnWidget, "update-progress");
  // progress_ is missing here because it goes below the buttons, at the end of the column. The
  // casts give the braced list a single element type, which the loop needs.
  for (QWidget *widget : {static_cast<QWidget *>(title_), static_cast<QWidget *>(version_),
                          static_cast<QWidget *>(reason_), static_cast<QWidget *>(releaseTitle_),
                          static_cast<QWidget *>(notes_), static_cast<QWidget *>(looking_),
                          static_cast<QWidget *>(location_), static_cast<QWidget *>(error_)}) {
    column->addWidget(widget);
  }

  buttons_ = new QWidget(columnWidget);
  auto *row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 6, 0, 0);
  updateNow_ = new UpdateButton(update_texts::updateNow(), true, buttons_);
  updateNow_->setObjectName(QStringLiteral("update-now"));
  retry_ = new UpdateButton(update_texts::tryAgain(), false, buttons_);
  retry_->setObjectName(QStringLiteral("update-retry"));
  quit_ = new UpdateButton(update_texts::quit(), false, buttons_);
  quit_->setObjectName(QStringLiteral("update-quit"));
  row->addWidget(updateNow_);
  row->addWidget(retry_);
  row->addWidget(quit_);
  row->addStretch();
  column->addWidget(buttons_);
  column->addWidget(progress_);

  // The pointer is tested at click time: the QPointer turns null once the updater is destroyed,
  // and the screen may still be there.
  connect(updateNow_, &QAbstractButton::clicked, this, [this] {
    if (updater_) {
      startUpdateTask(updater_->installNow());
    }
  });
  connect(retry_, &QAbstractButton::clicked, this, [this] {
    if (updater_) {
      startUpdateTask(updater_->checkNow());
    }
  });
  connect(quit_, &QAbstractButton::clicked, this, [this] {
    if (updater_) {
      updater_->quit();
    }
  });
  // Colours first: refresh() hands palette_ to the notes.
  restyle();
  refresh();
}

void UpdateBlockingScreen::restyle() {
  palette_ = UpdatePalette::forWidget(parentWidget() ? parentWidget() : this);
  styleUpdateLabel(title_, palette_.text, updateFont(22, QFont::DemiBold));
  styleUpdateLabel(version_, palette_.text, updateFont(14));
  styleUpdateLabel(reason_, palette_.secondaryText, updateFont(14));
  styleUpdateLabel(releaseTitle_, palette_.text, updateFont(13, QFont::DemiBold));
  styleUpdateLabel(looking_, palette_.secondaryText, updateFont());
  styleUpdateLabel(location_, palette_.danger, updateFont());
  styleUpdateLabel(error_, palette_.danger, updateFont());
  styleUpdateLabel(progress_, palette_.secondaryText, updateFont());
  for (UpdateButton *button : {updateNow_, retry_, quit_}) {
    button->setUpdatePalette(palette_);
  }
  update();
}

// restyle() sets palettes on child widgets, not on this one, so it doesn't send another
// PaletteChange here and cannot loop. It also works without an updater, while the notes need one
// for their text.
void UpdateBlockingScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    restyle();
    if (updater_) {
      refresh(); // the notes take their colours as they are shown
    }
  }
}

void UpdateBlockingScreen::refresh() {
  if (!updater_) {
    return;
  }
  const Updater &updater = *updater_;
  const UpdateDecision &decision = updater.decision();
  const AppIdentity &identity = updater.identity();
  const bool idle = updater.phase() == UpdatePhase::idle;
  const std::optional<QString> &problem = updater.locationProblem();
  const bool hasRelease = decision.release.has_value();

  title_->setText(update_texts::updateRequired());
  version_->setText(update_texts::noLongerUsable(identity.name, identity.label()));
  reason_->setText(decision.reason);

  // The release is tested before its notes are read, since reading an empty optional is undefined.
  // A release with empty notes hides the heading as well, yet can still be installed.
  const bool showRelease = hasRelease && !decision.release->notes.isEmpty();
  releaseTitle_->setText(showRelease ? update_texts::releaseTitle(identity.name, decision.release->version)
                                     : QString());
  releaseTitle_->setVisible(showRelease);
  if (showRelease) {
    notes_->show(decision.release->notes, palette_);
  } else {
    notes_->hide();
  }

  // This line stands in for the absent release. Without an error it says the search goes on; with
  // one it says the store lacks the release, and error_ below gives the error itself.
  looking_->setText(updater.error() ? update_texts::releaseNotInStore() : update_texts::lookingForRelease());
  looking_->setVisible(!hasRelease && idle);
  location_->setText(problem.value_or(QString()));
  location_->setVisible(problem.has_value());
  error_->setText(updater.error().value_or(QString()));
  error_->setVisible(updater.error().has_value());

  // Quit stays in every phase: a check or download that hangs must never hold the person here.
  updateNow_->setVisible(idle);
  // Without a release, or with a location problem, the button stays in view but disabled, so
  // focusFirstButton() passes over it.
  updateNow_->setEnabled(hasRelease && !problem);
  // While idle, a release without an error leaves Update now and Quit; an error adds Try again.
  // With no release, Try again shows even without an error. In a working phase both this and
  // Update now are hidden, leaving Quit above the progress line.
  retry_->setVisible(idle && (!hasRelease || updater.error().has_value()));
  progress_->setText(update_texts::progressLine(updater.phase(), updater.progress()));
  progress_->setVisible(!idle);
  update();
}

// The list order is the order of preference: with no release while idle, Update now is disabled
// and Try again gets the focus; during a download only Quit qualifies. isVisibleTo(this) looks at
// visibility within this screen, so the choice doesn't depend on whether the window is already on
// display.
void UpdateBlockingScreen::focusFirstButton() {
  for (UpdateButton *button : {updateNow_, retry_, quit_}) {
    if (button->isVisibleTo(this) && button->isEnabled()) {
      button->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// Fills the whole area, margins beside the column included, so that the page underneath doesn't
// show through.
void UpdateBlockingScreen::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette_.background);
}

} // namespace norvale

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

QLabel *makeLabel(const char *key, QWidget *parent) {
  auto *label = new QLabel(parent);
  if (key) {
    label->setObjectName(QLatin1String(key));
  }
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace

UpdateBlockingScreen::UpdateBlockingScreen(Updater &updater, QWidget *parent)
    : QWidget(parent), updater_(updater), palette_(UpdatePalette::forWidget(this)) {
  setObjectName(QStringLiteral("update-required"));
  setAccessibleName(QStringLiteral("Update required"));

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
  title_ = makeLabel(nullptr, columnWidget);
  version_ = makeLabel(nullptr, columnWidget);
  reason_ = makeLabel("update-reason", columnWidget);
  releaseTitle_ = makeLabel("update-release", columnWidget);
  notes_ = new ReleaseNotesView(kNotesMaxHeight, kColumnWidth, columnWidget);
  looking_ = makeLabel("update-looking", columnWidget);
  location_ = makeLabel("update-location", columnWidget);
  error_ = makeLabel("update-error", columnWidget);
  progress_ = makeLabel("update-progress", columnWidget);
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

  connect(updateNow_, &QAbstractButton::clicked, this, [this] { startUpdateTask(updater_.installNow()); });
  connect(retry_, &QAbstractButton::clicked, this, [this] { startUpdateTask(updater_.checkNow()); });
  connect(quit_, &QAbstractButton::clicked, this, [this] { updater_.quit(); });
  refresh();
}

void UpdateBlockingScreen::refresh() {
  palette_ = UpdatePalette::forWidget(parentWidget() ? parentWidget() : this);
  const UpdateDecision &decision = updater_.decision();
  const AppIdentity &identity = updater_.identity();
  const bool idle = updater_.phase() == UpdatePhase::idle;
  const std::optional<QString> problem = updater_.locationProblem();
  const bool hasRelease = decision.release.has_value();

  styleUpdateLabel(title_, palette_.text, updateFont(22, QFont::DemiBold));
  title_->setText(update_texts::updateRequired());
  styleUpdateLabel(version_, palette_.text, updateFont(14));
  version_->setText(update_texts::noLongerUsable(identity.name, identity.label()));
  styleUpdateLabel(reason_, palette_.secondaryText, updateFont(14));
  reason_->setText(decision.reason);

  const bool showRelease = hasRelease && !decision.release->notes.isEmpty();
  styleUpdateLabel(releaseTitle_, palette_.text, updateFont(13, QFont::DemiBold));
  releaseTitle_->setText(showRelease ? update_texts::releaseTitle(identity.name, decision.release->version)
                                     : QString());
  releaseTitle_->setVisible(showRelease);
  if (showRelease) {
    notes_->show(decision.release->notes, palette_);
  } else {
    notes_->hide();
  }

  styleUpdateLabel(looking_, palette_.secondaryText, updateFont());
  looking_->setText(updater_.error() ? update_texts::releaseNotInStore() : update_texts::lookingForRelease());
  looking_->setVisible(!hasRelease && idle);
  styleUpdateLabel(location_, palette_.danger, updateFont());
  location_->setText(problem.value_or(QString()));
  location_->setVisible(problem.has_value());
  styleUpdateLabel(error_, palette_.danger, updateFont());
  error_->setText(updater_.error().value_or(QString()));
  error_->setVisible(updater_.error().has_value());

  for (UpdateButton *button : {updateNow_, retry_, quit_}) {
    button->setUpdatePalette(palette_);
  }
  buttons_->setVisible(idle);
  updateNow_->setEnabled(hasRelease && !problem);
  retry_->setVisible(!hasRelease);
  styleUpdateLabel(progress_, palette_.secondaryText, updateFont());
  progress_->setText(update_texts::progressLine(updater_.phase(), updater_.progress()));
  progress_->setVisible(!idle);
  update();
}

void UpdateBlockingScreen::focusFirstButton() {
  for (UpdateButton *button : {updateNow_, retry_, quit_}) {
    if (button->isVisibleTo(this) && button->isEnabled()) {
      button->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void UpdateBlockingScreen::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette_.background);
}

} // namespace norvale

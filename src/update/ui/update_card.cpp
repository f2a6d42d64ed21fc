#include "update/ui/update_card.h"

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

constexpr int kNotesMaxHeight = 110;
constexpr qreal kCornerRadius = 10;

bool offering(const Updater &updater) {
  return updater.decision().need == UpdateNeed::optional && !updater.dismissed() &&
         updater.decision().release;
}

QLabel *makeLabel(const char *key, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(key));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace

UpdateCard::UpdateCard(Updater &updater, QWidget *parent)
    : QWidget(parent), updater_(updater), palette_(UpdatePalette::forWidget(this)) {
  setObjectName(QStringLiteral("update-card"));
  setAccessibleName(QStringLiteral("Software update"));
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_StyledBackground, false);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);
  title_ = makeLabel("update-title", this);
  notes_ = new ReleaseNotesView(kNotesMaxHeight, kWidth - 2 * kPadding, this);
  location_ = makeLabel("update-location", this);
  info_ = makeLabel("update-info", this);
  error_ = makeLabel("update-error", this);
  progress_ = makeLabel("update-progress", this);
  for (QWidget *widget :
       {static_cast<QWidget *>(title_), static_cast<QWidget *>(notes_), static_cast<QWidget *>(location_),
        static_cast<QWidget *>(info_), static_cast<QWidget *>(error_)}) {
    column->addWidget(widget);
  }

  buttons_ = new QWidget(this);
  auto *row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 4, 0, 0);
  row->addStretch();
  later_ = new UpdateButton(update_texts::later(), false, buttons_);
  later_->setObjectName(QStringLiteral("update-later"));
  updateNow_ = new UpdateButton(update_texts::updateNow(), true, buttons_);
  updateNow_->setObjectName(QStringLiteral("update-now"));
  ok_ = new UpdateButton(update_texts::ok(), true, buttons_);
  ok_->setObjectName(QStringLiteral("update-ok"));
  row->addWidget(later_);
  row->addWidget(updateNow_);
  row->addWidget(ok_);
  column->addWidget(buttons_);
  column->addWidget(progress_);

  connect(later_, &QAbstractButton::clicked, this, [this] { updater_.later(); });
  connect(updateNow_, &QAbstractButton::clicked, this, [this] { startUpdateTask(updater_.installNow()); });
  connect(ok_, &QAbstractButton::clicked, this, [this] { updater_.clearInfoAndError(); });
  refresh();
}

bool UpdateCard::wanted(const Updater &updater) {
  const UpdateDecision &decision = updater.decision();
  if (decision.need == UpdateNeed::mandatory) {
    return false;
  }
  return (decision.need == UpdateNeed::optional && !updater.dismissed()) || updater.info() ||
         (updater.error() && updater.phase() == UpdatePhase::idle);
}

void UpdateCard::refresh() {
  palette_ = UpdatePalette::forWidget(parentWidget() ? parentWidget() : this);
  const bool offers = offering(updater_);
  const bool idle = updater_.phase() == UpdatePhase::idle;
  const AppIdentity &identity = updater_.identity();
  const std::optional<Release> &release = updater_.decision().release;
  // Asked only while offering: it writes a probe file beside the app.
  const std::optional<QString> problem = offers ? updater_.locationProblem() : std::nullopt;

  styleUpdateLabel(title_, palette_.text, updateFont(14, QFont::DemiBold));
  title_->setText(update_texts::available(identity.name,
                                          release ? std::optional<QString>(release->version) : std::nullopt));
  title_->setVisible(offers);
  if (offers && release && !release->notes.isEmpty()) {
    notes_->show(release->notes, palette_);
  } else {
    notes_->hide();
  }
  styleUpdateLabel(location_, palette_.danger, updateFont());
  location_->setText(problem.value_or(QString()));
  location_->setVisible(problem.has_value());

  styleUpdateLabel(info_, palette_.text, updateFont());
  info_->setText(updater_.info().value_or(QString()));
  info_->setVisible(!offers && updater_.info().has_value());
  styleUpdateLabel(error_, palette_.danger, updateFont());
  error_->setText(updater_.error().value_or(QString()));
  error_->setVisible(updater_.error().has_value());

  for (UpdateButton *button : {later_, updateNow_, ok_}) {
    button->setUpdatePalette(palette_);
  }
  buttons_->setVisible(idle);
  later_->setVisible(offers);
  updateNow_->setVisible(offers);
  updateNow_->setEnabled(!problem);
  ok_->setVisible(!offers);
  styleUpdateLabel(progress_, palette_.secondaryText, updateFont());
  progress_->setText(update_texts::progressLine(updater_.phase(), updater_.progress()));
  progress_->setVisible(!idle);

  adjustSize();
  update();
}

void UpdateCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette_.border, 1));
  painter.setBrush(palette_.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

} // namespace norvale

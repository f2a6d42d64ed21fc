/*
 * Builds the card's widgets once and lets refresh() choose among them from the updater's current
 * state. There are two forms: an offer with a title, notes, Later and Update now, or a report of
 * an info or error text with OK. In a working phase the progress line takes the place of the
 * buttons in both. wanted() decides from outside whether the card should be on screen, and
 * refresh() then fills it. Clicks only call the updater; the card changes when refresh() next
 * runs.
 */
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

// Tells the offer form from the report form. It asks for a release as well as an optional update
// that wasn't dismissed, so a true result means the release can be read.
bool offering(const Updater &updater) {
  return updater.decision().need == UpdateNeed::optional && !updater.dismissed() &&
         updater.decision().release;
}

} // namespace

UpdateCard::UpdateCard(Updater &updater, QWidget *parent)
    : QWidget(parent), updater_(&updater), palette_(UpdatePalette::forWidget(this)) {
  setObjectName(QStringLiteral("update-card"));
  setAccessibleName(update_texts::softwareUpdate());
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_StyledBackground, false);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);
  title_ = makeUpdateLabel(this, "update-title");
  // The notes measure their height for this width, so it must equal the space between the column's
  // margins: 380 - 2 * 16 = 348. A different value would give a height that doesn't match the
  // wrapped text.
  notes_ = new ReleaseNotesView(kNotesMaxHeight, kWidth - 2 * kPadding, this);
  location_ = makeUpdateLabel(this, "update-location");
  info_ = makeUpdateLabel(this, "update-info");
  error_ = makeUpdateLabel(this, "update-error");
  progress_ = makeUpdateLabel(this, "update-progress");
  for (QWidget *widget :
       {static_cast<QWidget *>(title_), static_cast<QWidget *>(notes_), static_cast<QWidget *>(location_),
        static_cast<QWidget *>(info_), static_cast<QWidget *>(error_)}) {
    column->addWidget(widget);
  }

  buttons_ = new QWidget(this);
  auto *row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 4, 0, 0);
  // The leading stretch pushes the buttons to the right edge.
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

  connect(later_, &QAbstractButton::clicked, this, [this] {
    if (updater_) {
      updater_->later();
    }
  });
  connect(updateNow_, &QAbstractButton::clicked, this, [this] {
    if (updater_) {
      startUpdateTask(updater_->installNow());
    }
  });
  connect(ok_, &QAbstractButton::clicked, this, [this] {
    if (updater_) {
      updater_->clearInfoAndError();
    }
  });
  // The palette must be current before refresh() passes it to the notes.
  restyle();
  refresh();
}

// Static, so it can be asked before a card exists. A mandatory update is refused first, whatever
// info or error there is, since the blocking screen covers that case. Info counts in any phase, an
// error only when idle: after a dismissed offer, a failure brings the card back once the updater
// has stopped working, while a running check with no info brings nothing.
bool UpdateCard::wanted(const Updater &updater) {
  const UpdateDecision &decision = updater.decision();
  if (decision.need == UpdateNeed::mandatory) {
    return false;
  }
  return (decision.need == UpdateNeed::optional && !updater.dismissed()) || updater.info() ||
         (updater.error() && updater.phase() == UpdatePhase::idle);
}

void UpdateCard::restyle() {
  palette_ = UpdatePalette::forWidget(parentWidget() ? parentWidget() : this);
  styleUpdateLabel(title_, palette_.text, updateFont(14, QFont::DemiBold));
  styleUpdateLabel(location_, palette_.danger, updateFont());
  styleUpdateLabel(info_, palette_.text, updateFont());
  styleUpdateLabel(error_, palette_.danger, updateFont());
  styleUpdateLabel(progress_, palette_.secondaryText, updateFont());
  for (UpdateButton *button : {later_, updateNow_, ok_}) {
    button->setUpdatePalette(palette_);
  }
  update();
}

void UpdateCard::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    restyle();
    if (updater_) {
      refresh(); // the notes take their colours as they are shown
    }
  }
}

void UpdateCard::refresh() {
  if (!updater_) {
    return;
  }
  const Updater &updater = *updater_;
  const bool offers = offering(updater);
  const bool idle = updater.phase() == UpdatePhase::idle;
  const AppIdentity &identity = updater.identity();
  const std::optional<Release> &release = updater.decision().release;
  // The location matters only to an offer. Otherwise the value stays empty, which hides the
  // location label below.
  const std::optional<QString> problem = offers ? updater.locationProblem() : std::nullopt;

  // Without a release this is just the app's name, and the title is then hidden because offers is
  // false.
  title_->setText(update_texts::available(identity.name,
                                          release ? std::optional<QString>(release->version) : std::nullopt));
  title_->setVisible(offers);
  if (offers && release && !release->notes.isEmpty()) {
    notes_->show(release->notes, palette_);
  } else {
    notes_->hide();
  }
  location_->setText(problem.value_or(QString()));
  location_->setVisible(problem.has_value());

  info_->setText(updater.info().value_or(QString()));
  // An offer takes precedence over an info text, while an error is shown beside an offer too.
  info_->setVisible(!offers && updater.info().has_value());
  error_->setText(updater.error().value_or(QString()));
  error_->setVisible(updater.error().has_value());

  // Hiding the container hides its buttons, whatever is set on them below. Their own flags are
  // still kept up to date, so the right ones appear when the updater is idle again: Later and
  // Update now for an offer, OK otherwise.
  buttons_->setVisible(idle);
  later_->setVisible(offers);
  updateNow_->setVisible(offers);
  updateNow_->setEnabled(!problem);
  ok_->setVisible(!offers);
  progress_->setText(update_texts::progressLine(updater.phase(), updater.progress()));
  progress_->setVisible(!idle);

  // Comes after the visibility changes, because the layout leaves hidden widgets out of the size.
  adjustSize();
  update();
}

void UpdateCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette_.border, 1));
  painter.setBrush(palette_.surface);
  // The half-pixel inset keeps the outline inside the widget: on a width of 380 the line runs from
  // 0.5 to 379.5, and its pen covers 0 to 380.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

} // namespace norvale

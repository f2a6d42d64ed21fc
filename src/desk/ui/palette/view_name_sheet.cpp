/*
 * Builds a one-field form inside a sheet and turns its submission into either a closed sheet or a
 * visible error. The text field and the primary button both end in submit(), which passes the text
 * to the callback given at construction; the callback does the work and answers with a refusal
 * code. The sheet checks nothing itself, so the rules for names stay with the callback's owner.
 */
#include "desk/ui/palette/view_name_sheet.h"

#include "desk/ui/palette/palette_texts.h"
#include "kit/morvel_app.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace norvale {

// The switch has no default, so a compiler that checks enum switches can report a refusal added
// later without words; the return after it covers values outside the enumerators.
QString viewRefusalText(SavedViews::Refusal refusal) {
  switch (refusal) {
  case SavedViews::Refusal::none:
    return {};
  case SavedViews::Refusal::emptyName:
    return palette_texts::nameMissing();
  case SavedViews::Refusal::nameTooLong:
    return palette_texts::nameTooLong();
  case SavedViews::Refusal::tooMany:
    return palette_texts::tooManyViews();
  case SavedViews::Refusal::nameTaken:
    return palette_texts::nameTaken();
  }
  return {};
}

ViewNameSheet::ViewNameSheet(const QString &title, const QString &subtitle, const QString &submitLabel,
                             const QString &name, Apply apply, QWidget *parent)
    : QWidget(parent), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("view-name-sheet"));
  auto *body = new QWidget(this);
  auto *form = new QVBoxLayout(body);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(8);
  name_ = new MorvelTextField(body);
  name_->setObjectName(QStringLiteral("view-name"));
  name_->setText(name);
  name_->setAutofocus(true);
  // Selected after setText(), which clears a selection, so the first keystroke replaces the old
  // name.
  name_->lineEdit()->selectAll();
  nameMorvelControl(name_, palette_texts::nameLabel());
  name_->setOnSubmitted([this](const QString &) { submit(); });
  form->addWidget(new MorvelFormRow(palette_texts::nameLabel(), name_, QString(), 90, body));
  error_ = new MorvelBanner(QString(), MorvelTone::danger, body);
  error_->setObjectName(QStringLiteral("view-name-error"));
  error_->hide();
  form->addWidget(error_);

  auto *cancel = new MorvelButton(palette_texts::cancel(), MorvelButtonKind::secondary);
  cancel->setObjectName(QStringLiteral("view-name-cancel"));
  cancel->setOnPressed([this] { morvelPop(this); });
  auto *submitButton = new MorvelButton(submitLabel, MorvelButtonKind::primary);
  submitButton->setObjectName(QStringLiteral("view-name-submit"));
  submitButton->setOnPressed([this] { submit(); });

  auto *sheet =
      new MorvelSheet(title, subtitle, body, {cancel, submitButton}, MorvelSheet::kDefaultWidth, this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sheet);
}

void ViewNameSheet::submit() {
  // An empty callback counts as accepted, and the sheet closes with true.
  const SavedViews::Refusal refusal = apply_ ? apply_(name_->text()) : SavedViews::Refusal::none;
  if (refusal == SavedViews::Refusal::none) {
    morvelPop(this, true);
    return;
  }
  error_->setMessage(viewRefusalText(refusal));
  error_->show();
}

} // namespace norvale

#include "desk/ui/ticket/sheet_form.h"

#include "kit/morvel_form_row.h"
#include "kit/morvel_text_field.h"

#include <QVBoxLayout>

namespace norvale {

void nameControl(QWidget *control, const QString &name, const QString &description) {
  control->setAccessibleName(name);
  control->setAccessibleDescription(description);
  if (auto *field = qobject_cast<MorvelTextField *>(control); field && field->editor()) {
    field->editor()->setAccessibleName(name);
    field->editor()->setAccessibleDescription(description);
  }
}

MorvelFormRow *addFormRow(QVBoxLayout *form, const QString &label, QWidget *control, const QString &hint) {
  auto *row = new MorvelFormRow(label, control, hint, kSheetLabelWidth);
  form->addWidget(row);
  return row;
}

} // namespace norvale

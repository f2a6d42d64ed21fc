/*
 * Wraps a control in a form row with the sheets' common label width, so that the controls of one
 * form line up.
 */
#include "desk/ui/ticket/sheet_form.h"

#include "kit/morvel_form_row.h"

#include <QVBoxLayout>

namespace norvale {

MorvelFormRow *addFormRow(QVBoxLayout *form, const QString &label, QWidget *control, const QString &hint) {
  auto *row = new MorvelFormRow(label, control, hint, kSheetLabelWidth);
  form->addWidget(row);
  return row;
}

} // namespace norvale

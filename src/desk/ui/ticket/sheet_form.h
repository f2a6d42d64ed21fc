#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace norvale {

class MorvelFormRow;

// Layout of the ticket sheets' forms.
inline constexpr int kSheetLabelWidth = 90;
inline constexpr int kSheetSelectWidth = 260;

// Gives a control the name (and description) that assistive technology reads, replacing what it had;
// a kit text field is named down to its editor, which is what holds the keyboard focus. (A form row
// names its control once, by its label and hint.)
void nameControl(QWidget *control, const QString &name, const QString &description = {});

// Adds a labelled row for `control` to a sheet's form.
MorvelFormRow *addFormRow(QVBoxLayout *form, const QString &label, QWidget *control,
                          const QString &hint = {});

} // namespace norvale

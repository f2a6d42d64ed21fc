#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace norvale {

class MorvelFormRow;

// Layout of the ticket sheets' forms.
inline constexpr int kSheetLabelWidth = 90;
inline constexpr int kSheetSelectWidth = 260;

// Gives a control the name (and description) that assistive technology reads. A kit text field is
// named down to its editor, which is what holds the keyboard focus.
void nameControl(QWidget *control, const QString &name, const QString &description = {});

// Adds a labelled row for `control` to a sheet's form; the label also names the control.
MorvelFormRow *addFormRow(QVBoxLayout *form, const QString &label, QWidget *control,
                          const QString &hint = {});

} // namespace norvale

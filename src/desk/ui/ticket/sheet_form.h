#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace norvale {

class MorvelFormRow;

// Layout of the ticket sheets' forms.
inline constexpr int kSheetLabelWidth = 90;
inline constexpr int kSheetSelectWidth = 260;

// Adds a labelled row for `control` to a sheet's form.
MorvelFormRow *addFormRow(QVBoxLayout *form, const QString &label, QWidget *control,
                          const QString &hint = {});

} // namespace norvale

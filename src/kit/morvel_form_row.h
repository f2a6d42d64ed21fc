#pragma once

#include <QStringList>
#include <QWidget>

namespace norvale {

class MorvelLabel;

// A control with its label on the left (right-aligned in a box labelWidth wide, or wider where a
// word of the label needs it: a label wraps between words, never inside one) and an optional hint
// under the control.
class MorvelFormRow : public QWidget {
  Q_OBJECT

public:
  MorvelFormRow(const QString &label, QWidget *child, const QString &hint = {}, int labelWidth = 90,
                QWidget *parent = nullptr);

  // The narrowest label box, at least `atLeast`, in which no word of `labels` is broken across
  // lines: rows that share it line their controls up, whatever the language's longest word.
  static int labelWidthFor(const QStringList &labels, int atLeast, const QWidget *context);

  MorvelLabel *labelWidget() const { return label_; }
  MorvelLabel *hintWidget() const { return hint_; }
  QWidget *child() const { return child_; }

private:
  MorvelLabel *label_;
  MorvelLabel *hint_ = nullptr;
  QWidget *child_;
};

// Gives a control the name (and description) that assistive technology reads, replacing what it had,
// on the control and on the widget inside it that takes the keyboard (a field's editor). Every form
// control is named this way: a form row names its control by its label and hint, unless the control
// was named before.
void nameMorvelControl(QWidget *control, const QString &name, const QString &description = {});

} // namespace norvale

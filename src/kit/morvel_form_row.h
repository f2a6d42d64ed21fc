#pragma once

#include <QWidget>

namespace norvale {

class MorvelLabel;

// A control with its label on the left (right-aligned in a box labelWidth wide) and an optional
// hint under the control.
class MorvelFormRow : public QWidget {
  Q_OBJECT

public:
  MorvelFormRow(const QString &label, QWidget *child, const QString &hint = {}, int labelWidth = 90,
                QWidget *parent = nullptr);

  MorvelLabel *labelWidget() const { return label_; }
  MorvelLabel *hintWidget() const { return hint_; }
  QWidget *child() const { return child_; }

private:
  void nameControl(QWidget *child, const QString &label, const QString &hint);

  MorvelLabel *label_;
  MorvelLabel *hint_ = nullptr;
  QWidget *child_;
};

} // namespace norvale

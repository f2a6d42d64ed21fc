#pragma once

#include "update/ui/update_palette.h"

#include <QAbstractButton>

namespace norvale {

// A rounded label button of the update screens. The primary one is filled with the accent colour;
// the others are outlined. A disabled one is drawn faded and ignores clicks. Space and Return
// press it when it has the keyboard focus, which it shows with a ring.
class UpdateButton : public QAbstractButton {
  Q_OBJECT

public:
  UpdateButton(const QString &label, bool primary, QWidget *parent = nullptr);

  void setUpdatePalette(const UpdatePalette &palette);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  bool primary_;
  UpdatePalette palette_ = UpdatePalette::light();
};

} // namespace norvale

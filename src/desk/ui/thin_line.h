#pragma once

#include <QWidget>

namespace norvale {

// A one-point horizontal rule in the palette's separator colour, under headers and between rows.
class ThinLine : public QWidget {
  Q_OBJECT

public:
  explicit ThinLine(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

} // namespace norvale

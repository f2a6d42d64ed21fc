#pragma once

#include <QWidget>

namespace norvale {

// A one-point horizontal rule in the palette's separator colour, under headers and between rows.
class MorvelThinLine : public QWidget {
  Q_OBJECT

public:
  explicit MorvelThinLine(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

} // namespace norvale

#pragma once

#include <QColor>
#include <QWidget>

namespace norvale {

// A box with rounded corners and a one-point border (the detail's resolution and timeline entries).
// Without colours of its own it uses the palette's surface and separator.
class MorvelFramedBox : public QWidget {
  Q_OBJECT

public:
  explicit MorvelFramedBox(QWidget *parent = nullptr);

  void setColors(QColor background, QColor border);
  QColor backgroundColor() const;
  QColor borderColor() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor background_;
  QColor border_;
};

} // namespace norvale

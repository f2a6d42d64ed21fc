#pragma once

#include <QWidget>

class QVBoxLayout;

namespace norvale {

// A column of fixed width in the middle of the area it fills, for the full-window screens (sign-in,
// no role, unreachable). Add the screen's pieces to column().
class MorvelCenteredColumn : public QWidget {
  Q_OBJECT

public:
  MorvelCenteredColumn(int width, int spacing, QWidget *parent = nullptr);

  QVBoxLayout *column() const { return column_; }

private:
  QVBoxLayout *column_;
};

} // namespace norvale

#pragma once

#include "kit/morvel_palette.h"

#include <QWidget>

namespace norvale {

class MorvelLabel;

// A full-width message on a tinted, bordered box, coloured by its tone; the text wraps.
class MorvelBanner : public QWidget {
  Q_OBJECT

public:
  explicit MorvelBanner(const QString &message = {}, MorvelTone tone = MorvelTone::neutral,
                        QWidget *parent = nullptr);

  QString message() const;
  void setMessage(const QString &message);
  MorvelTone tone() const { return tone_; }
  // Danger and warning banners are alerts for screen readers, spoken when they appear or change.
  bool isAlert() const { return tone_ == MorvelTone::danger || tone_ == MorvelTone::warning; }
  void setTone(MorvelTone tone);
  QColor textColor() const;
  QColor backgroundColor() const;
  QColor borderColor() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void announce();

  MorvelLabel *label_;
  MorvelTone tone_;
};

} // namespace norvale

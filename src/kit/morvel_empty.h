#pragma once

#include <QWidget>

namespace norvale {

class MorvelLabel;
class MorvelSpinner;

// The centred message of an empty or loading area; a spinner above it while busy.
class MorvelEmpty : public QWidget {
  Q_OBJECT

public:
  explicit MorvelEmpty(const QString &message = {}, bool busy = false, QWidget *parent = nullptr);

  QString message() const;
  void setMessage(const QString &message);
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  MorvelSpinner *spinner() const { return spinner_; }

private:
  MorvelLabel *label_;
  MorvelSpinner *spinner_;
  bool busy_ = false;
};

} // namespace norvale

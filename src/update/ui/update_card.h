#pragma once

#include "update/ui/update_palette.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace norvale {

class Updater;
class UpdateButton;
class ReleaseNotesView;

// The small panel in the lower right corner that offers a new release or reports the result of a
// check. Shows the updater's state as it is at each refresh; keeps none of its own.
class UpdateCard : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 380;
  static constexpr int kPadding = 16;

  explicit UpdateCard(Updater &updater, QWidget *parent = nullptr);

  // Whether the card has anything to show for this state of the updater.
  static bool wanted(const Updater &updater);

  void refresh();

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  // Colours and fonts, set once and again when the platform's look changes.
  void restyle();

  QPointer<Updater> updater_;
  UpdatePalette palette_;
  QLabel *title_;
  ReleaseNotesView *notes_;
  QLabel *location_;
  QLabel *info_;
  QLabel *error_;
  QWidget *buttons_;
  UpdateButton *later_;
  UpdateButton *updateNow_;
  UpdateButton *ok_;
  QLabel *progress_;
};

} // namespace norvale

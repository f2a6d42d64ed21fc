#pragma once

#include "update/ui/update_palette.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace norvale {

class Updater;
class UpdateButton;
class ReleaseNotesView;

// Covers the whole window while the running build may no longer be used: says why, offers the
// release when there is one (else a new check, and again after any failure) and, in every phase,
// a way out. The app behind it gets no pointer
// input; the host also keeps the keyboard away from it.
class UpdateBlockingScreen : public QWidget {
  Q_OBJECT

public:
  static constexpr int kColumnWidth = 460;

  explicit UpdateBlockingScreen(Updater &updater, QWidget *parent = nullptr);

  void refresh();
  // Puts the keyboard focus on the first button that can take it.
  void focusFirstButton();

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  // Colours and fonts, set once and again when the platform's look changes.
  void restyle();

  QPointer<Updater> updater_;
  UpdatePalette palette_;
  QLabel *title_;
  QLabel *version_;
  QLabel *reason_;
  QLabel *releaseTitle_;
  ReleaseNotesView *notes_;
  QLabel *looking_;
  QLabel *location_;
  QLabel *error_;
  QWidget *buttons_;
  UpdateButton *updateNow_;
  UpdateButton *retry_;
  UpdateButton *quit_;
  QLabel *progress_;
};

} // namespace norvale

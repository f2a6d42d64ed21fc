#pragma once

#include "update/ui/update_palette.h"

#include <QScrollArea>

class QLabel;

namespace norvale {

// A release's notes as plain text in a column of contentWidth, scrolling once they are taller
// than maxHeight.
class ReleaseNotesView : public QScrollArea {
  Q_OBJECT

public:
  ReleaseNotesView(int maxHeight, int contentWidth, QWidget *parent = nullptr);

  void show(const QString &notes, const UpdatePalette &palette);

private:
  QLabel *label_;
  int maxHeight_;
  int contentWidth_;
};

} // namespace norvale

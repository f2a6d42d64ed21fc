#pragma once

#include <QLabel>

namespace norvale {

// Read-only body text that the user can select (mouse and keyboard) and copy, over as many lines as
// it needs. Setting the same text again keeps the selection; a different text replaces it.
class MorvelSelectableText : public QLabel {
  Q_OBJECT

public:
  explicit MorvelSelectableText(const QString &text = {}, QWidget *parent = nullptr);

  void setText(const QString &text);

private:
  void restyle();
};

} // namespace norvale

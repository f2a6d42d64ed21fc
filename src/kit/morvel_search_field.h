#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;

namespace norvale {

class MorvelClearButton;

// A search box: magnifier at the start, a clear button at the end while it holds text. Focus
// given to the search field goes to its editor, so a "find" command can simply call setFocus().
// onChanged (and textEdited) report the user's edits and the clear button, never setText: a screen
// that writes its filter text back into the field does not hear it as a new search.
class MorvelSearchField : public QWidget {
  Q_OBJECT

public:
  explicit MorvelSearchField(const QString &placeholder = {}, int width = 220, QWidget *parent = nullptr);

  QString text() const;
  void setText(const QString &text);
  void setPlaceholder(const QString &placeholder);
  void setOnChanged(std::function<void(const QString &)> onChanged) { onChanged_ = std::move(onChanged); }
  QLineEdit *lineEdit() const { return edit_; }
  QWidget *clearButton() const;
  // Empties the field and reports the empty text, as the clear button does.
  void clear();

Q_SIGNALS:
  // Every change of the text, setText included.
  void textChanged(const QString &text);
  // Changes made by the user (typing, pasting, the clear button) only.
  void textEdited(const QString &text);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void restyle();
  void reportEdit(const QString &text);

  QLineEdit *edit_;
  MorvelClearButton *clear_;
  std::function<void(const QString &)> onChanged_;
};

} // namespace norvale

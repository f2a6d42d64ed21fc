#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;

namespace norvale {

class MorvelClearButton;

// A search box: magnifier at the start, a clear button at the end while it holds text. Focus
// given to the search field goes to its editor, so a "find" command can simply call setFocus().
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
  // Empties the field and reports the empty text.
  void clear();

Q_SIGNALS:
  void textChanged(const QString &text);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void restyle();

  QLineEdit *edit_;
  MorvelClearButton *clear_;
  std::function<void(const QString &)> onChanged_;
};

} // namespace norvale

#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace norvale {

// A text field in the kit's look: one line (a QLineEdit) or several (a QPlainTextEdit that grows
// from minLines to maxLines). An obscured field is always one line whatever maxLines says. The
// field holds the text; the caller keeps the field and reads text() or listens to onChanged.
// onChanged (and textEdited) report what the user typed, pasted, cut or undid, never setText: a
// caller that writes the text back from its model must not hear its own write as an edit.
class MorvelTextField : public QWidget {
  Q_OBJECT

public:
  explicit MorvelTextField(QWidget *parent = nullptr);

  QString text() const;
  void setText(const QString &text);
  void setPlaceholder(const QString &placeholder);
  QString placeholder() const { return placeholder_; }
  void setObscure(bool obscure);
  bool obscure() const { return obscure_; }
  void setMaxLines(int maxLines);
  int maxLines() const { return maxLines_; }
  void setMinLines(std::optional<int> minLines);
  // The line limit in force: 1 when obscured, else maxLines.
  int effectiveMaxLines() const { return obscure_ ? 1 : std::max(1, maxLines_); }
  void setAutofocus(bool autofocus) { autofocus_ = autofocus; }
  void setOnChanged(std::function<void(const QString &)> onChanged) { onChanged_ = std::move(onChanged); }
  void setOnSubmitted(std::function<void(const QString &)> onSubmitted) {
    onSubmitted_ = std::move(onSubmitted);
  }

  // The editor inside: a QLineEdit for one line, a QPlainTextEdit otherwise.
  QWidget *editor() const { return editor_; }
  QLineEdit *lineEdit() const;
  QPlainTextEdit *textEdit() const;

Q_SIGNALS:
  // Every change of the text, setText included.
  void textChanged(const QString &text);
  // Changes made by the user only.
  void textEdited(const QString &text);
  void submitted(const QString &text);

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void rebuildEditor();
  void restyle();
  void fitHeight();
  void changed();
  void setEditorText(const QString &text);
  void nameEditor();

  QPointer<QWidget> editor_;
  QString placeholder_;
  bool obscure_ = false;
  int maxLines_ = 1;
  std::optional<int> minLines_;
  bool autofocus_ = false;
  bool shownOnce_ = false;
  bool settingText_ = false;
  std::function<void(const QString &)> onChanged_;
  std::function<void(const QString &)> onSubmitted_;
};

} // namespace norvale

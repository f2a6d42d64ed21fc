#pragma once

#include "desk/ui/ticket/bounded_text.h"

#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace norvale {

class LongTextWhole;
class MorvelButton;
class MorvelSelectableText;

// A text of the service that the detail shows in full and that can be of any length (a
// description, a resolution, a note). A text that fits the bounds of bounded_text.h is selectable
// text as any other. A longer one shows its first part, cut with "…", and "Show the whole text":
// the whole text then replaces it in a view made for long text, with a scroll bar of its own and a
// bounded height, which lays out only the paragraphs in view. A paragraph of the text longer than a
// few thousand characters (1 MB on one line) is shown in pieces, broken at a blank where there is
// one, so that no piece takes long to lay out; a selection copies the text as it is, without the
// breaks. The first part's name for screen readers is the whole text.
class LongTextView : public QWidget {
  Q_OBJECT

public:
  // `key`: the view key of the selectable text inside ("detail-description", "event-text").
  explicit LongTextView(const QString &key, QWidget *parent = nullptr);

  // Shows another text, or the same again (then nothing changes).
  void setText(const std::string &utf8);
  bool isEmpty() const { return empty_; }
  // The text is longer than its first part.
  bool isCut() const { return cut_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // What "Show the whole text" does; without it, the view expands itself.
  void setOnExpand(std::function<void()> onExpand) { onExpand_ = std::move(onExpand); }

  MorvelSelectableText *firstPart() const { return firstPart_; }
  MorvelButton *showWhole() const { return showWhole_; }
  // The view of the whole text, once made.
  QPlainTextEdit *wholeView() const;
  // The selection in the view of the whole text, as it is copied: a part of the text as it stands.
  QString selectedWholeText() const;

private:
  void showState();

  MorvelSelectableText *firstPart_;
  MorvelButton *showWhole_;
  LongTextWhole *whole_ = nullptr;
  std::function<void()> onExpand_;
  std::string raw_;
  bool known_ = false;
  bool empty_ = true;
  bool cut_ = false;
  bool expanded_ = false;
};

} // namespace norvale

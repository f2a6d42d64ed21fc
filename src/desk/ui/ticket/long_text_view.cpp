#include "desk/ui/ticket/long_text_view.h"

#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_button.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_selectable_text.h"
#include "platform/outside_text.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace norvale {

namespace {

// The view of a whole long text is at most this tall; it scrolls within.
constexpr int kWholeViewHeight = 360;
// A paragraph is laid out whole when it comes into view: a longer one is broken at the next blank
// after this many characters, or anywhere after twice as many.
constexpr qsizetype kPiece = 2000;

} // namespace

// The whole text in a plain text view, in paragraphs of bounded length. A break that stands for a
// blank of the text keeps every position; one put in where no blank came is remembered, so that
// a selection maps back to the text.
class LongTextWhole : public QPlainTextEdit {
public:
  explicit LongTextWhole(QWidget *parent) : QPlainTextEdit(parent) {}

  void showText(const QString &text) {
    text_ = text;
    added_.clear();
    QString shown;
    shown.reserve(text.size() + text.size() / kPiece + 1);
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (c == QLatin1Char('\n')) {
        run = 0;
      } else if (run >= kPiece && c == QLatin1Char(' ')) {
        shown += QLatin1Char('\n');
        run = 0;
        continue;
      } else if (run >= 2 * kPiece && !c.isLowSurrogate()) {
        added_.push_back(shown.size());
        shown += QLatin1Char('\n');
        run = 0;
      }
      shown += c;
      ++run;
    }
    setPlainText(shown);
  }

  // The text's index of a position of the view.
  qsizetype textIndex(int position) const {
    const auto before = std::lower_bound(added_.begin(), added_.end(), qsizetype(position)) - added_.begin();
    return std::clamp<qsizetype>(position - before, 0, text_.size());
  }

  QString selected() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
      return {};
    const qsizetype from = textIndex(cursor.selectionStart());
    return text_.mid(from, textIndex(cursor.selectionEnd()) - from);
  }

protected:
  QMimeData *createMimeDataFromSelection() const override {
    auto *data = new QMimeData();
    data->setText(selected());
    return data;
  }

private:
  QString text_;
  // Positions of the view where a break stands that is no part of the text, ascending.
  std::vector<qsizetype> added_;
};

LongTextView::LongTextView(const QString &key, QWidget *parent) : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  firstPart_ = new MorvelSelectableText({}, this);
  firstPart_->setObjectName(key);
  column->addWidget(firstPart_);
  showWhole_ = new MorvelButton(ticket_texts::showWholeText(), MorvelButtonKind::plain, [this] {
    if (onExpand_)
      onExpand_();
    else
      setExpanded(true);
  });
  showWhole_->setParent(this);
  showWhole_->setObjectName(QStringLiteral("show-whole-text"));
  showWhole_->setCompact(true);
  column->addWidget(showWhole_, 0, Qt::AlignLeft);
  showWhole_->hide();
}

void LongTextView::setText(const std::string &utf8) {
  if (known_ && utf8 == raw_)
    return;
  known_ = true;
  raw_ = utf8;
  const BoundedText first = boundedMultiLine(utf8);
  empty_ = first.shown.isEmpty();
  cut_ = first.cut;
  firstPart_->setText(first.shown);
  // A screen reader reads the whole text, also the part the screen leaves out.
  firstPart_->setAccessibleName(cut_ ? multiLineText(utf8) : QString());
  expanded_ = false;
  if (whole_)
    whole_->clear();
  showState();
}

void LongTextView::setExpanded(bool expanded) {
  expanded = expanded && cut_;
  if (expanded == expanded_)
    return;
  expanded_ = expanded;
  showState();
}

void LongTextView::showState() {
  if (expanded_ && !whole_) {
    whole_ = new LongTextWhole(this);
    whole_->setObjectName(firstPart_->objectName() + QStringLiteral("-whole"));
    whole_->setReadOnly(true);
    whole_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    whole_->setUndoRedoEnabled(false);
    whole_->setTabChangesFocus(true);
    whole_->setFixedHeight(kWholeViewHeight);
    whole_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    whole_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    morvelStyleEditor(whole_, this, true);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, whole_);
    // Tab reaches it where it stands, not after everything made before it.
    QWidget::setTabOrder(firstPart_, whole_);
  }
  if (expanded_ && whole_->document()->isEmpty())
    whole_->showText(multiLineText(raw_));
  firstPart_->setVisible(!empty_ && !expanded_);
  showWhole_->setVisible(cut_ && !expanded_);
  if (whole_)
    whole_->setVisible(expanded_);
  setVisible(!empty_);
}

} // namespace norvale

namespace norvale {

QPlainTextEdit *LongTextView::wholeView() const {
  return whole_;
}

QString LongTextView::selectedWholeText() const {
  return whole_ ? whole_->selected() : QString();
}

} // namespace norvale

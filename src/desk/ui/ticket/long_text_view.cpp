#include "desk/ui/ticket/long_text_view.h"

#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_button.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_selectable_text.h"
#include "platform/outside_text.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace norvale {

namespace {

// The view of a whole long text is at most this tall; it scrolls within.
constexpr int kWholeViewHeight = 360;

} // namespace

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
    whole_ = new QPlainTextEdit(this);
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
    whole_->setPlainText(multiLineText(raw_));
  firstPart_->setVisible(!empty_ && !expanded_);
  showWhole_->setVisible(cut_ && !expanded_);
  if (whole_)
    whole_->setVisible(expanded_);
  setVisible(!empty_);
}

} // namespace norvale

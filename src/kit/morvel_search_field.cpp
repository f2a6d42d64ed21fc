#include "kit/morvel_search_field.h"
#include "kit/morvel_outlined_box.h"
#include "kit/morvel_texts.h"

#include "kit/morvel_caret.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_focus_ring.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace norvale {

namespace {
constexpr qreal kGlyph = 13;
}

// The cross in a filled circle at the end of a search field.
class MorvelClearButton : public QWidget {
public:
  explicit MorvelClearButton(std::function<void()> onClear, QWidget *parent)
      : QWidget(parent), onClear_(std::move(onClear)) {
    setObjectName(QStringLiteral("search-clear"));
    setAccessibleName(morvel_texts::clear());
    setCursor(Qt::ArrowCursor);
    setFixedSize(int(kGlyph) + 2, int(kGlyph) + 2);
  }

protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      onClear_();
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMorvelGlyph(p, rect(), MorvelIcons::clearCircle, kGlyph, MorvelTheme::of(this).textTertiary);
  }

private:
  std::function<void()> onClear_;
};

MorvelSearchField::MorvelSearchField(const QString &placeholder, int width, QWidget *parent)
    : QWidget(parent) {
  setFixedWidth(width);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  // 6 from the edge, the magnifier, 4 of space; the clear button 5 from the other edge.
  row->setContentsMargins(6 + int(kGlyph) + 4, 4, 5, 4);
  row->setSpacing(4);
  edit_ = new MorvelLineEdit(this);
  edit_->setFrame(false);
  edit_->setPlaceholderText(placeholder);
  edit_->setAccessibleName(placeholder);
  edit_->setClearButtonEnabled(false);
  row->addWidget(edit_, 1);
  clear_ = new MorvelClearButton([this] { clear(); }, this);
  clear_->hide();
  row->addWidget(clear_);
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString &t) {
    clear_->setVisible(!t.isEmpty());
    Q_EMIT textChanged(t);
  });
  // QLineEdit tells edits by the user (typing, paste, cut, undo) apart from setText.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString &t) { reportEdit(t); });
  restyle();
  morvelPaintsFocusRingOf(this);
  morvelFollowTheme(this, [this] { restyle(); });
}

QString MorvelSearchField::text() const {
  return edit_->text();
}

void MorvelSearchField::setText(const QString &text) {
  edit_->setText(text);
}

void MorvelSearchField::setPlaceholder(const QString &placeholder) {
  // The placeholder names the field for screen readers until someone names it otherwise.
  if (edit_->accessibleName() == edit_->placeholderText())
    edit_->setAccessibleName(placeholder);
  edit_->setPlaceholderText(placeholder);
}

QWidget *MorvelSearchField::clearButton() const {
  return clear_;
}

void MorvelSearchField::clear() {
  // Reported even when the field was empty already: the user asked for an empty field.
  edit_->clear();
  reportEdit(QString());
}

void MorvelSearchField::reportEdit(const QString &text) {
  Q_EMIT textEdited(text);
  if (onChanged_)
    onChanged_(text);
}

void MorvelSearchField::restyle() {
  morvelStyleEditor(edit_, this, true);
  const int h = int(std::ceil(MorvelText::body(this).lineHeightPx()));
  edit_->setFixedHeight(h);
  setFixedHeight(h + 8);
  update();
}

void MorvelSearchField::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  paintMorvelOutlinedBox(p, rect(), pal.control, pal.controlEdge, 6);
  // A field shows the ring whenever it holds the keyboard, as the system's fields do.
  if (morvelHasFocusWithin(this))
    paintMorvelFocusRing(p, rect(), 6, this);
  paintMorvelGlyph(p, QRectF(6, 0, kGlyph, height()), MorvelIcons::search, kGlyph, pal.textTertiary);
}

} // namespace norvale

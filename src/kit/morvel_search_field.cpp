#include "kit/morvel_search_field.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_editor_style.h"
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
    setAccessibleName(QStringLiteral("Clear"));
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
  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  edit_->setPlaceholderText(placeholder);
  edit_->setClearButtonEnabled(false);
  row->addWidget(edit_, 1);
  clear_ = new MorvelClearButton([this] { clear(); }, this);
  clear_->hide();
  row->addWidget(clear_);
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString &t) {
    clear_->setVisible(!t.isEmpty());
    Q_EMIT textChanged(t);
    if (onChanged_)
      onChanged_(t);
  });
  restyle();
  morvelFollowTheme(this, [this] { restyle(); });
}

QString MorvelSearchField::text() const {
  return edit_->text();
}

void MorvelSearchField::setText(const QString &text) {
  edit_->setText(text);
}

void MorvelSearchField::setPlaceholder(const QString &placeholder) {
  edit_->setPlaceholderText(placeholder);
}

QWidget *MorvelSearchField::clearButton() const {
  return clear_;
}

void MorvelSearchField::clear() {
  if (edit_->text().isEmpty()) {
    // already empty: still report it, the caller asked for an empty field
    Q_EMIT textChanged(QString());
    if (onChanged_)
      onChanged_(QString());
    return;
  }
  edit_->clear();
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
  paintMorvelOutlinedBox(p, rect(), pal.control, pal.separator, 6);
  paintMorvelGlyph(p, QRectF(6, 0, kGlyph, height()), MorvelIcons::search, kGlyph, pal.textTertiary);
}

} // namespace norvale

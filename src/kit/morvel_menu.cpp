#include "kit/morvel_menu.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_app.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace norvale {

namespace {

constexpr qreal kMaxMenuWidth = 360;

class MenuRow : public QWidget {
public:
  MenuRow(MorvelMenuItem item, std::function<void(const MorvelMenuItem &)> choose, QWidget *parent)
      : QWidget(parent), item_(std::move(item)), choose_(std::move(choose)) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  const MorvelMenuItem &item() const { return item_; }
  bool hovered() const { return hovered_; }

  QSize sizeHint() const override {
    const MorvelTextStyle s = MorvelText::body(this);
    qreal w = 16 + QFontMetricsF(s.font).horizontalAdvance(item_.label);
    if (item_.icon)
      w += 13 + 6;
    return {int(std::ceil(w)) + 1, int(std::ceil(s.lineHeightPx() + 8))};
  }

protected:
  bool event(QEvent *e) override {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
      hovered_ = e->type() == QEvent::HoverEnter;
      update();
    }
    return QWidget::event(e);
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      choose_(item_);
  }
  void paintEvent(QPaintEvent *) override {
    const MorvelPalette &pal = MorvelTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = hovered_ ? QColor(Qt::white) : pal.text;
    if (hovered_) {
      p.setPen(Qt::NoPen);
      p.setBrush(pal.accent);
      p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    qreal x = 8;
    if (item_.icon) {
      paintMorvelGlyph(p, QRectF(x, 0, 13, height()), *item_.icon, 13, fg);
      x += 13 + 6;
    }
    const MorvelTextStyle s = MorvelText::body(this, fg);
    p.setFont(s.font);
    p.setPen(fg);
    const QFontMetricsF fm(s.font);
    const QString text = fm.elidedText(item_.label, Qt::ElideRight, width() - x - 8);
    p.drawText(QPointF(x, (height() - fm.height()) / 2 + fm.ascent()), text);
  }

private:
  MorvelMenuItem item_;
  std::function<void(const MorvelMenuItem &)> choose_;
  bool hovered_ = false;
};

class MenuPanel : public QWidget {
public:
  MenuPanel(const QList<MorvelMenuItem> &items, qreal minWidth,
            std::function<void(const MorvelMenuItem &)> choose)
      : minWidth_(minWidth) {
    setObjectName(QStringLiteral("morvel-menu"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    int i = 0;
    for (const MorvelMenuItem &item : items) {
      auto *row = new MenuRow(item, choose, this);
      row->setObjectName(QStringLiteral("menu-item-%1").arg(i++));
      column->addWidget(row);
    }
    morvelFollowTheme(this);
  }

  QSize sizeHint() const override {
    const QSize natural = layout()->sizeHint();
    const qreal w = std::clamp(qreal(natural.width()), std::min(minWidth_, kMaxMenuWidth), kMaxMenuWidth);
    return {int(std::ceil(w)), natural.height()};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const MorvelPalette &pal = MorvelTheme::of(this);
    QPainter p(this);
    paintMorvelOutlinedBox(p, rect(),
                           pal.isDark() ? QColor::fromRgba(0xFF3A3A3C) : QColor::fromRgba(0xFFF7F7F7),
                           pal.separator, 8);
  }

private:
  qreal minWidth_;
};

} // namespace

QCoro::Task<> showMorvelMenu(QWidget *context, QList<MorvelMenuItem> items, QPointF position,
                             qreal minWidth) {
  if (items.isEmpty())
    co_return;
  QWidget *host = morvelLayerHost(context);
  if (!host)
    co_return;
  auto result = std::make_unique<MorvelLayerResult>();
  auto layer = std::make_shared<QPointer<MorvelLayer>>();
  auto choose = [layer](const MorvelMenuItem &item) {
    MorvelLayer *open = *layer;
    if (!open || open->isClosing())
      return;
    // The menu is gone before the choice runs, so a choice may open a sheet of its own.
    std::function<void()> chosen = item.onChosen;
    open->close(std::nullopt);
    if (chosen)
      chosen();
  };
  auto *panel = new MenuPanel(items, minWidth, choose);
  auto *shown = new MorvelLayer(host, panel, MorvelLayer::Kind::menu);
  *layer = shown;
  shown->setRequestedPosition(position);
  shown->setResult(result.get());
  shown->open();
  if (!result->isDone())
    co_await qCoro(result.get(), &MorvelLayerResult::finished);
}

} // namespace norvale

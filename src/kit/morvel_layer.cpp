#include "kit/morvel_layer.h"

#include "kit/morvel_app.h"
#include "kit/morvel_menu_layout.h"
#include "kit/morvel_texts.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace norvale {

namespace {

constexpr int kSheetMarginBelow = 80; // a sheet is at most the window's height less this
constexpr qreal kSheetStartScale = 0.97;

// Draws the content at the layer's progress: faded and scaled about its centre.
class FadeScaleEffect : public QGraphicsEffect {
public:
  explicit FadeScaleEffect(const MorvelLayer *layer) : layer_(layer) {}

protected:
  void draw(QPainter *painter) override {
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const qreal t = layer_->progress();
    const qreal scale = kSheetStartScale + (1.0 - kSheetStartScale) * t;
    const QRectF box(offset, pm.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * t);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());
    painter->drawPixmap(offset, pm);
    painter->restore();
  }

private:
  const MorvelLayer *layer_;
};

} // namespace

void MorvelLayerResult::finish(std::optional<QVariant> value) {
  if (done_)
    return;
  done_ = true;
  value_ = std::move(value);
  Q_EMIT finished();
}

MorvelLayerBackdrop::MorvelLayerBackdrop(MorvelLayer *layer) : QWidget(layer), layer_(layer) {
  setObjectName(QStringLiteral("morvel-backdrop"));
  setAccessibleName(layer->kind() == MorvelLayer::Kind::sheet ? morvel_texts::close()
                                                              : morvel_texts::closeMenu());
}

void MorvelLayerBackdrop::press() {
  layer_->close(std::nullopt);
}

void MorvelLayerBackdrop::mousePressEvent(QMouseEvent *event) {
  event->accept();
  press();
}

MorvelLayer::MorvelLayer(QWidget *host, QWidget *content, Kind kind)
    : QWidget(host), kind_(kind), backdrop_(nullptr), content_(content) {
  setObjectName(kind == Kind::sheet ? QStringLiteral("morvel-sheet-layer")
                                    : QStringLiteral("morvel-menu-layer"));
  setAttribute(Qt::WA_NoSystemBackground);
  backdrop_ = new MorvelLayerBackdrop(this);
  content_->setParent(this); // above the backdrop
  host->installEventFilter(this);
  content_->installEventFilter(this);
  morvelFollowTheme(this);
}

MorvelLayer::~MorvelLayer() {
  // A layer torn down with its window still answers whoever waits for it.
  if (result_)
    result_->finish(closing_ ? value_ : std::nullopt);
  if (!closing_) {
    closing_ = true;
    announceChange();
  }
}

void MorvelLayer::announceChange() {
  if (auto *app = qobject_cast<MorvelApp *>(parentWidget()))
    Q_EMIT app->layersChanged();
}

QColor MorvelLayer::backdropColor() const {
  if (kind_ == Kind::menu)
    return QColor(0, 0, 0, 0);
  return QColor(0, 0, 0, qRound(0x66 * progress_));
}

void MorvelLayer::open() {
  // The window's focus widget, not the application's: a window that is not active right now
  // still gets its focus back where it was.
  previousFocus_ = parentWidget()->window()->focusWidget();
  setGeometry(parentWidget()->rect());
  relayout();
  raise();
  show();
  content_->show();
  announceChange();
  // The content takes keyboard focus, unless a field of it already took it (autofocus): keys it
  // leaves (Escape) reach the layer, Tab cycles inside it.
  QWidget *focused = window()->focusWidget();
  if (!focused || !content_->isAncestorOf(focused))
    content_->setFocus(Qt::OtherFocusReason);
  if (kind_ == Kind::menu) {
    setProgress(1); // menus open and close at once
    return;
  }
  content_->setGraphicsEffect(new FadeScaleEffect(this));
  setProgress(0);
  animateTo(1, [this] {
    if (content_)
      content_->setGraphicsEffect(nullptr);
  });
}

void MorvelLayer::closeWithOpener(QWidget *opener) {
  if (!opener || opener == parentWidget())
    return;
  opener_ = opener;
  // Queued: the opener may be in the middle of its destructor, or of hiding, and closing moves the
  // keyboard focus, which must not land on a widget that is going away.
  connect(
      opener, &QObject::destroyed, this, [this] { close(); }, Qt::QueuedConnection);
  opener->installEventFilter(this);
}

void MorvelLayer::close(std::optional<QVariant> value) {
  if (closing_)
    return;
  closing_ = true;
  value_ = std::move(value);
  announceChange();
  if (kind_ == Kind::menu) {
    finish();
    return;
  }
  if (content_ && !content_->graphicsEffect())
    content_->setGraphicsEffect(new FadeScaleEffect(this));
  animateTo(0, [this] { finish(); });
}

void MorvelLayer::finish() {
  if (finished_)
    return;
  finished_ = true;
  // Focus goes back to where it was when the layer opened (the control that opened it), before
  // anyone waiting on the result runs: a choice that opens the next sheet starts from there.
  // Only when the focus is still the layer's: code that moved it elsewhere meanwhile wins.
  const QWidget *focused = window()->focusWidget();
  const bool hadFocus = !focused || focused == this || isAncestorOf(focused);
  hide();
  if (previousFocus_ && hadFocus)
    previousFocus_->setFocus(Qt::OtherFocusReason);
  if (result_)
    result_->finish(value_);
  Q_EMIT closed();
  deleteLater();
}

void MorvelLayer::setProgress(qreal progress) {
  progress_ = progress;
  update();
  if (content_ && content_->graphicsEffect())
    content_->graphicsEffect()->update();
}

void MorvelLayer::animateTo(qreal target, std::function<void()> done) {
  if (animation_)
    animation_->stop();
  const MorvelTiming &timing = MorvelTiming::current();
  const int ms = timing.animations ? qRound(timing.sheetTransitionMs * qAbs(target - progress_)) : 0;
  if (ms <= 0) {
    setProgress(target);
    done();
    return;
  }
  auto *anim = new QVariantAnimation(this);
  anim->setStartValue(progress_);
  anim->setEndValue(target);
  anim->setDuration(ms);
  anim->setEasingCurve(QEasingCurve::Linear);
  connect(anim, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &v) { setProgress(v.toReal()); });
  connect(anim, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
  animation_ = anim;
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void MorvelLayer::relayout() {
  backdrop_->setGeometry(rect());
  if (!content_)
    return;
  const QSize area = size();
  QSize hint = content_->sizeHint().expandedTo(content_->minimumSizeHint());
  if (kind_ == Kind::sheet) {
    const int w = qMin(hint.width(), area.width());
    int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : hint.height();
    h = qMax(0, qMin(h, area.height() - kSheetMarginBelow));
    content_->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
  } else {
    const QPointF topLeft = morvelMenuPlacement(QSizeF(area), QSizeF(hint), position_);
    content_->setGeometry(QRect(topLeft.toPoint(), hint));
  }
  update();
}

bool MorvelLayer::eventFilter(QObject *watched, QEvent *event) {
  if (watched == opener_ && !closing_) {
    // A window that is minimised hides its widgets too, spontaneously: that ends nothing.
    const bool hidden = event->type() == QEvent::Hide && !event->spontaneous();
    const bool disabled = event->type() == QEvent::EnabledChange && !opener_->isEnabled();
    if (hidden || disabled)
      QMetaObject::invokeMethod(
          this, [this] { close(); }, Qt::QueuedConnection);
    return false;
  }
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    relayout();
  } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    relayout();
  }
  return false;
}

void MorvelLayer::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), backdropColor());
  if (!content_)
    return;
  // The content's shadow: black at 0x55 offset 10 down, blur 30 (sheets); 0x40, 6, 16 (menus).
  const bool sheet = kind_ == Kind::sheet;
  const int alpha = sheet ? 0x55 : 0x40;
  const qreal dy = sheet ? 10 : 6;
  const qreal blur = sheet ? 30 : 16;
  const qreal radius = sheet ? 12 : 8;
  const QRectF box = QRectF(content_->geometry()).translated(0, dy);
  constexpr int steps = 10;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = steps; i >= 1; --i) {
    const qreal spread = blur / 2 * i / steps;
    p.setBrush(QColor(0, 0, 0, qRound(alpha * progress_ / steps * 1.6 * (1.0 - qreal(i - 1) / steps))));
    p.drawRoundedRect(box.adjusted(-spread, -spread, spread, spread), radius + spread, radius + spread);
  }
}

void MorvelLayer::mousePressEvent(QMouseEvent *event) {
  // The backdrop covers the layer; a press that reaches the layer itself is outside the content
  // all the same.
  event->accept();
  if (!content_ || !content_->geometry().contains(event->position().toPoint()))
    close(std::nullopt);
}

void MorvelLayer::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    close(std::nullopt);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool MorvelLayer::focusNextPrevChild(bool next) {
  // Focus stays inside the modal layer: cycle through the content's focusable widgets.
  QList<QWidget *> chain;
  if (content_) {
    for (QWidget *w : content_->findChildren<QWidget *>()) {
      if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
        chain.append(w);
    }
  }
  if (chain.isEmpty())
    return true;
  QWidget *current = QApplication::focusWidget();
  while (current && current->focusProxy())
    current = current->focusProxy();
  int i = -1;
  for (int k = 0; k < chain.size(); ++k) {
    if (chain[k] == current || (current && chain[k]->isAncestorOf(current))) {
      i = k;
      break;
    }
  }
  const int n = int(chain.size());
  const int target = i < 0 ? (next ? 0 : n - 1) : (i + (next ? 1 : n - 1)) % n;
  chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

} // namespace norvale

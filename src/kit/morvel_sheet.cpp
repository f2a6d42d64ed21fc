#include "kit/morvel_sheet.h"
#include "kit/morvel_outlined_box.h"

#include "kit/morvel_app.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_label.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_text.h"
#include "kit/morvel_theme.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace norvale {

namespace {

// A scroll area that asks for exactly the height of its content, so the card is as tall as it
// needs to be and only scrolls when the window cannot hold it.
class SheetScroll : public QScrollArea {
public:
  SheetScroll(int width, QWidget *parent) : QScrollArea(parent), width_(width) {}

  QSize sizeHint() const override {
    QWidget *w = widget();
    if (!w)
      return {0, 0};
    // The card's width is fixed, so the body's height is known before the first layout.
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width_) : w->sizeHint().height();
    return {width_, h};
  }
  QSize minimumSizeHint() const override { return {0, 0}; }

private:
  int width_;
};

} // namespace

MorvelSheet::MorvelSheet(const QString &title, const QString &subtitle, QWidget *body,
                         QList<QWidget *> actions, int width, QWidget *parent)
    : QWidget(parent), title_(title), subtitle_(subtitle), body_(body), width_(width) {
  setObjectName(QStringLiteral("morvel-sheet"));
  // The card itself takes the keyboard when its layer opens (a dialog for screen readers, and
  // Escape from anywhere in it reaches the layer); Tab moves on to its fields.
  setFocusPolicy(Qt::ClickFocus);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(0);

  auto *head = new QVBoxLayout();
  head->setContentsMargins(20, 0, 20, 8);
  head->setSpacing(2);
  auto *titleLabel = new MorvelLabel(
      title, [](const QWidget *w) { return MorvelText::headline(w); }, this);
  titleLabel->setObjectName(QStringLiteral("sheet-title"));
  titleLabel->setWrap(true);
  head->addWidget(titleLabel);
  if (!subtitle.isEmpty()) {
    auto *sub = new MorvelLabel(
        subtitle, [](const QWidget *w) { return MorvelText::secondary(w); }, this);
    sub->setObjectName(QStringLiteral("sheet-subtitle"));
    sub->setWrap(true);
    head->addWidget(sub);
  }
  column->addLayout(head);

  scroll_ = new SheetScroll(width, this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto *pad = new QWidget();
  auto *padLayout = new QVBoxLayout(pad);
  padLayout->setContentsMargins(20, 4, 20, 12);
  padLayout->setSpacing(0);
  if (body)
    padLayout->addWidget(body);
  scroll_->setWidget(pad);
  morvelPrepareScrollArea(scroll_, &MorvelPalette::window);
  column->addWidget(scroll_, 1);

  if (!actions.isEmpty()) {
    auto *row = new QHBoxLayout();
    row->setContentsMargins(20, 4, 20, 16);
    row->setSpacing(8);
    row->addStretch(1);
    for (QWidget *a : actions)
      row->addWidget(a);
    column->addLayout(row);
  }
  setFixedWidth(width_);
  morvelFollowTheme(this);
  morvelUseBodyText(this);
}

QSize MorvelSheet::sizeHint() const {
  const int h =
      layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width_) : layout()->sizeHint().height();
  return {width_, h};
}

int MorvelSheet::heightForWidth(int) const {
  return sizeHint().height();
}

void MorvelSheet::paintEvent(QPaintEvent *) {
  const MorvelPalette &pal = MorvelTheme::of(this);
  QPainter p(this);
  paintMorvelOutlinedBox(p, rect(), pal.window, pal.separator, 12);
}

QCoro::Task<std::optional<QVariant>> showMorvelSheetValue(QWidget *context,
                                                          std::function<QWidget *()> builder) {
  QWidget *host = morvelLayerHost(context);
  if (!host)
    co_return std::nullopt;
  QWidget *content = builder();
  auto result = std::make_unique<MorvelLayerResult>();
  auto *layer = new MorvelLayer(host, content, MorvelLayer::Kind::sheet);
  layer->closeWithOpener(context);
  layer->setResult(result.get());
  layer->open();
  if (!result->isDone())
    co_await qCoro(result.get(), &MorvelLayerResult::finished);
  co_return result->value();
}

} // namespace norvale

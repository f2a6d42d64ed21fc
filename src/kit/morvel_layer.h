#pragma once

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace norvale {

// Told once when a layer is gone, with the value it closed with. A plain object apart from the
// layer, so that a coroutine waiting on it is resumed even when the layer is deleted.
class MorvelLayerResult : public QObject {
  Q_OBJECT

public:
  bool isDone() const { return done_; }
  std::optional<QVariant> value() const { return value_; }
  void finish(std::optional<QVariant> value);

Q_SIGNALS:
  void finished();

private:
  bool done_ = false;
  std::optional<QVariant> value_;
};

class MorvelLayer;

// The backdrop of a layer: covers the host under the content and closes the layer when clicked.
// It is a control of its own for screen readers ("Close", a button), apart from the content.
class MorvelLayerBackdrop : public QWidget {
  Q_OBJECT

public:
  explicit MorvelLayerBackdrop(MorvelLayer *layer);
  // Closes the layer with no value, as a click does.
  void press();

protected:
  void mousePressEvent(QMouseEvent *event) override;

private:
  MorvelLayer *layer_;
};

// One modal route above the app: a backdrop over the whole host and one content widget, either
// centred (sheets) or placed at a point (menus). Clicks on the backdrop close it with no value.
// The content holds the keyboard while the layer is open; focus returns where it was on closing.
class MorvelLayer : public QWidget {
  Q_OBJECT

public:
  enum class Kind { sheet, menu };

  MorvelLayer(QWidget *host, QWidget *content, Kind kind);
  ~MorvelLayer() override;

  Kind kind() const { return kind_; }
  QWidget *content() const { return content_; }
  MorvelLayerBackdrop *backdrop() const { return backdrop_; }
  bool isClosing() const { return closing_; }
  // 0 while opening starts, 1 when fully shown.
  qreal progress() const { return progress_; }
  QColor backdropColor() const;

  // Where the top-left corner of a menu goes (host coordinates); ignored for sheets.
  void setRequestedPosition(QPointF position) { position_ = position; }
  void setResult(MorvelLayerResult *result) { result_ = result; }
  // Ties the layer to the widget that opened it: when that widget is deleted, hidden or disabled
  // (its ticket is no longer shown, its session ended, a blocking screen took the window), the layer
  // closes with no value. A layer never outlives what it acts on.
  void closeWithOpener(QWidget *opener);

  void open();
  void close(std::optional<QVariant> value = std::nullopt);

Q_SIGNALS:
  void closed();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool focusNextPrevChild(bool next) override;

private:
  void relayout();
  void setProgress(qreal progress);
  void animateTo(qreal target, std::function<void()> done);
  void finish();
  // Tells the app that hosts the layer, if it is one, that its layers changed.
  void announceChange();

  Kind kind_;
  MorvelLayerBackdrop *backdrop_;
  QPointer<QWidget> content_;
  QPointer<QWidget> opener_;
  QPointer<QWidget> previousFocus_;
  QPointer<MorvelLayerResult> result_;
  QPointer<QVariantAnimation> animation_;
  QPointF position_;
  qreal progress_ = 0;
  bool closing_ = false;
  bool finished_ = false;
  std::optional<QVariant> value_;
};

} // namespace norvale

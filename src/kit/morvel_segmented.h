#pragma once

#include "kit/morvel_choices.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace norvale {

// The untyped part of MorvelSegmented: segments by index, a sliding thumb under the chosen one.
// One Tab stop; Left and Right (Home and End) choose the neighbouring (first, last) segment, as
// the arrows of a radio group do. The caller still decides what is marked.
class MorvelSegmentedBase : public QWidget {
  Q_OBJECT

public:
  explicit MorvelSegmentedBase(QWidget *parent = nullptr);

  QStringList labels() const { return labels_; }
  // -1 when no segment is chosen.
  int currentIndex() const { return current_; }
  QRectF segmentRect(int index) const;
  // Chooses segment `index` as a click on it does (assistive technology's press action).
  void choose(int index) { choiceMade(index); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void showChoices(QStringList labels, int current);
  virtual void choiceMade(int index) = 0;

  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  QStringList labels_;
  int current_ = -1;
  qreal thumbX_ = -1; // left edge of the thumb while it slides
  QPointer<QVariantAnimation> slide_;
};

// A choice among a few values shown as segments, with a thumb under the marked one.
template <typename V> class MorvelSegmented : public MorvelChoices<V, MorvelSegmentedBase> {
public:
  using Options = typename MorvelChoices<V, MorvelSegmentedBase>::Options;

  explicit MorvelSegmented(QWidget *parent = nullptr) : MorvelChoices<V, MorvelSegmentedBase>(parent) {}
  MorvelSegmented(Options options, std::optional<V> value, std::function<void(const V &)> onChanged,
                  QWidget *parent = nullptr)
      : MorvelChoices<V, MorvelSegmentedBase>(parent) {
    this->setOnChanged(std::move(onChanged));
    this->set(std::move(options), std::move(value));
  }
};

} // namespace norvale

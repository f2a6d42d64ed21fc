#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVariantAnimation;

namespace norvale {

// The untyped part of MorvelSegmented: segments by index, a sliding thumb under the chosen one.
class MorvelSegmentedBase : public QWidget {
  Q_OBJECT

public:
  explicit MorvelSegmentedBase(QWidget *parent = nullptr);

  QStringList labels() const { return labels_; }
  // -1 when no segment is chosen.
  int currentIndex() const { return current_; }
  QRectF segmentRect(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void setSegments(QStringList labels, int current);
  virtual void segmentChosen(int index) = 0;

  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  QStringList labels_;
  int current_ = -1;
  qreal thumbX_ = -1; // left edge of the thumb while it slides
  QPointer<QVariantAnimation> slide_;
};

// A choice among a few values shown as segments. It keeps no selection of its own: it marks the
// segment of `value` (none when value is absent or not an option) and reports choices.
template <typename V> class MorvelSegmented : public MorvelSegmentedBase {
public:
  using Options = std::vector<std::pair<V, QString>>;

  explicit MorvelSegmented(QWidget *parent = nullptr) : MorvelSegmentedBase(parent) {}
  MorvelSegmented(Options options, std::optional<V> value, std::function<void(const V &)> onChanged,
                  QWidget *parent = nullptr)
      : MorvelSegmentedBase(parent), onChanged_(std::move(onChanged)) {
    set(std::move(options), std::move(value));
  }

  void set(Options options, std::optional<V> value) {
    options_ = std::move(options);
    value_ = std::move(value);
    QStringList labels;
    int current = -1;
    for (std::size_t i = 0; i < options_.size(); ++i) {
      labels << options_[i].second;
      if (value_ && options_[i].first == *value_ && current < 0)
        current = int(i);
    }
    setSegments(labels, current);
  }
  void setValue(std::optional<V> value) { set(options_, std::move(value)); }
  void setOnChanged(std::function<void(const V &)> onChanged) { onChanged_ = std::move(onChanged); }
  const std::optional<V> &value() const { return value_; }

protected:
  void segmentChosen(int index) override {
    if (onChanged_ && index >= 0 && index < int(options_.size()))
      onChanged_(options_[std::size_t(index)].first);
  }

private:
  Options options_;
  std::optional<V> value_;
  std::function<void(const V &)> onChanged_;
};

} // namespace norvale

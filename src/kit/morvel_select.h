#pragma once

#include "kit/morvel_menu.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace norvale {

// The untyped part of MorvelSelect: a field-like box showing the current label (or the
// placeholder) with a chevron; a click opens a menu of the options under the box.
class MorvelSelectBase : public QWidget {
  Q_OBJECT

public:
  explicit MorvelSelectBase(QWidget *parent = nullptr);

  QString placeholder() const { return placeholder_; }
  void setPlaceholder(const QString &placeholder);
  int boxWidth() const { return width_; }
  void setBoxWidth(int width);
  // -1 when the value is not one of the options: the placeholder is shown.
  int currentIndex() const { return current_; }
  QString shownText() const;
  QColor shownColor() const;
  // Where the menu opens: the box's bottom-left corner 2 points down, in layer-host coordinates.
  QPointF menuPosition() const;
  // The menu's items: one per option in order, the check mark on the current one.
  QList<MorvelMenuItem> menuItems();
  void openMenu();

  QSize sizeHint() const override;

protected:
  void setEntries(QStringList labels, int current);
  virtual void entryChosen(int index) = 0;

  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  QStringList labels_;
  int current_ = -1;
  QString placeholder_;
  int width_ = 170;
};

template <typename V> class MorvelSelect : public MorvelSelectBase {
public:
  using Options = std::vector<std::pair<V, QString>>;

  explicit MorvelSelect(QWidget *parent = nullptr) : MorvelSelectBase(parent) {}
  MorvelSelect(Options options, std::optional<V> value, std::function<void(const V &)> onChanged,
               const QString &placeholder, int width, QWidget *parent = nullptr)
      : MorvelSelectBase(parent), onChanged_(std::move(onChanged)) {
    setPlaceholder(placeholder);
    setBoxWidth(width);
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
    setEntries(labels, current);
  }
  void setValue(std::optional<V> value) { set(options_, std::move(value)); }
  void setOnChanged(std::function<void(const V &)> onChanged) { onChanged_ = std::move(onChanged); }
  const std::optional<V> &value() const { return value_; }

protected:
  void entryChosen(int index) override {
    if (onChanged_ && index >= 0 && index < int(options_.size()))
      onChanged_(options_[std::size_t(index)].first);
  }

private:
  Options options_;
  std::optional<V> value_;
  std::function<void(const V &)> onChanged_;
};

} // namespace norvale

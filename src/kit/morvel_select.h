#pragma once

#include "kit/morvel_choices.h"
#include "kit/morvel_menu.h"

#include <QAccessible>
#include <QWidget>
#include <functional>
#include <optional>

namespace norvale {

// The untyped part of MorvelSelect: a field-like box showing the current label (or the
// placeholder) with a chevron; a click, or Space, Return or Down while it has focus, opens a menu
// of the options under the box with the current one lit. The menu gives focus back to the box.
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
  // shownText as painted now: cut with "…" when the box is too narrow for it.
  QString paintedText() const;
  QColor shownColor() const;
  // Where the menu opens: the box's bottom-left corner 2 points down, in layer-host coordinates.
  QPointF menuPosition() const;
  // The menu's items: one per option in order, the check mark on the current one.
  QList<MorvelMenuItem> menuItems();
  void openMenu();
  // True while its menu is open.
  bool isExpanded() const { return expanded_; }
  QStringList labels() const { return labels_; }

  QSize sizeHint() const override;

protected:
  void showChoices(QStringList labels, int current);
  virtual void choiceMade(int index) = 0;
  // The bits of the accessible state that opening and closing the menu change.
  static QAccessible::State expandedState();

  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  QStringList labels_;
  int current_ = -1;
  QString placeholder_;
  int width_ = 170;
  bool expanded_ = false;
};

// A drop-down choice: the box shows the marked option's label, or the placeholder.
template <typename V> class MorvelSelect : public MorvelChoices<V, MorvelSelectBase> {
public:
  using Options = typename MorvelChoices<V, MorvelSelectBase>::Options;

  explicit MorvelSelect(QWidget *parent = nullptr) : MorvelChoices<V, MorvelSelectBase>(parent) {}
  MorvelSelect(Options options, std::optional<V> value, std::function<void(const V &)> onChanged,
               const QString &placeholder, int width, QWidget *parent = nullptr)
      : MorvelChoices<V, MorvelSelectBase>(parent) {
    this->setOnChanged(std::move(onChanged));
    this->setPlaceholder(placeholder);
    this->setBoxWidth(width);
    this->set(std::move(options), std::move(value));
  }
};

} // namespace norvale

#pragma once

#include "kit/morvel_icon.h"

#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace norvale {

enum class MorvelButtonKind { primary, secondary, destructive, plain };

// A push button painted in one of four kinds. Without onPressed, or while busy, it is disabled:
// it ignores clicks and activation keys and shows its foreground at 0.4 alpha.
class MorvelButton : public QWidget {
  Q_OBJECT

public:
  explicit MorvelButton(const QString &label = {}, MorvelButtonKind kind = MorvelButtonKind::secondary,
                        std::function<void()> onPressed = {}, QWidget *parent = nullptr);

  QString label() const { return label_; }
  void setLabel(const QString &label);
  std::optional<MorvelGlyph> icon() const { return icon_; }
  void setIcon(std::optional<MorvelGlyph> icon);
  MorvelButtonKind kind() const { return kind_; }
  void setKind(MorvelButtonKind kind);
  void setOnPressed(std::function<void()> onPressed);
  bool hasOnPressed() const { return bool(onPressed_); }
  bool compact() const { return compact_; }
  void setCompact(bool compact);
  bool busy() const { return busy_; }
  void setBusy(bool busy);

  bool isActive() const { return onPressed_ && !busy_; }
  // What a click does, for assistive technology's press action: runs onPressed while active.
  void press();
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  // The accent ring of keyboard focus is shown now.
  bool focusShown() const;

  // What the button paints now (tests and the gallery read these).
  QColor backgroundColor() const;
  QColor highlightColor() const; // transparent when there is none
  QColor foregroundColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
  void activated();

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void refreshInteraction();
  void run();

  QString label_;
  std::optional<MorvelGlyph> icon_;
  MorvelButtonKind kind_;
  std::function<void()> onPressed_;
  bool compact_ = false;
  bool busy_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  QTimer *spin_;
};

} // namespace norvale

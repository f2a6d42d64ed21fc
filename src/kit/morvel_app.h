#pragma once

#include "kit/morvel_theme.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

namespace norvale {

class MorvelLayer;

// The root of a window built from the kit: carries the theme data and the application title, and
// hosts the modal layers (sheets, menus) above the home screen; it plays the part of the navigator.
// It makes en_US the default locale and gives Qt's own widgets (menus, tool tips) the kit's colours.
class MorvelApp : public QWidget {
  Q_OBJECT

public:
  // `builder` wraps what the app shows below its layers (the home screen) in a view of the caller's.
  using Builder = std::function<QWidget *(QWidget *child)>;

  explicit MorvelApp(QWidget *home = nullptr, QString title = QStringLiteral("Norvale"),
                     MorvelThemeData theme = {}, QWidget *parent = nullptr);

  // The MorvelApp above `widget`, else the one in the widget's window; null when there is none.
  static MorvelApp *of(const QWidget *widget);

  QWidget *home() const { return home_; }
  void setHome(QWidget *home);
  void setBuilder(Builder builder);
  QString title() const { return title_; }
  void setTitle(const QString &title);
  MorvelThemeData theme() const { return theme_; }

  // The navigator: layers stacked above the home screen, the last one on top.
  QList<MorvelLayer *> layers() const;
  MorvelLayer *topLayer() const;
  // Closes the top layer with `value`; false when no layer is open.
  bool pop(std::optional<QVariant> value = std::nullopt);
  // A sheet is open and not closing: what lies below it is out of reach, menu commands included.
  bool hasOpenSheet() const;

Q_SIGNALS:
  // A layer opened or started to close.
  void layersChanged();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void mount();
  void applyPlatformLook();

  QPointer<QWidget> home_;
  QPointer<QWidget> shown_;
  Builder builder_;
  QString title_;
  MorvelThemeData theme_;
};

// The widget that hosts the layers opened from `context`: the MorvelApp above it, else its window.
QWidget *morvelLayerHost(const QWidget *context);

// Closes the layer that holds `context` (a sheet closing itself) with `value`; without one, the top
// layer of its host. False when there was nothing to close.
bool morvelPop(QWidget *context, std::optional<QVariant> value = std::nullopt);

} // namespace norvale

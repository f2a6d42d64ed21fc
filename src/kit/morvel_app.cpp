#include "kit/morvel_app.h"

#include "kit/morvel_layer.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace norvale {

MorvelApp::MorvelApp(QWidget *home, QString title, MorvelThemeData theme, QWidget *parent)
    : QWidget(parent), home_(home), title_(std::move(title)), theme_(theme) {
  setObjectName(QStringLiteral("morvel-app"));
  // Dates, numbers and the text of Qt's own widgets are en_US whatever the system's language.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  applyPlatformLook();
  morvelFollowTheme(this, [this] { applyPlatformLook(); });
  mount();
}

MorvelApp *MorvelApp::of(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    if (auto *app = qobject_cast<const MorvelApp *>(w))
      return const_cast<MorvelApp *>(app);
  }
  if (!widget)
    return nullptr;
  QWidget *window = widget->window();
  if (auto *app = qobject_cast<MorvelApp *>(window))
    return app;
  return window ? window->findChild<MorvelApp *>() : nullptr;
}

void MorvelApp::setHome(QWidget *home) {
  if (home == home_)
    return;
  home_ = home;
  mount();
}

void MorvelApp::setBuilder(Builder builder) {
  builder_ = std::move(builder);
  mount();
}

void MorvelApp::mount() {
  QWidget *old = shown_;
  // The home screen may sit inside the old wrapper: take it out before the wrapper goes, so that
  // it outlives the wrapper and the new builder gets it.
  if (home_ && old && old != home_ && old->isAncestorOf(home_)) {
    home_->hide();
    home_->setParent(this);
  }
  QWidget *next = builder_ ? builder_(home_) : home_.data();
  const bool homeInside = home_ && next && (next == home_ || next->isAncestorOf(home_));
  if (old && old != next) {
    if (old != home_)
      old->deleteLater();
    else if (!homeInside)
      old->hide();
  }
  shown_ = next;
  if (shown_) {
    shown_->setParent(this);
    shown_->setGeometry(rect());
    shown_->lower();
    shown_->show();
  }
  // A wrapper that received the home screen by a change of parent leaves it hidden.
  if (homeInside)
    home_->show();
}

void MorvelApp::applyPlatformLook() {
  // Qt's own widgets (context menus of fields, the menu bar, tool tips, message boxes) draw from the
  // application's palettes: give them the kit's colours for their classes. The default palette
  // stays the system's, which is how the kit tells the appearance on Qt versions without a colour
  // scheme hint.
  const MorvelPalette &pal = MorvelTheme::of(this);
  const QPalette qt = morvelQtPalette(pal);
  for (const char *cls : {"QMenu", "QMenuBar", "QMessageBox", "QToolTip"})
    QApplication::setPalette(qt, cls);
  QToolTip::setPalette(qt);
}

void MorvelApp::setTitle(const QString &title) {
  title_ = title;
  if (isWindow() || window())
    window()->setWindowTitle(title_);
}

QList<MorvelLayer *> MorvelApp::layers() const {
  QList<MorvelLayer *> out;
  for (QObject *child : children()) {
    if (auto *layer = qobject_cast<MorvelLayer *>(child); layer && !layer->isClosing())
      out.append(layer);
  }
  return out;
}

MorvelLayer *MorvelApp::topLayer() const {
  const auto all = layers();
  return all.isEmpty() ? nullptr : all.last();
}

bool MorvelApp::hasOpenSheet() const {
  const auto open = layers();
  return std::any_of(open.begin(), open.end(),
                     [](const MorvelLayer *layer) { return layer->kind() == MorvelLayer::Kind::sheet; });
}

bool MorvelApp::pop(std::optional<QVariant> value) {
  MorvelLayer *top = topLayer();
  if (!top)
    return false;
  top->close(std::move(value));
  return true;
}

void MorvelApp::resizeEvent(QResizeEvent *) {
  if (shown_)
    shown_->setGeometry(rect());
}

void MorvelApp::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), MorvelTheme::of(this).content);
}

void MorvelApp::showEvent(QShowEvent *) {
  if (!title_.isEmpty())
    window()->setWindowTitle(title_);
}

QWidget *morvelLayerHost(const QWidget *context) {
  if (MorvelApp *app = MorvelApp::of(context))
    return app;
  return context ? context->window() : nullptr;
}

bool morvelPop(QWidget *context, std::optional<QVariant> value) {
  for (QWidget *w = context; w; w = w->parentWidget()) {
    if (auto *layer = qobject_cast<MorvelLayer *>(w)) {
      if (layer->isClosing())
        return false;
      layer->close(std::move(value));
      return true;
    }
  }
  QWidget *host = morvelLayerHost(context);
  if (!host)
    return false;
  MorvelLayer *top = nullptr;
  for (QObject *child : host->children()) {
    if (auto *layer = qobject_cast<MorvelLayer *>(child); layer && !layer->isClosing())
      top = layer;
  }
  if (!top)
    return false;
  top->close(std::move(value));
  return true;
}

} // namespace norvale

#pragma once

#include <QWidget>

namespace norvale {

// The page the root shows until the session and its screens take over the window.
class PlaceholderPage : public QWidget {
  Q_OBJECT

public:
  explicit PlaceholderPage(QWidget *parent = nullptr);
};

} // namespace norvale

#pragma once

#include <QWidget>

namespace norvale {

// Wraps one page of the app so that the update card and the blocking update screen can cover it.
// Every page the root shows sits inside one host; the host owns the page.
class UpdateHost : public QWidget {
  Q_OBJECT

public:
  explicit UpdateHost(QWidget *page, QWidget *parent = nullptr);

  QWidget *page() const { return m_page; }

private:
  QWidget *m_page;
};

} // namespace norvale

#include "update/ui/update_host.h"

#include <QVBoxLayout>

namespace norvale {

UpdateHost::UpdateHost(QWidget *page, QWidget *parent) : QWidget(parent), m_page(page) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (m_page) {
    layout->addWidget(m_page);
  }
}

} // namespace norvale

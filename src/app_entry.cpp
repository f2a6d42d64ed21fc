#include "app_entry.h"

#include "desk/ui/placeholder_page.h"

namespace norvale {

QWidget *createAppView(QWidget *window) {
  return new PlaceholderPage(window);
}

} // namespace norvale

/*
 * Makes an empty widget that can be found by object name.
 */
#include "desk/ui/placeholder_page.h"

namespace norvale {

PlaceholderPage::PlaceholderPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("placeholder-page"));
}

} // namespace norvale

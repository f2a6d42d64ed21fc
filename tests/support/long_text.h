#pragma once

#include <QString>

namespace norvale::test {

// A text of about 300 characters in words, starting with `start`, as a server's message may be.
inline QString longText(const QString &start) {
  QString text = start;
  while (text.size() < 300) {
    text += QStringLiteral("the connection to the next hop was reset while the reply was on its way; ");
  }
  return text + QStringLiteral("last words.");
}

} // namespace norvale::test

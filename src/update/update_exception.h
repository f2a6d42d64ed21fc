#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace norvale {

// A failed update check or installation, or a refused manifest (ManifestException). The message
// is a finished sentence for the user and is shown as it is.
class UpdateException : public std::exception {
public:
  explicit UpdateException(QString message);

  const QString &message() const { return message_; }
  const char *what() const noexcept override { return utf8_.constData(); }

private:
  QString message_;
  QByteArray utf8_;
};

} // namespace norvale

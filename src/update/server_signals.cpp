#include "update/server_signals.h"

#include <QStringDecoder>

namespace norvale {

namespace {

const QString kRefusalPrefix = QStringLiteral("app-update-required:");

std::optional<int> parseInt(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Decodes %XX escapes as a URI component would; none when an escape is broken or the bytes are
// not UTF-8, so that the caller keeps the text as it came.
std::optional<QString> percentDecoded(const QString &text) {
  const QByteArray in = text.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.append(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) {
      return std::nullopt;
    }
    const int high = hexValue(in[i + 1]);
    const int low = hexValue(in[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    out.append(static_cast<char>(high * 16 + low));
    i += 2;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(out);
  if (decoder.hasError()) {
    return std::nullopt;
  }
  return decoded;
}

std::optional<int> latestBuildOf(const QString &value) {
  const QString text = value.trimmed();
  const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
  if (plus <= 0) {
    return std::nullopt;
  }
  return parseInt(text.mid(plus + 1));
}

std::optional<QString> refusalOf(const QMap<QString, QString> &metadata) {
  if (metadata.value(QStringLiteral("grpc-status")) != QLatin1String("9")) {
    return std::nullopt;
  }
  const QString received = metadata.value(QStringLiteral("grpc-message"));
  QString message = percentDecoded(received).value_or(received);
  qsizetype start = 0;
  while (start < message.size() && message.at(start).isSpace()) {
    ++start;
  }
  message = message.mid(start);
  if (!message.startsWith(kRefusalPrefix)) {
    return std::nullopt;
  }
  return message.mid(kRefusalPrefix.size()).trimmed();
}

} // namespace

ServerSignals ServerSignals::fromMetadata(const QMap<QString, QString> &metadata) {
  ServerSignals signals_;
  signals_.latestBuild = latestBuildOf(metadata.value(QStringLiteral("x-morvel-app-latest")));
  signals_.minimumBuild = parseInt(metadata.value(QStringLiteral("x-morvel-app-minimum")));
  signals_.refusal = refusalOf(metadata);
  return signals_;
}

} // namespace norvale

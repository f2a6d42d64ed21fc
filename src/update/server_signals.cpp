/*
 * Reads the update hints out of one response's metadata. Each hint is parsed separately, so a
 * malformed value leaves the others usable. A header that is not there reads as an empty string,
 * which every parser here turns into none.
 */
#include "update/server_signals.h"

namespace norvale {

namespace {

const QString kRefusalPrefix = QStringLiteral("app-update-required:");

std::optional<int> parseInt(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> latestBuildOf(const QString &value) {
  const QString text = value.trimmed();
  const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
  // "1.2.0+34" gives 34; "34" has no plus and "+34" has no version before it, so both give none.
  if (plus <= 0) {
    return std::nullopt;
  }
  return parseInt(text.mid(plus + 1));
}

std::optional<QString> refusalOf(const QMap<QString, QString> &metadata) {
  if (metadata.value(QStringLiteral("grpc-status")) != QLatin1String("9")) {
    return std::nullopt;
  }
  // grpc has already percent-decoded the message; decoding it again would change texts that hold '%'.
  QString message = metadata.value(QStringLiteral("grpc-message"));
  qsizetype start = 0;
  while (start < message.size() && message.at(start).isSpace()) {
    ++start;
  }
  message = message.mid(start);
  if (!message.startsWith(kRefusalPrefix)) {
    return std::nullopt;
  }
  // An empty text after the prefix is still a refusal, distinct from none.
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

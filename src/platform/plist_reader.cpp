#include "platform/plist_reader.h"

#include <QXmlStreamReader>

namespace norvale {

namespace {

// Skips the element the reader stands on, with everything inside it.
void skipElement(QXmlStreamReader &reader) {
  reader.skipCurrentElement();
}

// Reads the value element the reader stands on; none for a container or anything unknown.
std::optional<QString> readValue(QXmlStreamReader &reader) {
  const QStringView name = reader.name();
  if (name == u"string" || name == u"integer" || name == u"real" || name == u"date") {
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError()) {
      return std::nullopt;
    }
    return text;
  }
  if (name == u"true" || name == u"false") {
    const QString text = name.toString();
    skipElement(reader);
    return text;
  }
  skipElement(reader);
  return std::nullopt;
}

} // namespace

std::optional<QString> readPlistValue(const QByteArray &document, const QString &key) {
  if (document.size() > kMaxPlistBytes) {
    return std::nullopt;
  }
  QXmlStreamReader reader(document);
  // External entities are never resolved by QXmlStreamReader; a DTD line is allowed and ignored.
  if (!reader.readNextStartElement() || reader.name() != u"plist") {
    return std::nullopt;
  }
  if (!reader.readNextStartElement() || reader.name() != u"dict") {
    return std::nullopt;
  }
  std::optional<QString> found;
  while (reader.readNextStartElement()) {
    if (reader.name() != u"key") {
      return std::nullopt;
    }
    const QString name = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError() || !reader.readNextStartElement()) {
      return std::nullopt;
    }
    if (name == key) {
      // A key given twice is ambiguous: refuse rather than guess which one a signer meant.
      if (found) {
        return std::nullopt;
      }
      found = readValue(reader);
      if (!found) {
        return std::nullopt;
      }
    } else {
      skipElement(reader);
    }
    if (reader.hasError()) {
      return std::nullopt;
    }
  }
  if (reader.hasError()) {
    return std::nullopt;
  }
  return found;
}

} // namespace norvale

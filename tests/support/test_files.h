#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace norvale::test {

// Writes a whole file, making its folder; a test cannot go on without it, so failing is fatal.
inline void writeFile(const QString &path, const QByteArray &content, bool executable = false) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
    qFatal("cannot write a test file");
  }
  file.close();
  if (executable) {
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  }
}

// A whole file; empty when there is none.
inline QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace norvale::test

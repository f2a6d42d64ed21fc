#pragma once

// What the update-store tests share: files, the norvale-release tool of this build and its HTTPS
// store on an ephemeral or given port.

#include "test_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace norvale::test {

inline const QString kReleaseTool = QStringLiteral(NORVALE_RELEASE_TOOL);
inline const QString kPkiDir = QStringLiteral(NORVALE_PKI_DIR);
inline const QString kUpdateKeysDir = QStringLiteral(NORVALE_UPDATE_KEYS_DIR);

inline QByteArray runReleaseTool(const QStringList &arguments, const QString &workingDirectory = {}) {
  QProcess tool;
  tool.setWorkingDirectory(workingDirectory);
  tool.start(kReleaseTool, arguments);
  if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
    qFatal("norvale-release %s failed: %s", qPrintable(arguments.join(' ')),
           tool.readAllStandardError().constData());
  }
  return tool.readAllStandardOutput();
}

// Zips the bundle folder DIR/Norvale.app into zipFile, as a publisher does.
inline void zipBundle(const QString &dir, const QString &zipFile) {
  QProcess zip;
  zip.setWorkingDirectory(dir);
  zip.start(QStringLiteral("/usr/bin/bsdtar"), {QStringLiteral("-cf"), zipFile, QStringLiteral("--format"),
                                                QStringLiteral("zip"), QStringLiteral("Norvale.app")});
  if (!zip.waitForFinished(30000) || zip.exitCode() != 0) {
    qFatal("bsdtar failed: %s", zip.readAllStandardError().constData());
  }
}

// Writes the manifest of build 11 for zipFile, to be fetched from zipUrl, signed with keyFile.
inline QByteArray
signedManifest(const QString &scratch, qint64 seq, const QString &zipFile, const QString &zipUrl,
               const QString &keyFile = kUpdateKeysDir + QStringLiteral("/manifest-signing-key.pem")) {
  const QString payload = scratch + QStringLiteral("/payload.json");
  writeFile(payload,
            runReleaseTool({QStringLiteral("payload"), QStringLiteral("--version"), QStringLiteral("1.0.0"),
                            QStringLiteral("--build"), QStringLiteral("11"), QStringLiteral("--zip"), zipFile,
                            QStringLiteral("--url"), zipUrl, QStringLiteral("--seq"), QString::number(seq)}));
  return runReleaseTool({QStringLiteral("sign"), QStringLiteral("--key"), keyFile, QStringLiteral("--key-id"),
                         QStringLiteral("apps-1"), payload});
}

// norvale-release serve over the development PKI, on an ephemeral port unless one is given.
class ServedStore {
public:
  explicit ServedStore(const QString &root, int port = 0) {
    process_.start(kReleaseTool,
                   {QStringLiteral("serve"), QStringLiteral("--root"), root, QStringLiteral("--pki"), kPkiDir,
                    QStringLiteral("--port"), QString::number(port)});
    if (!process_.waitForReadyRead(10000)) {
      qFatal("norvale-release serve did not start: %s", process_.readAllStandardError().constData());
    }
    const QByteArray line = process_.readLine();
    base_ = QString::fromUtf8(line.split(' ').value(1)).chopped(1);
  }
  ~ServedStore() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  ServedStore(const ServedStore &) = delete;
  ServedStore &operator=(const ServedStore &) = delete;

  QString base() const { return base_; }
  // What the store logged since the last call: one line per request.
  QByteArray log() { return log_ += process_.readAllStandardError(); }

private:
  QProcess process_;
  QString base_;
  QByteArray log_;
};

} // namespace norvale::test

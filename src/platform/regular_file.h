#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace norvale {

enum class FinalLink {
  follow,
  // For files of a tree that nobody has vouched for yet (an unpacked update): a link there may
  // point anywhere.
  refuse,
};

// The bytes of the regular file at path, at most readLimit of them: a caller that must tell a file
// of more than N bytes passes N + 1. Anything else at path (a folder, a FIFO, a device, a socket,
// and a link unless finalLink says to follow it) is refused without a byte read, so nobody can
// make the reader wait forever or read without end. Fails with std::runtime_error saying which
// file and why.
QByteArray readRegularFile(const QString &path, qint64 readLimit, FinalLink finalLink = FinalLink::follow);

} // namespace norvale

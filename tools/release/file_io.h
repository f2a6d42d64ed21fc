#pragma once

#include <QByteArray>
#include <string>

namespace norvale::release {

// The whole file, byte for byte; std::runtime_error naming the file when it cannot be read or is
// not a regular file (a FIFO would keep the tool waiting).
QByteArray readWholeFile(const std::string &path);

// Writes stdout unchanged (no newline translation, no encoding).
void writeStdout(const QByteArray &bytes);

} // namespace norvale::release

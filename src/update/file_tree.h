#pragma once

#include <QString>

namespace norvale {

// Removes path and everything below it without following links, and first makes every folder in
// it writable by its owner: an archive may unpack read-only folders, whose entries could not be
// removed otherwise. A path that does not exist counts as removed. Fails with std::runtime_error
// naming what could not be removed.
void removeTree(const QString &path);

// Whether anything (a link included) is at path.
bool somethingAt(const QString &path);

} // namespace norvale

#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {

// The app bundle that holds an executable at Bundle.app/Contents/…, or none when the executable
// does not run from one.
std::optional<QString> appPathFromExecutable(const QString &executablePath);

// Why the app at appPath cannot replace itself, or none when it can: not in a bundle, on a
// mounted volume or a translocated copy, in a folder this process cannot write to (found out by
// writing and deleting a small probe file beside the bundle), or where another account can change
// the bundle or its folder (by mode bits or an access ACL), or rename them away through a folder
// above them that is open to it.
std::optional<QString> installLocationProblem(const std::optional<QString> &appPath, const QString &appName,
                                              qint64 processId);

// The folder of the updater's files: the platform's folder for application data, the bundle id
// and "update".
QString updateDirFor(const QString &bundleId);

} // namespace norvale

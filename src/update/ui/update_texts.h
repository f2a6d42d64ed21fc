#pragma once

#include "update/update_phase.h"

#include <QString>

#include <optional>

// The words of the update screens, in one place.
namespace norvale::update_texts {

// The line that replaces the buttons while the updater works ("Downloading… 42%").
QString progressLine(UpdatePhase phase, std::optional<double> progress);

QString available(const QString &name, const std::optional<QString> &version);
QString later();
QString updateNow();
QString ok();
QString tryAgain();
QString quit();
QString updateRequired();
QString noLongerUsable(const QString &name, const QString &label);
QString releaseTitle(const QString &name, const QString &version);
QString lookingForRelease();
QString releaseNotInStore();
QString checkForUpdates();
// The update card's name for assistive technology.
QString softwareUpdate();

} // namespace norvale::update_texts

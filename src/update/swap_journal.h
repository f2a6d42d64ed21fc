#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {

// Where a swap puts the bundles it moves: beside the app, in the same folder and so in the same
// file system, where a rename is one atomic step.
struct SwapPlan {
  QString app;
  // The checked copy of the new bundle, before it takes the app's place.
  QString incoming;
  // The replaced bundle, between the two renames.
  QString outgoing;

  static SwapPlan forApp(const QString &app);
};

// What the start of the app found of the last swap, and what it did about it.
struct SwapReport {
  enum class Outcome {
    // No swap was under way.
    none,
    // The helper is still at work; nothing was touched.
    helperRunning,
    // The new build is in place.
    completed,
    // The swap did not happen or was undone; the build that was there before is in place.
    notCompleted,
    // Neither bundle could be put at the app's path.
    appMissing,
  };

  Outcome outcome = Outcome::none;
  QString appPath;
  // The app at appPath as a person knows it ("Norvale 1.0.0 (10)").
  QString installed;
  // The helper could not open its log.
  bool logUnavailable = false;

  // The sentence for the person, or none when there is nothing to say.
  std::optional<QString> message(const QString &appName) const;
};

// The record of one swap, in the update directory. The installer writes its head (the app's path
// and the two places beside it) just before it starts the swap helper; the helper appends each
// step before it takes it, and removes the file once the new build is in place with nothing left
// to tell. A journal that is still there at the next start of either build (or of the next
// installation) belongs to a swap that was cut short or has something to report: recover()
// finishes or rolls it back, so that a whole build is at the app's path again.
class SwapJournal {
public:
  static constexpr qint64 kMaxBytes = 64 * 1024;

  static QString pathIn(const QString &updateDirectory);
  // The helper's log, to which recover() adds what it did.
  static QString logPathIn(const QString &updateDirectory);

  // Fails with std::runtime_error when the journal cannot be written.
  static void begin(const QString &updateDirectory, const SwapPlan &plan);

  // Puts a whole build back at the app's path if the swap was cut short, clears what it left
  // beside the app, appends what it found to the helper's log and removes the journal. Never
  // fails: what it cannot do it reports.
  static SwapReport recover(const QString &updateDirectory, const QString &appName);
};

} // namespace norvale

#pragma once

#include "update/bundle_signature.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace norvale {

// Where a swap puts the bundles it moves: beside the app, in the same folder and so in the same
// file system, where a rename is one atomic step.
struct SwapPlan {
  QString app;
  // The checked copy of the new bundle, before it takes the app's place.
  QString incoming;
  // Where helpers of earlier builds moved the replaced bundle, between two renames; today's helper
  // exchanges the two folders in one step and leaves the replaced bundle in INCOMING.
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
    // No whole build is at the app's path, and none could be put there; nothing was removed.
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

// The record of one swap, in the update directory. The installer writes its head (the app's path,
// the two places beside it and the build it installs) and flushes it just before it starts the
// swap helper; the helper appends each step, flushed, before it takes it, and removes the file once
// the new build is in place with nothing left to tell. A journal that is still there at the next
// start of either build (or of the next installation) belongs to a swap that was cut short or has
// something to report: recover() makes sure a whole build is at the app's path again.
//
// The journal tells what the helper meant to do; only the bundle signature tells what is on disk.
// A power cut can leave a journal with a damaged tail, or a renamed folder whose files never
// reached the disk, so recovery removes a bundle beside the app only once the one at the app's
// path is proven whole.
class SwapJournal {
public:
  static constexpr qint64 kMaxBytes = 64 * 1024;
  // A helper line without a start mark (a system without /proc) counts as a running helper for at
  // most this long after the journal last changed: a process id alone may by now name anything.
  static constexpr std::chrono::minutes kUnmarkedHelperLimit{10};

  // Whether the bundle at a path is whole: every file as it was signed.
  using BundleCheck = std::function<bool(const QString &bundle)>;
  static BundleCheck signatureCheck(BundleSignature::TrustedKeys trustedKeys);

  static QString pathIn(const QString &updateDirectory);
  // The helper's log, to which recover() adds what it did.
  static QString logPathIn(const QString &updateDirectory);

  // Fails with std::runtime_error when the journal cannot be written and flushed.
  static void begin(const QString &updateDirectory, const SwapPlan &plan, const QString &newBuild);

  // How long a journal without a helper line counts as a swap whose helper is being started.
  static constexpr std::chrono::seconds kHelperStartLimit{10};

  // Whether a swap of the app at appPath is under way: its journal is there and its helper is
  // running, or is still being started.
  static bool swapUnderWay(const QString &updateDirectory, const QString &appPath);

  // Puts a whole build back at the app's path if the swap was cut short, clears what it left
  // beside the app once the app's path holds a whole build, appends what it found to the helper's
  // log and removes the journal. Never fails: what it cannot do it reports.
  static SwapReport recover(const QString &updateDirectory, const QString &appName,
                            const BundleCheck &isWhole);
};

} // namespace norvale

#pragma once

#include "update/app_entry.h"
#include "update/app_identity.h"
#include "update/decision.h"
#include "update/https_fetcher.h"
#include "update/manifest_verifier.h"
#include "update/release_installer.h"
#include "update/update_phase.h"
#include "update/update_signal_sink.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace norvale {

// The one object of the process that knows the update state of the app: it reads and verifies the
// update manifest, keeps this app's entry and the services' hints, recomputes the decision when
// either changes, and runs an installation when the user asks. The screens are rebuilt from its
// state on every changed().
//
// Invariants:
// - Checks never overlap, and no check starts during an installation (nor an installation during
//   a check); a request that meets a running one is dropped, not queued.
// - A failed check changes nothing but error and info: the entry and the decision stay.
// - The stored manifest sequence grows only after this app's entry was read successfully.
// - A server minimum or refusal, once noted, is only ever replaced, never cleared, while the app
//   runs.
//
// It lives on the UI thread for the life of the process. Channels reach it through
// InstalledUpdater and the screens through installed(); both hold it until the process ends, so it
// is never destroyed from a gRPC thread. Its coroutines guard themselves in case a test drops it.
class Updater : public QObject, public UpdateSignalSink {
  Q_OBJECT

public:
  // The manifest is read into memory; anything longer is refused as soon as it is seen.
  static constexpr qint64 kMaxManifestBytes = 1024 * 1024;
  // How often the download's progress is shown, at most.
  static constexpr int kProgressPerSecond = 10;
  static constexpr HttpLimits kManifestLimits{std::chrono::seconds(10), std::chrono::seconds(15),
                                              std::chrono::seconds(15), std::chrono::seconds(60)};

  struct Settings {
    AppIdentity identity;
    QUrl manifestUrl;
    QString updateDirectory;
    ManifestVerifier::TrustedKeys trustedKeys;
    // The resolved path of the running executable.
    QString executablePath;
    qint64 processId = 0;
    // Tests shorten them.
    HttpLimits manifestLimits = kManifestLimits;
  };

  struct Services {
    std::shared_ptr<HttpsFetcher> fetcher;
    // One installer per installation.
    std::function<std::unique_ptr<ReleaseInstaller>()> makeInstaller;
    // Ends the process without asking; returns at once.
    std::function<void()> quit;
  };

  Updater(Settings settings, Services services);

  // Creates the updater of this build and makes it the installed one for the screens and the
  // channels, after settling a swap that was cut short. Call once, first thing; then start the
  // launch check with startLaunchCheck() once the first screen is drawn.
  static Updater &install();
  // The updater the screens and menu read; null before install().
  static Updater *installed();
  // Makes `updater` the installed one for both references (null: none). install() and tests.
  static void setInstalled(std::shared_ptr<Updater> updater);

  // Starts checkAtLaunch() without waiting for it.
  void startLaunchCheck();
  // Both never fail: every failure ends up in error (or nowhere, for a background check).
  QCoro::Task<> checkAtLaunch();
  QCoro::Task<> checkNow();
  // Downloads, checks and hands over the offered release, then quits the app.
  QCoro::Task<> installNow();

  void noteSignals(const ServerSignals &serverSignals) override;
  void later();
  void quit();
  void clearInfoAndError();
  // Why this copy cannot replace itself, or none. Judged once per decision (the probe writes a
  // file beside the app) and again when an installation starts.
  const std::optional<QString> &locationProblem() const { return locationProblem_; }

  // Shows what the start found of the last update (a swap cut short, a log that could not be
  // written) once the launch check has had its say, whatever it found.
  void reportLastSwap(std::optional<QString> problem, std::optional<QString> notice);

  UpdatePhase phase() const { return phase_; }
  // 0 to 1 while downloading; none otherwise.
  std::optional<double> progress() const { return progress_; }
  const std::optional<QString> &error() const { return error_; }
  const std::optional<QString> &info() const { return info_; }
  const UpdateDecision &decision() const { return decision_; }
  bool dismissed() const { return dismissed_; }
  const AppIdentity &identity() const { return settings_.identity; }

Q_SIGNALS:
  void changed();

private:
  struct Change {
    std::optional<UpdatePhase> phase = std::nullopt;
    std::optional<double> progress = std::nullopt;
    std::optional<QString> error = std::nullopt;
    std::optional<QString> info = std::nullopt;
    bool clearError = false;
    bool clearInfo = false;
  };

  QCoro::Task<> checkManifest(bool interactive);
  QCoro::Task<QByteArray> httpGet(QUrl url);
  void recompute();
  void set(Change change);
  void failCheck(const QString &message, bool interactive);
  std::optional<QString> judgeLocation() const;

  Settings settings_;
  Services services_;

  UpdatePhase phase_ = UpdatePhase::idle;
  std::optional<double> progress_;
  std::optional<QString> error_;
  std::optional<QString> info_;
  UpdateDecision decision_;
  bool dismissed_ = false;

  std::optional<AppEntry> entry_;
  std::optional<qint64> serverMinimum_;
  std::optional<QString> refusal_;
  QSet<qint64> seenBuilds_;
  bool checking_ = false;
  std::optional<QString> locationProblem_;
  // What the start found of the last update, shown after the launch check.
  std::optional<QString> lastSwapProblem_;
  std::optional<QString> lastSwapNotice_;
};

} // namespace norvale

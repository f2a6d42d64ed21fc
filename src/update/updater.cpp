/*
 * Drives the update state from two inputs, the verified manifest and the hints in server
 * responses, which recompute() merges into one decision. Checks and installations are coroutines
 * that report through set(), which stores the change and emits changed(). phase_ and checking_
 * decide whether a new request may start. Failures are caught inside the coroutines and become
 * error_ or a log line. After a suspension a coroutine asks its QPointer before it touches a
 * member again, because the updater may have been destroyed meanwhile.
 */
#include "update/updater.h"

#include "update/install_location.h"
#include "update/installed_updater.h"
#include "update/manifest_exception.h"
#include "update/manifest_texts.h"
#include "update/seq_store.h"
#include "update/update_exception.h"
#include "update/update_log.h"
#include "update/update_task.h"
#include "update/updater_texts.h"

#include <QElapsedTimer>
#include <QPointer>

#include <cmath>
#include <utility>

namespace norvale {

namespace msg = updater_texts;

namespace {

// A function-local static, created on first use; the reference lets setInstalled() replace the
// owner in place.
std::shared_ptr<Updater> &installedSlot() {
  static std::shared_ptr<Updater> updater;
  return updater;
}

// Reduces a decision to what recompute() compares: two decisions offer the same thing when their
// builds are equal or both have no release.
std::optional<qint64> buildOf(const UpdateDecision &decision) {
  if (!decision.release) {
    return std::nullopt;
  }
  return decision.release->build;
}

} // namespace

// judgeLocation() already reads settings_ here, which works because settings_ is declared before
// locationProblem_.
Updater::Updater(Settings settings, Services services)
    : settings_(std::move(settings)), services_(std::move(services)), locationProblem_(judgeLocation()) {}

Updater *Updater::installed() {
  return installedSlot().get();
}

void Updater::setInstalled(std::shared_ptr<Updater> updater) {
  // This copy keeps the old updater alive until the function ends, so the pointer given to
  // uninstall() is still valid after the slot has been overwritten.
  const std::shared_ptr<Updater> previous = installedSlot();
  installedSlot() = updater;
  if (previous && previous != updater) {
    InstalledUpdater::uninstall(previous.get());
  }
  if (updater) {
    InstalledUpdater::install(std::move(updater));
  }
}

QCoro::Task<> Updater::checkAtLaunch() {
  const QPointer<Updater> alive(this);
  auto checking = checkManifest(false);
  // The updater can be destroyed while this waits, hence the test of alive before any member is
  // read.
  co_await std::move(checking);
  // After the check, which clears what was shown before it.
  if (alive && (lastSwapProblem_ || lastSwapNotice_)) {
    set({.error = std::exchange(lastSwapProblem_, std::nullopt),
         .info = std::exchange(lastSwapNotice_, std::nullopt)});
  }
}

// Not a coroutine itself; it passes on the task of an interactive check, which reports failures
// and "up to date" to the user.
QCoro::Task<> Updater::checkNow() {
  return checkManifest(true);
}

void Updater::set(Change change) {
  if (change.phase) {
    phase_ = *change.phase;
  }
  // Assigned without a condition, unlike the other fields: a change that names no progress clears
  // it, so leaving the download phase needs no extra step.
  progress_ = change.progress;
  // A new error wins over clearError; with clearError alone error_ becomes none, and with neither
  // the old error stays. info follows the same rule.
  if (change.error || change.clearError) {
    error_ = change.error;
  }
  if (change.info || change.clearInfo) {
    info_ = change.info;
  }
  Q_EMIT changed();
}

void Updater::recompute() {
  const std::optional<qint64> offeredBefore = buildOf(decision_);
  decision_ = decide(settings_.identity, entry_, serverMinimum_, refusal_);
  // A dismissal belongs to one offered build. If 42 was put off and is offered again, it stays
  // dismissed; when 43 replaces it, or the offer disappears, the flag is reset. Callers emit
  // changed() themselves.
  if (buildOf(decision_) != offeredBefore) {
    dismissed_ = false;
  }
  locationProblem_ = judgeLocation();
}

// Someone who did not ask for the check is bothered only when an update is mandatory. decision_ is
// still the one from before the failed check, so an earlier mandatory decision makes later
// background failures visible.
void Updater::failCheck(const QString &message, bool interactive) {
  if (interactive || decision_.need == UpdateNeed::mandatory) {
    set({.phase = UpdatePhase::idle, .error = message});
  } else {
    qCWarning(lcUpdate) << "background update check failed:" << message;
    set({.phase = UpdatePhase::idle, .clearError = true});
  }
}

QCoro::Task<> Updater::checkManifest(bool interactive) {
  // checking_ holds until the coroutine is done, so a slot that asks for a check during changed()
  // is turned away even though the phase is already idle. The phase test keeps checks out of an
  // installation.
  if (checking_ || (phase_ != UpdatePhase::idle && phase_ != UpdatePhase::checking)) {
    co_return;
  }
  const QPointer<Updater> alive(this);
  checking_ = true;
  set({.phase = UpdatePhase::checking, .clearError = true, .clearInfo = true});

  // The handlers below fill only this local, since an exception may arrive after the updater is
  // gone; members are used again once alive has been tested.
  std::optional<QString> failure;
  try {
    auto fetching = httpGet(settings_.manifestUrl);
    const QByteArray text = co_await std::move(fetching);
    if (!alive) {
      co_return;
    }
    const ManifestVerifier verifier(settings_.trustedKeys);
    auto verifying = verifier.verify(text);
    const Manifest manifest = co_await std::move(verifying);
    if (!alive) {
      co_return;
    }
    SeqStore seqStore(settings_.updateDirectory);
    const qint64 highest = seqStore.highest();
    // Only a lower number is refused. With 7 stored, 6 throws while 7 and 8 pass, so the same
    // manifest can be read on every check.
    if (manifest.seq < highest) {
      throw ManifestException(manifest_texts::olderThanSeen(manifest.seq, highest));
    }
    // Must come before accept(): otherwise a manifest with an unreadable entry would raise the
    // stored number, and a readable one with a lower number would then be refused.
    std::optional<AppEntry> entry = manifest.app();
    seqStore.accept(manifest.seq);

    entry_ = std::move(entry);
    recompute();
    set({.phase = UpdatePhase::idle});
    if (interactive && decision_.need == UpdateNeed::none) {
      set({.info = msg::upToDate(settings_.identity.name, settings_.identity.label())});
    }
    // The user asked, so an offer put off with later() is shown again even though its build is
    // unchanged.
    if (interactive && decision_.need == UpdateNeed::optional) {
      dismissed_ = false;
      Q_EMIT changed();
    }
  } catch (const UpdateException &failed) {
    failure = failed.message();
  } catch (const std::exception &other) {
    failure = msg::checkFailed(QString::fromUtf8(other.what()));
  } catch (...) {
    failure = msg::checkFailed(QStringLiteral("unknown failure"));
  }
  if (!alive) {
    co_return;
  }
  if (failure) {
    failCheck(*failure, interactive);
  }
  checking_ = false;
}

// The URL is taken by value because the coroutine outlives the call. After the fetch only locals
// are used, so no alive guard is needed here.
QCoro::Task<QByteArray> Updater::httpGet(QUrl url) {
  if (url.scheme() != QStringLiteral("https")) {
    throw UpdateException(msg::notSecureAddress());
  }
  auto body = std::make_shared<QByteArray>();
  try {
    auto fetch = services_.fetcher->get(url, settings_.manifestLimits, [body](const QByteArray &chunk) {
      body->append(chunk);
      // Tested after appending, so body can exceed the limit by part of one chunk. Exactly 1048576
      // bytes are accepted, 1048577 are refused.
      if (body->size() > kMaxManifestBytes) {
        throw UpdateException(msg::manifestTooLarge());
      }
    });
    co_await std::move(fetch);
  } catch (const HttpFailure &failure) {
    if (const std::optional<QString> message = msg::httpFailed(msg::HttpPeer::store, failure)) {
      throw UpdateException(*message);
    }
    // Failures without a sentence of their own travel on as they are; checkManifest() puts "Cannot
    // check for updates" before them.
    throw;
  }
  co_return *body;
}

void Updater::noteSignals(const ServerSignals &serverSignals) {
  if (serverSignals.isEmpty()) {
    return;
  }
  bool changedMinimum = false;
  if (serverSignals.minimumBuild && serverSignals.minimumBuild != serverMinimum_) {
    serverMinimum_ = *serverSignals.minimumBuild;
    changedMinimum = true;
  }
  // This recompute() also takes in a minimum changed just above, so a response that carries both
  // causes one changed(), not two.
  if (serverSignals.refusal && serverSignals.refusal != refusal_) {
    refusal_ = serverSignals.refusal;
    recompute();
    Q_EMIT changed();
  } else if (changedMinimum) {
    recompute();
    Q_EMIT changed();
  }

  const qint64 running = settings_.identity.build;
  // With build 40 running, a hint of 42 starts a check, while 40 or 39 does so only if the update
  // is mandatory. decision_ has to be recomputed before this point, as a new minimum may have just
  // made it so.
  const bool newerAnnounced = serverSignals.latestBuild && *serverSignals.latestBuild > running;
  if (!newerAnnounced && decision_.need != UpdateNeed::mandatory) {
    return;
  }
  // A mandatory update without an announced build is filed under the running build, so repeated
  // responses of that kind start one check between them.
  const qint64 build = serverSignals.latestBuild.value_or(running);
  if (seenBuilds_.contains(build)) {
    return;
  }
  // Recorded when the check is requested, whatever comes of it; later hints of the same build
  // start nothing.
  seenBuilds_.insert(build);
  startUpdateTask(checkManifest(false));
}

QCoro::Task<> Updater::installNow() {
  if (!decision_.release || !entry_) {
    set({.error = msg::nothingToInstall()});
    co_return;
  }
  if (phase_ != UpdatePhase::idle) {
    co_return;
  }
  const std::optional<QString> appPath = appPathFromExecutable(settings_.executablePath);
  // Judged afresh, as the folder may have changed since the last decision. Dereferencing appPath
  // further down relies on a problem being reported here when there is no bundle path.
  locationProblem_ = judgeLocation();
  if (locationProblem_) {
    set({.error = *locationProblem_});
    co_return;
  }

  const QPointer<Updater> alive(this);
  // Copies, because noteSignals() can recompute decision_ while the steps below are suspended; the
  // whole installation must work with one release and one entry.
  const Release release = *decision_.release;
  const AppEntry entry = *entry_;
  std::unique_ptr<ReleaseInstaller> installer = services_.makeInstaller();
  std::optional<QString> failure;
  try {
    set({.phase = UpdatePhase::downloading, .progress = 0.0, .clearError = true, .clearInfo = true});
    // The screens follow at most kProgressPerSecond times a second, and always to the end.
    auto sinceShown = std::make_shared<QElapsedTimer>();
    auto download = installer->download(release, [alive, sinceShown](qint64 received, qint64 size) {
      // A size of zero or less would make the division below meaningless.
      if (!alive || size <= 0) {
        return;
      }
      // Stored even when no signal follows, so a changed() emitted for another reason shows the
      // current value.
      alive->progress_ = static_cast<double>(received) / static_cast<double>(size);
      // 1000 / 10 gives 100 ms between signals. The first call passes because the timer is not yet
      // valid, the last because received equals size.
      if (sinceShown->isValid() && received < size && sinceShown->elapsed() < 1000 / kProgressPerSecond) {
        return;
      }
      sinceShown->start();
      Q_EMIT alive->changed();
    });
    const QString archive = co_await std::move(download);
    if (!alive) {
      co_return;
    }
    set({.phase = UpdatePhase::verifying});
    auto unpacking = installer->unpack(archive);
    const QString bundle = co_await std::move(unpacking);
    if (!alive) {
      co_return;
    }
    auto checking = installer->check(bundle, entry, release);
    co_await std::move(checking);
    if (!alive) {
      co_return;
    }
    set({.phase = UpdatePhase::installing});
    auto handingOff = installer->handOff(*appPath, bundle);
    co_await std::move(handingOff);
    if (!alive) {
      co_return;
    }
    // The phase stays at installing on success, so nothing else can start while the process ends.
    services_.quit();
  } catch (const UpdateException &failed) {
    failure = failed.message();
  } catch (const std::exception &other) {
    failure = msg::installFailed(QString::fromUtf8(other.what()));
  } catch (...) {
    failure = msg::installFailed(QStringLiteral("unknown failure"));
  }
  // Errors return the phase to idle, from where the user can try again; set() drops the progress
  // too.
  if (alive && failure) {
    set({.phase = UpdatePhase::idle, .error = *failure});
  }
}

void Updater::startLaunchCheck() {
  startUpdateTask(checkAtLaunch());
}

// Only stores the texts and emits nothing, so it has to be called before checkAtLaunch() finishes
// in order to be shown.
void Updater::reportLastSwap(std::optional<QString> problem, std::optional<QString> notice) {
  lastSwapProblem_ = std::move(problem);
  lastSwapNotice_ = std::move(notice);
}

void Updater::later() {
  dismissed_ = true;
  Q_EMIT changed();
}

void Updater::quit() {
  services_.quit();
}

void Updater::clearInfoAndError() {
  set({.clearError = true, .clearInfo = true});
}

std::optional<QString> Updater::judgeLocation() const {
  return installLocationProblem(appPathFromExecutable(settings_.executablePath), settings_.identity.name,
                                settings_.processId);
}

} // namespace norvale

/*
 * Assembles the process's updater from the build settings, the app's identity and the platform's
 * tools. One fetcher serves both the manifest checks and the installers, which are created one per
 * installation. The last swap is settled first, then the updater is created and published, and
 * finally the swap's result is left with it. The result appears only after the launch check, which
 * the caller has to start.
 */
#include "update/updater.h"

#include "platform/app_quit.h"
#include "platform/installer_tools.h"
#include "update/bundle_signature.h"
#include "update/install_location.h"
#include "update/installer.h"
#include "update/qt_https_fetcher.h"
#include "update/swap_journal.h"
#include "update/update_log.h"

#include "norvale/build_settings.h"

#include <QCoreApplication>
#include <QFile>

namespace norvale {

namespace {

// Development builds also trust their own CA for the update store; release builds trust the
// system's certificates alone.
HttpsTrust updateStoreTrust() {
  HttpsTrust trust;
  trust.host = QUrl(QString::fromUtf8(build::kUpdateManifestUrl)).host();
  trust.tlsName = QString::fromUtf8(build::kUpdateTlsName);
  if (build::kUpdateTrustsDevCa) {
    QFile ca(QStringLiteral(":/update/dev-ca.crt"));
    // A file that cannot be opened and one without a usable certificate end alike: no extra
    // anchors, a warning, and the system's certificates decide.
    if (ca.open(QIODevice::ReadOnly)) {
      trust.extraAnchors = QSslCertificate::fromData(ca.readAll(), QSsl::Pem);
    }
    if (trust.extraAnchors.isEmpty()) {
      qCWarning(lcUpdate) << "the development CA is missing; the update store must be trusted by the system";
    }
  }
  return trust;
}

} // namespace

Updater &Updater::install() {
  const AppIdentity &identity = AppIdentity::current();
  const QString updateDirectory = updateDirFor(identity.bundleId);
  const qint64 processId = QCoreApplication::applicationPid();
  // The trust function is passed as a pointer, not called here.
  auto fetcher = std::make_shared<QtHttpsFetcher>(&updateStoreTrust, identity.headerValue().toUtf8());
  std::shared_ptr<InstallerTools> tools =
      InstallerTools::forThisSystem(BundleSignature::asTool(BundleSignature::builtInKeys()));

  // Filled by position, so the order must follow the fields of Settings. manifestLimits is left
  // out and keeps its default.
  Settings settings{identity,
                    QUrl(QString::fromUtf8(build::kUpdateManifestUrl)),
                    updateDirectory,
                    ManifestVerifier::builtInKeys(),
                    QCoreApplication::applicationFilePath(),
                    processId};
  // The lambda captures by value because it is called long after install() has returned.
  Services services{fetcher,
                    [identity, updateDirectory, fetcher, tools, processId] {
                      return std::make_unique<Installer>(identity, updateDirectory, fetcher, tools,
                                                         processId);
                    },
                    quitApplicationNow};
  // A swap that was cut short is settled before anything else looks at the app's folder.
  const SwapReport lastSwap = SwapJournal::recover(
      updateDirectory, identity.name, SwapJournal::signatureCheck(BundleSignature::builtInKeys()));
  auto updater = std::make_shared<Updater>(std::move(settings), std::move(services));
  setInstalled(updater);
  if (const std::optional<QString> message = lastSwap.message(identity.name)) {
    // A completed swap that still has something to say is a notice; any other outcome with a
    // message is shown as an error.
    const bool completed = lastSwap.outcome == SwapReport::Outcome::completed;
    updater->reportLastSwap(completed ? std::nullopt : message, completed ? message : std::nullopt);
  }
  // The reference stays valid because the installed slot shares ownership.
  return *updater;
}

} // namespace norvale

#pragma once

#include "platform/installer_tools.h"
#include "update/app_identity.h"
#include "update/https_fetcher.h"
#include "update/release_installer.h"
#include "update/swap_journal.h"

#include <QString>

#include <chrono>
#include <memory>
#include <utility>

namespace norvale {

// Carries out one installation in the update directory: downloads the release archive and proves
// it is the announced file (size and SHA-256 of the signed manifest), unpacks it, proves the app
// inside is this app in the announced build with a valid code signature, and hands the swap of
// the bundle to the swap helper. Keeps no state between its steps; the archive, "staging" and
// the helper's files stay in the update directory for the next attempt to replace.
class Installer : public ReleaseInstaller {
public:
  // The overall limit of a download is total plus kTimePer100KB for every 100 KB announced: long
  // enough at a slow but working rate, and still an end.
  static constexpr HttpLimits kDownloadLimits{std::chrono::seconds(15), std::chrono::seconds(30),
                                              std::chrono::seconds(60), std::chrono::seconds(30)};
  static constexpr std::chrono::milliseconds kTimePer100KB = std::chrono::seconds(1);

  // The limits of a download of size bytes.
  static HttpLimits limitsFor(HttpLimits base, std::chrono::milliseconds per100KB, qint64 size);

  Installer(AppIdentity identity, QString updateDirectory, std::shared_ptr<HttpsFetcher> fetcher,
            std::shared_ptr<InstallerTools> tools, qint64 processId);

  QCoro::Task<QString> download(Release release, Progress onProgress) override;
  QCoro::Task<QString> unpack(QString archive) override;
  QCoro::Task<> check(QString bundle, AppEntry entry, Release release) override;
  QCoro::Task<> handOff(QString appPath, QString bundle) override;

  QString stagingDir() const;
  QString previousDir() const;

  // How long the swap helper waits for the app to end, in rounds of 0.1 s (tests shorten it).
  void setHelperWaitRounds(int rounds) { helperWaitRounds_ = rounds; }
  // What proves a bundle whole when a swap that was cut short is settled: the bundle signature with
  // the keys built into the app, unless a test signs with its own.
  void setBundleCheck(SwapJournal::BundleCheck check) { bundleCheck_ = std::move(check); }
  // Tests shorten them.
  void setDownloadLimits(HttpLimits limits, std::chrono::milliseconds per100KB = kTimePer100KB) {
    downloadLimits_ = limits;
    timePer100KB_ = per100KB;
  }

private:
  QCoro::Task<QString> plist(QString plistPath, QString key);

  AppIdentity identity_;
  QString updateDirectory_;
  std::shared_ptr<HttpsFetcher> fetcher_;
  std::shared_ptr<InstallerTools> tools_;
  qint64 processId_;
  int helperWaitRounds_;
  SwapJournal::BundleCheck bundleCheck_;
  HttpLimits downloadLimits_ = kDownloadLimits;
  std::chrono::milliseconds timePer100KB_ = kTimePer100KB;
};

// The first line of a tool's error output, read as UTF-8 with bad bytes replaced.
QString firstLine(const QByteArray &errorOutput);

} // namespace norvale

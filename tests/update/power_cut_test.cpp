// A laptop whose battery dies a few seconds after an update, on every staff machine at once: the
// one failure that would take the tool away from a whole desk, since an app that cannot start
// cannot repair itself. The app folder and the update folder live on an ext4 image on a loop
// device; the real helper swaps builds 10 and 11 there, to the end or up to a given step, and the
// file system is then shut down as a power cut would leave it: what it had committed to its
// journal survives, what was still only in memory is lost (EXT4_IOC_SHUTDOWN with
// EXT4_GOING_FLAGS_NOLOGFLUSH). A journal commit is forced first by flushing an unrelated file,
// as the file system does by itself every few seconds: renames reach the disk, while data that
// nobody flushed stays behind. Mounted again, one whole build that starts must be at the app's
// path, at once or after recovery.
//
// It needs root and a loop device; where there is none it says so and skips.

#include "platform/linux_installer_tools.h"
#include "test_bundles.h"
#include "test_files.h"
#include "update/helper_script.h"
#include "update/swap_journal.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace norvale;
using namespace norvale::test;

namespace {

// From the kernel's fs/ext4/ext4.h, which no installed header carries.
constexpr unsigned long kExt4ShutdownIoctl = _IOR('X', 125, __u32);
constexpr __u32 kGoingFlagsNoLogFlush = 0x2;

constexpr qint64 kImageBytes = 64 * 1024 * 1024;

// An ext4 file system with its default options on a loop device, mounted at `mountPoint`.
class LoopDisk {
public:
  ~LoopDisk() {
    if (mounted_) {
      ::umount2(mountPoint.toLocal8Bit().constData(), MNT_DETACH);
    }
    if (loop_ >= 0) {
      ::ioctl(loop_, LOOP_CLR_FD, 0);
      ::close(loop_);
    }
  }

  // Why the disk cannot be had here, or empty when it is mounted.
  QString setUp() {
    if (::geteuid() != 0) {
      return QStringLiteral("the power-cut test needs root to attach a loop device and mount it");
    }
    const QString mkfs = QStandardPaths::findExecutable(
        QStringLiteral("mkfs.ext4"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (mkfs.isEmpty()) {
      return QStringLiteral("the power-cut test needs mkfs.ext4 (e2fsprogs)");
    }
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(kImageBytes)) {
      return QStringLiteral("cannot make the disk image");
    }
    file.close();
    if (QProcess::execute(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}) != 0) {
      return QStringLiteral("mkfs.ext4 failed");
    }
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int number = control < 0 ? -1 : ::ioctl(control, LOOP_CTL_GET_FREE);
    if (control >= 0) {
      ::close(control);
    }
    if (number < 0) {
      return QStringLiteral("no loop device can be had here (/dev/loop-control: %1)")
          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    device = QStringLiteral("/dev/loop%1").arg(number);
    loop_ = ::open(device.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    const int backing = ::open(image.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    const bool attached = loop_ >= 0 && backing >= 0 && ::ioctl(loop_, LOOP_SET_FD, backing) == 0;
    const int error = errno;
    if (backing >= 0) {
      ::close(backing);
    }
    if (!attached) {
      if (loop_ >= 0) {
        ::close(loop_);
        loop_ = -1;
      }
      return QStringLiteral("no loop device can be had here (%1: %2)")
          .arg(device, QString::fromLocal8Bit(std::strerror(error)));
    }
    QDir().mkpath(mountPoint);
    return mount() ? QString()
                   : QStringLiteral("cannot mount %1: %2")
                         .arg(device, QString::fromLocal8Bit(std::strerror(errno)));
  }

  // The power cut: a journal commit of what is already recorded, then the file system stops
  // without writing anything more.
  bool cut() {
    const QString marker = mountPoint + QStringLiteral("/commit-marker");
    const int file = ::open(marker.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool committed = file >= 0 && ::write(file, "x", 1) == 1 && ::fsync(file) == 0;
    if (file >= 0) {
      ::close(file);
    }
    const int root = ::open(mountPoint.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    __u32 flags = kGoingFlagsNoLogFlush;
    const bool shut = root >= 0 && ::ioctl(root, kExt4ShutdownIoctl, &flags) == 0;
    if (root >= 0) {
      ::close(root);
    }
    return committed && shut;
  }

  bool flushAll() {
    const int root = ::open(mountPoint.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = root >= 0 && ::syncfs(root) == 0;
    if (root >= 0) {
      ::close(root);
    }
    return flushed;
  }

  // Back on after the cut: what the disk holds now is all there is.
  bool remount() {
    if (::umount2(mountPoint.toLocal8Bit().constData(), 0) != 0) {
      return false;
    }
    mounted_ = false;
    return mount();
  }

  QTemporaryDir dir;
  QString image = dir.path() + QStringLiteral("/disk.img");
  QString mountPoint = dir.path() + QStringLiteral("/disk");
  QString device;

private:
  bool mount() {
    mounted_ = ::mount(device.toLocal8Bit().constData(), mountPoint.toLocal8Bit().constData(), "ext4", 0,
                       nullptr) == 0;
    return mounted_;
  }

  int loop_ = -1;
  bool mounted_ = false;
};

} // namespace

class PowerCutTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aPowerCutLeavesAWholeBuildThatStarts_data() {
    QTest::addColumn<QString>("cutAt"); // the step the helper has journaled, empty: after its end
    QTest::addColumn<int>("build");
    QTest::newRow("seconds after the helper ended") << QString() << 11;
    QTest::newRow("while copying") << QStringLiteral("copied") << 10;
    QTest::newRow("with the copy checked") << QStringLiteral("checked") << 10;
    QTest::newRow("just before the exchange") << QStringLiteral("exchanging") << 10;
    QTest::newRow("just after the exchange") << QStringLiteral("exchanged") << 11;
  }
  void aPowerCutLeavesAWholeBuildThatStarts() {
    QFETCH(QString, cutAt);
    QFETCH(int, build);
    LoopDisk disk;
    if (const QString why = disk.setUp(); !why.isEmpty()) {
      QSKIP(qPrintable(why));
    }
    const QString cur = disk.mountPoint + QStringLiteral("/Apps/Norvale.app");
    const QString updateDir = disk.mountPoint + QStringLiteral("/update");
    const QString fresh = updateDir + QStringLiteral("/staging/Norvale.app");
    const QString paused = disk.dir.path() + QStringLiteral("/paused");
    const QString opener = disk.dir.path() + QStringLiteral("/open.sh");
    writeFile(opener, "#!/bin/sh\nexit 0\n", true);
    TestBundles bundles;
    bundles.make(cur, 10);
    bundles.make(fresh, 11);
    // What was in place before the update had long reached the disk.
    QVERIFY(disk.flushAll());

    // The helper stops at the step and waits there for the cut, as the sleep it becomes.
    const QString hook =
        cutAt.isEmpty()
            ? QString()
            : QStringLiteral("[ \"$1\" = %1 ] && { : >\"%2\"; exec sleep 60; }").arg(cutAt, paused);
    const QString script = updateDir + QStringLiteral("/helper.sh");
    writeFile(script, HelperScript::text(LinuxInstallerTools(nullptr).swapCommands(), 600, hook).toUtf8());
    const SwapPlan plan = SwapPlan::forApp(cur);
    SwapJournal::begin(updateDir, plan, QStringLiteral("11"));
    QProcess helper;
    helper.start(QStringLiteral("/bin/sh"),
                 {script, QStringLiteral("999999"), cur, fresh, updateDir + QStringLiteral("/previous"),
                  opener, SwapJournal::logPathIn(updateDir), SwapJournal::pathIn(updateDir), plan.incoming,
                  plan.outgoing, QStringLiteral("1"), QStringLiteral("Norvale"),
                  QStringLiteral(NORVALE_SWAP_TOOL)});
    if (cutAt.isEmpty()) {
      QVERIFY(helper.waitForFinished(30000));
      QCOMPARE(helper.exitCode(), 0);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(paused), 30000);
    }
    // Written as the swap ran and never flushed: after the cut it must be gone, or this cut is no
    // power cut and proves nothing.
    const QString unflushed = disk.mountPoint + QStringLiteral("/unflushed");
    writeFile(unflushed, QByteArray(4096, 'u'));
    QVERIFY(disk.cut());
    helper.kill();
    helper.waitForFinished();
    QVERIFY(disk.remount());
    QVERIFY2(readFile(unflushed).isEmpty(), "the cut kept data that nobody flushed");

    const SwapReport report = SwapJournal::recover(updateDir, QStringLiteral("Norvale"), bundles.check());
    QCOMPARE(TestBundles::buildAt(cur), build);
    QProcess app;
    app.start(cur + QStringLiteral("/Contents/MacOS/Norvale"), {});
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.readAllStandardOutput(), "build " + QByteArray::number(build) + "\n");
    QVERIFY(report.outcome == SwapReport::Outcome::none ||
            report.outcome ==
                (build == 11 ? SwapReport::Outcome::completed : SwapReport::Outcome::notCompleted));
    QVERIFY(!QFileInfo::exists(plan.incoming) && !QFileInfo::exists(plan.outgoing));
  }
};

QTEST_GUILESS_MAIN(PowerCutTest)
#include "power_cut_test.moc"

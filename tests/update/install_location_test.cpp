// Where the running app sits decides whether it may replace itself and where the updater keeps its
// files; a wrong answer either offers an update that cannot work or writes into the wrong folder.

#include "update/install_location.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace norvale;

// Calls the free functions of install_location.h with made-up paths and with real folders in
// temporary directories. Each slot with a matching _data function runs once per row of its table,
// and a row states both the input and the answer expected. In the answers of
// installLocationProblem, nullopt means the app may update itself where it is, and a string is the
// text shown to the user. Rows that need a right or a file system feature the test account lacks
// are skipped, not failed.
class InstallLocationTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // An empty "app" column stands for no result, because the column holds a plain QString and not
  // an optional.
  void appPathFromExecutable_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("app");
    QTest::newRow("in Applications") << "/Applications/Norvale.app/Contents/MacOS/Norvale"
                                     << "/Applications/Norvale.app";
    // Both Outer.app and Norvale.app are followed by Contents and a further part, so the path
    // alone allows two answers; the inner bundle is the one expected.
    QTest::newRow("last .app wins") << "/a/Outer.app/Contents/Resources/Norvale.app/Contents/MacOS/Norvale"
                                    << "/a/Outer.app/Contents/Resources/Norvale.app";
    QTest::newRow("blanks and quotes") << "/Users/o'brien/My Apps/Norvale.app/Contents/MacOS/Norvale"
                                       << "/Users/o'brien/My Apps/Norvale.app";
    QTest::newRow("no bundle") << "/usr/local/bin/Norvale"
                               << "";
    // The .app part alone is not enough: here the next part is MacOS and not Contents, so there is
    // no bundle path.
    QTest::newRow("not followed by Contents") << "/Applications/Norvale.app/MacOS/Norvale"
                                              << "";
    QTest::newRow("only one part after it") << "/Applications/Norvale.app/Contents"
                                            << "";
  }
  void appPathFromExecutable() {
    QFETCH(QString, executable);
    QFETCH(QString, app);
    // Comparing optionals keeps "no bundle" apart from a present but empty path, which would fail
    // these rows.
    const std::optional<QString> expected = app.isEmpty() ? std::nullopt : std::optional<QString>(app);
    // The namespace is needed: inside this class the bare name finds the slot, which hides the
    // free function.
    QCOMPARE(norvale::appPathFromExecutable(executable), expected);
  }

  // Goes from no bundle at all, through places that ask for a move, to a folder that is accepted.
  // The 7 is the number that also ends the probe file's name in aPlantedProbeLinkIsNotFollowed.
  void installLocationProblem() {
    const QString notInBundle =
        QStringLiteral("This copy of Norvale is not running from an app bundle, so it cannot update itself.");
    const QString move = QStringLiteral("Move Norvale to Applications first, then open it from there.");
    const QString name = QStringLiteral("Norvale");
    QCOMPARE(norvale::installLocationProblem(std::nullopt, name, 7), std::optional<QString>(notInBundle));
    QCOMPARE(norvale::installLocationProblem(QStringLiteral("/Volumes/Norvale/Norvale.app"), name, 7),
             std::optional<QString>(move));
    QCOMPARE(norvale::installLocationProblem(
                 QStringLiteral("/private/var/folders/x/AppTranslocation/1234/d/Norvale.app"), name, 7),
             std::optional<QString>(move));

    QTemporaryDir dir;
    // The folder that would hold the app does not exist, which gets the same advice to move as a
    // mounted volume.
    QCOMPARE(
        norvale::installLocationProblem(dir.path() + QStringLiteral("/missing folder/Norvale.app"), name, 7),
        std::optional<QString>(move));
    // Only the folder exists here, not Norvale.app itself, so the answer rests on the folder being
    // writable. It is also the case that leaves a probe to clean up, which the next check looks
    // for.
    QCOMPARE(norvale::installLocationProblem(dir.path() + QStringLiteral("/Norvale.app"), name, 7),
             std::nullopt);
    // The probe is gone again.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
  }

  // Another account that can change the bundle or its folder could put its own app where the
  // swap renames ours.
  void aPlaceOthersCanChangeIsRefused_data() {
    // "changed" picks the item whose mode is altered, and extraMode is added to the owner's full
    // rights: S_IWOTH turns 0700 into 0702.
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("extraMode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("only the owner") << "folder" << 0 << false;
    QTest::newRow("folder world-writable") << "folder" << int(S_IWOTH) << true;
    // Sticky stops others from renaming what is there, yet the app's own folder is still refused.
    // A folder further up is judged differently, as the sticky rows of the ACL test show.
    QTest::newRow("folder world-writable and sticky") << "folder" << int(S_IWOTH | S_ISVTX) << true;
    QTest::newRow("bundle world-writable") << "bundle" << int(S_IWOTH) << true;
    QTest::newRow("folder writable by a shared group") << "folder" << int(S_IWGRP) << true;
  }
  void aPlaceOthersCanChangeIsRefused() {
    QFETCH(QString, changed);
    QFETCH(int, extraMode);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Apps");
    const QString app = folder + QStringLiteral("/Norvale.app");
    QVERIFY(QDir().mkpath(app));
    const QString target = changed == QStringLiteral("folder") ? folder : app;
    // The mode is set outright because the one mkpath gives depends on the umask of whoever runs
    // the test.
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), S_IRWXU | extraMode), 0);
    if (extraMode & S_IWGRP) {
      // The group of a temporary folder is the user's; a group of their own with no one else in it
      // is no other account, so this row needs a group that someone else may hold.
      const struct group *shared = ::getgrnam("users");
      // An owner of -1 leaves the owner alone and changes the group only. An ordinary account may
      // give a folder only to a group it belongs to, so failure here is expected on some machines
      // and skips just this row.
      if (!shared || ::chown(QFile::encodeName(target).constData(), -1, shared->gr_gid) != 0) {
        QSKIP("this account cannot give the folder a shared group");
      }
    }
    const std::optional<QString> problem = norvale::installLocationProblem(app, QStringLiteral("Norvale"), 7);
    // The message names the item that others can change, so the bundle row expects the path of the
    // app and the folder rows the path of Apps.
    const std::optional<QString> expected =
        refused ? std::optional<QString>(
                      QStringLiteral("Norvale cannot update itself here: other accounts can "
                                     "change ") +
                      target + QStringLiteral(". Move Norvale to a folder that only you can change."))
                : std::nullopt;
    QCOMPARE(problem, expected);
  }

  // What the mode bits do not show: an access ACL that lets another account write (the group bits
  // then show only the mask, which the private-group rule would pass), and a folder above the app,
  // up to the root, in which another account could rename the app's folder away and plant its
  // own. The ACL is written through its attribute, as setfacl would.
  void othersWhoCanChangeItBeyondTheModeBitsAreSeen_data() {
    QTest::addColumn<QString>("changed");    // "bundle", "folder" or "above" (the folder holding the folder)
    QTest::addColumn<QList<quint32>>("acl"); // tag, permissions, id; empty: none
    QTest::addColumn<int>("mode");           // of "changed", 0: left as made
    QTest::addColumn<int>("owner");          // of "changed", -1: left as made
    QTest::addColumn<bool>("refused");
    // The id stored in entries that name no particular user or group: owner, owning group, mask
    // and others.
    const quint32 nobodyElse = 0xffffffff;
    // One foreign id serves both as the user or group named in an ACL and as the owner in the
    // chown rows.
    const quint32 other = 4321;
    // Returns a flat list with three numbers per entry: four fixed entries, the mask with the
    // given permissions, and one named user or group put in its proper place.
    const auto acl = [nobodyElse](quint32 tag, quint32 permissions, quint32 id, quint32 mask) {
      // In the order the kernel takes: owner, named users, owning group, named groups, mask, others.
      QList<quint32> entries{0x01, 7,    nobodyElse, 0x04, 5, nobodyElse,
                             0x10, mask, nobodyElse, 0x20, 5, nobodyElse};
      // Each entry takes three places, so index 3 is just after the owner, where a named user
      // (0x02) belongs, and index 6 just after the owning group, where a named group (0x08)
      // belongs.
      const qsizetype at = tag == 0x02 ? 3 : 6;
      // Inserting at the same index pushes earlier insertions back, so id, permissions, tag go in
      // reversed. acl(0x02, 7, 4321, 7) begins 1, 7, none, 2, 7, 4321, 4, 5, none.
      entries.insert(at, id);
      entries.insert(at, permissions);
      entries.insert(at, tag);
      return entries;
    };
    QTest::newRow("ACL: another user may write the folder")
        << "folder" << acl(0x02, 7, other, 7) << 0 << -1 << true;
    QTest::newRow("ACL: another group may write the bundle")
        << "bundle" << acl(0x08, 6, other, 7) << 0 << -1 << true;
    QTest::newRow("ACL: another user may write the folder above")
        << "above" << acl(0x02, 7, other, 7) << 0 << -1 << true;
    QTest::newRow("ACL: another user may read only")
        << "folder" << acl(0x02, 5, other, 7) << 0 << -1 << false;
    // A named entry's rights count only as far as the mask allows: 7 & 5 is 5, which has no write
    // bit. The first row has the same entry with mask 7 and is refused.
    QTest::newRow("ACL: the mask takes write away") << "folder" << acl(0x02, 7, other, 5) << 0 << -1 << false;
    QTest::newRow("folder above writable by all") << "above" << QList<quint32>() << 0777 << -1 << true;
    // In a sticky folder only the owner of an entry, the owner of the folder or root can rename
    // the entry, so Apps cannot be moved away by others.
    QTest::newRow("folder above writable by all, sticky, ours")
        << "above" << QList<quint32>() << 01777 << -1 << false;
    // The folder's owner may rename entries in spite of the sticky bit, so the same mode is
    // refused once the owner is another account.
    QTest::newRow("folder above writable by all, sticky, another's")
        << "above" << QList<quint32>() << 01777 << int(other) << true;
    // 0755 gives write to the owner alone, but that owner is not us.
    QTest::newRow("folder above owned by another account")
        << "above" << QList<quint32>() << 0755 << int(other) << true;
  }
  void othersWhoCanChangeItBeyondTheModeBitsAreSeen() {
    QFETCH(QString, changed);
    QFETCH(QList<quint32>, acl);
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString above = dir.path() + QStringLiteral("/Above");
    const QString folder = above + QStringLiteral("/Apps");
    const QString app = folder + QStringLiteral("/Norvale.app");
    QVERIFY(QDir().mkpath(app));
    const QString target = changed == QStringLiteral("bundle")   ? app
                           : changed == QStringLiteral("folder") ? folder
                                                                 : above;
    const QByteArray encoded = QFile::encodeName(target);
    // Giving a folder to another user takes privilege on Linux, so an ordinary account skips the
    // rows with an owner. The -1 leaves the group unchanged.
    if (owner >= 0 && ::chown(encoded.constData(), owner, -1) != 0) {
      QSKIP("this account cannot give a folder to another account");
    }
    if (mode != 0) {
      QCOMPARE(::chmod(encoded.constData(), mode), 0);
    }
    if (!acl.isEmpty()) {
      QByteArray bytes;
      // Writes the lowest byte first, as the attribute format requires on any machine: 4321 is
      // 0x10e1, so four bytes come out as e1 10 00 00.
      const auto put = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i) {
          bytes.append(char((value >> (8 * i)) & 0xff));
        }
      };
      // The attribute starts with a four-byte version, 2, followed by eight bytes per entry: tag
      // and permissions in two each, the id in four. Five entries make 4 + 5 * 8 = 44 bytes.
      put(2, 4);
      for (qsizetype i = 0; i < acl.size(); i += 3) {
        put(acl[i], 2);
        put(acl[i + 1], 2);
        put(acl[i + 2], 4);
      }
      if (::setxattr(encoded.constData(), "system.posix_acl_access", bytes.constData(), bytes.size(), 0) !=
          0) {
        QSKIP(qPrintable(QStringLiteral("this file system takes no ACL: ") +
                         QString::fromLocal8Bit(std::strerror(errno))));
      }
    }
    const std::optional<QString> problem = norvale::installLocationProblem(app, QStringLiteral("Norvale"), 7);
    const std::optional<QString> expected =
        refused ? std::optional<QString>(
                      QStringLiteral("Norvale cannot update itself here: other accounts can change ") +
                      target + QStringLiteral(". Move Norvale to a folder that only you can change."))
                : std::nullopt;
    QCOMPARE(problem, expected);
  }

  // A link planted where the probe writes must not lead it to truncate another file of the user's.
  void aPlantedProbeLinkIsNotFollowed() {
    QTemporaryDir dir;
    const QString precious = dir.path() + QStringLiteral("/precious");
    QFile file(precious);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString folder = dir.path() + QStringLiteral("/Apps");
    QVERIFY(QDir().mkpath(folder));
    // The name must be the one the probe uses for the number 7 passed below. If the two drift
    // apart, the link is never met and the test passes without proving anything.
    QVERIFY(QFile::link(precious, folder + QStringLiteral("/.morvel-update-probe-7")));
    // The link does not count as a problem either: the folder is still reported as usable.
    QCOMPARE(norvale::installLocationProblem(folder + QStringLiteral("/Norvale.app"),
                                             QStringLiteral("Norvale"), 7),
             std::nullopt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
  }

  // A null QByteArray means the variable is unset for that row, which is not the same as set to an
  // empty value.
  void updateDirFollowsTheDataFolder_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("home") << QByteArray("/home/ana") << QByteArray()
                          << "/home/ana/.local/share/com.morvel.norvale/update";
    // The trailing slash must not appear twice in the result.
    QTest::newRow("XDG data home") << QByteArray("/home/ana") << QByteArray("/data/ana/")
                                   << "/data/ana/com.morvel.norvale/update";
    QTest::newRow("relative XDG data home is ignored") << QByteArray("/home/ana") << QByteArray("data")
                                                       << "/home/ana/.local/share/com.morvel.norvale/update";
    // With neither variable set the path starts at the root folder, so the result is still
    // absolute.
    QTest::newRow("HOME unset") << QByteArray() << QByteArray() << "/.local/share/com.morvel.norvale/update";
  }
  void updateDirFollowsTheDataFolder() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, expected);
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    home.isNull() ? qunsetenv("HOME") : qputenv("HOME", home);
    dataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", dataHome);
    const QString found = updateDirFor(QStringLiteral("com.morvel.norvale"));
    // The environment is put back before the comparison, because a failing QCOMPARE returns at
    // once and would leave the changed variables to later tests.
    qputenv("HOME", savedHome);
    savedDataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedDataHome);
    QCOMPARE(found, expected);
  }
};

// Gives the tests a QCoreApplication without a display. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(InstallLocationTest)
#include "install_location_test.moc"

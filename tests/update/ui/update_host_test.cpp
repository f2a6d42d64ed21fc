// The update screens are the only way a user learns that the app must or may be replaced. These
// tests put a real updater (with a fake store) behind a host and check what is shown, what can
// be pressed, and that a blocked app cannot be used behind the blocking screen.

#include "fake_https_fetcher.h"
#include "fake_release_installer.h"
#include "long_text.h"
#include "task_helpers.h"
#include "test_identity.h"
#include "test_publisher.h"
#include "update/ui/update_host.h"
#include "update/ui/update_menu.h"
#include "update/ui/update_palette.h"
#include "update/ui/update_texts.h"
#include "update/updater.h"

#include "update/ui/update_palette.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <set>
#include <sys/inotify.h>
#include <unistd.h>

using namespace norvale;

namespace {

using test::build10;

// A page with a field that must stay out of reach while the app is blocked.
struct Window {
  // Members are initialised in this order: the field needs the page as its parent, and the host is
  // built around the finished page.
  QWidget *page = new QWidget;
  QLineEdit *field = new QLineEdit(page);
  UpdateHost host{page};

  Window() {
    host.resize(900, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
  }

  // The card and the blocking screen share keys; the one that shows counts, else any.
  template <class T = QWidget> T *find(const char *key) const {
    // A hidden match is still returned when none is visible, so a null result means that no such
    // widget exists at all.
    const QList<T *> found = host.findChildren<T *>(QLatin1String(key));
    for (T *widget : found) {
      if (widget->isVisible()) {
        return widget;
      }
    }
    return found.value(0);
  }
  bool shows(const char *key) const {
    const QWidget *widget = find(key);
    return widget && widget->isVisible();
  }
  // Dereferences the result, so the key must belong to a label that exists, shown or not.
  QString text(const char *key) const { return find<QLabel>(key)->text(); }
};

// Counts what is created in a folder, as the kernel saw it: in the app's folder, that is the
// updater's write probes.
class CreationCounter {
public:
  // The watch covers the direct entries of the folder, not what lies in its subfolders.
  // Non-blocking reads let created() return once the queue is drained instead of waiting for the
  // next event.
  explicit CreationCounter(const QString &folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
      qFatal("cannot watch the app's folder");
    }
  }
  ~CreationCounter() { ::close(fd_); }
  CreationCounter(const CreationCounter &) = delete;
  CreationCounter &operator=(const CreationCounter &) = delete;

  // What was created since the last call.
  int created() {
    int count = 0;
    alignas(struct inotify_event) char buffer[4096];
    ssize_t length = 0;
    // With nothing left to read, read() returns -1 on the non-blocking descriptor and the loop
    // ends.
    while ((length = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < length;) {
        const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
        count += (event->mask & IN_CREATE) ? 1 : 0;
        // An event is followed by len bytes of file name, so the step to the next one varies.
        at += ssize_t(sizeof(struct inotify_event) + event->len);
      }
    }
    return count;
  }

private:
  int fd_;
};

// Whether `label` wraps its text, is tall enough for every line of it at its width, and lies whole
// inside `box`.
bool showsEveryLine(const QLabel *label, const QWidget *box) {
  // Lays the text out at the label's own width under a height limit too large to matter, which
  // gives the height the lines need. That height must exceed one line: a text short enough not to
  // wrap fails here, so callers must pass a long one.
  const QFontMetrics metrics = label->fontMetrics();
  const int needed =
      metrics
          .boundingRect(QRect(0, 0, label->contentsRect().width(), 1 << 20), Qt::TextWordWrap, label->text())
          .height();
  return label->wordWrap() && needed > metrics.lineSpacing() && label->contentsRect().height() >= needed &&
         box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size()));
}

} // namespace

// Drives a real Updater through fakes and reads the result off the widgets. Tests that need an
// updater call install(), queue an answer for the store and run a check; their Window is built
// after install() and reaches the updater through Updater::setInstalled(). Qt Test runs all test
// functions on this one object, so members keep their values from one test to the next: install()
// renews the store, the log and the quit count, and cleanup() takes the updater down.
class UpdateHostTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::TestPublisher publisher_;
  std::shared_ptr<test::FakeStore> store_;
  std::shared_ptr<Updater> updater_;
  // The installer factory is handed over before the updater exists, so it passes the address of
  // this pointer, which install() fills in once the updater is made.
  const Updater *installing_ = nullptr;
  std::shared_ptr<test::FakeReleaseInstaller::Log> installs_;
  int quits_ = 0;

  Updater &install(const QString &executable = QString()) {
    store_ = std::make_shared<test::FakeStore>();
    Updater::Settings settings{build10(),
                               QUrl(QStringLiteral("https://updates.norvale.test/manifest.json")),
                               dir_.path() + QStringLiteral("/update"),
                               publisher_.trustedKeys(),
                               executable.isEmpty()
                                   ? dir_.path() + QStringLiteral("/Norvale.app/Contents/MacOS/Norvale")
                                   : executable,
                               77};
    quits_ = 0;
    installs_ = std::make_shared<test::FakeReleaseInstaller::Log>();
    Updater::Services services{
        store_, [this] { return std::make_unique<test::FakeReleaseInstaller>(installs_, &installing_); },
        [this] { ++quits_; }};
    updater_ = std::make_shared<Updater>(std::move(settings), std::move(services));
    installing_ = updater_.get();
    Updater::setInstalled(updater_);
    return *updater_;
  }

  // Needs the store from install(). The entry's version follows the build, so build 12 is offered
  // as 1.12.0.
  void offer(qint64 seq, qint64 build) {
    store_->answerManifest(publisher_.manifest(seq, test::TestPublisher::entry(build)));
  }

private Q_SLOTS:
  // Runs after each test function, failed ones included. The updater goes first, then its folder,
  // so that the next test's updater finds nothing kept from this one.
  void cleanup() {
    Updater::setInstalled(nullptr);
    updater_.reset();
    QDir(dir_.path() + QStringLiteral("/update")).removeRecursively();
  }

  void withoutAnUpdaterThePageStandsAlone() {
    Window window;
    // find() also returns hidden widgets, so these two checks show that neither view was even
    // created.
    QVERIFY(!window.find("update-card"));
    QVERIFY(!window.find("update-required"));
    QCOMPARE(window.host.page(), window.page);
    QVERIFY(updateMenuItems(&window.host).isEmpty());
  }

  void theCardOffersANewRelease() {
    Updater &updater = install();
    offer(1, 12);
    test::await(updater.checkAtLaunch());
    Window window;
    QVERIFY(window.shows("update-card"));
    QCOMPARE(window.text("update-title"), QStringLiteral("Norvale 1.12.0 is available"));
    QVERIFY(window.shows("update-notes"));
    QVERIFY(!window.shows("update-location"));
    QVERIFY(window.find<QAbstractButton>("update-now")->isEnabled());
    // A screen reader finds the button by the words a person sees on it.
    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(window.find<QAbstractButton>("update-now"));
    QVERIFY(button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Update now"));
    QCOMPARE(button->role(), QAccessible::Button);
    const QRect card = window.find("update-card")->geometry();
    QCOMPARE(card.width(), 380);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1: the card ends at 884
    // and 584, 16 pixels from the host's edges, and with a width of 380 it starts at 504.
    QCOMPARE(card.right() + 1, 900 - 16);
    QCOMPARE(card.bottom() + 1, 600 - 16);

    QTest::mouseClick(window.find<QAbstractButton>("update-later"), Qt::LeftButton);
    QVERIFY(updater.dismissed());
    QVERIFY(!window.shows("update-card"));
  }

  void anOfferFromADiskImageCannotBeInstalled() {
    // The path lies under /Volumes, where macOS mounts disk images. The offer still appears and
    // can be put off, but the install button is disabled and a line says what to do first.
    Updater &updater = install(QStringLiteral("/Volumes/Norvale/Norvale.app/Contents/MacOS/Norvale"));
    offer(1, 12);
    test::await(updater.checkAtLaunch());
    Window window;
    QCOMPARE(window.text("update-location"),
             QStringLiteral("Move Norvale to Applications first, then open it from there."));
    auto *location = window.find<QLabel>("update-location");
    QCOMPARE(location->palette().color(QPalette::WindowText), UpdatePalette::forWidget(location).danger);
    QVERIFY(!window.find<QAbstractButton>("update-now")->isEnabled());
    QTest::mouseClick(window.find<QAbstractButton>("update-later"), Qt::LeftButton);
    QVERIFY(!window.shows("update-card"));
  }

  void checkingFromTheMenuReportsUpToDate() {
    Updater &updater = install();
    offer(1, 10);
    Window window;
    const QList<QAction *> items = updateMenuItems(&window.host);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("Version 1.0.0 Beta (10)"));
    QVERIFY(!items[0]->isEnabled());
    QCOMPARE(items[1]->text(), QStringLiteral("Check for Updates…"));
    items[1]->trigger();
    // The menu item only starts the check; the result arrives through the event loop, so the test
    // has to wait for it.
    QTRY_VERIFY(window.shows("update-info"));
    QCOMPARE(window.text("update-info"), QStringLiteral("Norvale is up to date (Version 1.0.0 Beta (10))."));
    QTest::mouseClick(window.find<QAbstractButton>("update-ok"), Qt::LeftButton);
    QCOMPARE(updater.info(), std::nullopt);
    QVERIFY(!window.shows("update-card"));
  }

  void anErrorDuringACheckDoesNotRaiseTheCard() {
    Updater &updater = install();
    // The gate holds the store's answer back, so the check is still running when installNow() is
    // called. No release is known by then, and the call leaves an error.
    auto gate = std::make_shared<test::Gate>();
    store_->answer({{publisher_.manifest(1, test::TestPublisher::entry(10))}, std::nullopt, gate});
    Window window;
    auto check = test::collect(updater.checkAtLaunch());
    test::await(updater.installNow());
    QVERIFY(updater.error().has_value());
    QVERIFY(!window.shows("update-card"));
    gate->open();
    // The check itself succeeds, yet the earlier error is kept and raises the card once the check
    // is over.
    QTRY_VERIFY(*check);
    QVERIFY(window.shows("update-error"));
  }

  void aMandatoryUpdateBlocksTheApp() {
    Updater &updater = install();
    auto gate = std::make_shared<test::Gate>();
    store_->answer({{}, HttpFailure(HttpFailure::Kind::network, QStringLiteral("Connection refused")), gate});
    Window window;
    window.field->setFocus();
    // A minimum of 11 rules out the installed build 10 and starts a check, whose answer the gate
    // holds back, so the screen can be examined mid-check.
    updater.noteSignals(ServerSignals{std::nullopt, 11, std::nullopt});
    test::await(updater.checkNow()); // dropped: the hint's own check runs
    QVERIFY(window.shows("update-required"));
    QVERIFY(!window.shows("update-card"));
    QCOMPARE(window.find("update-required")->geometry(), window.host.rect());
    QVERIFY(!window.page->isEnabled());
    QVERIFY(!window.field->hasFocus());
    QCOMPARE(window.text("update-progress"), QStringLiteral("Checking…"));
    // A check that hangs never holds the person here.
    QVERIFY(window.shows("update-quit"));
    QTest::mouseClick(window.find<QAbstractButton>("update-quit"), Qt::LeftButton);
    QCOMPARE(quits_, 1);

    gate->open();
    QTRY_COMPARE(updater.phase(), UpdatePhase::idle);
    QCOMPARE(window.text("update-reason"),
             QStringLiteral("The server requires build 11 or newer (this is build 10)."));
    QCOMPARE(window.text("update-looking"),
             QStringLiteral("The new version is not available from the update store yet."));
    QCOMPARE(window.text("update-error"),
             QStringLiteral("Cannot reach the update store (Connection refused)."));
    // The failed check left no release to install, so the button stays off and a retry is offered.
    QVERIFY(!window.find<QAbstractButton>("update-now")->isEnabled());
    QVERIFY(window.shows("update-retry"));
    QVERIFY(window.shows("update-quit"));
    // The keyboard stays on the blocking screen.
    window.field->setFocus();
    // The page is disabled, and the child of a disabled widget cannot take the focus.
    QVERIFY(!window.field->hasFocus());
    QVERIFY(window.find("update-required")->isAncestorOf(QApplication::focusWidget()));

    // Even an info does not bring the card over the blocking screen.
    offer(2, 11);
    QTest::mouseClick(window.find<QAbstractButton>("update-retry"), Qt::LeftButton);
    QTRY_COMPARE(updater.phase(), UpdatePhase::idle);
    QVERIFY(window.shows("update-required"));
    QVERIFY(window.find<QAbstractButton>("update-now")->isEnabled());
    QVERIFY(!window.shows("update-retry"));
    QVERIFY(!window.shows("update-card"));

    // A check that fails while a release is offered can be tried again.
    store_->answer(
        {{}, HttpFailure(HttpFailure::Kind::network, QStringLiteral("Connection refused")), nullptr});
    test::await(updater.checkNow());
    QCOMPARE(window.text("update-error"),
             QStringLiteral("Cannot reach the update store (Connection refused)."));
    QVERIFY(window.shows("update-retry"));
    QVERIFY(window.find<QAbstractButton>("update-now")->isEnabled());
    QVERIFY(window.shows("update-quit"));
  }

  // A long error wraps on the card and on the blocking screen and shows its last line.
  void longErrorsShowWhole() {
    // The end of this text is looked for below because a shortened text would lose it first;
    // showsEveryLine() then checks that the label has the room to paint it.
    const QString reason =
        test::longText(QStringLiteral("the certificate chain of the store could not be verified: "));
    const HttpFailure failure(HttpFailure::Kind::network, reason);
    Updater &updater = install();
    store_->answer({{}, failure, nullptr});
    Window window;
    test::await(updater.checkNow());
    QVERIFY(window.shows("update-card"));
    QVERIFY(window.text("update-error").contains(reason.right(40)));
    QVERIFY(showsEveryLine(window.find<QLabel>("update-error"), window.find("update-card")));

    // Queued before the signal, because noteSignals() starts a check by itself.
    store_->answer({{}, failure, nullptr});
    updater.noteSignals(ServerSignals{std::nullopt, 11, std::nullopt});
    // The blocking screen can appear while that check is still running, so both conditions are
    // waited for.
    QTRY_VERIFY(window.shows("update-required") && updater.phase() == UpdatePhase::idle);
    QVERIFY(window.text("update-error").contains(reason.right(40)));
    QVERIFY(showsEveryLine(window.find<QLabel>("update-error"), window.find("update-required")));
  }

  // The write probe is a file made beside the app: it runs once per decision and once when an
  // installation starts, never for a repaint, a change of look or a download's progress. Quit
  // stays on the blocking screen through every phase of the installation.
  void theLocationIsJudgedOncePerDecision_data() {
    QTest::addColumn<bool>("mandatory");
    QTest::newRow("the card") << false;
    QTest::newRow("the blocking screen") << true;
  }
  void theLocationIsJudgedOncePerDecision() {
    QFETCH(bool, mandatory);
    const QString folder = dir_.path() + QStringLiteral("/Apps");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Norvale.app/Contents/MacOS")));
    // Watching starts after mkpath(), so the bundle's own folder is not counted. A probe lands
    // directly in this folder, beside Norvale.app.
    CreationCounter probes(folder);
    Updater &updater = install(folder + QStringLiteral("/Norvale.app/Contents/MacOS/Norvale"));
    offer(1, 11);
    Window window;
    if (mandatory) {
      updater.noteSignals(ServerSignals{std::nullopt, 11, std::nullopt});
      QTRY_COMPARE(updater.phase(), UpdatePhase::idle);
    } else {
      test::await(updater.checkNow());
    }
    QVERIFY(window.shows(mandatory ? "update-required" : "update-card"));
    QVERIFY(window.find<QAbstractButton>("update-now")->isEnabled());
    // Throws away the count so far, so that the next figure belongs to one check alone.
    probes.created();
    test::await(updater.checkNow());
    QCOMPARE(probes.created(), 1);

    // A repaint, a new look, a new size and cleared messages all touch what the views show; none
    // is a new decision, so no file may appear.
    window.host.repaint();
    QPalette dark = window.host.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    window.host.setPalette(dark);
    window.host.resize(800, 500);
    updater.clearInfoAndError();
    QCoreApplication::processEvents();
    QCOMPARE(probes.created(), 0);

    std::set<UpdatePhase> phasesWithQuit;
    // Notes the phases in which Quit was visible, at each change the updater reports. The set is
    // compared for the blocking screen alone.
    connect(&updater, &Updater::changed, this, [&] {
      if (window.shows("update-quit")) {
        phasesWithQuit.insert(updater.phase());
      }
    });
    // Many chunks mean many progress reports, yet the whole installation may add a single probe.
    installs_->chunks = 500;
    test::await(updater.installNow());
    QCOMPARE(installs_->steps.size(), std::size_t(4));
    QCOMPARE(probes.created(), 1);
    if (mandatory) {
      QVERIFY(phasesWithQuit == (std::set<UpdatePhase>{UpdatePhase::downloading, UpdatePhase::verifying,
                                                       UpdatePhase::installing}));
    }
  }

  // The views hold the updater by a guarded pointer: once it is gone they keep what they last
  // showed, and a later change of look reads nothing freed.
  void theViewsOutliveTheUpdater() {
    Updater &updater = install();
    offer(1, 12);
    test::await(updater.checkAtLaunch());
    Window window;
    QVERIFY(window.shows("update-card"));
    // Both the installed reference and the test's own must go before the updater is destroyed; the
    // guarded pointer confirms that nothing else kept it alive.
    const QPointer<Updater> watched(updater_.get());
    Updater::setInstalled(nullptr);
    updater_.reset();
    QVERIFY(!watched);
    QPalette dark = window.host.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    window.host.setPalette(dark);
    window.host.repaint();
    QCOMPARE(window.text("update-title"), QStringLiteral("Norvale 1.12.0 is available"));
  }

  // The update views keep their own colours; they follow the platform from light to dark.
  void theScreensFollowThePlatformLook() {
    Updater &updater = install();
    offer(1, 10);
    test::await(updater.checkNow());
    Window window;
    QVERIFY(window.shows("update-info"));
    QCOMPARE(window.find<QLabel>("update-info")->palette().color(QPalette::WindowText),
             QColor(0x1C, 0x1C, 0x1E));
    QPalette dark = window.host.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    // Only the Window colour differs from before, so it is what the views judge the look by. The
    // new colours can be read at once, without running the event loop, because setPalette()
    // delivers its change events directly.
    window.host.setPalette(dark);
    QCOMPARE(window.find<QLabel>("update-info")->palette().color(QPalette::WindowText),
             QColor(0xF2, 0xF2, 0xF7));
  }

  // The phase travels as an int, and a negative progress stands for none: progressLines() turns
  // -1.0 into nullopt.
  void progressLines_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("line");
    QTest::newRow("idle") << int(UpdatePhase::idle) << -1.0 << "";
    QTest::newRow("checking") << int(UpdatePhase::checking) << -1.0 << "Checking…";
    QTest::newRow("download not begun") << int(UpdatePhase::downloading) << -1.0 << "Downloading… 0%";
    // 0.415 is 41.5 percent and shows as 42; 0.4149 is 41.49 percent and shows as 41.
    QTest::newRow("half rounds up") << int(UpdatePhase::downloading) << 0.415 << "Downloading… 42%";
    QTest::newRow("just below half") << int(UpdatePhase::downloading) << 0.4149 << "Downloading… 41%";
    QTest::newRow("verifying") << int(UpdatePhase::verifying) << -1.0 << "Checking the update…";
    QTest::newRow("installing") << int(UpdatePhase::installing) << -1.0 << "Restarting…";
  }
  void progressLines() {
    QFETCH(int, phase);
    QFETCH(double, progress);
    QFETCH(QString, line);
    QCOMPARE(
        update_texts::progressLine(UpdatePhase(phase), progress < 0 ? std::nullopt : std::optional(progress)),
        line);
  }
};

QTEST_MAIN(UpdateHostTest)
#include "update_host_test.moc"

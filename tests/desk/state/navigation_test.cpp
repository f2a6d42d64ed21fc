// Navigation and the command bus: what notifies and when, which unbind removes a handler, and that
// a disposed bus tells no one about the bindings that changed before.
#include "desk/state/app_commands.h"
#include "desk/state/navigation.h"
#include "event_loop.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace norvale;

// Exercises Navigation and AppCommands without a window, with fresh objects in each test so no
// binding or signal count carries over. Navigation's signals are counted straight after the calls,
// while the command bus reports changes only once test::drainEvents() has run the event loop. The
// last test joins the two through findInInbox, where the order of bind and drain decides the
// outcome.
class NavigationTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void navigationNotifiesOnRealChangesAndAlwaysOnReset() {
    Navigation navigation;
    QSignalSpy changed(&navigation, &Navigation::changed);
    QCOMPARE(navigation.section(), Section::inbox);
    QCOMPARE(navigation.sidebarVisible(), true);

    navigation.go(Section::inbox);
    QCOMPARE(changed.size(), 0);
    navigation.go(Section::groups);
    navigation.toggleSidebar();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(navigation.section(), Section::groups);
    QCOMPARE(navigation.sidebarVisible(), false);

    // The second reset alters no value yet still notifies, taking the count from 2 to 4.
    navigation.reset();
    navigation.reset();
    QCOMPARE(changed.size(), 4);
    QCOMPARE(navigation.section(), Section::inbox);
    QCOMPARE(navigation.sidebarVisible(), true);

    navigation.dispose();
    // Groups differs from the current inbox, so this call would notify if the object were not
    // disposed.
    navigation.go(Section::groups);
    QCOMPARE(changed.size(), 4);
  }

  void aHandlerIsRemovedOnlyByItsOwnerAndDiesWithIt() {
    AppCommands commands;
    QCOMPARE(commands.run(Cmd::search), false);
    QObject inbox;
    QObject other;
    int searches = 0;
    commands.bind(Cmd::search, &inbox, [&] { ++searches; });
    commands.unbind(Cmd::search, &other);
    QCOMPARE(commands.run(Cmd::search), true);
    QCOMPARE(searches, 1);

    // A newer screen's binding survives the older screen leaving.
    auto next = std::make_unique<QObject>();
    int nextSearches = 0;
    commands.bind(Cmd::search, next.get(), [&] { ++nextSearches; });
    // The second bind replaced inbox's handler, so inbox no longer owns the command and this
    // unbind does nothing.
    commands.unbind(Cmd::search, &inbox);
    QCOMPARE(commands.run(Cmd::search), true);
    QCOMPARE(nextSearches, 1);
    QCOMPARE(searches, 1);

    // Destroying the owner ends the binding without an unbind call.
    next.reset();
    QCOMPARE(commands.isBound(Cmd::search), false);
    QCOMPARE(commands.run(Cmd::search), false);

    commands.bind(Cmd::search, &inbox, [&] { ++searches; });
    commands.unbind(Cmd::search, &inbox);
    QCOMPARE(commands.run(Cmd::search), false);
  }

  void bindingChangesAreAnnouncedOnceTheTurnIsOver() {
    AppCommands commands;
    QSignalSpy changed(&commands, &AppCommands::changed);
    QObject inbox;
    commands.bind(Cmd::search, &inbox, [] {});
    commands.unbind(Cmd::search, &inbox);
    commands.bind(Cmd::search, &inbox, [] {});
    // Three changes in one turn collapse into one signal: 0 before the drain, 1 after.
    QCOMPARE(changed.size(), 0);
    test::drainEvents();
    QCOMPARE(changed.size(), 1);
    QObject stranger;
    commands.unbind(Cmd::search, &stranger);
    test::drainEvents();
    QCOMPARE(changed.size(), 1);
  }

  void nothingIsAnnouncedAfterDispose() {
    AppCommands commands;
    int announced = 0;
    QObject::connect(&commands, &AppCommands::changed, [&] { ++announced; });
    QObject inbox;
    commands.bind(Cmd::search, &inbox, [] {});
    // The bind's announcement is still pending here, so dispose must come before the drain to test
    // that it is dropped.
    commands.dispose();
    test::drainEvents();
    QCOMPARE(announced, 0);
  }

  void findRetriesOnceWhenTheInboxIsNotBuiltYet() {
    Navigation navigation;
    AppCommands commands;
    navigation.go(Section::groups);
    QObject inbox;
    int searches = 0;
    // The section switches at once, but no handler exists yet, so the search waits for the event
    // loop.
    findInInbox(navigation, commands);
    QCOMPARE(navigation.section(), Section::inbox);
    commands.bind(Cmd::search, &inbox, [&] { ++searches; });
    QCOMPARE(searches, 0);
    test::drainEvents();
    QCOMPARE(searches, 1);

    // Nothing bound even later: the retry gives up after its one try.
    commands.unbind(Cmd::search, &inbox);
    findInInbox(navigation, commands);
    test::drainEvents();
    // The drain above already spent the retry; one that queued itself again would find this
    // handler and raise searches to 2.
    commands.bind(Cmd::search, &inbox, [&] { ++searches; });
    test::drainEvents();
    QCOMPARE(searches, 1);
  }
};

// A QCoreApplication suffices, giving drainEvents an event loop without needing a display.
QTEST_GUILESS_MAIN(NavigationTest)
#include "navigation_test.moc"

// Saved views are the user's own work: they must survive a restart exactly, stay within their
// bounds, and a damaged file must cost the views only, never an error in the way. With the store:
// saving takes the inbox's filters, choosing one restores them, a deleted view can be brought back
// for a few seconds, and after that it is gone.
#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/saved_views.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_desk_api.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace norvale;

namespace {

void writeFile(const QString &path, const QByteArray &content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(content), content.size());
}

SavedView view(const QString &name, StateFilter state = StateFilter::open, const QString &text = {}) {
  SavedView made;
  made.name = name;
  made.state = state;
  made.text = text;
  return made;
}

QStringList names(const QList<SavedView> &views) {
  QStringList out;
  for (const SavedView &saved : views) {
    out << saved.name;
  }
  return out;
}

} // namespace

class SavedViewsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString file() const {
    return SavedViews::fileFor(dir_.path(), QStringLiteral("Dana"), QStringLiteral("desk:9700"));
  }
  QString recentFile() const {
    return RecentEntries::fileFor(dir_.path(), QStringLiteral("Dana"), QStringLiteral("desk:9700"));
  }

private Q_SLOTS:
  void cleanup() {
    QFile::remove(file());
    QFile::remove(recentFile());
  }

  void eachUserAndDeskHasAFileOfItsOwn() {
    QVERIFY(file().startsWith(dir_.path() + QStringLiteral("/views/")));
    QVERIFY(file() != SavedViews::fileFor(dir_.path(), QStringLiteral("Dan"), QStringLiteral("desk:9700")));
    QVERIFY(file() != SavedViews::fileFor(dir_.path(), QStringLiteral("Dana"), QStringLiteral("desk:9701")));
    QVERIFY(
        !SavedViews::fileFor(dir_.path(), QStringLiteral("../x"), QString()).contains(QStringLiteral("..")));
  }

  // Every field, every state filter, a sort and none, texts with quotes, markup and non-Latin
  // letters: what is read back is what was saved, in the same order.
  void viewsSurviveARestartExactly() {
    SavedViews before(file());
    SavedView fibre = view(QStringLiteral("Fibre \"down\" <b>Zürich</b>"), StateFilter::waiting,
                           QStringLiteral("  fibre 12 "));
    fibre.tenant = QStringLiteral("riverside");
    fibre.groupId = DeskStore::kNotRouted;
    fibre.sortColumn = QStringLiteral("updated");
    fibre.ascending = false;
    QCOMPARE(before.put(fibre), SavedViews::Refusal::none);
    for (const StateFilter state : StateFilter::values()) {
      SavedView plain = view(QStringLiteral("state ") + state.label(), state);
      plain.groupId = QStringLiteral("noc");
      QCOMPARE(before.put(plain), SavedViews::Refusal::none);
    }
    QVERIFY(before.save());
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(QFileInfo(file()).path()).entryList(QDir::Files),
             QStringList{QFileInfo(file()).fileName()});

    SavedViews after(file());
    after.load();
    QCOMPARE(after.views(), before.views());
    QCOMPARE(after.views().front().groupId, DeskStore::kNotRouted);
  }

  void namesAndCountAreBounded() {
    SavedViews views{QString()};
    QCOMPARE(views.put(view(QStringLiteral("   "))), SavedViews::Refusal::emptyName);
    QCOMPARE(views.put(view(QString(81, QLatin1Char('x')))), SavedViews::Refusal::nameTooLong);
    QCOMPARE(views.put(view(QStringLiteral("  ") + QString(80, QLatin1Char('x')) + QStringLiteral(" "))),
             SavedViews::Refusal::none); // trimmed first
    // A line break in a name becomes a blank: a name is one line.
    QCOMPARE(views.put(view(QStringLiteral("two\nlines"))), SavedViews::Refusal::none);
    QCOMPARE(views.views().last().name, QStringLiteral("two lines"));
    while (views.size() < SavedViews::kMaxViews) {
      QCOMPARE(views.put(view(QStringLiteral("v") + QString::number(views.size()))),
               SavedViews::Refusal::none);
    }
    QCOMPARE(views.put(view(QStringLiteral("one more"))), SavedViews::Refusal::tooMany);
    // Saving again under a name held (any case) replaces that view where it stands, even when full.
    QCOMPARE(views.put(view(QStringLiteral("TWO LINES"), StateFilter::all)), SavedViews::Refusal::none);
    QCOMPARE(views.size(), SavedViews::kMaxViews);
    QCOMPARE(views.views()[1].state, StateFilter::all);
    QCOMPARE(views.views()[1].name, QStringLiteral("TWO LINES"));
  }

  void renameMoveAndRemove() {
    SavedViews views{QString()};
    for (const char *name : {"a", "b", "c"}) {
      views.put(view(QString::fromLatin1(name)));
    }
    QCOMPARE(views.rename(0, QStringLiteral("B")), SavedViews::Refusal::nameTaken);
    QCOMPARE(views.rename(0, QStringLiteral(" ")), SavedViews::Refusal::emptyName);
    QCOMPARE(views.rename(0, QStringLiteral("A")), SavedViews::Refusal::none); // its own name, other case
    QVERIFY(views.move(0, 2));
    QCOMPARE(names(views.views()), (QStringList{"b", "c", "A"}));
    QVERIFY(!views.move(0, 3));
    QCOMPARE(views.remove(1)->name, QStringLiteral("c"));
    QCOMPARE(views.remove(5), std::nullopt);
    QVERIFY(views.insert(1, view(QStringLiteral("c"))));
    QVERIFY(!views.insert(0, view(QStringLiteral("C")))); // the name is there already
    QCOMPARE(names(views.views()), (QStringList{"b", "c", "A"}));
  }

  // Whatever is wrong with the file, the desk starts with no views; the next save writes a sound
  // one in its place.
  void aDamagedFileReadsAsNoViews_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray entry =
        "{\"name\":\"a\",\"state\":\"open\",\"tenant\":\"\",\"group\":\"\",\"text\":\"\","
        "\"sort\":null,\"ascending\":true}";
    const auto file = [](const QByteArray &entries) {
      return "{\"format\":\"norvale-views 1\",\"views\":[" + entries + "]}";
    };
    const QByteArray good = file(entry);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("views: a, b");
    QTest::newRow("cut short") << good.left(good.size() - 3);
    QTest::newRow("another format") << QByteArray(good).replace("views 1", "views 2");
    QTest::newRow("an unknown state") << QByteArray(good).replace("\"open\"", "\"urgent\"");
    QTest::newRow("a field missing") << QByteArray(good).replace("\"tenant\":\"\",", "");
    QTest::newRow("a number for a text") << QByteArray(good).replace("\"text\":\"\"", "\"text\":12");
    QTest::newRow("an empty name") << QByteArray(good).replace("\"name\":\"a\"", "\"name\":\"\"");
    QTest::newRow("a name too long") << QByteArray(good).replace("\"name\":\"a\"",
                                                                 "\"name\":\"" + QByteArray(81, 'n') + "\"");
    QTest::newRow("a name twice") << file(entry + "," + QByteArray(entry).replace("\"a\"", "\"A\""));
    QByteArray many;
    for (int i = 0; i <= SavedViews::kMaxViews; ++i) {
      many += (i ? "," : "") + QByteArray(entry).replace("\"a\"", "\"v" + QByteArray::number(i) + "\"");
    }
    QTest::newRow("more views than kept") << file(many);
    QTest::newRow("larger than any file written") << QByteArray(good).replace(
        "\"text\":\"\"", "\"text\":\"" + QByteArray(SavedViews::kMaxFileBytes, 'x') + "\"");
  }

  void aDamagedFileReadsAsNoViews() {
    QFETCH(QByteArray, content);
    writeFile(file(), content);
    SavedViews views(file());
    views.put(view(QStringLiteral("held before")));
    views.load();
    QCOMPARE(views.size(), 0);

    QCOMPARE(views.put(view(QStringLiteral("fresh"))), SavedViews::Refusal::none);
    QVERIFY(views.save());
    SavedViews again(file());
    again.load();
    QCOMPARE(names(again.views()), QStringList{"fresh"});
  }

  // The store side: save the inbox's filters, restart, choose the view, the same filters.
  void aSavedViewRestoresTheFiltersAfterARestart() {
    auto api = std::make_shared<test::FakeDeskApi>();
    auto clock = std::make_shared<test::FakeClock>();
    DeskStore store(api);
    InboxSort sort{QStringLiteral("id"), false};
    {
      DeskViews views(&store, file(), recentFile(), clock);
      views.setSortAccess([&] { return sort; }, {});
      store.setFilters({StateFilter::resolved, QStringLiteral("riverside"), QStringLiteral("noc"),
                        QStringLiteral("fibre ")});
      QCOMPARE(views.saveCurrent(QStringLiteral("Resolved fibre")), SavedViews::Refusal::none);
    }
    store.setFilters({StateFilter::open, QString(), QString(), QString()});

    DeskViews restarted(&store, file(), recentFile(), clock);
    std::optional<InboxSort> restored;
    restarted.setSortAccess([] { return InboxSort{}; }, [&](const InboxSort &chosen) { restored = chosen; });
    QCOMPARE(names(restarted.views()), QStringList{"Resolved fibre"});
    QVERIFY(restarted.choose(0));
    QCOMPARE(store.state(), StateFilter::resolved);
    QCOMPARE(store.tenant(), QStringLiteral("riverside"));
    QCOMPARE(store.groupId(), QStringLiteral("noc"));
    QCOMPARE(store.text(), QStringLiteral("fibre ")); // as typed
    QVERIFY(restored);
    QCOMPARE(restored->column, std::optional<QString>(QStringLiteral("id")));
    QCOMPARE(restored->ascending, false);
    // Chosen views lead the palette's recent entries, also after a restart.
    QCOMPARE(DeskViews(&store, file(), recentFile(), clock).recent(), QStringList{"view:Resolved fibre"});
    test::cancelAllPending();
  }

  void aDeletedViewComesBackOnlyWithinTheUndoTime() {
    auto api = std::make_shared<test::FakeDeskApi>();
    auto clock = std::make_shared<test::FakeClock>();
    DeskStore store(api);
    DeskViews views(&store, file(), recentFile(), clock);
    for (const char *name : {"a", "b", "c"}) {
      QCOMPARE(views.saveCurrent(QString::fromLatin1(name)), SavedViews::Refusal::none);
    }
    QVERIFY(views.remove(1));
    QCOMPARE(views.undoableRemoval(), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(DeskViews(&store, file(), recentFile(), clock).views().size(), 2); // written at once
    clock->advance(DeskViews::kUndoTime - std::chrono::milliseconds(1));
    QVERIFY(views.undoRemove());
    QCOMPARE(names(views.views()), (QStringList{"a", "b", "c"})); // back where it was
    QCOMPARE(names(DeskViews(&store, file(), recentFile(), clock).views()), (QStringList{"a", "b", "c"}));

    QVERIFY(views.remove(0));
    clock->advance(DeskViews::kUndoTime);
    QCOMPARE(views.undoableRemoval(), std::nullopt);
    QVERIFY(!views.undoRemove());
    QCOMPARE(names(views.views()), (QStringList{"b", "c"}));
    test::cancelAllPending();
  }
};

QTEST_GUILESS_MAIN(SavedViewsTest)
#include "saved_views_test.moc"

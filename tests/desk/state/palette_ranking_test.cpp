// The palette is only as good as its order: a few letters typed must put the wanted entry first.
// One table of queries over the entries a desk offers, with the order expected; then the pieces
// that decide it (whole-prefix, word starts, letters in order, recency) and the bold letters.
#include "desk/state/fuzzy_match.h"
#include "desk/state/palette_ranking.h"

#include <QTest>

using namespace norvale;
using Kind = PaletteEntry::Kind;

namespace {

std::vector<PaletteEntry> deskEntries() {
  return {
      {Kind::command, "command:Route…", "Route…", {}},
      {Kind::command, "command:Set State…", "Set State…", {}},
      {Kind::command, "command:Add Note…", "Add Note…", {}},
      {Kind::command, "command:Reload", "Reload", "Ctrl+R"},
      {Kind::command, "command:Inbox", "Inbox", "Ctrl+1"},
      {Kind::command, "command:By group", "By group", "Ctrl+2"},
      {Kind::command, "command:Show Sidebar", "Show Sidebar", "Ctrl+Meta+S"},
      {Kind::command, "command:Mark All as Read", "Mark All as Read", {}},
      {Kind::command, "command:Sign Out", "Sign Out", {}},
      {Kind::command, "command:Save View…", "Save View…", {}},
      {Kind::view, "view:My open fibre", "My open fibre", "12"},
      {Kind::group, "group:noc", "Network Operations", {}},
      {Kind::group, "group:billing", "Billing", {}},
      {Kind::tenant, "tenant:rf", "Riverside Flats", {}},
      {Kind::tenant, "tenant:ro", "Rose Orchard", {}},
  };
}

QStringList titles(const std::vector<RankedEntry> &ranked, const std::vector<PaletteEntry> &entries) {
  QStringList out;
  for (const RankedEntry &entry : ranked) {
    out << entries[size_t(entry.entry)].title;
  }
  return out;
}

} // namespace

class PaletteRankingTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void queriesRankTheWantedEntryFirst_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // every match, best first

    // Read's "Re" is a word start followed; Rose and Riverside skip two letters, Route three; the
    // equal two go shorter first; letters inside words come last.
    QTest::newRow("an exact prefix, then word starts, then gaps")
        << "re" << QStringList{"Reload", "Mark All as Read", "Rose Orchard",      "Riverside Flats",
                               "Route…", "My open fibre",    "Network Operations"};
    QTest::newRow("word starts: Set State")
        << "ss" << QStringList{"Set State…", "Show Sidebar", "Riverside Flats"};
    QTest::newRow("blanks in the query are ignored") << "set st" << QStringList{"Set State…"};
    QTest::newRow("a word start beats a letter inside a word")
        << "vi" << QStringList{"Save View…", "Riverside Flats"};
    QTest::newRow("case does not matter") << "MARK" << QStringList{"Mark All as Read"};
    QTest::newRow("letters out of order do not match") << "daol" << QStringList{};
    QTest::newRow("a group by the start of its second word") << "ops" << QStringList{"Network Operations"};
    QTest::newRow("a saved view by its word starts") << "mof" << QStringList{"My open fibre"};
    QTest::newRow("a network by a whole word inside") << "flats" << QStringList{"Riverside Flats"};
    QTest::newRow("nothing typed is not a query") << "   " << QStringList{};
  }

  void queriesRankTheWantedEntryFirst() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const std::vector<PaletteEntry> entries = deskEntries();
    const std::vector<RankedEntry> ranked = rankPaletteEntries(query, entries, {}, 50);
    if (query.trimmed().isEmpty()) {
      QCOMPARE(int(ranked.size()), int(entries.size())); // the whole list, in its given order
      return;
    }
    QCOMPARE(titles(ranked, entries), expected);
  }

  // The matched letters are where the score says: at word starts when they can be.
  void matchedLettersAreTheBestPlaces_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("word starts over earlier letters") << "ss"
                                                      << "Set State…" << QList<int>{0, 4};
    QTest::newRow("a run over scattered letters") << "ead"
                                                  << "Reload Read" << QList<int>{8, 9, 10};
    QTest::newRow("a ticket id by its number") << "1042"
                                               << "T1042" << QList<int>{1, 2, 3, 4};
    QTest::newRow("camel case starts a word") << "ma"
                                              << "MarkAll" << QList<int>{0, 4};
  }

  void matchedLettersAreTheBestPlaces() {
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(QList<int>, positions);
    const std::optional<FuzzyMatch> match = FuzzyQuery(query).match(text);
    QVERIFY(match);
    QCOMPARE(match->positions, positions);
  }

  // On equal scores the entry used last comes first; with nothing typed the recent entries lead,
  // most recent first, and the rest keep their order.
  void recentEntriesComeFirst() {
    const std::vector<PaletteEntry> entries = deskEntries();
    const QStringList recent{"tenant:ro", "command:Reload", "ticket:T1"}; // T1 is not among them
    const std::vector<RankedEntry> empty = rankPaletteEntries(QString(), entries, recent, 4);
    QCOMPARE(titles(empty, entries), (QStringList{"Rose Orchard", "Reload", "Route…", "Set State…"}));

    // "r" starts Route…, Reload, Riverside Flats, Rose Orchard equally: recency decides.
    const std::vector<RankedEntry> typed = rankPaletteEntries(QStringLiteral("r"), entries, recent, 3);
    QCOMPARE(titles(typed, entries), (QStringList{"Rose Orchard", "Reload", "Route…"}));
  }

  void theLimitCutsTheList() {
    const std::vector<PaletteEntry> entries = deskEntries();
    QCOMPARE(rankPaletteEntries(QStringLiteral("e"), entries, {}, 2).size(), size_t(2));
    QCOMPARE(rankPaletteEntries(QString(), entries, {}, 0).size(), size_t(0));
  }

  // The title is plain text: markup in it is shown, not obeyed.
  void boldLettersEscapeEverythingElse() {
    QCOMPARE(boldMatchedLetters(QStringLiteral("T1042"), {1, 2, 3, 4}), QStringLiteral("T<b>1042</b>"));
    QCOMPARE(boldMatchedLetters(QStringLiteral("<i>a&b"), {0, 5}),
             QStringLiteral("<b>&lt;</b>i&gt;a&amp;<b>b</b>"));
    QCOMPARE(boldMatchedLetters(QStringLiteral("abc"), {}), QStringLiteral("abc"));
  }
};

QTEST_GUILESS_MAIN(PaletteRankingTest)
#include "palette_ranking_test.moc"

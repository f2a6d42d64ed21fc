// The table finds most tickets by the number in their id and the rest by their text, so ids that
// look alike but are not the same (a leading zero, no number, a number far beyond the desk) must
// never share a slot, and each must be found again after a change.
#include "ticket_table.h"

#include <QTest>

#include <set>

using namespace norvale::deskd;
using namespace morvel::care::v1;

class TicketTableTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void idsThatLookAlikeKeepTheirOwnSlots() {
    const std::vector<std::string> ids = {"T1",  "T12",        "T012",         "T",  "T1x", "t12",
                                          "X12", "T999999999", "T99999999999", "T2", "T0",  "T-3"};
    TicketTable table;
    std::set<TicketTable::Slot> slots;
    for (const std::string &id : ids) {
      Ticket t;
      t.set_id(id);
      t.set_subject("first " + id);
      const TicketTable::Slot slot = table.put(t);
      QVERIFY2(slots.insert(slot).second, id.c_str());
    }
    QCOMPARE(table.size(), ids.size());
    for (const std::string &id : ids) {
      const std::optional<TicketTable::Slot> found = table.find(id);
      QVERIFY2(found.has_value(), id.c_str());
      QCOMPARE(table.at(*found).id, id);
      Ticket changed;
      changed.set_id(id);
      changed.set_subject("second " + id);
      QCOMPARE(table.put(changed), *found);
      QCOMPARE(table.text(table.at(*found).subject), "second " + id);
    }
    QCOMPARE(table.size(), ids.size());
    for (const char *absent : {"T3", "T0012", "T1000", "X1", ""}) {
      QVERIFY2(!table.find(absent).has_value(), absent);
    }
  }
};

QTEST_GUILESS_MAIN(TicketTableTest)
#include "ticket_table_test.moc"

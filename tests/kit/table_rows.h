#pragma once

#include "kit/morvel_badge.h"
#include "kit/morvel_label.h"
#include "kit/morvel_table.h"

#include <QList>
#include <QString>

#include <vector>

namespace norvale::test {

// A row of the kit's table tests: its key is all it has.
struct Item {
  QString key;
};

// Rows "K0", "K1", … up to n.
inline std::vector<Item> items(int n) {
  std::vector<Item> out;
  for (int i = 0; i < n; ++i)
    out.push_back({QStringLiteral("K%1").arg(i)});
  return out;
}

// A "Key" column of labels, 120 wide, and a "State" column of badges that takes the rest ("New" for
// keys ending in 0, "Open" otherwise).
inline QList<MorvelColumn<Item>> keyAndStateColumns() {
  return {{"key",
           "Key",
           [](const Item &item, QWidget *reuse) -> QWidget * {
             auto *l = morvelReuse<MorvelLabel>(reuse);
             l->setText(item.key);
             return l;
           },
           {},
           120},
          {"state",
           "State",
           [](const Item &item, QWidget *reuse) -> QWidget * {
             auto *b = morvelReuse<MorvelBadge>(reuse);
             b->setLabel(item.key.endsWith('0') ? "New" : "Open");
             return b;
           },
           {},
           std::nullopt,
           1}};
}

} // namespace norvale::test

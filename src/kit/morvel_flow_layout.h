#pragma once

#include <QLayout>
#include <QList>

namespace norvale {

// Lays its widgets out side by side at their preferred sizes and starts a further line when the
// width runs out (the inbox's filter bar, the detail's badges).
class MorvelFlowLayout : public QLayout {
public:
  MorvelFlowLayout(int spacing, int lineSpacing, QWidget *parent = nullptr);
  ~MorvelFlowLayout() override;

  void addItem(QLayoutItem *item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect &rect) override;

private:
  // Places the items within `rect` (only measures when `apply` is false); returns the height used.
  int arrange(const QRect &rect, bool apply) const;

  QList<QLayoutItem *> items_;
  int spacing_;
  int lineSpacing_;
};

} // namespace norvale

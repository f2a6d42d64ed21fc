#include "desk/ui/first_paint_probe.h"

#include <QDateTime>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

namespace norvale {

namespace {

Q_LOGGING_CATEGORY(lcMilestones, "norvale.desk.ui.first_paint", QtWarningMsg)

// Waits for the widget's first paint and reports once the painting is over.
class FirstPaint : public QObject {
public:
  FirstPaint(QWidget *widget, const char *milestone) : QObject(widget), milestone_(milestone) {
    widget->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        qCInfo(lcMilestones).noquote() << milestone_ << QDateTime::currentMSecsSinceEpoch();
        deleteLater();
      });
    }
    return false;
  }

private:
  const char *milestone_;
  bool reported_ = false;
};

} // namespace

void reportFirstPaint(QWidget *widget, const char *milestone) {
  if (lcMilestones().isInfoEnabled()) {
    new FirstPaint(widget, milestone);
  }
}

} // namespace norvale

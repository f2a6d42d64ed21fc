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
      QTimer::singleShot(0, this, [this, widget = static_cast<QWidget *>(watched)] {
        const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        qCInfo(lcMilestones).noquote() << milestone_ << QDateTime::currentMSecsSinceEpoch() << place.x()
                                       << place.y() << place.width() << place.height();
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
  if (widget && lcMilestones().isInfoEnabled()) {
    new FirstPaint(widget, milestone);
  }
}

} // namespace norvale

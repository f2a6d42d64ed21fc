#include "desk/ui/first_paint_probe.h"

#include <QDateTime>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include <utility>

#include <time.h>

namespace norvale {

namespace {

Q_LOGGING_CATEGORY(lcMilestones, "norvale.desk.ui.first_paint", QtWarningMsg)

// The processor time of the whole process so far, in ms.
qint64 processCpuMs() {
  timespec used{};
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) {
    return -1;
  }
  return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

// Waits for the widget's first paint and calls once the painting is over: the paint event comes
// before the frame is flushed to the window, the next turn of the event loop after it.
class FirstPaint : public QObject {
public:
  FirstPaint(QWidget *widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
    widget->installEventFilter(this);
  }

  void callAtLatestAfter(std::chrono::milliseconds atLatest) {
    QTimer::singleShot(atLatest, this, &FirstPaint::call);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, &FirstPaint::call);
    }
    return false;
  }

private:
  void call() {
    if (!then_) {
      return;
    }
    parent()->removeEventFilter(this);
    std::exchange(then_, nullptr)();
    deleteLater();
  }

  std::function<void()> then_;
};

} // namespace

void reportFirstPaint(QWidget *widget, const char *milestone) {
  if (widget && lcMilestones().isInfoEnabled()) {
    new FirstPaint(widget, [widget, milestone] {
      const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
      qCInfo(lcMilestones).noquote() << milestone << QDateTime::currentMSecsSinceEpoch() << place.x()
                                     << place.y() << place.width() << place.height()
                                     << QStringLiteral("cpu=%1").arg(processCpuMs());
    });
  }
}

void afterFirstPaint(QWidget *widget, std::function<void()> then, std::chrono::milliseconds atLatest) {
  if (widget) {
    (new FirstPaint(widget, std::move(then)))->callAtLatestAfter(atLatest);
  }
}

} // namespace norvale

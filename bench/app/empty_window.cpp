// What the sign-in screen costs at least: a QApplication with two line edits, a label and a button
// in a window of the app's minimum size, and nothing else. bench/app/run starts it beside the app and
// compares the two. It reports its first paint as the app does ("empty-drawn <ms since the epoch>
// cpu=<processor ms used so far>" on standard error), once the painting is over.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <time.h>

namespace {

class FirstPaint : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [] {
        timespec used{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        std::fprintf(stderr, "empty-drawn %lld cpu=%lld\n",
                     static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                     static_cast<long long>(used.tv_sec) * 1000 + used.tv_nsec / 1000000);
        std::fflush(stderr);
      });
    }
    return false;
  }
};

} // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Empty"));
  auto *layout = new QVBoxLayout(&window);
  layout->addStretch();
  layout->addWidget(new QLabel(QStringLiteral("Sign in")));
  layout->addWidget(new QLineEdit());
  auto *password = new QLineEdit();
  password->setEchoMode(QLineEdit::Password);
  layout->addWidget(password);
  auto *button = new QPushButton(QStringLiteral("Sign in"));
  layout->addWidget(button);
  layout->addStretch();
  FirstPaint probe;
  button->installEventFilter(&probe);
  window.resize(1040, 680);
  window.show();
  return QApplication::exec();
}

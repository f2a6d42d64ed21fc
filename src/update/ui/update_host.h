#pragma once

#include <QPointer>
#include <QWidget>

namespace norvale {

class Updater;
class UpdateCard;
class UpdateBlockingScreen;

// Wraps one page of the app and carries the update card and the blocking update screen over it,
// so they appear over whatever screen is showing. Every page the root shows sits inside one
// host; the host owns the page. Before an updater is installed it shows the page alone. The card
// and the blocking screen are made when first wanted: most starts show neither, and the first
// screen is drawn sooner without them.
//
// While the update is mandatory the page is disabled: it takes no pointer input and no keyboard
// focus, and the blocking screen covers it. The application menu stays usable.
class UpdateHost : public QWidget {
  Q_OBJECT

public:
  static constexpr int kCardMargin = 16;

  explicit UpdateHost(QWidget *page, QWidget *parent = nullptr);

  QWidget *page() const { return page_; }

Q_SIGNALS:
  // The card was made, when first wanted; it shows right after.
  void cardMade(UpdateCard *card);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void refresh();
  void placeLayers();

  QWidget *page_;
  QPointer<Updater> updater_;
  UpdateCard *card_ = nullptr;
  UpdateBlockingScreen *blocking_ = nullptr;
};

} // namespace norvale

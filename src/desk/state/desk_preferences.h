#pragma once

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace norvale {

// The user's choices about the desk that outlast the process: whether new tickets are announced on
// the desktop, whether the sidebar shows, how wide the ticket detail and the inbox columns are and which of
// the columns show. Kept in the user's settings as they change. Observable: changed() follows every change.
class DeskPreferences : public QObject {
  Q_OBJECT

public:
  // Without settings the choices last as long as the process.
  explicit DeskPreferences(std::unique_ptr<QSettings> settings, QObject *parent = nullptr);

  bool notifyNewTickets() const;
  void setNotifyNewTickets(bool notify);

  bool sidebarVisible() const;
  void setSidebarVisible(bool visible);

  // None until the user first resizes the detail.
  std::optional<int> detailWidth() const;
  void setDetailWidth(int width);

  // The widths the user dragged the inbox columns to, by column key; empty until the first drag.
  QHash<QString, int> inboxColumnWidths() const;
  void setInboxColumnWidths(const QHash<QString, int> &widths);

  // The inbox columns the user showed (true) or hid (false) by hand, by column key; columns never
  // chosen are not listed, and the inbox shows or hides them by the room it has.
  QHash<QString, bool> inboxColumnChoices() const;
  void setInboxColumnChoices(const QHash<QString, bool> &choices);

Q_SIGNALS:
  void changed();

private:
  QVariant read(const QString &key, const QVariant &fallback) const;
  void write(const QString &key, const QVariant &value);

  std::unique_ptr<QSettings> settings_;
  QVariantMap kept_;
};

} // namespace norvale

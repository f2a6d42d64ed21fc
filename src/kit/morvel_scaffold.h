#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace norvale {

// A page: its body over the whole area on the content background (or a colour of the caller's).
class MorvelScaffold : public QWidget {
  Q_OBJECT

public:
  explicit MorvelScaffold(QWidget *body = nullptr, std::optional<QColor> background = std::nullopt,
                          QWidget *parent = nullptr);

  QWidget *body() const { return body_; }
  void setBody(QWidget *body);
  void setBackground(std::optional<QColor> background);
  QColor backgroundColor() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPointer<QWidget> body_;
  std::optional<QColor> background_;
};

} // namespace norvale

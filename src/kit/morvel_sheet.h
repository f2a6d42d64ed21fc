#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QHBoxLayout;

namespace norvale {

class MorvelLabel;

// A dialog card: title, optional subtitle, a body that scrolls when the card would be taller than
// the window allows, and the action buttons right-aligned at the bottom.
class MorvelSheet : public QWidget {
  Q_OBJECT

public:
  static constexpr int kDefaultWidth = 520;

  MorvelSheet(const QString &title, const QString &subtitle, QWidget *body, QList<QWidget *> actions,
              int width = kDefaultWidth, QWidget *parent = nullptr);

  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  QWidget *body() const { return body_; }
  QScrollArea *scrollArea() const { return scroll_; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString title_;
  QString subtitle_;
  QWidget *body_;
  QScrollArea *scroll_;
  int width_;
};

// Opens the sheet that `builder` makes over the window of `context` and completes when it closes:
// with the value it was closed with (morvelPop), or none after Escape or a click on the backdrop.
QCoro::Task<std::optional<QVariant>> showMorvelSheetValue(QWidget *context,
                                                          std::function<QWidget *()> builder);

template <typename T>
QCoro::Task<std::optional<T>> showMorvelSheet(QWidget *context, std::function<QWidget *()> builder) {
  const std::optional<QVariant> value = co_await showMorvelSheetValue(context, std::move(builder));
  if (!value || !value->template canConvert<T>())
    co_return std::nullopt;
  co_return value->template value<T>();
}

} // namespace norvale

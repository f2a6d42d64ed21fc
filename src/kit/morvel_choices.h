#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace norvale {

// The typed side of the kit's choice controls (segmented control, drop-down): options as (value,
// label) pairs, the value to mark and the callback for a choice. The control keeps no selection of
// its own: it marks the option of `value` (none when value is absent or not an option) and reports
// choices. `Base` shows labels by index (showChoices) and reports the chosen index (choiceMade).
template <typename V, typename Base> class MorvelChoices : public Base {
public:
  using Options = std::vector<std::pair<V, QString>>;

  using Base::Base;

  void set(Options options, std::optional<V> value) {
    options_ = std::move(options);
    value_ = std::move(value);
    QStringList labels;
    int current = -1;
    for (std::size_t i = 0; i < options_.size(); ++i) {
      labels << options_[i].second;
      if (value_ && options_[i].first == *value_ && current < 0)
        current = int(i);
    }
    this->showChoices(labels, current);
  }
  void setValue(std::optional<V> value) { set(options_, std::move(value)); }
  void setOnChanged(std::function<void(const V &)> onChanged) { onChanged_ = std::move(onChanged); }
  const std::optional<V> &value() const { return value_; }

protected:
  void choiceMade(int index) override {
    if (onChanged_ && index >= 0 && index < int(options_.size()))
      onChanged_(options_[std::size_t(index)].first);
  }

private:
  Options options_;
  std::optional<V> value_;
  std::function<void(const V &)> onChanged_;
};

} // namespace norvale

#pragma once

#include "desk/state/saved_views.h"

#include <QWidget>

#include <functional>

namespace norvale {

class MorvelBanner;
class MorvelTextField;

// The sheet that asks for a view's name, to save the inbox's filters under it or to rename a view.
// Return or the primary button hands the name to `apply`; a refusal keeps the sheet open and says
// why, success closes it with true. Escape and "Cancel" close it with nothing.
class ViewNameSheet : public QWidget {
  Q_OBJECT

public:
  using Apply = std::function<SavedViews::Refusal(const QString &name)>;

  ViewNameSheet(const QString &title, const QString &subtitle, const QString &submitLabel,
                const QString &name, Apply apply, QWidget *parent = nullptr);

  MorvelTextField *nameField() const { return name_; }
  MorvelBanner *errorBanner() const { return error_; }
  void submit();

private:
  Apply apply_;
  MorvelTextField *name_;
  MorvelBanner *error_;
};

// The words of a refusal.
QString viewRefusalText(SavedViews::Refusal refusal);

} // namespace norvale

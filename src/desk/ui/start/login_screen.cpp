/*
 * Shows the sign-in form and runs each attempt as a coroutine. submit marks the form busy and
 * starts signIn, which waits for the session controller, records the outcome in fields and calls
 * refresh. refresh is the one place that turns those fields and the controller's notice into what
 * is visible and enabled. The code row does not exist at first; it is added when an attempt fails
 * because a second factor is required, and the next attempt then sends the code along.
 */
#include "desk/ui/start/login_screen.h"
#include "desk/ui/shared_texts.h"

#include "desk/api/api_error.h"
#include "desk/state/detached.h"
#include "desk/state/session_controller.h"
#include "desk/ui/first_paint_probe.h"
#include "desk/ui/start/start_texts.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_centered_column.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>

namespace norvale {

namespace {

constexpr int kLabelWidth = 80;

// One label width for every row of the form, the code's too, so that the fields line up whatever
// the language's longest word.
int formLabelWidth(const QWidget *context) {
  // The code's label is measured even while its row does not exist, so adding that row later does
  // not shift the others.
  return MorvelFormRow::labelWidthFor({start_texts::userName(), start_texts::password(), start_texts::code()},
                                      kLabelWidth, context);
}

// A single-line field; its form row names it for screen readers by the row's label.
MorvelTextField *field(const QString &key, QWidget *parent) {
  auto *field = new MorvelTextField(parent);
  field->setObjectName(key);
  return field;
}

} // namespace

LoginScreen::LoginScreen(SessionController *session, QWidget *parent)
    : MorvelScaffold(nullptr, std::nullopt, parent), session_(session) {
  setObjectName(QStringLiteral("login-screen"));
  auto *body = new MorvelCenteredColumn(400, 10, this);
  form_ = body;
  column_ = body->column();

  auto *symbol = new MorvelIcon(MorvelIcons::info, 44, QColor(), body);
  column_->addWidget(symbol, 0, Qt::AlignHCenter);
  // Runs once now and again whenever the theme changes, since both colours are copied out of the
  // theme.
  const auto colour = [this, symbol] {
    setBackground(MorvelTheme::of(this).window);
    symbol->setColor(MorvelTheme::of(this).accent);
  };
  colour();
  morvelFollowTheme(this, colour);

  auto *title = new MorvelLabel(
      shared_texts::appName(), [](const QWidget *w) { return MorvelText::title(w); }, body);
  title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column_->addWidget(title);
  auto *subtitle = new MorvelLabel(
      start_texts::signInSubtitle(), [](const QWidget *w) { return MorvelText::secondary(w); }, body);
  subtitle->setObjectName(QStringLiteral("login-subtitle"));
  subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column_->addWidget(subtitle);

  notice_ = new MorvelBanner(QString(), MorvelTone::accent, body);
  notice_->setObjectName(QStringLiteral("login-notice"));
  column_->addWidget(notice_);

  const QString lastUsername = session_->lastUsername();
  user_ = field(QStringLiteral("login-user"), body);
  user_->setText(lastUsername);
  // Exactly one field takes the focus at the start: the user name when none is remembered,
  // otherwise the password, with the name already filled in.
  user_->setAutofocus(lastUsername.isEmpty());
  // Return in the user name moves on to the password, as the next thing to type.
  user_->setOnSubmitted([this](const QString &) { password_->setFocus(Qt::TabFocusReason); });
  const int labelWidth = formLabelWidth(body);
  column_->addWidget(new MorvelFormRow(start_texts::userName(), user_, QString(), labelWidth, body));

  password_ = field(QStringLiteral("login-password"), body);
  password_->setObscure(true);
  password_->setAutofocus(!lastUsername.isEmpty());
  password_->setOnSubmitted([this](const QString &) { submit(); });
  column_->addWidget(new MorvelFormRow(start_texts::password(), password_, QString(), labelWidth, body));

  errorBanner_ = new MorvelBanner(QString(), MorvelTone::danger, body);
  errorBanner_->setObjectName(QStringLiteral("login-error"));
  column_->addWidget(errorBanner_);

  submit_ = new MorvelButton(
      start_texts::signIn(), MorvelButtonKind::primary, [this] { submit(); }, body);
  submit_->setObjectName(QStringLiteral("login-submit"));
  column_->addWidget(submit_, 0, Qt::AlignRight);

  setBody(body);
  // The order is set on the inner editors, since they are what takes the typing. showCodeRow later
  // puts the code between the password and the button.
  setTabOrder(user_->editor(), password_->editor());
  setTabOrder(password_->editor(), submit_);
  connect(session_, &SessionController::changed, this, &LoginScreen::refresh);
  // Settles the banners' visibility and shows a notice the controller already had before this
  // screen subscribed.
  refresh();
  reportFirstPaint(this, "sign-in-drawn");
}

void LoginScreen::submit() {
  // Return in a field and the button both lead here; a second request while one is running is
  // dropped.
  if (busy_) {
    return;
  }
  // Has to be read before refresh, which disables the fields, and a disabled widget loses the
  // focus.
  focusBeforeBusy_ = focusWidget();
  busy_ = true;
  error_.reset();
  refresh();
  // Before the code row exists the code is sent as an empty string.
  startDetached(signIn(user_->text(), password_->text(), code_ ? code_->text() : QString()));
}

// The parameters are taken by value so that they live in the coroutine's own frame while it is
// suspended, whatever happens to the fields.
QCoro::Task<> LoginScreen::signIn(QString username, QString password, QString code) {
  // The screen may be destroyed during the wait, so members are touched only after this guard has
  // been checked.
  const QPointer<LoginScreen> self(this);
  SessionController *session = session_;
  std::optional<ApiError> failure;
  try {
    co_await session->signIn(std::move(username), std::move(password), std::move(code));
  } catch (...) {
    // signIn fails with ApiError only; anything else still gets words rather than a dead form.
    failure = ApiError::from(std::current_exception());
  }
  if (!self) {
    co_return;
  }
  if (!failure) {
    // After a success the password does not stay in the field; after a failure it does, so that it
    // need not be typed again when the code is asked for.
    password_->setText(QString());
  } else if (failure->isSecondFactorRequired()) {
    // Never set back here, so the row stays for the attempts that follow.
    needsCode_ = true;
    error_ = start_texts::enterCode();
  } else {
    error_ = failure->message();
  }
  busy_ = false;
  // Worked out before refresh, because refresh creates the row and the test would then be false.
  const bool codeRowIsNew = needsCode_ && !codeRow_;
  // Comes before the focus is moved, since a field that is still disabled cannot take it.
  refresh();
  if (codeRowIsNew) {
    code_->setFocus(Qt::OtherFocusReason);
  } else if (failure && focusBeforeBusy_) {
    // On a failure that adds no row, the user carries on where they were.
    focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
  }
}

// Builds the row once; refresh calls it only while codeRow_ is null. A second call would add
// another row.
void LoginScreen::showCodeRow() {
  QWidget *body = form_;
  code_ = field(QStringLiteral("login-totp"), body);
  code_->setPlaceholder(start_texts::codePlaceholder());
  code_->setOnSubmitted([this](const QString &) { submit(); });
  codeRow_ = new MorvelFormRow(start_texts::code(), code_, QString(), formLabelWidth(body), body);
  // Inserted at the error banner's position, which puts the row after the password and pushes the
  // banner and button down.
  column_->insertWidget(column_->indexOf(errorBanner_), codeRow_);
  // Replaces the direct step from password to button with password, code, button.
  setTabOrder(password_->editor(), code_->editor());
  setTabOrder(code_->editor(), submit_);
  reportFirstPaint(codeRow_, "code-row-drawn");
}

// Can run at any time, as it only copies state into widgets: the controller's changed signal calls
// it as well as the steps of a sign-in.
void LoginScreen::refresh() {
  const std::optional<QString> &notice = session_->notice();
  notice_->setMessage(notice.value_or(QString()));
  notice_->setVisible(notice.has_value());

  // Must come before the code field is enabled or disabled below, so that a new field gets the
  // right state in the same pass.
  if (needsCode_ && !codeRow_) {
    showCodeRow();
  }
  errorBanner_->setMessage(error_.value_or(QString()));
  errorBanner_->setTone(needsCode_ ? MorvelTone::accent : MorvelTone::danger);
  errorBanner_->setVisible(error_.has_value());

  user_->setEnabled(!busy_);
  password_->setEnabled(!busy_);
  if (code_) {
    code_->setEnabled(!busy_);
  }
  submit_->setBusy(busy_);
}

} // namespace norvale

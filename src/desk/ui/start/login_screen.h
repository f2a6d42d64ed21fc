#pragma once

#include "kit/morvel_scaffold.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QVBoxLayout;

namespace norvale {

class MorvelBanner;
class MorvelButton;
class MorvelFormRow;
class MorvelTextField;
class SessionController;

// The sign-in form: user name, password and, once the identity service has asked for it, the
// six-digit code. Everything typed lives in the screen's fields and goes with the screen; the root
// makes a new screen each time it shows sign-in, so the password starts empty and the code row
// hidden. Return in the password or code field signs in; while a sign-in runs the form is disabled.
class LoginScreen : public MorvelScaffold {
  Q_OBJECT

public:
  explicit LoginScreen(SessionController *session, QWidget *parent = nullptr);

  bool busy() const { return busy_; }
  bool needsCode() const { return needsCode_; }
  const std::optional<QString> &error() const { return error_; }

  MorvelTextField *userField() const { return user_; }
  MorvelTextField *passwordField() const { return password_; }
  // Null until the identity service has asked for the code.
  MorvelTextField *codeField() const { return code_; }

  // Starts a sign-in with what the fields hold; does nothing while one runs.
  void submit();

private:
  QCoro::Task<> signIn(QString username, QString password, QString code);
  void refresh();
  void showCodeRow();

  SessionController *session_;
  bool busy_ = false;
  bool needsCode_ = false;
  std::optional<QString> error_;

  QWidget *form_;
  QVBoxLayout *column_;
  // The field that had the focus when the form was disabled for a sign-in; it gets it back.
  QPointer<QWidget> focusBeforeBusy_;
  MorvelBanner *notice_;
  MorvelTextField *user_;
  MorvelTextField *password_;
  MorvelFormRow *codeRow_ = nullptr;
  MorvelTextField *code_ = nullptr;
  MorvelBanner *errorBanner_;
  MorvelButton *submit_;
};

} // namespace norvale

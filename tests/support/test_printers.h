#pragma once

// How QCOMPARE prints the project's values when a comparison fails: records field by field,
// std::optional as "none" or its value, protocol messages in their one-line text form. Found by
// argument-dependent lookup, so including this header is all a test does.

#include "desk/api/api_error.h"
#include "desk/api/desk_user.h"
#include "desk/state/action_outcome.h"
#include "desk/state/saved_session.h"
#include "rpc/endpoint.h"
#include "update/server_signals.h"

#include <google/protobuf/message.h>

#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <type_traits>
#include <vector>

namespace norvale::test {

inline char *printed(const QString &text) {
  return QTest::toString(text);
}

// The text of any value QTest can print, for use inside a record's text.
template <class T> QString textOf(const T &value) {
  using QTest::toString;
  char *raw = toString(value);
  const QString text = raw ? QString::fromUtf8(raw) : QStringLiteral("?");
  delete[] raw;
  return text;
}

inline QString textOf(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString optionalText(const std::optional<QString> &value) {
  return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("none");
}

inline QString optionalText(const std::optional<int> &value) {
  return value ? QString::number(*value) : QStringLiteral("none");
}

} // namespace norvale::test

namespace norvale {

inline char *toString(const ActionOutcome &outcome) {
  return test::printed(QStringLiteral("ActionOutcome{ok %1, message %2, reloaded %3}")
                           .arg(outcome.ok ? "true" : "false", test::optionalText(outcome.message),
                                outcome.reloaded ? "true" : "false"));
}

// The token is shown by its length only: even a test's token stays out of logs.
inline char *toString(const SavedSession &session) {
  return test::printed(
      QStringLiteral("SavedSession{username \"%1\", token of %2 characters, identity %3}")
          .arg(session.username, QString::number(session.token.size()), session.identity ? "true" : "false"));
}

inline char *toString(const DeskUser &user) {
  return test::printed(
      QStringLiteral("DeskUser{username \"%1\", roles [%2], canChange %3}")
          .arg(user.username, user.roles.join(QStringLiteral(", ")), user.canChange ? "true" : "false"));
}

inline char *toString(const Endpoint &endpoint) {
  return test::printed(QStringLiteral("Endpoint{%1, authority \"%2\"%3}")
                           .arg(endpoint.toString(), endpoint.authority,
                                endpoint.insecure ? QStringLiteral(", insecure") : QString()));
}

inline char *toString(const ServerSignals &s) {
  return test::printed(QStringLiteral("ServerSignals{latest %1, minimum %2, refusal %3}")
                           .arg(test::optionalText(s.latestBuild), test::optionalText(s.minimumBuild),
                                test::optionalText(s.refusal)));
}

inline char *toString(const ApiError &error) {
  return test::printed(
      QStringLiteral("ApiError{%1 %2, \"%3\"}")
          .arg(QString::number(error.code()), ApiError::codeName(error.code()), error.message()));
}

} // namespace norvale

namespace google::protobuf {

// Every protocol message, in protobuf's one-line text form.
template <class M>
requires std::is_base_of_v<Message, M>
char *toString(const M &message) {
  return QTest::toString(QString::fromStdString(message.ShortDebugString()));
}

} // namespace google::protobuf

namespace std {

template <class T> char *toString(const std::optional<T> &value) {
  return value ? QTest::toString(QStringLiteral("optional(%1)").arg(norvale::test::textOf(*value)))
               : QTest::toString(QStringLiteral("none"));
}

template <class T> char *toString(const std::vector<T> &values) {
  QStringList items;
  for (const T &value : values) {
    items << norvale::test::textOf(value);
  }
  return QTest::toString(QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

} // namespace std

/*
 * Builds the channel arguments for an endpoint and checks them in the raw form that grpc receives,
 * without opening a connection. read() sorts that form into one map of integers and one of
 * strings, and the tests look up grpc's own key names there: first timing, TLS name and user
 * agent, then the absence of a TLS name on a plaintext endpoint.
 */
#include "rpc/service_channel.h"

#include <QTest>

#include <grpc/grpc.h>
#include <grpc/grpc_security_constants.h>

#include <map>
#include <string>

using namespace norvale;

namespace {

// The arguments as grpc reads them: integers and strings by key.
struct ReadArguments {
  std::map<std::string, int> integers;
  std::map<std::string, std::string> strings;
};

// The raw list only points into the ChannelArguments object, so everything is copied before
// returning. Arguments of other types, such as pointers, are skipped, and a repeated key keeps its
// last value.
ReadArguments read(const grpc::ChannelArguments &arguments) {
  grpc_channel_args raw;
  arguments.SetChannelArgs(&raw);
  ReadArguments out;
  for (size_t i = 0; i < raw.num_args; ++i) {
    const grpc_arg &arg = raw.args[i];
    if (arg.type == GRPC_ARG_INTEGER) {
      out.integers[arg.key] = arg.value.integer;
    } else if (arg.type == GRPC_ARG_STRING) {
      out.strings[arg.key] = arg.value.string;
    }
  }
  return out;
}

} // namespace

class ChannelSettingsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void settingsOfBothServices() {
    const ReadArguments args =
        read(channelArguments(Endpoint{"10.0.0.5", 9700, "desk.norvale.test", false}, ChannelSettings{}));
    // Times are in milliseconds. Keepalive pings after 30 s of silence and waits 20 s for the
    // answer, so a dead connection shows after about 50 s, but only while a call is open. The last
    // 0 means no limit on pings without data.
    const std::map<std::string, int> expected{
        {GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 10000},   {GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 1000},
        {GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 120000},  {GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, 300000},
        {GRPC_ARG_KEEPALIVE_TIME_MS, 30000},          {GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 20000},
        {GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0}, {GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0}};
    // Presence is checked first because at() throws on a missing key. Arguments not listed above
    // are ignored.
    for (const auto &[key, value] : expected) {
      QVERIFY2(args.integers.count(key) == 1, key.c_str());
      QCOMPARE(args.integers.at(key), value);
    }
    QCOMPARE(args.strings.at(GRPC_SSL_TARGET_NAME_OVERRIDE_ARG), "desk.norvale.test");
    const std::string agent = args.strings.at(GRPC_ARG_PRIMARY_USER_AGENT_STRING);
    // grpc puts its own name after ours.
    QVERIFY2(QString::fromStdString(agent).startsWith(channelUserAgent() + QLatin1Char(' ')), agent.c_str());
#if defined(Q_OS_MACOS)
    QCOMPARE(channelUserAgent(), QStringLiteral("Norvale 1.0.0 macOS"));
#elif defined(Q_OS_LINUX)
    QCOMPARE(channelUserAgent(), QStringLiteral("Norvale 1.0.0 Linux"));
#endif
  }

  void plaintextEndpointHasNoTlsName() {
    // A name is passed on purpose, so its absence below comes from the plaintext flag and not from
    // an empty field.
    const ReadArguments args = read(channelArguments(Endpoint{"127.0.0.1", 1, "x", true}, ChannelSettings{}));
    QVERIFY(args.strings.count(GRPC_SSL_TARGET_NAME_OVERRIDE_ARG) == 0);
  }
};

QTEST_GUILESS_MAIN(ChannelSettingsTest)
#include "channel_settings_test.moc"

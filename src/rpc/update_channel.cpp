#include "rpc/update_channel.h"

#include "rpc/callback_queue.h"
#include "rpc/grpc_bridge.h"
#include "update/app_identity.h"
#include "update/installed_updater.h"
#include "update/server_signals.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/support/client_interceptor.h>

namespace norvale {

namespace {

constexpr const char *kAppHeader = "x-morvel-app";

QString text(grpc::string_ref value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QMap<QString, QString> toMap(const std::multimap<grpc::string_ref, grpc::string_ref> &metadata) {
  QMap<QString, QString> map;
  for (const auto &[name, value] : metadata) {
    map.insert(text(name), text(value));
  }
  return map;
}

// Hands non-empty signals to the updater on the UI thread; interceptors run on gRPC's threads. The
// updater is held weakly all the way: it is only ever destroyed where it was made, on the UI thread,
// and an updater uninstalled meanwhile hears nothing.
void deliver(const std::weak_ptr<UpdateSignalSink> &updater, const QMap<QString, QString> &metadata) {
  const ServerSignals serverSignals = ServerSignals::fromMetadata(metadata);
  if (serverSignals.isEmpty()) {
    return;
  }
  postToUiThread([updater, serverSignals] {
    if (const std::shared_ptr<UpdateSignalSink> alive = updater.lock()) {
      alive->noteSignals(serverSignals);
    }
  });
}

class SignalInterceptor : public grpc::experimental::Interceptor {
public:
  SignalInterceptor(std::weak_ptr<UpdateSignalSink> updater, std::string header)
      : updater_(std::move(updater)), header_(std::move(header)) {}

  void Intercept(grpc::experimental::InterceptorBatchMethods *methods) override {
    using Point = grpc::experimental::InterceptionHookPoints;
    if (methods->QueryInterceptionHookPoint(Point::PRE_SEND_INITIAL_METADATA)) {
      // On a clash of names the app header wins.
      auto *metadata = methods->GetSendInitialMetadata();
      metadata->erase(kAppHeader);
      metadata->emplace(kAppHeader, header_);
    }
    if (methods->QueryInterceptionHookPoint(Point::POST_RECV_INITIAL_METADATA)) {
      deliver(updater_, toMap(*methods->GetRecvInitialMetadata()));
    }
    if (methods->QueryInterceptionHookPoint(Point::POST_RECV_STATUS)) {
      // A trailers-only reply carries the server's headers here too.
      QMap<QString, QString> metadata = toMap(*methods->GetRecvTrailingMetadata());
      const grpc::Status *status = methods->GetRecvStatus();
      metadata.insert(QStringLiteral("grpc-status"), QString::number(static_cast<int>(status->error_code())));
      metadata.insert(QStringLiteral("grpc-message"), QString::fromStdString(status->error_message()));
      deliver(updater_, metadata);
    }
    methods->Proceed();
  }

private:
  std::weak_ptr<UpdateSignalSink> updater_;
  std::string header_;
};

class SignalInterceptorFactory : public grpc::experimental::ClientInterceptorFactoryInterface {
public:
  explicit SignalInterceptorFactory(UpdateChannel::UpdaterSource source) : source_(std::move(source)) {}

  // Asked once per call, on the thread that starts it: no updater, no interceptor.
  grpc::experimental::Interceptor *CreateClientInterceptor(grpc::experimental::ClientRpcInfo *) override {
    const std::shared_ptr<UpdateSignalSink> updater = source_ ? source_() : nullptr;
    if (!updater) {
      return nullptr;
    }
    return new SignalInterceptor(updater, AppIdentity::current().headerValue().toStdString());
  }

private:
  UpdateChannel::UpdaterSource source_;
};

} // namespace

std::shared_ptr<UpdateSignalSink> UpdateChannel::defaultSink() {
  return InstalledUpdater::current();
}

UpdateChannel::UpdateChannel(std::string host, int port,
                             std::shared_ptr<grpc::ChannelCredentials> credentials,
                             grpc::ChannelArguments arguments, std::chrono::milliseconds maxConnectionAge,
                             UpdaterSource updaterSource)
    : credentials_(std::move(credentials)), arguments_(std::move(arguments)),
      maxConnectionAge_(maxConnectionAge), updaterSource_(std::move(updaterSource)) {
  const bool ipv6Literal = host.find(':') != std::string::npos && !host.starts_with('[');
  target_ = (ipv6Literal ? "[" + host + "]" : host) + ":" + std::to_string(port);
  // Every generation of the channel gets connections of its own rather than sharing the
  // process-wide subchannel pool, or a fresh channel could land on the old connection.
  arguments_.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
}

std::shared_ptr<grpc::Channel> UpdateChannel::channel() {
  if (shutdown_) {
    return nullptr;
  }
  const auto now = std::chrono::steady_clock::now();
  // An idle channel holds no connection: the one this call opens is new.
  if (current_ && current_->GetState(false) == GRPC_CHANNEL_IDLE) {
    connectedSince_ = now;
  }
  if (!current_ || now - connectedSince_ >= maxConnectionAge_) {
    current_ = makeChannel();
    connectedSince_ = now;
  }
  return current_;
}

void UpdateChannel::shutdown() {
  shutdown_ = true;
  current_.reset();
}

std::shared_ptr<grpc::Channel> UpdateChannel::makeChannel() const {
  holdCallbackQueue();
  std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
  interceptors.push_back(std::make_unique<SignalInterceptorFactory>(updaterSource_));
  return grpc::experimental::CreateCustomChannelWithInterceptors(target_, credentials_, arguments_,
                                                                 std::move(interceptors));
}

} // namespace norvale

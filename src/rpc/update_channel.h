#pragma once

#include "update/update_signal_sink.h"

#include <grpcpp/channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace norvale {

// The gRPC client channel of both services. While an updater is installed every call carries the
// app header "x-morvel-app", and the update hints of its response headers and trailers reach the
// updater's noteSignals on the UI thread.
//
// grpc++ has no client-side maximum connection age, so it is built here: a call never starts on a
// connection older than maxConnectionAge. An older connection is left to the calls still running on
// it (they hold their own channel) and the next call gets a fresh channel with its own connection.
//
// Use it from the UI thread only.
class UpdateChannel {
public:
  // The updater to report to for a call starting now, or null for none.
  using UpdaterSource = std::function<std::shared_ptr<UpdateSignalSink>()>;
  // The installed updater (InstalledUpdater).
  static std::shared_ptr<UpdateSignalSink> defaultSink();

  UpdateChannel(std::string host, int port, std::shared_ptr<grpc::ChannelCredentials> credentials,
                grpc::ChannelArguments arguments, std::chrono::milliseconds maxConnectionAge,
                UpdaterSource updaterSource = defaultSink);
  UpdateChannel(const UpdateChannel &) = delete;
  UpdateChannel &operator=(const UpdateChannel &) = delete;

  // The channel to start a call on now; null after shutdown(). Generated stubs are made on it.
  std::shared_ptr<grpc::Channel> channel();

  // Stops new calls; calls still running finish on their connection, which closes after them.
  void shutdown();
  bool isShutdown() const { return shutdown_; }

  // "host:port" as dialled.
  const std::string &target() const { return target_; }

private:
  std::shared_ptr<grpc::Channel> makeChannel() const;

  std::string target_;
  std::shared_ptr<grpc::ChannelCredentials> credentials_;
  grpc::ChannelArguments arguments_;
  std::chrono::milliseconds maxConnectionAge_;
  UpdaterSource updaterSource_;
  std::shared_ptr<grpc::Channel> current_;
  std::chrono::steady_clock::time_point connectedSince_;
  bool shutdown_ = false;
};

} // namespace norvale

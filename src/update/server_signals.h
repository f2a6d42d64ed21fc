#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace norvale {

// The update hints of one response's header or trailer metadata. Each may be absent.
struct ServerSignals {
  // Build of the newest version the service knows ("x-morvel-app-latest", version+build).
  std::optional<int> latestBuild;
  // Lowest build the service still serves ("x-morvel-app-minimum").
  std::optional<int> minimumBuild;
  // Text of a refusal of this build (status 9 with "app-update-required:"); may be empty.
  std::optional<QString> refusal;

  bool isEmpty() const { return !latestBuild && !minimumBuild && !refusal; }

  // Reads a map from lower-case header name to value; "grpc-status" and "grpc-message" stand for
  // the call's status. Never fails: whatever does not parse is absent.
  static ServerSignals fromMetadata(const QMap<QString, QString> &metadata);

  bool operator==(const ServerSignals &) const = default;
};

} // namespace norvale

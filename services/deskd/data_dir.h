#pragma once

#include <filesystem>

namespace norvale::deskd {

// The files of one data folder.
class DataDir {
public:
  explicit DataDir(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path &root() const { return root_; }
  std::filesystem::path database() const { return root_ / "deskd.sqlite3"; }
  // The demo accounts with their plain passwords, readable by the owner only, so that a newcomer can
  // read them again later. The service itself never reads it: it checks passwords against hashes.
  std::filesystem::path demoCredentials() const { return root_ / "demo-accounts.json"; }

  // Creates the folder (owner-only) if it is missing.
  void create() const;
  bool isSeeded() const { return std::filesystem::exists(demoCredentials()); }

private:
  std::filesystem::path root_;
};

} // namespace norvale::deskd

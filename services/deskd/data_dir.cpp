/*
 * Creates the data folder for its owner only; an existing folder keeps its permissions.
 */
#include "data_dir.h"

namespace norvale::deskd {

void DataDir::create() const {
  namespace fs = std::filesystem;
  if (!fs::exists(root_)) {
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
  }
}

} // namespace norvale::deskd

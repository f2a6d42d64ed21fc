#include "bundle_signing.h"
#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "signing_key.h"

namespace norvale::release {

// Seals a bundle with the bundle-signing key: the app refuses any file added, missing or changed
// after this.
int codesignCommand(const std::vector<std::string> &args) {
  const CommandLine line(args, {"key", "key-id"});
  const std::string keyPath = line.required("key");
  const std::string keyId = line.value("key-id").value_or("bundle-1");
  const std::string bundle = line.onePositional("app bundle");
  if (keyId.empty()) {
    throw UsageError("--key-id must not be empty");
  }
  signBundle(QString::fromStdString(bundle), SigningKey::readPem(keyPath), QString::fromStdString(keyId));
  writeStdout(QByteArray::fromStdString("signed " + bundle + " with " + keyId + "\n"));
  return 0;
}

} // namespace norvale::release

#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "signing_key.h"

#include "update/json_document.h"
#include "update/manifest_verifier.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace norvale::release {

// Wraps the payload file's exact bytes into the signed envelope. The payload is never parsed and
// written again: the signature covers the bytes as they stand in the file.
int signCommand(const std::vector<std::string> &args) {
  const CommandLine line(args, {"key", "key-id"});
  const std::string keyPath = line.required("key");
  const std::string keyId = line.required("key-id");
  const std::string payloadPath = line.onePositional("payload file");
  if (keyId.empty()) {
    throw UsageError("--key-id must not be empty");
  }

  const QByteArray payload = readWholeFile(payloadPath);
  // Only a check: a payload the app could never read is better refused here than published.
  const auto read =
      json_document::parse(std::string_view(payload.constData(), static_cast<std::size_t>(payload.size())));
  if (!read || !read->is_object()) {
    throw std::runtime_error(payloadPath + " is not a JSON object in UTF-8");
  }
  const SigningKey key = SigningKey::readPem(keyPath);

  nlohmann::ordered_json envelope;
  envelope["schema"] = 1;
  envelope["key_id"] = keyId;
  envelope["payload"] = payload.toBase64().toStdString();
  envelope["sig"] = key.sign(payload).toBase64().toStdString();
  const QByteArray document = QByteArray::fromStdString(envelope.dump(2) + "\n");
  if (document.size() > ManifestVerifier::kMaxDocumentBytes) {
    throw std::runtime_error("the signed manifest would be " + std::to_string(document.size()) +
                             " bytes, more than the " + std::to_string(ManifestVerifier::kMaxDocumentBytes) +
                             " the app accepts");
  }
  writeStdout(document);
  return 0;
}

} // namespace norvale::release

/*
 * Generates an Ed25519 key pair and stores it in the given directory, which is created if needed.
 * The private key goes out first as PEM, then the public key as Base64, which is also printed.
 */
#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "signing_key.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace norvale::release {

namespace {

constexpr const char *kPrivateKeyFile = "manifest-signing-key.pem";
constexpr const char *kPublicKeyFile = "manifest-signing-key.pub";

} // namespace

// Writes a new key pair into DIR and prints the public key as the build setting takes it.
int keygenCommand(const std::vector<std::string> &args) {
  const CommandLine line(args, {"out"});
  if (!line.positionals().empty()) {
    throw UsageError("keygen takes no file argument");
  }
  const std::filesystem::path dir = line.required("out");
  std::filesystem::create_directories(dir);

  const SigningKey key = SigningKey::generate();
  // The 32 raw bytes become 44 Base64 characters.
  const QByteArray publicKey = key.publicKey().toBase64();
  // writePem refuses an existing file, so a second run in the same directory throws here, before
  // the public key file is truncated.
  key.writePem((dir / kPrivateKeyFile).string());

  const std::filesystem::path publicPath = dir / kPublicKeyFile;
  std::ofstream(publicPath, std::ios::binary | std::ios::trunc) << publicKey.constData() << '\n';
  if (!std::ifstream(publicPath)) {
    throw std::runtime_error("cannot write " + publicPath.string());
  }
  writeStdout(publicKey + '\n');
  return 0;
}

} // namespace norvale::release

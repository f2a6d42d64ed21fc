#include "command_line.h"
#include "commands.h"
#include "entry_summary.h"
#include "file_io.h"

#include "platform/regular_file.h"
#include "update/manifest_exception.h"
#include "update/manifest_texts.h"
#include "update/manifest_verifier.h"
#include "update/seq_store.h"
#include "update/strict_base64.h"

#include "norvale/build_settings.h"

#include <optional>

namespace norvale::release {

namespace {

// The key is checked here, so that a mistyped option is not taken for a faulty manifest.
QString publicKeyOption(const CommandLine &line) {
  const std::string text = line.required("public-key");
  const auto key = decodeStrictBase64(text);
  if (!key || key->size() != 32) {
    throw UsageError("--public-key must be the 32-byte Ed25519 public key in base64 (44 characters), as "
                     "keygen prints it");
  }
  return QString::fromStdString(text);
}

} // namespace

// Judges a manifest exactly as the app does: the app's own verifier under the given key for this
// build's key id, and with --seq-dir the same freshness check and accept as the updater.
int verifyCommand(const std::vector<std::string> &args) {
  const CommandLine line(args, {"public-key", "seq-dir"});
  const QString publicKey = publicKeyOption(line);
  const std::optional<std::string> seqDir = line.value("seq-dir");
  // One byte more than the verifier takes, so that it tells a file that is too large.
  const QByteArray text = readRegularFile(QString::fromStdString(line.onePositional("manifest file")),
                                          ManifestVerifier::kMaxDocumentBytes + 1);

  const ManifestVerifier verifier({{QString::fromUtf8(build::kManifestKeyId), publicKey}});
  try {
    const Manifest manifest = verifier.verifyNow(text);
    std::optional<SeqStore> seqStore;
    if (seqDir) {
      seqStore.emplace(QString::fromStdString(*seqDir));
      const qint64 highest = seqStore->highest();
      if (manifest.seq < highest) {
        throw ManifestException(manifest_texts::olderThanSeen(manifest.seq, highest));
      }
    }
    const std::optional<AppEntry> entry = manifest.app();
    if (seqStore) {
      // Only once the entry has been read, as the updater does.
      seqStore->accept(manifest.seq);
    }
    writeStdout(entrySummary(manifest, entry).toUtf8());
    return 0;
  } catch (const ManifestException &refusal) {
    writeStdout(refusal.message().toUtf8() + '\n');
    return 1;
  }
}

} // namespace norvale::release

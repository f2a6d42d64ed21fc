/*
 * Writes the contents of an app bundle down as one canonical text and checks a bundle against the
 * signed copy of that text inside it. fileList produces the text from the disk; verify reads the
 * stored one, checks its signature under a known key and only then compares it with a fresh
 * fileList, so the stored list is not parsed before its signature holds. Refusals leave through
 * refuse as a BundleSignatureError, which asTool turns into an exit status.
 */
#include "update/bundle_signature.h"

#include "update/ed25519.h"
#include "update/strict_base64.h"

#include "norvale/build_settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

namespace norvale {

namespace fs = std::filesystem;

namespace {

// The kinds of entry of the signed text. What makes the app run is sealed with the bytes: which
// files may be executed and which folders exist.
constexpr char kFolder = 'd';
constexpr char kFile = 'f';
constexpr char kExecutable = 'x';
// A folder has no bytes; its line carries this in place of a hash.
const QByteArray kNoHash(64, '-');

[[noreturn]] void refuse(const std::string &why) {
  throw BundleSignatureError(why);
}

// The path as the signed text spells it; refuses what a line of that text could not hold.
std::string relativeName(const fs::path &path, const fs::path &root) {
  const std::string name = path.lexically_relative(root).generic_string();
  const QString decoded = QString::fromUtf8(name);
  // fromUtf8 puts U+FFFD in place of bytes it cannot decode, so such a name does not come back as
  // the same bytes. A name that really contains U+FFFD is refused with it.
  if (decoded.toUtf8() != QByteArray::fromStdString(name) || decoded.contains(QChar::ReplacementCharacter)) {
    refuse("a file name is not UTF-8: " + decoded.toStdString());
  }
  // A line feed in a name would end its line early and make the rest read as another entry.
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      refuse("a file name holds a control character: " + decoded.toStdString());
    }
  }
  return name;
}

// The hash is fed from the open file, not from a copy of it in memory; name serves only the error
// message.
QByteArray sha256Hex(const fs::path &path, const std::string &name) {
  QFile file(QFile::decodeName(path.native().c_str()));
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
    refuse("cannot read " + name);
  }
  return hash.result().toHex();
}

// What the signed text says of one entry: its kind and, for a file, the SHA-256 of its bytes.
struct Sealed {
  char kind;
  std::string hash;
};

// Path to entry of every line of a signed text; refuses a text not in the canonical form.
std::map<std::string, Sealed> parseList(const QByteArray &list) {
  std::map<std::string, Sealed> entries;
  std::string previous;
  for (const QByteArray &line : list.split('\n')) {
    // The line feed that closes the last entry leaves an empty piece at the end of the split.
    if (line.isEmpty()) {
      continue;
    }
    const char kind = line.front();
    // The shortest line has 69 bytes: kind 1, blank 1, hash 64, blanks 2 and a path of at least 1.
    // That puts the hash at offset 2, the two blanks at 66 and the path at 68.
    if (line.size() < 69 || line.at(1) != ' ' || line.mid(66, 2) != "  " ||
        (kind != kFolder && kind != kFile && kind != kExecutable)) {
      refuse("the bundle signature lists a malformed line");
    }
    std::string path = line.mid(68).toStdString();
    // Paths must rise strictly, which rules out duplicates too, so emplace below never drops an
    // entry. previous is empty only before the first entry, since a path has at least one byte.
    if (!previous.empty() && path <= previous) {
      refuse("the bundle signature lists its files out of order");
    }
    previous = path;
    entries.emplace(std::move(path), Sealed{kind, line.mid(2, 64).toStdString()});
  }
  return entries;
}

const char *kindName(char kind) {
  return kind == kFolder ? "folder" : "file";
}

// Stops at the first difference. Sealed paths are checked before added ones, so a renamed file is
// reported as missing under its old name.
void compareLists(const QByteArray &signedList, const QByteArray &currentList) {
  const std::map<std::string, Sealed> sealed = parseList(signedList);
  const std::map<std::string, Sealed> current = parseList(currentList);
  for (const auto &[path, entry] : sealed) {
    const auto found = current.find(path);
    if (found == current.end()) {
      refuse(std::string("a sealed ") + kindName(entry.kind) + " is missing: " + path);
    }
    // Here only folder against file counts as a change of kind. An "f" that became "x" with the
    // same hash passes on to the next check, which names the executable bit.
    if ((found->second.kind == kFolder) != (entry.kind == kFolder) || found->second.hash != entry.hash) {
      refuse("a sealed file was modified: " + path);
    }
    if (found->second.kind != entry.kind) {
      refuse(entry.kind == kExecutable ? "a sealed file lost its executable bit: " + path
                                       : "a sealed file became executable: " + path);
    }
  }
  for (const auto &[path, entry] : current) {
    if (!sealed.contains(path)) {
      refuse(std::string("a ") + kindName(entry.kind) + " was added that is not sealed: " + path);
    }
  }
  // parseList skips empty lines, so two texts can agree entry by entry and still differ; the bytes
  // have to match as well.
  if (signedList != currentList) {
    refuse("the bundle does not match its signature");
  }
}

QByteArray readSignatureFile(const fs::path &file) {
  std::error_code error;
  // symlink_status does not follow links, so a link in place of the signature file is refused as
  // not regular.
  const fs::file_status status = fs::symlink_status(file, error);
  if (error || status.type() == fs::file_type::not_found) {
    refuse("code object is not signed at all");
  }
  if (status.type() != fs::file_type::regular) {
    refuse("the bundle signature is not a regular file");
  }
  QFile reader(QFile::decodeName(file.native().c_str()));
  if (!reader.open(QIODevice::ReadOnly)) {
    refuse("cannot read the bundle signature");
  }
  // Asking for one byte past the limit tells a file of exactly kMaxSignatureBytes, which passes,
  // from a longer one, without reading the longer one whole.
  const QByteArray bytes = reader.read(BundleSignature::kMaxSignatureBytes + 1);
  if (bytes.size() > BundleSignature::kMaxSignatureBytes) {
    refuse("the bundle signature is too large");
  }
  return bytes;
}

// The result refers into object and is valid only as long as object lives unchanged.
const std::string &stringField(const nlohmann::json &object, const char *key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    refuse(std::string("the bundle signature has no ") + key);
  }
  return found->get_ref<const std::string &>();
}

} // namespace

QByteArray BundleSignature::fileList(const QString &bundle) {
  const fs::path root(QFile::encodeName(bundle).toStdString());
  const fs::path signatureFile = root / kSignatureFile;
  const fs::path signatureFolder = signatureFile.parent_path();
  struct Entry {
    std::string name;
    char kind;
    fs::path path;
    bool operator<(const Entry &other) const { return name < other.name; }
  };
  std::vector<Entry> entries;
  std::error_code error;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
  if (error) {
    refuse("cannot read the bundle: " + error.message());
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      refuse("cannot read the bundle: " + error.message());
    }
    const fs::path path = it->path();
    const std::string name = relativeName(path, root);
    const fs::file_status status = it->symlink_status();
    // Only these two paths are left out. The walk still goes down into the signature folder, so
    // another file lying there is listed like the rest.
    if (path == signatureFile || path == signatureFolder) {
      continue;
    }
    if (status.type() == fs::file_type::directory) {
      entries.push_back({name, kFolder, path});
      continue;
    }
    if (status.type() != fs::file_type::regular) {
      refuse("the bundle holds a link or special file: " + name);
    }
    const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
    entries.push_back({name, executable ? kExecutable : kFile, path});
  }
  // A failed increment turns the iterator into the end iterator, which ends the loop before its
  // own check can run. Without this test a partly read bundle would pass for a complete one.
  if (error) {
    refuse("cannot read the bundle: " + error.message());
  }
  // The directory walk has no fixed order; sorting by the bytes of the name makes the text
  // repeatable and gives the order parseList demands.
  std::sort(entries.begin(), entries.end());
  QByteArray list;
  for (const Entry &entry : entries) {
    const QByteArray hash = entry.kind == kFolder ? kNoHash : sha256Hex(entry.path, entry.name);
    list += QByteArray(1, entry.kind) + ' ' + hash + "  " + QByteArray::fromStdString(entry.name) + '\n';
  }
  return list;
}

// Does not sign: signature must already cover exactly the bytes of fileList. dump throws on text
// that is not UTF-8, which relativeName keeps out of the lists made here.
QByteArray BundleSignature::document(const QString &keyId, const QByteArray &fileList,
                                     const QByteArray &signature) {
  const nlohmann::json object = {{"schema", kSchema},
                                 {"key_id", keyId.toStdString()},
                                 {"files", fileList.toStdString()},
                                 {"signature", signature.toBase64().toStdString()}};
  return QByteArray::fromStdString(object.dump(2)) + '\n';
}

void BundleSignature::verify(const QString &bundle, const TrustedKeys &trustedKeys) {
  const fs::path root(QFile::encodeName(bundle).toStdString());
  const QByteArray bytes = readSignatureFile(root / kSignatureFile);
  // With exceptions switched off, broken JSON comes back as a discarded value and is refused below
  // like other faults.
  const nlohmann::json object = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    refuse("the bundle signature is not valid JSON");
  }
  const auto schema = object.find("schema");
  if (schema == object.end() || !schema->is_number_integer() || schema->get<int>() != kSchema) {
    refuse("the bundle signature has an unknown schema");
  }
  const QString keyId = QString::fromStdString(stringField(object, "key_id"));
  const QByteArray fileList = QByteArray::fromStdString(stringField(object, "files"));
  const std::optional<QByteArray> signature = decodeStrictBase64(stringField(object, "signature"));
  if (!signature) {
    refuse("the bundle signature is not valid base64");
  }
  const auto trusted = trustedKeys.find(keyId);
  if (trusted == trustedKeys.end()) {
    refuse("the bundle is signed with an unknown key (" + keyId.toStdString() + ")");
  }
  // Tested before decoding, so that a build without a key gets its own message and not that of a
  // wrong signature.
  if (*trusted == QLatin1String(kPlaceholderKey)) {
    refuse("the bundle signing key is not configured in this build");
  }
  const std::optional<QByteArray> publicKey = decodeStrictBase64(trusted->toStdString());
  if (!publicKey || publicKey->size() != 32 || !ed25519Verify(*publicKey, *signature, fileList)) {
    refuse("the bundle signature is not valid");
  }
  compareLists(fileList, BundleSignature::fileList(bundle));
}

// The catch takes every std::exception, so a failure of OpenSSL thrown by ed25519Verify also ends
// as status 1 and does not count as a valid bundle.
InstallerTools::SignatureCheck BundleSignature::asTool(TrustedKeys trustedKeys) {
  return [trustedKeys](QString bundle) -> QCoro::Task<ToolResult> {
    try {
      verify(bundle, trustedKeys);
      co_return ToolResult{};
    } catch (const std::exception &refused) {
      co_return ToolResult{1, {}, QByteArray(refused.what())};
    }
  };
}

BundleSignature::TrustedKeys BundleSignature::builtInKeys() {
  return {{QString::fromUtf8(build::kBundleKeyId), QString::fromUtf8(build::kBundlePublicKey)}};
}

} // namespace norvale

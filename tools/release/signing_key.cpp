/*
 * Creates, loads, stores and uses Ed25519 private keys through OpenSSL. A key comes from
 * generate() or readPem(), and the other methods work on the key held in key_. OpenSSL objects sit
 * in smart pointers with their own deleters, so an exception on the way releases them. OpenSSL
 * failures go through failOpenSsl, while file errors during writing are reported from errno.
 */
#include "signing_key.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace norvale::release {

namespace {

// Takes the earliest queued OpenSSL error for the message and clears the rest, so that they cannot
// turn up in a later, unrelated failure.
[[noreturn]] void failOpenSsl(const std::string &what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  std::string detail;
  if (code != 0) {
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    detail = std::string(": ") + text;
  }
  throw std::runtime_error(what + detail);
}

struct BioFree {
  void operator()(BIO *bio) const { BIO_free(bio); }
};
struct CtxFree {
  void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};

} // namespace

void SigningKey::Free::operator()(EVP_PKEY *key) const {
  EVP_PKEY_free(key);
}

SigningKey SigningKey::generate() {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  EVP_PKEY *key = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1) {
    failOpenSsl("cannot generate an Ed25519 key");
  }
  return SigningKey(key);
}

SigningKey SigningKey::readPem(const std::string &path) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "rb"));
  if (!bio) {
    failOpenSsl("cannot read " + path);
  }
  EVP_PKEY *key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
  if (!key) {
    failOpenSsl(path + " holds no private key");
  }
  // Wrapped before the type check, so the key is freed when that check throws.
  SigningKey signingKey(key);
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
    throw std::runtime_error(path + " is not an Ed25519 private key");
  }
  return signingKey;
}

void SigningKey::writePem(const std::string &path) const {
  // The PEM text is built in OpenSSL's secure memory BIO, not in an ordinary string. No cipher or
  // passphrase is passed, so the text is unencrypted and the file mode is what guards it.
  std::unique_ptr<BIO, BioFree> memory(BIO_new(BIO_s_secmem()));
  if (!memory ||
      PEM_write_bio_PrivateKey(memory.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    failOpenSsl("cannot encode the private key");
  }
  char *pem = nullptr;
  // pem points into the BIO's own buffer, so memory has to live until the write loop is done.
  const long size = BIO_get_mem_data(memory.get(), &pem);

  // O_EXCL makes open fail when the path exists, so an existing key is not overwritten.
  const int fd = ::open(QFile::encodeName(QString::fromStdString(path)).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  }
  // The mode given to open is narrowed by the umask only, never widened; set it exactly anyway.
  bool ok = ::fchmod(fd, 0600) == 0;
  long written = 0;
  while (ok && written < size) {
    // write may take only part of the data: of 119 bytes, 100 may go first and the other 19 in the
    // next round. An interrupted call is repeated, and a result of 0 counts as failure, which
    // keeps the loop from spinning.
    const ssize_t n = ::write(fd, pem + written, static_cast<std::size_t>(size - written));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    ok = n > 0;
    written += ok ? n : 0;
  }
  // fsync and close stand left of &&, so both run even after a failed write and the descriptor is
  // released.
  ok = ::fsync(fd) == 0 && ok;
  const int savedErrno = errno;
  ok = ::close(fd) == 0 && ok;
  // A partial file is removed; left in place, it would make O_EXCL refuse the next attempt.
  if (!ok) {
    ::unlink(QFile::encodeName(QString::fromStdString(path)).constData());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(savedErrno));
  }
}

QByteArray SigningKey::publicKey() const {
  QByteArray raw(32, '\0');
  // size goes in as the room in the buffer and comes back as the bytes written, which must be 32
  // for Ed25519.
  std::size_t size = static_cast<std::size_t>(raw.size());
  if (EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char *>(raw.data()), &size) != 1 ||
      size != 32) {
    failOpenSsl("cannot read the public key");
  }
  return raw;
}

// Ed25519 hashes internally, so no digest is named and the whole message goes through one
// EVP_DigestSign call. The result is the raw 64-byte signature, not text.
QByteArray SigningKey::sign(const QByteArray &message) const {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  QByteArray signature(64, '\0');
  std::size_t size = static_cast<std::size_t>(signature.size());
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                     reinterpret_cast<const unsigned char *>(message.constData()),
                     static_cast<std::size_t>(message.size())) != 1 ||
      size != 64) {
    failOpenSsl("cannot sign");
  }
  return signature;
}

} // namespace norvale::release

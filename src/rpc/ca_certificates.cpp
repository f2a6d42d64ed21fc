#include "rpc/ca_certificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <limits>
#include <memory>

namespace norvale {

namespace {

const char *const kNoCertificate = "The CA certificate of this copy of Norvale holds no certificate.";
const char *const kDamaged = "The CA certificate of this copy of Norvale is damaged.";

struct BioFree {
  void operator()(BIO *bio) const { BIO_free(bio); }
};

} // namespace

int checkCaCertificates(const QByteArray &ca) {
  if (ca.isEmpty()) {
    throw CaCertificateError(kNoCertificate);
  }
  if (ca.size() > std::numeric_limits<int>::max()) {
    throw CaCertificateError(kDamaged);
  }
  const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(ca.constData(), static_cast<int>(ca.size())));
  if (!bio) {
    throw std::bad_alloc();
  }
  ERR_clear_error();
  int count = 0;
  while (X509 *certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_free(certificate);
    ++count;
  }
  // Reading stops at the end of the bytes with "no start line"; anything else is a block that began
  // as a certificate and did not parse.
  const unsigned long last = ERR_peek_last_error();
  const bool cleanEnd = ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE;
  ERR_clear_error();
  if (!cleanEnd) {
    throw CaCertificateError(kDamaged);
  }
  if (count == 0) {
    throw CaCertificateError(kNoCertificate);
  }
  return count;
}

} // namespace norvale

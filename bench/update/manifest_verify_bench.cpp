// verify of the largest manifest the updater accepts (1 MiB) and of hostile documents that are
// refused before any signature is checked: time, and the peak heap each needs.

#include "heap_meter.h"

#include "update/manifest_verifier.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace norvale;

namespace {

// Measures verification at both ends: a correctly signed document filled up to this limit, and
// three unsigned ones that must be refused. Both benchmarks build their input first, reset the
// heap meter, run one untimed verification to find the peak, then time the repeats. The limit
// shapes the signed manifest and the wide envelope; the nesting documents have a size of their
// own.
constexpr qsizetype kLargestManifest = 1024 * 1024;

struct Signed {
  QByteArray document;
  QString publicKey;
  // Bytes of JSON before base64, which makes them a third larger inside document.
  qsizetype payloadSize = 0;
};

// Ed25519 takes no separate digest, hence the null digest argument, and signs the whole message in
// one call into exactly 64 bytes.
QByteArray sign(EVP_PKEY *key, const QByteArray &message) {
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  QByteArray signature(64, '\0');
  std::size_t size = 64;
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                 reinterpret_cast<const unsigned char *>(message.constData()),
                 static_cast<std::size_t>(message.size()));
  EVP_MD_CTX_free(ctx);
  return signature;
}

// Base64 needs no JSON escaping, so the pieces can simply be joined. The key_id has to match the
// id given to the verifier in BM_VerifyLargestManifest.
QByteArray envelope(const QByteArray &payload, const QByteArray &signature) {
  return R"({"schema":1,"key_id":"apps-1","payload":")" + payload.toBase64() + R"(","sig":")" +
         signature.toBase64() + R"("})";
}

// A store serving many apps, ours among them, grown until the signed document is just under 1 MiB.
Signed largestManifest() {
  // The key pair is new on each call, so the signature differs between runs while its length stays
  // the same.
  EVP_PKEY *key = nullptr;
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY_keygen_init(ctx);
  EVP_PKEY_keygen(ctx, &key);
  EVP_PKEY_CTX_free(ctx);

  const auto release = [](int build) {
    return nlohmann::json{
        {"version", "1." + std::to_string(build) + ".0"},
        {"build", build},
        {"zip_url", "https://updates.norvale.test:9443/app-" + std::to_string(build) + ".zip"},
        {"zip_sha256", std::string(64, 'c')},
        {"zip_size", 48123456},
        {"notes", "Faster inbox, fewer clicks, and the usual fixes."}};
  };
  nlohmann::json apps = nlohmann::json::object();
  apps["norvale"] = {{"name", "Norvale"},
                     {"bundle_id", "com.morvel.norvale"},
                     {"latest", release(12)},
                     {"minimum", {{"build", 9}, {"reason", ""}}},
                     {"withdrawn", {{{"build", 8}, {"reason", "Broken sign-in."}}}}};
  nlohmann::json payload{{"schema", 1}, {"seq", 42}, {"apps", apps}};

  // Compact JSON: each added app grows the payload by exactly its own text and a comma.
  const qsizetype payloadLimit = (kLargestManifest - envelope({}, QByteArray(64, '\0')).size()) / 4 * 3;
  // The empty envelope is 140 bytes with its 88-character signature, which leaves 1,048,436
  // characters of base64, or 786,327 payload bytes. The size is kept as a sum because dumping the
  // whole payload again for each app would take quadratic time.
  qsizetype payloadSize = static_cast<qsizetype>(payload.dump().size());
  for (int i = 0;; ++i) {
    const std::string name = "app-" + std::to_string(i);
    const nlohmann::json app{{"bundle_id", "com.morvel.app" + std::to_string(i)},
                             {"latest", release(100 + i)}};
    // The 4 stands for two quotes, a colon and a comma: app-0 adds 5 + 4 bytes plus its own dump.
    // The comma is always due because apps already holds norvale.
    const qsizetype grows = static_cast<qsizetype>(name.size() + app.dump().size()) + 4;
    if (payloadSize + grows > payloadLimit) {
      break;
    }
    payload["apps"][name] = app;
    payloadSize += grows;
  }
  QByteArray bytes = QByteArray::fromStdString(payload.dump());

  Signed result;
  // The signature covers the raw JSON bytes, not their base64 text, so both arguments must use the
  // same dump.
  result.document = envelope(bytes, sign(key, bytes));
  result.payloadSize = bytes.size();
  QByteArray raw(32, '\0');
  std::size_t size = 32;
  EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
  EVP_PKEY_free(key);
  result.publicKey = QString::fromLatin1(raw.toBase64());
  return result;
}

void BM_VerifyLargestManifest(benchmark::State &state) {
  const Signed manifest = largestManifest();
  const ManifestVerifier verifier({{QStringLiteral("apps-1"), manifest.publicKey}});
  const bool readEntry = state.range(0) != 0;

  // The manifest and the verifier are already live here, so they belong to the baseline and the
  // peak shows only what verification adds.
  const std::size_t before = bench::heapMeterReset();
  {
    const Manifest verified = verifier.verifyNow(manifest.document);
    if (readEntry) {
      benchmark::DoNotOptimize(verified.app());
    }
  }
  const double peakExtra = static_cast<double>(bench::heapMeterPeak() - before);

  for (auto _ : state) {
    Manifest verified = verifier.verifyNow(manifest.document);
    if (readEntry) {
      benchmark::DoNotOptimize(verified.app());
    }
    benchmark::DoNotOptimize(verified);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(state.iterations() * manifest.document.size());
  state.counters["document_bytes"] = static_cast<double>(manifest.document.size());
  state.counters["payload_bytes"] = static_cast<double>(manifest.payloadSize);
  state.counters["peak_heap_MiB"] = peakExtra / (1024.0 * 1024.0);
  // Linux gives ru_maxrss in KiB, as the highest value of the whole process so far, so it also
  // includes building the manifest and any earlier benchmark.
  state.counters["process_max_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Unsigned documents an attacker can serve: each is refused, and must be cheap to refuse.
enum class Hostile { OpenNesting, ClosedNesting, WideEnvelope };

QByteArray hostileDocument(Hostile kind) {
  constexpr qsizetype kNestingBytes = 1000000;
  switch (kind) {
  case Hostile::OpenNesting:
    return QByteArray(kNestingBytes, '[');
  case Hostile::ClosedNesting:
    return QByteArray(kNestingBytes / 2, '[') + QByteArray(kNestingBytes / 2, ']');
  case Hostile::WideEnvelope: {
    // Valid JSON under an ignored key, as many empty arrays as fit in 1 MiB.
    QByteArray document = R"({"schema":1,"pad":[)";
    // The 8 bytes held back leave room for the last 3-byte step and the 4-byte ending: from 19
    // bytes, 349,517 steps reach 1,048,570, and the ending makes 1,048,574.
    while (document.size() < kLargestManifest - 8) {
      document += "[],";
    }
    document += "[]]}";
    return document;
  }
  }
  return {};
}

void BM_VerifyHostile(benchmark::State &state, Hostile kind) {
  const QByteArray document = hostileDocument(kind);
  const ManifestVerifier verifier(ManifestVerifier::TrustedKeys{});
  // Catches the refusal so that the timed loop can go on. A document accepted in the untimed first
  // call marks the run as failed before timing starts.
  const auto refuse = [&] {
    try {
      benchmark::DoNotOptimize(verifier.verifyNow(document));
      state.SkipWithError("a hostile document was accepted");
    } catch (const std::exception &) {
      // refused, as it must be
    }
  };

  const std::size_t before = bench::heapMeterReset();
  refuse();
  const double peakExtra = static_cast<double>(bench::heapMeterPeak() - before);
  for (auto _ : state) {
    refuse();
  }
  state.SetBytesProcessed(state.iterations() * document.size());
  state.counters["document_bytes"] = static_cast<double>(document.size());
  state.counters["peak_heap_MiB"] = peakExtra / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK_CAPTURE(BM_VerifyHostile, open_nesting_1000000, Hostile::OpenNesting)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VerifyHostile, closed_nesting_1000000, Hostile::ClosedNesting)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VerifyHostile, wide_envelope_1MiB, Hostile::WideEnvelope)->Unit(benchmark::kMillisecond);
// Argument 0 times verification alone; 1 adds reading the app entry from the result.
BENCHMARK(BM_VerifyLargestManifest)->Arg(0)->Arg(1)->ArgName("read_entry")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

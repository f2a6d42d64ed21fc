/*
 * Builds the JSON payload that describes one release and prints it to standard output. The options
 * are parsed and checked first, then the archive is hashed and measured, then the entry is put
 * together and run through AppEntry::fromJson. Only an entry that passes is wrapped with the
 * sequence number and printed, so a refusal leaves no partial payload behind. ordered_json keeps
 * the keys in the order they are assigned here.
 */
#include "command_line.h"
#include "commands.h"
#include "file_io.h"

#include "update/app_entry.h"
#include "update/app_identity.h"
#include "update/manifest_exception.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace norvale::release {

namespace {

using Json = nlohmann::ordered_json;

// A minimum or a withdrawal with the --reason that follows it.
struct Bar {
  qint64 build = 0;
  std::optional<std::string> reason;
};

struct Bars {
  std::optional<Bar> minimum;
  std::vector<Bar> withdrawn;
};

// Walks the options in the order given, because a reason belongs to the bar before it. "--minimum
// 40 --reason a --withdraw 41 --reason b" gives a minimum of 40 with a, and one withdrawal of 41
// with b.
Bars readBars(const CommandLine &line) {
  Bars bars;
  Bar *last = nullptr;
  for (const auto &[name, value] : line.options()) {
    if (name == "minimum") {
      if (bars.minimum) {
        throw UsageError("--minimum given more than once");
      }
      bars.minimum = Bar{parseInteger(value, name), std::nullopt};
      last = &*bars.minimum;
    } else if (name == "withdraw") {
      bars.withdrawn.push_back(Bar{parseInteger(value, name), std::nullopt});
      // push_back may move the elements, so last is taken afresh after each one and does not point
      // into old storage.
      last = &bars.withdrawn.back();
    } else if (name == "reason") {
      // Refuses a reason with no bar before it as well as a second reason for the same bar.
      if (!last || last->reason) {
        throw UsageError("--reason belongs right after a --minimum or --withdraw");
      }
      last->reason = value;
    } else {
      // Another option ends the pairing: in "--withdraw 41 --seq 7 --reason b" the reason is
      // refused.
      last = nullptr;
    }
  }
  return bars;
}

Json barJson(const Bar &bar) {
  Json json;
  json["build"] = bar.build;
  // A bar without a reason still gets the key, with empty text.
  json["reason"] = bar.reason.value_or("");
  return json;
}

struct Archive {
  qint64 size = 0;
  std::string sha256;
};

// The hash reads from the open file piece by piece, so a large archive is not held in memory
// whole.
Archive measure(const std::string &path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + path + ": " + file.errorString().toStdString());
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) {
    throw std::runtime_error("cannot read " + path);
  }
  const Archive archive{file.size(), hash.result().toHex().toStdString()};
  if (archive.size < 1) {
    throw std::runtime_error(path + " is empty");
  }
  return archive;
}

} // namespace

// Writes the payload for one release of this app, with the archive's size and digest measured
// here so that nobody computes them by hand.
int payloadCommand(const std::vector<std::string> &args) {
  const CommandLine line(args,
                         {"version", "build", "zip", "url", "notes", "minimum", "withdraw", "reason", "seq"});
  if (!line.positionals().empty()) {
    throw UsageError("payload takes no file argument; its options name the archive");
  }
  const std::string version = line.required("version");
  const qint64 build = parseInteger(line.required("build"), "build");
  const std::string zipPath = line.required("zip");
  const std::string url = line.required("url");
  const qint64 seq = parseInteger(line.required("seq"), "seq");
  const std::optional<std::string> notes = line.value("notes");
  const Bars bars = readBars(line);

  const QUrl zipUrl(QString::fromStdString(url), QUrl::StrictMode);
  if (!zipUrl.isValid() || zipUrl.scheme() != QLatin1String("https") || zipUrl.host().isEmpty()) {
    throw UsageError("--url must be an https address; the app installs from nothing else");
  }
  const Archive archive = measure(zipPath);
  // Taken once, so the release and the payload carry the same published_at.
  const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();

  Json latest;
  latest["version"] = version;
  latest["build"] = build;
  latest["zip_url"] = url;
  latest["zip_sha256"] = archive.sha256;
  latest["zip_size"] = archive.size;
  // Without --notes the key is left out; an empty --notes still writes it.
  if (notes) {
    latest["notes"] = *notes;
  }
  latest["published_at"] = now;

  const AppIdentity &app = AppIdentity::current();
  Json entry;
  entry["name"] = app.name.toStdString();
  entry["bundle_id"] = app.bundleId.toStdString();
  entry["latest"] = latest;
  if (bars.minimum) {
    entry["minimum"] = barJson(*bars.minimum);
  }
  if (!bars.withdrawn.empty()) {
    Json withdrawn = Json::array();
    for (const Bar &bar : bars.withdrawn) {
      withdrawn.push_back(barJson(bar));
    }
    entry["withdrawn"] = withdrawn;
  }

  // The app's own reading of the entry: what it would refuse is refused here, before signing.
  try {
    // The result is dropped, since only a refusal matters. Dumping and parsing again turns the
    // ordered JSON into the plain json type.
    AppEntry::fromJson(nlohmann::json::parse(entry.dump()));
  } catch (const ManifestException &refusal) {
    throw std::runtime_error("the app would refuse this entry: " + refusal.message().toStdString());
  }

  Json payload;
  payload["schema"] = 1;
  payload["seq"] = seq;
  payload["published_at"] = now;
  payload["apps"][app.id.toStdString()] = entry;
  writeStdout(QByteArray::fromStdString(payload.dump(2) + "\n"));
  return 0;
}

} // namespace norvale::release

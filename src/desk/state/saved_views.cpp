/*
 * Keeps a user's named filter views in a list and stores them as one versioned JSON file. load()
 * reads the file within size limits and hands it to parse(), which takes every view or fails as a
 * whole. put(), insert(), rename(), move() and remove() change only the list in memory, so the
 * caller has to call save() to keep a change. Views are identified by name without regard to case,
 * through indexOf(), and cleanName() decides which names are acceptable.
 */
#include "desk/state/saved_views.h"

#include "desk/state/desk_state_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <utility>

namespace norvale {

namespace {

// Names the format, so that a later format is never misread as this one.
const QString kFormat = QStringLiteral("norvale-views 1");

// The state filters as the file names them: by word, so that a reordered enum reads the same.
constexpr std::array<std::pair<StateFilter::Value, const char *>, 5> kStateNames{{
    {StateFilter::open, "open"},
    {StateFilter::waiting, "waiting"},
    {StateFilter::resolved, "resolved"},
    {StateFilter::notResolved, "notResolved"},
    {StateFilter::all, "all"},
}};

QString stateName(StateFilter state) {
  for (const auto &[value, name] : kStateNames) {
    if (value == state) {
      return QString::fromLatin1(name);
    }
  }
  // A value missing from the table is written as "open", so the file holds only words that
  // stateNamed() can read back.
  return QStringLiteral("open");
}

// Matches case and all. An unknown word gives none, which makes parse() reject the file instead of
// guessing a filter.
std::optional<StateFilter> stateNamed(const QString &text) {
  for (const auto &[value, name] : kStateNames) {
    if (text == QLatin1String(name)) {
      return StateFilter(value);
    }
  }
  return std::nullopt;
}

// A text of the file, when it is one and not longer than any we write.
std::optional<QString> boundedText(const QJsonValue &value) {
  if (!value.isString() || value.toString().size() > SavedViews::kMaxTextLength) {
    return std::nullopt;
  }
  return value.toString();
}

} // namespace

QString SavedViews::fileFor(const QString &dataFolder, const QString &user, const QString &desk) {
  // The line break marks where the user ends, so "ab" with "c" and "a" with "bc" get different
  // files. The hash also keeps characters unfit for a file name out of the path.
  const QByteArray key = user.toUtf8() + '\n' + desk.toUtf8();
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
  return dataFolder + QStringLiteral("/views/") + name + QStringLiteral(".json");
}

// Control characters and line separators each become one space, so a tab between A and B leaves "A
// B". A name too long after trimming gives an empty string, not a shortened name; callers must
// treat empty as refused.
QString SavedViews::cleanName(const QString &name) {
  QString clean = name;
  for (QChar &c : clean) {
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      c = QLatin1Char(' ');
    }
  }
  clean = clean.trimmed();
  return clean.size() > kMaxNameLength ? QString() : clean;
}

SavedViews::SavedViews(QString file) : file_(std::move(file)) {}

// Ignores case, so "Night" and "night" are the same view; -1 when there is none.
int SavedViews::indexOf(const QString &name) const {
  for (qsizetype i = 0; i < views_.size(); ++i) {
    if (views_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
      return int(i);
    }
  }
  return -1;
}

void SavedViews::load() {
  views_.clear();
  if (file_.isEmpty()) {
    return;
  }
  QFile file(file_);
  if (!file.exists()) {
    return;
  }
  // Checked before reading: an oversized file is never read into memory.
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    qCWarning(deskStateLog) << "the saved views are unreadable; the desk starts without views";
    return;
  }
  // The file may have grown since its size was checked; the one extra byte reveals that without
  // reading further.
  const QByteArray content = file.read(kMaxFileBytes + 1);
  if (content.size() > kMaxFileBytes || !parse(content)) {
    // parse() appends as it goes, so a fault in the third view leaves two behind that must be
    // dropped.
    views_.clear();
    qCWarning(deskStateLog) << "the saved views are damaged; the desk starts without views";
  }
}

// Expects views_ to be empty: it appends to the list and looks for duplicate names there.
bool SavedViews::parse(const QByteArray &content) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(content, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return false;
  }
  const QJsonObject root = document.object();
  const QJsonValue views = root.value(QStringLiteral("views"));
  if (root.value(QStringLiteral("format")).toString() != kFormat || !views.isArray() ||
      views.toArray().size() > kMaxViews) {
    return false;
  }
  for (const QJsonValue &entry : views.toArray()) {
    if (!entry.isObject()) {
      return false;
    }
    const QJsonObject object = entry.toObject();
    const std::optional<QString> name = boundedText(object.value(QStringLiteral("name")));
    const std::optional<StateFilter> state = stateNamed(object.value(QStringLiteral("state")).toString());
    const std::optional<QString> tenant = boundedText(object.value(QStringLiteral("tenant")));
    const std::optional<QString> group = boundedText(object.value(QStringLiteral("group")));
    const std::optional<QString> text = boundedText(object.value(QStringLiteral("text")));
    const QJsonValue sort = object.value(QStringLiteral("sort"));
    const QJsonValue ascending = object.value(QStringLiteral("ascending"));
    // "sort" has to be present: JSON null stands for no sort column, while a missing member is
    // undefined, not null, and fails the file.
    if (!name || !state || !tenant || !group || !text || !ascending.isBool() ||
        !(sort.isNull() || boundedText(sort))) {
      return false;
    }
    SavedView view{*name, *state, *tenant, *group, *text, std::nullopt, ascending.toBool()};
    if (sort.isString()) {
      view.sortColumn = sort.toString();
    }
    // A name we would not have kept, or one twice, is not our file.
    if (cleanName(view.name) != view.name || view.name.isEmpty() || indexOf(view.name) >= 0) {
      return false;
    }
    views_.append(std::move(view));
  }
  return true;
}

bool SavedViews::save() const {
  // Without a file there is nothing to write, which counts as success.
  if (file_.isEmpty()) {
    return true;
  }
  if (!QDir().mkpath(QFileInfo(file_).path())) {
    qCWarning(deskStateLog) << "cannot create the folder of the saved views";
    return false;
  }
  QJsonArray views;
  for (const SavedView &view : views_) {
    views.append(QJsonObject{
        {QStringLiteral("name"), view.name},
        {QStringLiteral("state"), stateName(view.state)},
        {QStringLiteral("tenant"), view.tenant},
        {QStringLiteral("group"), view.groupId},
        {QStringLiteral("text"), view.text},
        {QStringLiteral("sort"),
         view.sortColumn ? QJsonValue(*view.sortColumn) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("ascending"), view.ascending},
    });
  }
  const QByteArray content =
      QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("views"), views}})
          .toJson(QJsonDocument::Indented);
  QSaveFile file(file_);
  // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
  // open or a short write leaves the previous views in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    qCWarning(deskStateLog) << "cannot keep the saved views:" << file.errorString();
    return false;
  }
  return true;
}

SavedViews::Refusal SavedViews::put(SavedView view) {
  // Tested before cleaning, because cleanName() also returns an empty string for a name that is
  // too long, and the two get different refusals.
  if (view.name.trimmed().isEmpty()) {
    return Refusal::emptyName;
  }
  view.name = cleanName(view.name);
  if (view.name.isEmpty()) {
    return Refusal::nameTooLong;
  }
  // Cut to the length boundedText() accepts; a longer text would be saved but make the next load()
  // reject the whole file.
  view.tenant.truncate(kMaxTextLength);
  view.groupId.truncate(kMaxTextLength);
  view.text.truncate(kMaxTextLength);
  // Comes before the limit check, so an existing view can be replaced even when the list is full.
  // It keeps its position and takes the new spelling of the name.
  if (const int existing = indexOf(view.name); existing >= 0) {
    views_[existing] = std::move(view);
    return Refusal::none;
  }
  if (views_.size() >= kMaxViews) {
    return Refusal::tooMany;
  }
  views_.append(std::move(view));
  return Refusal::none;
}

bool SavedViews::insert(int index, SavedView view) {
  // Unlike put(), a name already in the list is refused here, not replaced.
  if (views_.size() >= kMaxViews || cleanName(view.name).isEmpty() || indexOf(view.name) >= 0) {
    return false;
  }
  // An index outside the list is moved to the nearest end: with three views, 9 appends and -1 puts
  // the view first.
  views_.insert(std::clamp<qsizetype>(index, 0, views_.size()), std::move(view));
  return true;
}

SavedViews::Refusal SavedViews::rename(int index, const QString &name) {
  if (index < 0 || index >= views_.size() || name.trimmed().isEmpty()) {
    return Refusal::emptyName;
  }
  const QString clean = cleanName(name);
  if (clean.isEmpty()) {
    return Refusal::nameTooLong;
  }
  // The view's own entry does not count as taken, so changing only the case, "night" to "Night",
  // is allowed.
  if (const int other = indexOf(clean); other >= 0 && other != index) {
    return Refusal::nameTaken;
  }
  views_[index].name = clean;
  return Refusal::none;
}

bool SavedViews::move(int from, int to) {
  if (from < 0 || to < 0 || from >= views_.size() || to >= views_.size()) {
    return false;
  }
  // `to` is where the view ends up, counted after it was taken out: moving 0 to 2 in A, B, C gives
  // B, C, A.
  views_.move(from, to);
  return true;
}

std::optional<SavedView> SavedViews::remove(int index) {
  if (index < 0 || index >= views_.size()) {
    return std::nullopt;
  }
  // The removed view goes to the caller, who can put it back with insert() at the same index.
  return views_.takeAt(index);
}

} // namespace norvale

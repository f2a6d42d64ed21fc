#pragma once

#include <QString>
#include <QtGlobal>

namespace norvale {

// The highest "seq" of any update manifest accepted so far, kept across runs in "seq.json" of the
// update directory, so that a replayed older manifest is refused. Nothing is cached: every read
// goes to the file.
class SeqStore {
public:
  explicit SeqStore(QString directory);

  // The stored number; 0 when there is none or the file cannot be read as {"seq": integer}. Only a
  // regular file is read (a FIFO or a device reads as 0 at once). Never fails, and leaves a damaged
  // file as it is.
  qint64 highest() const;

  // Records seq when it is higher than highest(). The new file is created afresh beside the old one
  // (whatever stood at its name is removed, never written through), flushed to disk and renamed
  // over it, so a reader never sees half a file; a failure leaves no temporary file behind. Fails
  // with std::system_error (std::filesystem::filesystem_error for the directory).
  void accept(qint64 seq);

private:
  QString file() const;
  QString temporaryFile() const;

  QString directory_;
};

} // namespace norvale

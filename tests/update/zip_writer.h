#pragma once

// Writes a zip archive byte by byte, for what the zip tools never make: an entry whose mode says it
// is a FIFO or a device, or more entries than a test would want to lay out on disk first. Entries
// are stored, not compressed, and marked as made on Unix, so that readers take each entry's type
// and mode from the upper half of its external attributes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace norvale::test {

struct ZipEntry {
  QString name; // a folder's ends with '/'
  quint32 mode; // type and permissions, as in st_mode
  QByteArray data = {};
};

inline quint32 zipCrc32(const QByteArray &data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : data) {
    crc ^= quint8(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

inline QByteArray zipArchive(const QList<ZipEntry> &entries) {
  const auto put16 = [](QByteArray &out, quint32 value) {
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
  };
  const auto put32 = [&put16](QByteArray &out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
  };
  constexpr quint32 kVersion = 20;               // 2.0: stored entries and folders
  constexpr quint32 kMadeOnUnix = 3 << 8;        // the host that makes the external attributes a mode
  constexpr quint32 kFirstOf1980 = (1 << 5) | 1; // the earliest date a zip can hold
  QByteArray archive;
  QByteArray directory;
  for (const ZipEntry &entry : entries) {
    const QByteArray name = entry.name.toUtf8();
    const quint32 crc = zipCrc32(entry.data);
    const quint32 offset = quint32(archive.size());
    // The local header, then the bytes.
    put32(archive, 0x04034b50);
    put16(archive, kVersion);
    put16(archive, 0); // flags
    put16(archive, 0); // stored
    put16(archive, 0); // time
    put16(archive, kFirstOf1980);
    put32(archive, crc);
    put32(archive, quint32(entry.data.size()));
    put32(archive, quint32(entry.data.size()));
    put16(archive, quint32(name.size()));
    put16(archive, 0); // no extra field
    archive += name + entry.data;
    // Its record in the central directory, which readers of a whole file go by.
    put32(directory, 0x02014b50);
    put16(directory, kMadeOnUnix | kVersion);
    put16(directory, kVersion);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, kFirstOf1980);
    put32(directory, crc);
    put32(directory, quint32(entry.data.size()));
    put32(directory, quint32(entry.data.size()));
    put16(directory, quint32(name.size()));
    put16(directory, 0); // extra field
    put16(directory, 0); // comment
    put16(directory, 0); // disk
    put16(directory, 0); // internal attributes
    put32(directory, entry.mode << 16);
    put32(directory, offset);
    directory += name;
  }
  const quint32 directoryOffset = quint32(archive.size());
  archive += directory;
  put32(archive, 0x06054b50);
  put16(archive, 0); // this disk
  put16(archive, 0); // the directory's disk
  put16(archive, quint32(entries.size()));
  put16(archive, quint32(entries.size()));
  put32(archive, quint32(directory.size()));
  put32(archive, directoryOffset);
  put16(archive, 0); // no comment
  return archive;
}

} // namespace norvale::test

#pragma once

#include <string>

namespace norvale {

// What a swap needs on disk before it takes its next step. A file system may keep written data in
// memory for half a minute while it already records renames of the folders that hold it, so a
// power cut can leave a renamed folder full of empty files: whatever a rename or a journal line
// vouches for is flushed first. Plain POSIX calls, so that the swap tool uses them without Qt.
//
// Each returns the empty text when it succeeded, else what failed.

// Flushes path (a file, or a folder with every file and folder below it) and the folder that holds
// it. Links are not followed.
std::string flushTree(const std::string &path);

// Flushes one folder's own entries (names added, removed or renamed), not what they hold.
std::string flushFolder(const std::string &path);

// Appends line and a line feed to file (created with mode 600 when missing) in one write, then
// flushes it, and the folder too when the file was created.
std::string appendLineDurably(const std::string &file, const std::string &line);

enum class ExchangeResult {
  exchanged,
  // Nothing changed.
  notExchanged,
  // The two folders changed places, but the folder that holds them could not be flushed.
  exchangedNotFlushed,
  // The file system cannot exchange two names in one step; nothing changed.
  unsupported,
};

// Gives two folders of the same parent each other's place in one step, so that at no instant is
// either name missing, then flushes the parent. Both must be folders, not links.
ExchangeResult exchangeFolders(const std::string &first, const std::string &second, std::string &error);

} // namespace norvale

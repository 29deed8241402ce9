// File-name helpers: natural sort, extensions, and a lazy walk over a folder tree.
#pragma once

#include <QDirIterator>
#include <QString>
#include <QStringList>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

// Produces the files below a folder one at a time, at every depth: the folder's own entries
// first, then each subfolder (in listing order) with everything inside it. Hidden entries are
// included; links to folders are neither entered nor produced; unreadable folders are skipped.
// Usable as a range: `for (const QString& path : FilePathWalk(dir)) ...`.
class FilePathWalk {
 public:
  // `fullPath`: produce "<folder>/<name>" when true, the bare name otherwise.
  // `limit`: stop after that many entries when above 0; 0 or less means no limit.
  explicit FilePathWalk(const QString& root, bool fullPath = true, int limit = -1);

  // Folders below the root with one of these names are neither entered nor produced.
  void skipFoldersNamed(const QStringList& names) { skippedFolders_ = names; }

  // The next file, or no value when the walk is over.
  std::optional<QString> next();

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = QString;
    using difference_type = std::ptrdiff_t;
    using pointer = const QString*;
    using reference = const QString&;

    iterator() = default;
    explicit iterator(FilePathWalk* walk) : walk_(walk) { ++*this; }
    const QString& operator*() const { return current_; }
    iterator& operator++();
    bool operator==(const iterator& other) const { return walk_ == other.walk_; }
    bool operator!=(const iterator& other) const { return walk_ != other.walk_; }

   private:
    FilePathWalk* walk_ = nullptr;  // null once the walk is over
    QString current_;
  };
  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

 private:
  bool fullPath_;
  int limit_;
  QStringList skippedFolders_;
  int produced_ = 0;
  std::vector<QString> pendingFolders_;  // a stack: the next folder to list is at the back
  std::unique_ptr<QDirIterator> listing_;
  QString listingFolder_;
  std::vector<QString> subfolders_;  // subfolders of the folder being listed, in listing order
};

// The folder beside each input into which the file job writes its tagged copy. Folder scans
// skip folders of this name, so that earlier results are not tagged again.
inline QString taggedFolderName() { return QStringLiteral("tagged"); }

// Stateless helpers over file names and folders.
class FileIO {
 public:
  // The same strings in natural order (digit runs by value, text pieces in lower case).
  QStringList natural_sort(const QStringList& items) const;

  // The lazy walk over every file below `folder` (see FilePathWalk).
  FilePathWalk walkFilePaths(const QString& folder, int fullPath = 1, int limit = -1) const;

  // The extension of a path: its last component from the last dot on, provided that dot is
  // neither the first nor the last character of the component; otherwise an empty string.
  // The case is kept: "notes.final.TXT" gives ".TXT", ".txt" and "name." give "".
  static QString extension(const QString& path);
  // True when the extension of `path` is one of `extensions`, compared without case
  // ("Notes.TXT" and "notes.Txt" match ".txt").
  static bool hasExtension(const QString& path, const QStringList& extensions);
  // The last path component without its extension ("a.b.pdf" gives "a.b").
  static QString stem(const QString& path);
};

/*
 * Provides file-name helpers and a resumable depth-first walk over a folder tree. FilePathWalk
 * keeps a stack of folders still to list, one open directory listing, and the subfolders found in
 * it. next() returns a file as soon as it meets one and picks the walk up there on the following
 * call. The iterator wraps next() for range loops, and FileIO's functions forward to the walk or
 * to naturalSorted.
 */
#include "helpers/FileIO.h"

#include <QFileInfo>
#include <algorithm>

#include "helpers/NaturalSort.h"

namespace {

QString lastComponent(const QString& path) {
  // With no separator lastIndexOf gives -1, so mid(0) returns the whole path.
  int slash = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
  slash = std::max(slash, path.lastIndexOf(QLatin1Char('\\')));
#endif
  return path.mid(slash + 1);
}

QString joinPath(const QString& folder, const QString& name) {
  // Avoids a doubled slash under a root such as "/": "/" and "etc" give "/etc".
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

}  // namespace

FilePathWalk::FilePathWalk(const QString& root, bool fullPath, int limit)
    : fullPath_(fullPath), limit_(limit) {
  pendingFolders_.push_back(root);
}

std::optional<QString> FilePathWalk::next() {
  // Only produced files count toward the limit; folders do not.
  if (limit_ > 0 && produced_ >= limit_) return std::nullopt;
  for (;;) {
    if (!listing_) {
      if (pendingFolders_.empty()) return std::nullopt;
      listingFolder_ = pendingFolders_.back();
      pendingFolders_.pop_back();
      // Hidden and system entries are listed too, and NoDotAndDotDot keeps the walk from
      // re-entering "." and "..".
      listing_ = std::make_unique<QDirIterator>(
          listingFolder_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    while (listing_->hasNext()) {
      listing_->next();
      const QFileInfo info = listing_->fileInfo();
      if (info.isDir()) {
        // A link to a folder is neither entered nor produced.
        if (!info.isSymLink() && !skippedFolders_.contains(info.fileName()))
          subfolders_.push_back(joinPath(listingFolder_, info.fileName()));
        continue;
      }
      ++produced_;
      return fullPath_ ? joinPath(listingFolder_, info.fileName()) : info.fileName();
    }
    // Folder done: its subfolders come next, the first one on top of the stack.
    listing_.reset();
    // Subfolders are pushed in reverse so that the first one is at the back and is listed next.
    // Because its own subfolders are later pushed on top, each subfolder's whole tree finishes
    // before its next sibling. For example, a root holding A and B leaves the stack as B, A; A is
    // popped, and A's children go above B.
    pendingFolders_.insert(pendingFolders_.end(), subfolders_.rbegin(), subfolders_.rend());
    subfolders_.clear();
  }
}

FilePathWalk::iterator& FilePathWalk::iterator::operator++() {
  if (!walk_) return *this;
  std::optional<QString> path = walk_->next();
  // Setting walk_ to null at the end makes the iterator equal to end(), which compares the walk
  // pointer alone.
  if (path)
    current_ = std::move(*path);
  else
    walk_ = nullptr;
  return *this;
}

QStringList FileIO::natural_sort(const QStringList& items) const { return naturalSorted(items); }

FilePathWalk FileIO::walkFilePaths(const QString& folder, int fullPath, int limit) const {
  // Only the value 1 asks for full paths; 0, 2 or any other value give bare names.
  return FilePathWalk(folder, fullPath == 1, limit);
}

QString FileIO::extension(const QString& path) {
  const QString name = lastComponent(path);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // dot is -1 when there is no dot and 0 for a leading one, as in ".bashrc". Both cases, and a
  // trailing dot, give no extension.
  if (dot <= 0 || dot == name.size() - 1) return QString();
  return name.mid(dot);
}

bool FileIO::hasExtension(const QString& path, const QStringList& extensions) {
  const QString found = extension(path);
  return !found.isEmpty() && extensions.contains(found, Qt::CaseInsensitive);
}

QString FileIO::stem(const QString& path) {
  const QString name = lastComponent(path);
  // For example, "a.b.pdf" has the extension ".pdf" of 4 characters, and 7 - 4 leaves "a.b".
  return name.left(name.size() - extension(name).size());
}

/*
 * Builds each input's output path inside a tagged folder beside it, and remembers every path
 * claimed in this job in a set keyed the way the file system compares names, so two inputs never
 * get the same output. For each input, claim gets the folder's name limit from nameLimit, measures
 * candidate names with nameLength and shortens them with fit, then checks each candidate against
 * the set. On Windows and macOS the keys are lower-cased, so names that differ only in case count
 * as the same name.
 */
#include "jobs/OutputNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "helpers/FileIO.h"

namespace {

// An output path as the file system compares names.
QString pathKey(const QString& path) {
  // Made absolute and cleaned so that relative spellings, or spellings with "..", of the same file
  // give one key.
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return clean.toLower();
#else
  return clean;
#endif
}

// Used on Windows and whenever pathconf gives no usable answer.
constexpr int kDefaultNameLimit = 255;

}  // namespace

QString OutputNames::folderOf(const QString& inputPath) {
  return QDir(QFileInfo(inputPath).path()).filePath(taggedFolderName());
}

int OutputNames::nameLimit(const QString& folder) {
#ifdef Q_OS_WIN
  Q_UNUSED(folder);
  return kDefaultNameLimit;
#else
  // pathconf needs a path that exists, and the tagged folder may not exist before the first write,
  // so its parent is asked instead.
  const QString existing = QFileInfo(folder).isDir() ? folder : QFileInfo(folder).path();
  const long limit = ::pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
  // A result of -1 (no limit, or an error) or an implausibly large value falls back to 255.
  return limit > 0 && limit < 1 << 16 ? static_cast<int>(limit) : kDefaultNameLimit;
#endif
}

int OutputNames::nameLength(const QString& name) {
#ifdef Q_OS_WIN
  return name.size();
#else
  // Counts bytes in the local file-name encoding: under a UTF-8 locale, a name of 200 accented
  // letters such as "é" measures 400.
  return QFile::encodeName(name).size();
#endif
}

QString OutputNames::fit(const QString& base, const QString& tail, int limit) {
  if (nameLength(base + tail) <= limit) return base;
  // Cut between user-perceived characters, so that no accent is parted from its letter.
  QTextBoundaryFinder bounds(QTextBoundaryFinder::Grapheme, base);
  // Walks grapheme boundaries backwards from the end, so the first prefix that fits is the longest
  // one; when not even one grapheme plus the tail fits, the result is empty.
  bounds.toEnd();
  for (int end = bounds.toPreviousBoundary(); end > 0; end = bounds.toPreviousBoundary())
    if (nameLength(base.left(end) + tail) <= limit) return base.left(end);
  return QString();
}

QString OutputNames::claim(const QString& inputPath) {
  const QDir folder(folderOf(inputPath));
  const int limit = nameLimit(folder.path());
  const QString name = QFileInfo(inputPath).fileName();
  const QString txt = QStringLiteral(".txt");
  auto candidate = [&](const QString& base, const QString& tail) {
    return folder.filePath(fit(base, tail, limit) + tail);
  };
  // For notes.pdf the first candidate is tagged/notes.txt; if an input notes.txt has already
  // claimed that path, the next line tries notes.pdf.txt.
  QString path = candidate(FileIO::stem(inputPath), txt);
  // The whole name as stem only when it fits: cut, it would keep a piece of its suffix.
  if (taken_.contains(pathKey(path)) && nameLength(name + txt) <= limit)
    path = folder.filePath(name + txt);
  // Numbering starts at 2, and " (n).txt" counts against the limit, so the base is cut shorter
  // once n gains digits.
  for (int n = 2; taken_.contains(pathKey(path)); ++n)
    path = candidate(name, QStringLiteral(" (%1).txt").arg(n));
  // Only paths claimed in this job are checked here; files already on disk are not consulted.
  taken_.insert(pathKey(path));
  return path;
}

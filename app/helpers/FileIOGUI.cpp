/*
 * Wraps the three file dialogs of `dialogs` with per-purpose filters and remembered folders. The
 * constructor builds `filters` from `validExtensions` through a fixed extension table, and
 * openFilters may put a combined filter in front of them for the open dialog. openFiles and
 * openDir move `load_directory`, and saveFile moves `save_directory`, so each dialog starts where
 * the last successful one of its kind ended. Every dialog goes through `dialogs`, which tests can
 * replace before calling.
 */
#include "helpers/FileIOGUI.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The dialog filter for one extension, matched exactly and with case, so ".TXT" finds nothing. An
// extension not in the table gives an empty string, and callers then leave it out.
QString filterFor(const QString& extension) {
  static const struct {
    const char* extension;
    const char* filter;
  } table[] = {
      {".txt", "Text Documents (*.txt *.TXT)"},    {".pdf", "PDF Documents (*.pdf *.PDF)"},
      {".docx", "Word Documents (*.docx *.DOCX)"}, {".zip", "ZIP Files (*.zip *.ZIP)"},
      {".html", "HTML Files (*.html *.HTML)"},     {".ini", "Config Files (*.ini *.INI)"},
  };
  for (const auto& row : table)
    if (extension == QLatin1String(row.extension)) return QString::fromLatin1(row.filter);
  return QString();
}

// The folder of `path` when it exists, else an empty string.
QString existingFolderOf(const QString& path) {
  // absolutePath() gives the parent folder of the path. It is kept only when it really is a
  // folder, so a path whose folder does not exist leaves the remembered folder unchanged.
  const QString folder = QFileInfo(path).absolutePath();
  return QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

FileDialogs FileDialogs::system() {
  FileDialogs dialogs;
  dialogs.getOpenFileNames = [](QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
  };
  dialogs.getExistingDirectory = [](QWidget* parent, const QString& caption,
                                    QFileDialog::Options options) {
    // The folder dialog is given no starting folder, so `load_directory` does not steer it.
    return QFileDialog::getExistingDirectory(parent, caption, QString(), options);
  };
  dialogs.getSaveFileName = [](QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
  };
  return dialogs;
}

FileIOGUI::FileIOGUI(const QStringList& extensions)
    : validExtensions(extensions),
      load_directory(QDir::homePath()),
      save_directory(QDir::homePath()) {
  // Both remembered folders start at the home folder. setFileType must run here because `filters`
  // is built only by it.
  setFileType();
}

void FileIOGUI::setFileType() {
  // Cleared first so that a repeated call after `validExtensions` changes does not append
  // duplicates.
  filters.clear();
  for (const QString& extension : validExtensions) {
    const QString filter = filterFor(extension);
    if (!filter.isEmpty()) filters << filter;
  }
  // The catch-all always comes last, so even with no known extension the list holds one filter.
  filters << QStringLiteral("All Files (*.*)");
}

QStringList FileIOGUI::openFilters() const {
  QStringList patterns;
  for (const QString& extension : validExtensions) {
    const QString filter = filterFor(extension);
    if (filter.isEmpty()) continue;
    // Takes the text between the last '(' and the final ')'. For "Text Documents (*.txt *.TXT)"
    // the '(' is at index 15 of 28 characters, so mid(16, 11) gives "*.txt *.TXT".
    const int open = filter.lastIndexOf(QLatin1Char('('));
    patterns << filter.mid(open + 1, filter.size() - open - 2);
  }
  // With a single known extension, a combined filter would only repeat it, so `filters` is used as
  // is. With .txt and .pdf, the first entry reads "Supported Documents (*.txt *.TXT *.pdf *.PDF)".
  if (patterns.size() < 2) return filters;
  return QStringList{
             QStringLiteral("Supported Documents (%1)").arg(patterns.join(QLatin1Char(' ')))} +
         filters;
}

QStringList FileIOGUI::openFiles(QWidget* parent, const QString& caption) {
  // Qt expects all the filters as one string separated by ";;".
  const QStringList chosen = fileIO.natural_sort(dialogs.getOpenFileNames(
      parent, caption, load_directory, openFilters().join(QStringLiteral(";;"))));
  // Only the first chosen path sets `load_directory`. A cancelled dialog returns an empty list and
  // changes nothing.
  if (!chosen.isEmpty()) {
    const QString folder = existingFolderOf(chosen.first());
    if (!folder.isEmpty()) load_directory = folder;
  }
  return chosen;
}

QStringList FileIOGUI::openDir(QWidget* parent, const QString& caption) {
  const QString folder = dialogs.getExistingDirectory(parent, caption, QFileDialog::ShowDirsOnly);
  // A cancelled dialog gives an empty string, and a path that is not a folder is treated the same
  // way; in both cases `load_directory` stays as it was.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
  load_directory = folder;
  QStringList found;
  FilePathWalk walk = fileIO.walkFilePaths(folder);
  // Folders with this name are not entered during the walk, so earlier results under the chosen
  // folder are not loaded again.
  walk.skipFoldersNamed({taggedFolderName()});
  for (const QString& path : walk)
    if (FileIO::hasExtension(path, validExtensions)) found << path;
  return fileIO.natural_sort(found);
}

QString FileIOGUI::saveFile(QWidget* parent, const QString& caption, const QString& fileName) {
  // The dialog opens on the remembered save folder joined with the suggested file name.
  const QString start = QDir(save_directory).filePath(fileName);
  const QString chosen =
      dialogs.getSaveFileName(parent, caption, start, filters.join(QStringLiteral(";;")));
  // As in openFiles, only a non-empty answer whose folder exists moves `save_directory`.
  if (!chosen.isEmpty()) {
    const QString folder = existingFolderOf(chosen);
    if (!folder.isEmpty()) save_directory = folder;
  }
  return chosen;
}

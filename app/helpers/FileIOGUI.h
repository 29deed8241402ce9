// The file dialogs of the main window: Open File(s), Open Dir (with a recursive scan) and Save.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "helpers/FileIO.h"

class QWidget;

// The three QFileDialog calls, replaceable so that tests can answer them without a dialog.
struct FileDialogs {
  std::function<QStringList(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter)>
      getOpenFileNames;
  std::function<QString(QWidget* parent, const QString& caption, QFileDialog::Options options)>
      getExistingDirectory;
  std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                        const QString& filter)>
      getSaveFileName;

  // The real dialogs.
  static FileDialogs system();
};

class FileIOGUI {
 public:
  explicit FileIOGUI(const QStringList& extensions = {QStringLiteral(".txt")});

  // Rebuilds `filters` from `validExtensions`: one filter per known extension, in order,
  // then "All Files (*.*)".
  void setFileType();

  // The filters of the Open File(s) dialog: with more than one known extension, first one
  // that shows every supported document at once, then `filters`.
  QStringList openFilters() const;

  // Open File(s) dialog starting in `load_directory`; the chosen paths in natural order,
  // unfiltered. Remembers the folder of the first path. Empty when cancelled.
  QStringList openFiles(QWidget* parent = nullptr,
                        const QString& caption = QStringLiteral("Open file(s)"));
  // Folder dialog, then every file below the folder whose extension is one of
  // `validExtensions` (compared without case), in natural order; folders named `tagged`
  // (earlier results) are skipped. Empty when cancelled or nothing was found.
  QStringList openDir(QWidget* parent = nullptr,
                      const QString& caption = QStringLiteral("Open File Directory"));
  // Save dialog starting at `save_directory` joined with `fileName`; the chosen path as is
  // (no extension added), or an empty string when cancelled.
  QString saveFile(QWidget* parent = nullptr, const QString& caption = QStringLiteral("Save file"),
                   const QString& fileName = QString());

  QStringList validExtensions;
  QStringList filters;
  QString load_directory;
  QString save_directory;
  FileIO fileIO;
  FileDialogs dialogs = FileDialogs::system();
};

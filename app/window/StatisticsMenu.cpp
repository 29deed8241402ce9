/*
 * Opens a statistics window for a tagged text. In text mode it uses the words the output box
 * holds. In file mode it lets the user pick one of the files noted from the last file job and runs
 * a FileStatisticsJob through the JobRunner; the job's signalAnalysis then opens the window.
 * noteFileJob() must be called as a file job starts, or file mode reports that nothing has been
 * tagged.
 */
#include "window/StatisticsMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

#include "helpers/FileIOGUI.h"
#include "jobs/FileStatisticsJob.h"
#include "widgets/Dialogs.h"
#include "window/JobRunner.h"
#include "window/OutputColours.h"
#include "window/StatisticsWindow.h"

StatisticsMenu::StatisticsMenu(QWidget* window, const OutputColours& output, JobRunner& jobs,
                               FileIOGUI& fileDialogs, QObject* parent)
    : QObject(parent), window_(window), output_(output), jobs_(jobs), fileDialogs_(fileDialogs) {
  // The list shows native separators, but the chosen entry is mapped back, by its index, to the
  // file as it was given.
  chooseFile = [](QWidget* parent, const QStringList& files) {
    QStringList shown;
    for (const QString& file : files) shown << QDir::toNativeSeparators(file);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(parent, QStringLiteral("Text Statistics"),
                              QStringLiteral("The statistics of the tagged file of:"), shown, 0,
                              false, &ok);
    const int index = shown.indexOf(chosen);
    // Empty when the dialog is cancelled or the text matches no entry.
    return ok && index >= 0 ? files[index] : QString();
  };
}

StatisticsWindow* StatisticsMenu::lastWindow() const { return last_; }

void StatisticsMenu::noteFileJob(const MultiTextProcessorParams& params) {
  fileModel_ = params.nlp;
  files_ = params.user_files;
  replaceLineEndings_ = params.replace_line_endings;
}

void StatisticsMenu::show(bool textMode) {
  if (textMode) {
    if (const TaggedTextPtr words = output_.words())
      open(*words, QStringLiteral("Input text"));
    else
      dialogs::information(window_, QStringLiteral("Information"),
                           QStringLiteral("There is no tagged text to count yet. Type or paste a "
                                          "text, press Start, then choose Text Statistics."));
    return;
  }
  // Tagging a file again needs both its path and the model.
  if (files_.isEmpty() || !fileModel_) {
    dialogs::information(window_, QStringLiteral("Information"),
                         QStringLiteral("No files have been tagged yet. Tag files with Start, "
                                        "then choose Text Statistics to pick one of them."));
    return;
  }
  // File statistics run as a job, so they wait until the JobRunner has finished the current one.
  if (jobs_.running()) {
    dialogs::information(window_, QStringLiteral("Information"),
                         QStringLiteral("A job is running. Choose Text Statistics again once it "
                                        "has finished."));
    return;
  }
  // A null chooseFile counts as cancelled.
  const QString path = chooseFile ? chooseFile(window_, files_) : QString();
  if (!path.isEmpty()) showFile(path);
}

void StatisticsMenu::showFile(const QString& path) {
  auto job = std::make_unique<FileStatisticsJob>(fileModel_, path, replaceLineEndings_);
  connect(job.get(), &FileStatisticsJob::signalAnalysis, this,
          [this](const TaggedTextPtr& words, const QString& file) {
            // A null result opens nothing. The window is named after the file's name without its
            // folder.
            if (words) open(*words, QFileInfo(file).fileName());
          });
  // The completion callback ignores its text; only signalAnalysis opens a window.
  jobs_.run(std::move(job), [](const QString&) {});
}

void StatisticsMenu::open(const TaggedText& words, const QString& source) {
  auto* window = new StatisticsWindow(
      textStatistics(words), source, words.modelName(),
      [this](QWidget* parent) {
        return fileDialogs_.saveFile(parent, QStringLiteral("Save Statistics as CSV"),
                                     QStringLiteral("parlune_statistics.csv"));
      },
      window_);
  // The window deletes itself on close, and last_, being a QPointer, then turns null.
  window->setAttribute(Qt::WA_DeleteOnClose);
  // It is a top-level window of its own, though the main window is its parent.
  window->setWindowFlag(Qt::Window);
  last_ = window;
  window->show();
  emit opened(window);
}

// The main window: input modes, options, the Start cycle and the output display.
// Its slots are spread over MainWindow*.cpp by feature.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "helpers/FileIOGUI.h"
#include "helpers/GetBaseNames.h"
#include "jobs/JobParams.h"
#include "models/ModelStore.h"
#include "ui_mainwindow.h"

class JobWorker;
class QThread;
class TagSetViewer;

class MainWindow : public QMainWindow, public Ui_MainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void setCopyright(const QString& copyrightYear) { this->copyrightYear = copyrightYear; }
  void setReleaseDate(const QString& releaseDate) { this->releaseDate = releaseDate; }
  void setInitialDescription(const QString& text) { description = text; }

  // Moves the window so that its frame is centred on the primary screen's available area
  // (its top-left corner kept on the screen).
  void center();
  // What the window frame adds to the window's size.
  QSize frameAllowance() const;
  void connectActions();

  // Language models (MainWindow_models.cpp).
  void set_up_language_combobox();
  // The unpacked model folder of a key, or why there is none (empty when the model is
  // simply not installed).
  // The unpacked model folder of `key`, unpacking its package file first when needed.
  ModelStore::Folder prepare_model_folder(const QString& key);
  std::optional<QString> get_model_path(const QString& key) {
    return prepare_model_folder(key).path;
  }
  // Unpacks `whlFile` into the build folder; returns an empty string or why it failed.
  QString unzip_whl_file(const QString& whlFile, const QString& key);
  // A freshly loaded pipeline for `key`, or null after a warning to the user.
  NlpPipeline load_model(const std::optional<QString>& key);

  // Display options (MainWindow_output.cpp).
  void set_up_output_display();

  // Jobs (MainWindow_start.cpp).
  void process_user_text(const SingleTextProcessorParams& params);
  void process_user_files(const MultiTextProcessorParams& params);

  // The current or last job's thread and worker; null before the first job.
  QThread* jobThread() const { return objThread.get(); }
  JobWorker* jobWorker() const { return obj.get(); }
  bool jobRunning() const;

  FileIOGUI fileIOGUI;
  QString default_language_model_name;
  // Components to disable per unpacked model folder, worked out on the first load.
  QMap<QString, QStringList> disabled_model_components;

  GetBaseNames getBaseNames;
  QString icon_file, help_file, license_file, version_history_file;
  // The package and build folders of the resource folder.
  const ModelStore modelStore{ModelStore::inResourceFolder(getBaseNames.resourceFolder())};
  QString copyrightYear, releaseDate, description;
  // The tag set viewer last opened; the next request replaces it.
  std::unique_ptr<TagSetViewer> tagSetViewer;

 public slots:
  void toggleUserData();
  void clearOutput();
  void userTextClear();
  void editSelectAll();
  void editCopy();
  void start();
  // Asks the running job to stop; it ends at its next check.
  void stopJob();
  void threadAboutToStart();
  void threadFinished();
  void set_progress_value(int value);
  void show_time_taken(const QString& message, double time_taken);
  void show_warning(const QString& message);
  void show_processed_user_text(const QString& processed_text);

  // File list, file dialogs and the file job's reports (MainWindow_files.cpp).
  void update_user_file_count();
  void closeFiles();
  void closeAllFiles();
  void openFiles();
  void openDir();
  void show_processed_user_file(const QString& name);
  void show_scrolled_warning(const QString& message, const QString& scrollmessage);

  // Save Output Display (MainWindow_output.cpp).
  void saveFile();
  // The Help menu (MainWindow_help.cpp).
  void helpHelp();
  void helpTagSet();
  void helpLicense();
  void helpVersionHistory();
  void helpAbout();
  // The model manager, run modally; the language list is rebuilt when it closes.
  void open_model_manager();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Requests a stop of the running job and waits until its thread has ended.
  void stopAndWaitForJob();
  void createModelFolders();
  // Runs `worker` on a new thread, its results going to `showResult`.
  void startJob(std::unique_ptr<JobWorker> worker, void (MainWindow::*showResult)(const QString&));
  // Adds the paths chosen in a file dialog to the list and switches to file mode.
  void addChosenFiles(const QStringList& paths);

  std::unique_ptr<QThread> objThread;
  std::unique_ptr<JobWorker> obj;
  QElapsedTimer jobClock;  // from the start of the job to its time shown: what the user waited
};

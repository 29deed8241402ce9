// The main window: its layout, the input modes and the output display. The language list,
// the jobs, the file list and the Help menu each have a controller that owns the widgets it
// drives; the window creates and connects them.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>

#include "helpers/GetBaseNames.h"
#include "analysis/TaggedText.h"
#include "jobs/JobParams.h"
#include "ui_mainwindow.h"

class FileListController;
class HelpMenu;
class JobRunner;
class JobWorker;
class LanguageCheck;
class ModelChooser;
class OutputColours;
class StatisticsMenu;
class QThread;

class MainWindow : public QMainWindow, public Ui_MainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void setCopyright(const QString& copyrightYear);
  void setReleaseDate(const QString& releaseDate);
  void setInitialDescription(const QString& text);

  // Moves the window so that its frame is centred on the primary screen's available area
  // (its top-left corner kept on the screen).
  void center();
  // What the window frame adds to the window's size.
  QSize frameAllowance() const;
  // Once shown, the window manager's frame is known: when it sticks out of the available
  // area, the window is made smaller by what the frame adds and centred again.
  void fitToScreen();
  // Shows the window in front of others (a later start asked for it).
  void bringToFront();

  ModelChooser& models() const { return *models_; }
  JobRunner& jobs() const { return *jobs_; }
  FileListController& files() const { return *files_; }
  HelpMenu& help() const { return *help_; }
  OutputColours& colours() const { return *colours_; }
  StatisticsMenu& statistics() const { return *statistics_; }
  LanguageCheck& language() const { return *language_; }

  // The language list and loading its models (ModelChooser).
  void set_up_language_combobox();
  std::optional<QString> get_model_path(const QString& key);
  QString unzip_whl_file(const QString& whlFile, const QString& key);
  NlpPipeline load_model(const std::optional<QString>& key);

  void set_up_output_display();
  void process_user_text(const SingleTextProcessorParams& params);
  void process_user_files(const MultiTextProcessorParams& params);

  // The current or last job's thread and worker; null before the first job.
  QThread* jobThread() const;
  JobWorker* jobWorker() const;

  QString icon_file;

 public slots:
  // The names the commands go by; each is a call into a controller.
  void threadAboutToStart();
  void threadFinished();
  void set_progress_value(int value);
  void stopJob();
  void update_user_file_count();
  void closeFiles();
  void closeAllFiles();
  void openFiles();
  void openDir();
  void helpHelp();
  void helpTagSet();
  void helpLicense();
  void helpVersionHistory();
  void helpAbout();

  void toggleUserData();
  void clearOutput();
  void userTextClear();
  void editSelectAll();
  void editCopy();
  void start();
  void show_time_taken(const QString& message, double time_taken);
  void show_warning(const QString& message);
  void show_processed_user_text(const QString& processed_text);
  void show_processed_user_file(const QString& name);
  void show_scrolled_warning(const QString& message, const QString& scrollmessage);
  void saveFile();
  // View > Text Statistics: of the text-mode result, or of a file of the last file job.
  void showTextStatistics();
  // The model manager, run modally; the language list is rebuilt when it closes, keeping the
  // chosen model when it is still installed.
  void open_model_manager();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectActions();
  void createModelFolders();
  // The file list gained files from a dialog: file mode.
  void filesAdded();

  GetBaseNames getBaseNames;
  ModelChooser* models_;
  JobRunner* jobs_;
  FileListController* files_;
  HelpMenu* help_;
  OutputColours* colours_;
  StatisticsMenu* statistics_;
  TaggedTextPtr pendingWords_;  // the words of a text job's result, until the result comes
  std::unique_ptr<LanguageCheck> language_;
  bool fittedOnShow_ = false;
};

#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QKeySequence>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "documents/get_content.h"
#include "helpers/WindowSize.h"
#include "models/LanguageModelManager.h"
#include "window/LanguageCheck.h"
#include "widgets/Dialogs.h"
#include "window/FileListController.h"
#include "window/HelpMenu.h"
#include "window/JobRunner.h"
#include "window/ModelChooser.h"
#include "window/OutputColours.h"
#include "window/StatisticsMenu.h"

namespace {

const QSize kOpeningSize(1344, 756);

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setupUi(this);
  icon_file = getBaseNames.get_resource_path(QStringLiteral("icons/orvale_crimson.png"));
  setWindowIcon(QIcon(icon_file));

  models_ = new ModelChooser(comboBoxLanguage,
                             ModelStore::inResourceFolder(getBaseNames.resourceFolder(),
                                                          getBaseNames.systemModelFolder()),
                             this);
  jobs_ = new JobRunner({pushButtonStart, pushButtonStop, progressBar, statusbar}, this);
  files_ = new FileListController(listWidgetDragDropUserFiles, labelUserFilesCount,
                                  documentExtensions(), this);
  help_ = new HelpMenu(getBaseNames, *models_, this);
  colours_ = new OutputColours(
      {plainTextEditOutput, checkBoxPosColours, actionPosColours, labelPosLegend}, this);
  statistics_ = new StatisticsMenu(this, *colours_, *jobs_, files_->fileDialogs(), this);
  language_ = std::make_unique<LanguageCheck>(
      getBaseNames.get_resource_path(text_language::identifierFileName()), this);
  createModelFolders();
  models_->store().removeStalePartials();
  // System models removed since the last start leave no unpacked copies behind.
  models_->store().forgetWithdrawnSystemModels();
  models_->setFollowingFolders(true);

  set_up_language_combobox();
  set_up_output_display();
  connectActions();
  toggleUserData();
  resize(fittedWindowSize(kOpeningSize, QGuiApplication::primaryScreen()->availableGeometry(),
                          frameAllowance()));
  center();
}

MainWindow::~MainWindow() { jobs_->stopAndWait(); }

void MainWindow::setCopyright(const QString& copyrightYear) { help_->setCopyright(copyrightYear); }

void MainWindow::setReleaseDate(const QString& releaseDate) { help_->setReleaseDate(releaseDate); }

void MainWindow::setInitialDescription(const QString& text) { help_->setDescription(text); }

void MainWindow::createModelFolders() {
  QStringList problems;
  if (!getBaseNames.problem().isEmpty()) problems << getBaseNames.problem();
  problems << models_->store().createFolders();
  if (problems.isEmpty()) return;
  dialogs::warning(this, QStringLiteral("Warning"),
                   QStringLiteral("Parlune could not prepare its resource folder %1, so language "
                                  "models cannot be installed or used until this is fixed (free "
                                  "some space, or make the folder writable, then start Parlune "
                                  "again).\n\n%2")
                       .arg(QDir::toNativeSeparators(getBaseNames.resourceFolder()),
                            problems.join(QStringLiteral("\n"))));
}

void MainWindow::bringToFront() {
  if (isMinimized())
    showNormal();
  else
    show();
  raise();
  activateWindow();
  // A dialog that blocks the window (the model manager, a message) stays on top of it.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

void MainWindow::center() {
  move(centredTopLeft(frameGeometry().size(),
                      QGuiApplication::primaryScreen()->availableGeometry()));
}

QSize MainWindow::frameAllowance() const {
  // Before the window is first shown its frame is not known yet: the style's estimate then.
  const QSize known = frameGeometry().size() - size();
  if (!known.isEmpty()) return known;
  const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
  return QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + border);
}

void MainWindow::fitToScreen() {
  const QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect target =
      refittedGeometry(geometry(), frameGeometry(), screen->availableGeometry(), kOpeningSize);
  if (target != geometry()) setGeometry(target);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fittedOnShow_) return;
  fittedOnShow_ = true;
  // The frame is known once the window manager has framed the window: at once on some
  // systems, a moment later on others.
  QTimer::singleShot(0, this, &MainWindow::fitToScreen);
  QTimer::singleShot(500, this, &MainWindow::fitToScreen);
}

void MainWindow::connectActions() {
  actionOpen_Files->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  actionClose_Files->setShortcut(QKeySequence::Close);
  actionSaveOutput->setShortcut(QKeySequence::Save);
  actionQuit->setShortcut(QKeySequence::Quit);
  actionSelect_All->setShortcut(QKeySequence::SelectAll);
  actionCopy->setShortcut(QKeySequence::Copy);
  actionHelp->setShortcut(QKeySequence::HelpContents);

  connect(actionLanguage_Model_Manager, &QAction::triggered, this, &MainWindow::open_model_manager);
  connect(actionOpen_Files, &QAction::triggered, files_, &FileListController::openFiles);
  connect(actionOpen_Dir, &QAction::triggered, files_, &FileListController::openDir);
  connect(actionClose_Files, &QAction::triggered, files_, &FileListController::closeSelected);
  connect(actionClose_All_Files, &QAction::triggered, files_, &FileListController::closeAll);
  connect(actionQuit, &QAction::triggered, qApp, &QCoreApplication::quit);
  connect(actionSelect_All, &QAction::triggered, this, &MainWindow::editSelectAll);
  connect(actionCopy, &QAction::triggered, this, &MainWindow::editCopy);
  connect(actionSaveOutput, &QAction::triggered, this, &MainWindow::saveFile);
  connect(actionTextStatistics, &QAction::triggered, this, &MainWindow::showTextStatistics);
  connect(actionHelp, &QAction::triggered, help_, &HelpMenu::showHelp);
  connect(actionTagSet, &QAction::triggered, help_, &HelpMenu::showTagSet);
  connect(actionHelpLicense, &QAction::triggered, help_, &HelpMenu::showLicense);
  connect(actionHelpVersionHistory, &QAction::triggered, help_, &HelpMenu::showVersionHistory);
  connect(actionAbout, &QAction::triggered, help_, &HelpMenu::showAbout);

  connect(radioButtonUserText, &QRadioButton::clicked, this, &MainWindow::toggleUserData);
  connect(radioButtonUserFiles, &QRadioButton::clicked, this, &MainWindow::toggleUserData);
  connect(pushButtonUserTextClear, &QPushButton::clicked, this, &MainWindow::userTextClear);
  connect(pushButtonUserFilesLoad, &QPushButton::clicked, files_, &FileListController::openFiles);
  connect(pushButtonOpenDir, &QPushButton::clicked, files_, &FileListController::openDir);
  connect(pushButtonUserFilesClose, &QPushButton::clicked, files_, &FileListController::closeAll);
  connect(pushButtonOutputClear, &QPushButton::clicked, this, &MainWindow::clearOutput);
  connect(pushButtonStart, &QPushButton::clicked, this, &MainWindow::start);

  connect(files_, &FileListController::filesAdded, this, &MainWindow::filesAdded);
  connect(files_, &FileListController::filesClosed, this, &MainWindow::clearOutput);
  connect(jobs_, &JobRunner::warning, this, &MainWindow::show_warning);
  connect(jobs_, &JobRunner::scrolledWarning, this, &MainWindow::show_scrolled_warning);
}

void MainWindow::toggleUserData() {
  clearOutput();
  const bool textMode = radioButtonUserText->isChecked();
  plainTextEditUserText->setEnabled(textMode);
  pushButtonUserTextClear->setEnabled(textMode);
  for (QWidget* widget :
       {static_cast<QWidget*>(listWidgetDragDropUserFiles),
        static_cast<QWidget*>(pushButtonUserFilesLoad), static_cast<QWidget*>(pushButtonOpenDir),
        static_cast<QWidget*>(pushButtonUserFilesClose),
        static_cast<QWidget*>(labelUserFilesCount)})
    widget->setEnabled(!textMode);
}

void MainWindow::filesAdded() {
  radioButtonUserFiles->setChecked(true);
  toggleUserData();
  clearOutput();
}

void MainWindow::clearOutput() {
  progressBar->setValue(0);
  colours_->forgetWords();
  plainTextEditOutput->clear();
  if (radioButtonUserText->isChecked()) {
    labelOutputTitle->setText(QStringLiteral("Results"));
    labelOutputCount->setText(QString());
  } else {
    labelOutputTitle->setText(QStringLiteral("Processed Files:"));
    labelOutputCount->setText(QStringLiteral("0"));
  }
}

void MainWindow::userTextClear() {
  plainTextEditUserText->clear();
  clearOutput();
}

void MainWindow::editSelectAll() { plainTextEditOutput->selectAll(); }

void MainWindow::editCopy() { plainTextEditOutput->copy(); }

void MainWindow::open_model_manager() {
  LanguageModelManager manager(models_->store(), this);
  manager.setWindowIcon(QIcon(icon_file));
  // The manager's own changes are read once it closes.
  models_->setFollowingFolders(false);
  manager.exec();
  models_->setFollowingFolders(true);
  // Whatever changed on disk, the list is read again from the folders; the model chosen
  // before stays chosen while it is installed.
  models_->refillKeepingChoice();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  jobs_->stopAndWait();
  event->accept();
}

void MainWindow::set_up_language_combobox() { models_->refill(); }

std::optional<QString> MainWindow::get_model_path(const QString& key) {
  return models_->prepareFolder(key).path;
}

QString MainWindow::unzip_whl_file(const QString& whlFile, const QString& key) {
  return models_->unpack(whlFile, key);
}

NlpPipeline MainWindow::load_model(const std::optional<QString>& key) { return models_->load(key); }

QThread* MainWindow::jobThread() const { return jobs_->thread(); }

JobWorker* MainWindow::jobWorker() const { return jobs_->worker(); }

void MainWindow::threadAboutToStart() { jobs_->aboutToStart(); }

void MainWindow::threadFinished() { jobs_->finished(); }

void MainWindow::set_progress_value(int value) { jobs_->setProgress(value); }

void MainWindow::show_time_taken(const QString& message, double time_taken) {
  jobs_->showTime(message, time_taken);
}

void MainWindow::stopJob() { jobs_->stop(); }

void MainWindow::update_user_file_count() { files_->updateCount(); }

void MainWindow::closeFiles() { files_->closeSelected(); }

void MainWindow::closeAllFiles() { files_->closeAll(); }

void MainWindow::openFiles() { files_->openFiles(); }

void MainWindow::openDir() { files_->openDir(); }

void MainWindow::helpHelp() { help_->showHelp(); }

void MainWindow::helpTagSet() { help_->showTagSet(); }

void MainWindow::helpLicense() { help_->showLicense(); }

void MainWindow::helpVersionHistory() { help_->showVersionHistory(); }

void MainWindow::helpAbout() { help_->showAbout(); }

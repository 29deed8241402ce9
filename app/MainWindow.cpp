#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include "documents/get_content.h"
#include "helpers/WindowSize.h"
#include "jobs/JobWorker.h"
#include "models/TagSetViewer.h"
#include "widgets/Dialogs.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), fileIOGUI(documentExtensions()) {
  setupUi(this);
  default_language_model_name = QStringLiteral("en_core_web_sm");

  icon_file = getBaseNames.get_resource_path(QStringLiteral("icons/orvale_crimson.png"));
  setWindowIcon(QIcon(icon_file));
  help_file = getBaseNames.get_resource_path(QStringLiteral("help.pdf"));
  license_file = getBaseNames.get_resource_path(QStringLiteral("license.pdf"));
  version_history_file = getBaseNames.get_resource_path(QStringLiteral("version_history.pdf"));
  createModelFolders();

  set_up_language_combobox();
  set_up_output_display();
  connectActions();
  toggleUserData();
  resize(fittedWindowSize(QSize(1344, 756), QGuiApplication::primaryScreen()->availableGeometry(),
                          frameAllowance()));
  center();
}

MainWindow::~MainWindow() { stopAndWaitForJob(); }

void MainWindow::createModelFolders() {
  for (const QString& folder : modelStore.createFolders())
    dialogs::warning(this, QStringLiteral("Warning"),
                     QStringLiteral("The model folder %1 could not be created. Check that the "
                                    "resource folder exists and is writable.")
                         .arg(QDir::toNativeSeparators(folder)));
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

void MainWindow::connectActions() {
  actionOpen_Files->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  actionClose_Files->setShortcut(QKeySequence::Close);
  actionSaveOutput->setShortcut(QKeySequence::Save);
  actionQuit->setShortcut(QKeySequence::Quit);
  actionSelect_All->setShortcut(QKeySequence::SelectAll);
  actionCopy->setShortcut(QKeySequence::Copy);
  actionHelp->setShortcut(QKeySequence::HelpContents);

  connect(actionLanguage_Model_Manager, &QAction::triggered, this, &MainWindow::open_model_manager);
  connect(actionOpen_Files, &QAction::triggered, this, &MainWindow::openFiles);
  connect(actionOpen_Dir, &QAction::triggered, this, &MainWindow::openDir);
  connect(actionClose_Files, &QAction::triggered, this, &MainWindow::closeFiles);
  connect(actionClose_All_Files, &QAction::triggered, this, &MainWindow::closeAllFiles);
  connect(actionQuit, &QAction::triggered, qApp, &QCoreApplication::quit);
  connect(actionSelect_All, &QAction::triggered, this, &MainWindow::editSelectAll);
  connect(actionCopy, &QAction::triggered, this, &MainWindow::editCopy);
  connect(actionSaveOutput, &QAction::triggered, this, &MainWindow::saveFile);
  connect(actionHelp, &QAction::triggered, this, &MainWindow::helpHelp);
  connect(actionTagSet, &QAction::triggered, this, &MainWindow::helpTagSet);
  connect(actionHelpLicense, &QAction::triggered, this, &MainWindow::helpLicense);
  connect(actionHelpVersionHistory, &QAction::triggered, this, &MainWindow::helpVersionHistory);
  connect(actionAbout, &QAction::triggered, this, &MainWindow::helpAbout);

  connect(radioButtonUserText, &QRadioButton::clicked, this, &MainWindow::toggleUserData);
  connect(radioButtonUserFiles, &QRadioButton::clicked, this, &MainWindow::toggleUserData);
  connect(pushButtonUserTextClear, &QPushButton::clicked, this, &MainWindow::userTextClear);
  connect(pushButtonUserFilesLoad, &QPushButton::clicked, this, &MainWindow::openFiles);
  connect(pushButtonOpenDir, &QPushButton::clicked, this, &MainWindow::openDir);
  connect(pushButtonUserFilesClose, &QPushButton::clicked, this, &MainWindow::closeAllFiles);
  connect(pushButtonOutputClear, &QPushButton::clicked, this, &MainWindow::clearOutput);
  connect(pushButtonStart, &QPushButton::clicked, this, &MainWindow::start);
  connect(pushButtonStop, &QPushButton::clicked, this, &MainWindow::stopJob);

  listWidgetDragDropUserFiles->setValidExtensions(documentExtensions());
  connect(listWidgetDragDropUserFiles, &ListWidgetDragDrop::signalFileListChanged, this,
          &MainWindow::update_user_file_count);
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

void MainWindow::clearOutput() {
  progressBar->setValue(0);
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

void MainWindow::closeEvent(QCloseEvent* event) {
  stopAndWaitForJob();
  event->accept();
}

bool MainWindow::jobRunning() const { return objThread && objThread->isRunning(); }

void MainWindow::stopJob() {
  if (jobRunning() && obj) obj->requestStop();
}

void MainWindow::stopAndWaitForJob() {
  if (!jobRunning()) return;
  obj->requestStop();
  objThread->quit();
  objThread->wait();
}

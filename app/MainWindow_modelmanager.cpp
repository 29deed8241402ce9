// The model manager, opened from the File menu.
#include <QIcon>

#include "MainWindow.h"
#include "models/LanguageModelManager.h"

void MainWindow::open_model_manager() {
  LanguageModelManager manager(modelStore, this);
  manager.setWindowIcon(QIcon(icon_file));
  manager.exec();
  // Whatever changed on disk, the list is read again from the folders.
  set_up_language_combobox();
}

/*
 * Serves the Help menu's actions. The three document paths are resolved once, in the constructor,
 * from the resource folder, and each document action passes its path to the system viewer. The
 * About box combines the application's identity with the strings given through the setters. The
 * tag set action loads the selected model and shows its labels in a modal viewer.
 */
#include "window/HelpMenu.h"

#include <QApplication>
#include <QLabel>
#include <QTextEdit>

#include "helpers/DocumentOpener.h"
#include "helpers/GetBaseNames.h"
#include "models/TagSetLabels.h"
#include "models/TagSetViewer.h"
#include "widgets/AboutBox.h"
#include "widgets/Dialogs.h"
#include "window/ModelChooser.h"

// The QObject parent is the dialog parent, so the menu is destroyed with it; models_ is a
// reference and must outlive the menu.
HelpMenu::HelpMenu(const GetBaseNames& names, ModelChooser& models, QWidget* dialogParent)
    : QObject(dialogParent),
      models_(models),
      dialogParent_(dialogParent),
      helpFile_(names.get_resource_path(QStringLiteral("help.pdf"))),
      licenseFile_(names.get_resource_path(QStringLiteral("license.pdf"))),
      versionHistoryFile_(names.get_resource_path(QStringLiteral("version_history.pdf"))) {}

// Defined here, where TagSetViewer is a complete type, because unique_ptr's deleter needs the
// complete type.
HelpMenu::~HelpMenu() = default;

void HelpMenu::showHelp() { document_opener::open(helpFile_); }

void HelpMenu::showLicense() { document_opener::open(licenseFile_); }

void HelpMenu::showVersionHistory() { document_opener::open(versionHistoryFile_); }

void HelpMenu::showAbout() {
  const about_box::Identity identity{QApplication::applicationName(),
                                     QApplication::applicationVersion(),
                                     releaseDate_,
                                     copyrightYear_,
                                     QApplication::organizationName(),
                                     description_};
  dialogs::about(dialogParent_, about_box::title(identity), about_box::text(identity));
}

void HelpMenu::showTagSet() {
  // The entry's text is read before loading and becomes the viewer's header.
  const QString entry = models_.selectedText();
  const NlpPipeline nlp = models_.loadSelected();
  // A null pipeline means load() has already warned the user, so nothing more is shown.
  if (!nlp) return;
  const QString content = tagSetText(tagSetLabels(PipelineComponentLabels(*nlp)),
                                     engineExplainer(QString::fromStdString(nlp->info().lang)));

  // The assignment destroys any previous viewer, so at most one viewer from this menu is alive.
  tagSetViewer_ = std::make_unique<TagSetViewer>();
  tagSetViewer_->labelHeader->setText(entry);
  // Plain text: a label is never read as markup.
  tagSetViewer_->textEditTagset->setPlainText(content);
  tagSetViewer_->setModal(true);
  tagSetViewer_->show();
}

// The Help menu: the shipped documents in the system's viewer, the tag set of the selected
// model and the About box.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class GetBaseNames;
class ModelChooser;
class QWidget;
class TagSetViewer;

class HelpMenu : public QObject {
  Q_OBJECT
 public:
  // The documents come from the resource folder of `names`; the tag set is that of the model
  // `models` has selected; dialogs open over `dialogParent`.
  HelpMenu(const GetBaseNames& names, ModelChooser& models, QWidget* dialogParent);
  ~HelpMenu() override;

  QString helpFile() const { return helpFile_; }
  QString licenseFile() const { return licenseFile_; }
  QString versionHistoryFile() const { return versionHistoryFile_; }

  // What the About box says besides the application's identity.
  void setCopyright(const QString& year) { copyrightYear_ = year; }
  void setReleaseDate(const QString& date) { releaseDate_ = date; }
  void setDescription(const QString& text) { description_ = text; }
  QString copyrightYear() const { return copyrightYear_; }
  QString releaseDate() const { return releaseDate_; }
  QString description() const { return description_; }

  // The tag set viewer last opened; the next request replaces it.
  TagSetViewer* tagSetViewer() const { return tagSetViewer_.get(); }

 public slots:
  void showHelp();
  void showLicense();
  void showVersionHistory();
  void showAbout();
  // Loads the selected model and lists its labels; nothing after the loader's warning.
  void showTagSet();

 private:
  ModelChooser& models_;
  QWidget* dialogParent_;
  QString helpFile_, licenseFile_, versionHistoryFile_;
  QString copyrightYear_, releaseDate_, description_;
  std::unique_ptr<TagSetViewer> tagSetViewer_;
};

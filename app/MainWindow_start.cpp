// The Start cycle: load the model, pack the job settings, run the job on a new thread.
#include "MainWindow.h"
#include "jobs/MultiTextProcessor.h"
#include "jobs/SingleTextProcessor.h"
#include "window/FileListController.h"
#include "window/JobRunner.h"
#include "window/LanguageCheck.h"
#include "window/ModelChooser.h"
#include "window/StatisticsMenu.h"

void MainWindow::start() {
  if (jobs_->running()) return;
  if (radioButtonUserText->isChecked()) {
    // A text that looks like another language than the selected model's: asked first.
    switch (language_->beforeTextJob(plainTextEditUserText->toPlainText(), *models_)) {
      case LanguageCheck::Outcome::Go:
        break;
      case LanguageCheck::Outcome::Cancel:
        return;
      case LanguageCheck::Outcome::OpenManager:
        open_model_manager();
        return;
    }
  }
  progressBar->setValue(0);
  clearOutput();

  NlpPipeline nlp = models_->loadSelected();
  if (!nlp) return;

  const QStringList displayOrder = comboBoxDisplayOrder->currentData().toStringList();
  const QString displayFormat = radioButtonHorizontal->isChecked() ? QStringLiteral("horizontal")
                                                                   : QStringLiteral("vertical");
  const bool replaceLineEndings = radioButtonNoLineEndings->isChecked();
  if (radioButtonUserText->isChecked()) {
    process_user_text({std::move(nlp), displayOrder, displayFormat, replaceLineEndings,
                       plainTextEditUserText->toPlainText()});
  } else {
    process_user_files({std::move(nlp), displayOrder, displayFormat, replaceLineEndings,
                        files_->files(), language_->identifier(),
                        text_language::modelLanguage(models_->selectedKey().value_or(QString()))});
  }
}

void MainWindow::process_user_text(const SingleTextProcessorParams& params) {
  auto worker = std::make_unique<SingleTextProcessor>(params);
  pendingWords_.reset();
  connect(worker.get(), &SingleTextProcessor::signalAnalysis, this,
          [this](const TaggedTextPtr& words) { pendingWords_ = words; });
  jobs_->run(std::move(worker), [this](const QString& text) { show_processed_user_text(text); });
}

void MainWindow::process_user_files(const MultiTextProcessorParams& params) {
  statistics_->noteFileJob(params);
  jobs_->run(std::make_unique<MultiTextProcessor>(params),
             [this](const QString& name) { show_processed_user_file(name); });
}

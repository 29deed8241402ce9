// Runs one tagging job at a time, each on a new thread: Start and Stop, the wait cursor,
// the progress bar and the elapsed time in the status bar. What the job reports beyond
// that goes out through the signals.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class JobWorker;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QThread;

class JobRunner : public QObject {
  Q_OBJECT
 public:
  struct Widgets {
    QPushButton* start;
    QPushButton* stop;
    QProgressBar* progress;
    QStatusBar* status;
  };
  explicit JobRunner(const Widgets& widgets, QObject* parent = nullptr);
  // A running job is asked to stop and waited for.
  ~JobRunner() override;

  // Runs `worker` on a new thread, its results going to `showResult`; the previous thread
  // and worker, finished by then, are released.
  void run(std::unique_ptr<JobWorker> worker, std::function<void(const QString&)> showResult);
  bool running() const;
  // The current or last job's thread and worker; null before the first job.
  QThread* thread() const { return thread_.get(); }
  JobWorker* worker() const { return worker_.get(); }
  // Asks the running job to stop, then waits until its thread has ended.
  void stopAndWait();

 public slots:
  // Asks the running job to stop; it ends at its next check.
  void stop();
  void aboutToStart();
  void finished();
  void setProgress(int value);
  void showTime(const QString& message, double seconds);

 signals:
  void warning(const QString& message);
  void scrolledWarning(const QString& message, const QString& report);

 private:
  Widgets widgets_;
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<JobWorker> worker_;
  QElapsedTimer clock_;  // from the start of the job to its time shown: what the user waited
};

// Base of the tagging workers: the six job signals and a stop request.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>

class JobWorker : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Asks the running job to stop at its next check; safe to call from any thread.
  void requestStop() { stopRequested_.store(true); }
  bool stopRequested() const { return stopRequested_.load(); }

  // The label of signalTime when a stop request ended the job early, and when a failure did
  // ("Time taken" otherwise).
  static QString stoppedLabel() { return QStringLiteral("Stopped"); }
  static QString failedLabel() { return QStringLiteral("Stopped on an error"); }

 public slots:
  virtual void start() = 0;

 signals:
  void signalProgress(int percent);
  void signalTime(const QString& label, double seconds);
  void signalWarning(const QString& message);
  void signalWarningScroll(const QString& message, const QString& report);
  void signalResult(const QString& text);
  void signalFinished();

 protected:
  enum class Ending { Done, Stopped, Failed };
  // Emits signalTime with the seconds since `timer` started, labelled by how the job ended.
  void emitTime(const QElapsedTimer& timer, Ending ending) {
    const QString label = ending == Ending::Stopped  ? stoppedLabel()
                          : ending == Ending::Failed ? failedLabel()
                                                     : QStringLiteral("Time taken");
    emit signalTime(label, timer.nsecsElapsed() / 1e9);
  }
  void emitTime(const QElapsedTimer& timer, bool stopped) {
    emitTime(timer, stopped ? Ending::Stopped : Ending::Done);
  }

 private:
  std::atomic_bool stopRequested_{false};
};

// One running window per user and resource folder: a later start finds the running one
// through a local socket, asks it to come to the front, and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The socket for the running user and the resource folder `resourceFolder`: a path in the
  // user's private runtime folder (Unix), else a name with the user's id.
  static QString serverName(const QString& resourceFolder);

  explicit SingleInstance(const QString& name, QObject* parent = nullptr);

  // True when this process is the one that runs; false when a running instance was reached
  // and asked to come to the front. A socket left by a crashed run is removed and taken
  // over. Starts in turn, never two at once.
  bool claim();
  // Why this process, though running, cannot be reached by later starts (empty when it can).
  QString problem() const { return problem_; }

 signals:
  // A later start asked for the window.
  void activationRequested();

 private:
  bool askRunningInstance() const;
  void listen();

  QString name_;
  QLocalServer* server_ = nullptr;
  QString problem_;
};

// Records every message box the application asks for and answers it at once.
#pragma once

#include <QList>

#include "widgets/Dialogs.h"

class DialogRecorder {
 public:
  DialogRecorder();
  ~DialogRecorder();
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  const QList<dialogs::Request>& requests() const { return requests_; }
  // Requests of one kind, in order.
  QList<dialogs::Request> ofKind(dialogs::Kind kind) const;
  void clear() { requests_.clear(); }
  // Titles and texts of all requests, for failure messages.
  QString summary() const;

 private:
  QList<dialogs::Request> requests_;
  dialogs::Handler previous_;
};

// Lets the caller of a document reader follow a long read and cut it short.
#pragma once

#include <functional>

#include "documents/DocumentError.h"

struct ReadControl {
  std::function<bool()> stopRequested;   // asked between pages and pieces; may be empty
  std::function<void(double)> progress;  // the share read so far, 0 to 1; may be empty

  // Throws DocumentError when a stop was requested.
  void checkStop() const {
    if (stopRequested && stopRequested())
      throw DocumentError(QStringLiteral("reading was stopped"));
  }
  void report(double share) const {
    if (progress) progress(share);
  }
};

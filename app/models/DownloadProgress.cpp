#include "models/DownloadProgress.h"

DownloadProgress::DownloadProgress(qint64 announcedSize)
    : step_(announcedSize / 10), threshold_(step_) {
  // The first threshold keeps the value computed before the step is raised to 1.
  if (step_ < 1) step_ = 1;
}

bool DownloadProgress::addChunk() {
  counter_ += kChunkSize;
  if (counter_ <= threshold_) return false;
  threshold_ += step_;
  progress_ += 10;
  return true;
}

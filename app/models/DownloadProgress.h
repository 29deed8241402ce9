// The progress rule of a model download: ten steps of 10, each passed when the count of
// bytes read (1025 per chunk, whatever the chunk's real length) exceeds the next tenth of
// the announced size.
#pragma once

#include <QtGlobal>

class DownloadProgress {
 public:
  static constexpr int kChunkSize = 1025;

  // `announcedSize`: the Content-Length, or 0 when there is none.
  explicit DownloadProgress(qint64 announcedSize);

  // Counts one chunk; true when it passed a threshold, `progress()` then being 10 higher.
  bool addChunk();
  int progress() const { return progress_; }

 private:
  qint64 step_;
  qint64 threshold_;
  qint64 counter_ = 0;
  int progress_ = 0;
};

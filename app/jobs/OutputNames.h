// Names of the file job's outputs: tagged/<stem>.txt beside each input, unique within a job
// and never longer than the file system allows.
#pragma once

#include <QSet>
#include <QString>

class OutputNames {
 public:
  // The output folder of an input: <folder of input>/tagged.
  static QString folderOf(const QString& inputPath);

  // The output path of `inputPath`, kept from then on for this job. The first of these whose
  // name is not yet taken: tagged/<stem>.txt, tagged/<name>.txt, tagged/<name> (2).txt,
  // (3) and so on (notes.txt and notes.pdf give notes.txt and notes.pdf.txt). Where the
  // stem or the numbered name is too long for the file system, the part before ".txt" or
  // " (n).txt" is cut at a character boundary until it fits; <name>.txt is tried only when it
  // fits as it is.
  QString claim(const QString& inputPath);

  // The longest file name the folder (or, when it does not exist yet, its parent) takes, in
  // the units the file system counts (bytes of the file-name encoding; UTF-16 on Windows).
  static int nameLimit(const QString& folder);
  // The length of `name` in those units.
  static int nameLength(const QString& name);
  // `base` cut at a character boundary so that base + tail is at most `limit` long; `base`
  // itself when it fits.
  static QString fit(const QString& base, const QString& tail, int limit);

 private:
  QSet<QString> taken_;  // output paths, compared as the file system compares names
};

// The SHA-256 checksum list of a model release ("SHA256SUMS" beside the model folders, in the
// form sha256sum writes: "<64 hex digits>  <key>/<key>-py3-none-any.whl" per line), and its
// fetching over HTTPS. A release without the list is downloaded unchecked; with it, a package
// it does not name or whose bytes differ is refused.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "models/ModelKey.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace release_checksums {

inline constexpr const char* kFileName = "SHA256SUMS";
// A list of a few hundred packages is a few tens of KB; anything much bigger is no such list.
inline constexpr qint64 kMaxListBytes = 1024 * 1024;

// Relative path -> lower-case hex digest. Lines that are not "<64 hex> <space or *><path>"
// (comments, blank lines) are skipped.
QMap<QString, QByteArray> parse(const QByteArray& text);

// The path of the package of `key` in the list: "<key>/<key>-py3-none-any.whl".
QString listedPath(const ModelKey& key);

// The list's address: the release base address followed by "SHA256SUMS".
QUrl address();

}  // namespace release_checksums

// Fetches the checksum list of the release once per start().
class ChecksumListFetcher : public QObject {
  Q_OBJECT
 public:
  explicit ChecksumListFetcher(QNetworkAccessManager* network, QObject* parent = nullptr);
  ~ChecksumListFetcher() override;

  void start(const QUrl& url);
  // Stops a running fetch without a `finished` signal.
  void cancel() { cleanUp(); }
  void setNoDataTimeout(int milliseconds) { noDataTimeoutMs_ = milliseconds; }

 signals:
  // `present` is false when the server has no list (404 or 410); `error` is empty unless the
  // list could not be read.
  void finished(bool present, const QMap<QString, QByteArray>& sums, const QString& error);

 private:
  void onFinished();
  void fail(const QString& error);
  void cleanUp();

  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> reply_;
  QTimer noData_;
  int noDataTimeoutMs_ = 30000;
  QString sslProblem_;
};

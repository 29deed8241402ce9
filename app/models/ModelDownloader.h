// Downloads one model package over HTTPS into the package folder. The body goes to a
// temporary file beside the target, which becomes "<key>-py3-none-any.whl" only when the
// transfer is complete, matches its Content-Length and holds a usable model; every failure
// leaves no package file behind.
#pragma once

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "models/DownloadProgress.h"
#include "models/ModelStore.h"

class QFile;
class QNetworkAccessManager;
class QSslConfiguration;
class QSslError;

class ModelDownloader : public QObject {
  Q_OBJECT
 public:
  // How long the server may send nothing before the download is given up.
  static constexpr int kDefaultNoDataTimeoutMs = 30000;

  explicit ModelDownloader(QNetworkAccessManager* network, QObject* parent = nullptr);
  // A running download is abandoned and its temporary file removed.
  ~ModelDownloader() override;

  // Starts downloading `url` into the package folder of `store` as the package of `key`;
  // `finished` follows. One download at a time. With `expectedSha256` (hex), a file whose
  // SHA-256 differs is refused.
  void start(const ModelKey& key, const QUrl& url, const ModelStore& store,
             const QByteArray& expectedSha256 = QByteArray());
  bool isRunning() const { return reply_ != nullptr; }
  // Stops the download without a `finished` signal; its temporary file is removed.
  void cancel();

  void setNoDataTimeout(int milliseconds) { noDataTimeoutMs_ = milliseconds; }

  // Creates the file the body is written to; tests replace it with failing devices.
  using FileFactory = std::function<std::unique_ptr<QFile>(const QString& path)>;
  static void setFileFactory(FileFactory factory);

 signals:
  // The progress value after a threshold has been passed (10, 20, ...).
  void progressChanged(int value);
  // The end of the download: `error` is empty on success, else a sentence for the user.
  void finished(const QString& key, const QString& error);

 private:
  void onReadyRead();
  void onFinished();
  void onRedirected(const QUrl& url);
  void onNoData();
  // Writes one chunk and counts it; false after a failure.
  bool writeChunk(const QByteArray& chunk);
  // Why the finished reply is no complete package body, or an empty text.
  QString transferProblem() const;
  // Checks the complete temporary file and moves it into place.
  QString install();
  // "Could not write to the package folder …: <reason>", by default the file's own reason.
  QString writeError(const QString& reason = QString()) const;
  void fail(const QString& error);
  void succeed();
  // Stops listening to the reply and drops it, with the temporary file.
  void cleanUp();

  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> reply_;
  std::unique_ptr<QFile> file_;
  std::optional<DownloadProgress> progress_;
  QTimer noData_;
  int noDataTimeoutMs_ = kDefaultNoDataTimeoutMs;
  std::optional<ModelKey> key_;
  std::optional<ModelStore> store_;
  QString sslProblem_;  // the certificate errors of the last handshake
  qint64 received_ = 0;
  QByteArray expectedSha256_;
  QCryptographicHash sha256_{QCryptographicHash::Sha256};
  quint64 run_ = 0;  // counts starts and cancellations
};

// The TLS settings of model downloads: the system's trusted certificates plus those of the
// PEM file named by PARLUNE_EXTRA_CA_FILE; peers are always verified. An error text when
// that file holds no certificate.
QString model_download_ssl_configuration(QSslConfiguration& config);

// The certificate errors of a handshake as one line, for the failure message.
QString model_download_ssl_errors_text(const QList<QSslError>& errors);

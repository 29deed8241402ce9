/*
 * Streams one HTTPS response into a truncated temporary file whose path comes from the store,
 * hashing and counting each chunk as it is written. On finish it checks the HTTP status, the
 * Content-Length, the SHA-256 and the package contents before handing the file to the store's
 * placePackage. Every ending goes through fail or succeed, which both call cleanUp and then emit
 * finished once. cancel cleans up without a signal. run_ lets a failure queued by an earlier start
 * be dropped, and a single-shot timer, restarted on each sign of life, ends a silent transfer.
 */
#include "models/ModelDownloader.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include "helpers/FileWrite.h"
#include "models/ModelPackageCheck.h"

namespace {

// A function-local static shared by every downloader; it is empty until setFileFactory sets it,
// and while it is empty createFile makes a plain QFile.
ModelDownloader::FileFactory& fileFactory() {
  static ModelDownloader::FileFactory factory;
  return factory;
}

std::unique_ptr<QFile> createFile(const QString& path) {
  if (fileFactory()) return fileFactory()(path);
  return std::make_unique<QFile>(path);
}

}  // namespace

QString model_download_ssl_configuration(QSslConfiguration& config) {
  config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QString extra = qEnvironmentVariable("PARLUNE_EXTRA_CA_FILE");
  if (extra.isEmpty()) return QString();
  const QList<QSslCertificate> certificates =
      QSslCertificate::fromPath(extra, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
  if (certificates.isEmpty())
    return QStringLiteral(
               "PARLUNE_EXTRA_CA_FILE names %1, which holds no readable PEM "
               "certificate.")
        .arg(QDir::toNativeSeparators(extra));
  // Setting the list explicitly ends loading the system's certificates on demand, so they
  // are listed too.
  config.setCaCertificates(QSslConfiguration::systemCaCertificates() + certificates);
  return QString();
}

QString model_download_ssl_errors_text(const QList<QSslError>& errors) {
  QStringList texts;
  for (const QSslError& error : errors) texts << error.errorString();
  return texts.join(QStringLiteral("; "));
}

void ModelDownloader::setFileFactory(FileFactory factory) { fileFactory() = std::move(factory); }

ModelDownloader::ModelDownloader(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), network_(network) {
  noData_.setSingleShot(true);
  connect(&noData_, &QTimer::timeout, this, &ModelDownloader::onNoData);
}

ModelDownloader::~ModelDownloader() { cleanUp(); }

// cleanUp runs first, so a reply and partial file from a previous call are dropped before this
// download begins.
void ModelDownloader::start(const ModelKey& key, const QUrl& url, const ModelStore& store,
                            const QByteArray& expectedSha256) {
  cleanUp();
  ++run_;
  key_ = key;
  store_ = store;
  received_ = 0;
  expectedSha256_ = expectedSha256.toLower();
  sha256_.reset();
  progress_.reset();
  sslProblem_.clear();
  // A failure found before any transfer is reported from the event loop, like the others.
  const auto failSoon = [this](const QString& error) {
    QMetaObject::invokeMethod(
        this,
        [this, error, run = run_] {
          if (run == run_) fail(error);
        },
        Qt::QueuedConnection);
  };
  if (url.scheme() != QLatin1String("https") || !url.isValid())
    return failSoon(
        QStringLiteral("The download address %1 is no HTTPS address.").arg(url.toDisplayString()));
  QSslConfiguration ssl;
  const QString sslError = model_download_ssl_configuration(ssl);
  if (!sslError.isEmpty()) return failSoon(sslError);

  // The file is written at the store's partial path; it reaches the package's own name only
  // through placePackage in install.
  file_ = createFile(store.partialPackagePath(key));
  // Unbuffered: a failed write reports the system's reason at once.
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return failSoon(writeError());

  QNetworkRequest request(url);
  // With user-verified redirects, each hop waits for onRedirected to allow it, so only HTTPS
  // targets are followed, and at most 10 of them.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(10);
  // The package is stored byte for byte as sent; no transfer compression.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setSslConfiguration(ssl);
  reply_ = network_->get(request);
  connect(reply_, &QNetworkReply::readyRead, this, &ModelDownloader::onReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &ModelDownloader::onFinished);
  connect(reply_, &QNetworkReply::redirected, this, &ModelDownloader::onRedirected);
  // Calling start() without an argument reuses the interval set by the last start(int), so new
  // headers, also after a redirect, give the server another full timeout.
  connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { noData_.start(); });
  connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
    sslProblem_ = model_download_ssl_errors_text(errors);
  });
  noData_.start(noDataTimeoutMs_);
}

// Bumping run_ makes any failSoon step still queued do nothing, so a cancelled download never
// emits finished.
void ModelDownloader::cancel() {
  ++run_;
  cleanUp();
}

void ModelDownloader::onRedirected(const QUrl& url) {
  noData_.start();
  if (url.scheme() != QLatin1String("https"))
    return fail(QStringLiteral("The server redirected the download to %1, which is no HTTPS "
                               "address.")
                    .arg(url.toDisplayString()));
  // Emitting the reply's own redirectAllowed signal is how a user-verified redirect is let
  // through.
  emit reply_->redirectAllowed();
}

// Only whole chunks of kChunkSize are written here, and the rest waits for the next readyRead or
// for onFinished. progress_ is created once, from the Content-Length or from 0 when that header is
// missing. The loop stops after a failed write because fail has already dropped the reply.
void ModelDownloader::onReadyRead() {
  noData_.start();
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status < 200 || status >= 300) {
    reply_->readAll();  // an error page or a redirect's body, not the package
    return;
  }
  if (!progress_) {
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    progress_.emplace(length.isValid() ? length.toLongLong() : 0);
  }
  while (reply_ && reply_->bytesAvailable() >= DownloadProgress::kChunkSize)
    if (!writeChunk(reply_->read(DownloadProgress::kChunkSize))) return;
}

// The chunk is written first and only then counted and hashed, so received_ and the hash cover
// exactly the bytes on disk. progressChanged fires only when addChunk reports a threshold passed.
bool ModelDownloader::writeChunk(const QByteArray& chunk) {
  if (chunk.isEmpty()) return true;
  if (const QString reason = file_write::writeAll(*file_, chunk); !reason.isEmpty()) {
    fail(writeError(reason));
    return false;
  }
  received_ += chunk.size();
  sha256_.addData(chunk);
  if (progress_->addChunk()) emit progressChanged(progress_->progress());
  return true;
}

// This drains the remaining bytes, including a final chunk shorter than kChunkSize. progress_ is
// created with length 0 when no readyRead came.
void ModelDownloader::onFinished() {
  noData_.stop();
  const QString problem = transferProblem();
  if (!problem.isEmpty()) return fail(problem);
  if (!progress_) progress_.emplace(0);
  while (reply_ && reply_->bytesAvailable() > 0)
    if (!writeChunk(reply_->read(DownloadProgress::kChunkSize))) return;
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  // Example: a Content-Length of 1000 with 900 bytes written gives "The transfer broke off after
  // 900 of 1000 bytes." Without the header, no comparison is made.
  if (length.isValid() && length.toLongLong() != received_)
    return fail(QStringLiteral("The transfer broke off after %1 of %2 bytes.")
                    .arg(received_)
                    .arg(length.toLongLong()));
  const QString error = install();
  if (!error.isEmpty()) return fail(error);
  succeed();
}

// Status 0 means no HTTP status was received. Any non-2xx status is reported ahead of the network
// error code.
QString ModelDownloader::transferProblem() const {
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 0 && (status < 200 || status >= 300))
    return QStringLiteral("The server answered %1 %2.")
        .arg(status)
        .arg(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
        .trimmed();
  switch (reply_->error()) {
    case QNetworkReply::NoError:
      return QString();
    case QNetworkReply::RemoteHostClosedError: {
      // The count shown is the bytes written plus those still unread in the reply.
      if (status == 0) return QStringLiteral("The server closed the connection without answering.");
      const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
      return QStringLiteral(
                 "The transfer broke off after %1%2 bytes: the server closed the "
                 "connection.")
          .arg(received_ + reply_->bytesAvailable())
          .arg(length.isValid() ? QStringLiteral(" of %1").arg(length.toLongLong()) : QString());
    }
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral(
                 "The server's certificate is not trusted (%1). If your organisation "
                 "uses its own certificate authority, name its certificate in "
                 "PARLUNE_EXTRA_CA_FILE.")
          .arg(sslProblem_.isEmpty() ? reply_->errorString() : sslProblem_);
    default:
      return reply_->errorString() + QLatin1Char('.');
  }
}

// The hash was built chunk by chunk while writing, so only the flush and close happen here. Both
// hex texts are lower case: start lowers the expected one, and toHex yields lower case. An empty
// expected sum skips the comparison.
QString ModelDownloader::install() {
  const bool flushed = file_->flush();
  file_->close();
  if (!flushed || file_->error() != QFileDevice::NoError) return writeError();
  const QByteArray received = sha256_.result().toHex();
  if (!expectedSha256_.isEmpty() && received != expectedSha256_)
    return QStringLiteral(
               "The downloaded file does not match the release's checksum list (SHA-256 %1 "
               "expected, %2 received); it was not installed.")
        .arg(QString::fromLatin1(expectedSha256_), QString::fromLatin1(received));
  QString problem = check_model_package(file_->fileName(), key_->text());
  // The temporary file name is replaced by the package file name, so the message names the file
  // the user expects.
  if (!problem.isEmpty())
    return QStringLiteral("The downloaded file is no valid model package. %1")
        .arg(problem.replace(file_->fileName(), key_->packageFileName()));
  // Only this path moves the file into place; an error from placePackage becomes the failure.
  return store_->placePackage(file_->fileName(), *key_);
}

QString ModelDownloader::writeError(const QString& reason) const {
  return QStringLiteral("Could not write to the package folder %1: %2.")
      .arg(QDir::toNativeSeparators(store_->packageFolder()),
           reason.isEmpty() ? file_write::reasonOf(*file_) : reason);
}

void ModelDownloader::onNoData() {
  fail(QStringLiteral("The server sent no data for %1 seconds.")
           .arg(QString::number(noDataTimeoutMs_ / 1000.0)));
}

// The key is empty only when no start has set key_.
void ModelDownloader::fail(const QString& error) {
  cleanUp();
  emit finished(key_ ? key_->text() : QString(), error);
}

// Releasing file_ first keeps cleanUp from removing the placed package, since cleanUp removes any
// file it still holds.
void ModelDownloader::succeed() {
  file_.reset();  // now the package file itself; it stays
  cleanUp();
  emit finished(key_->text(), QString());
}

// reply_ is cleared and disconnected before abort, so signals raised by the abort cannot re-enter
// these slots. deleteLater is used because this may run inside one of the reply's own signals.
void ModelDownloader::cleanUp() {
  noData_.stop();
  if (QNetworkReply* reply = reply_) {
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  if (file_) {
    file_->close();
    file_->remove();
    file_.reset();
  }
}

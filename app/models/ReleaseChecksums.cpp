/*
 * Parses and fetches the release's checksum list. release_checksums::parse turns its text into a
 * map from listed path to lowercase SHA-256 hex, and listedPath gives the path under which a key's
 * package appears. ChecksumListFetcher downloads the list over HTTPS only, checking each redirect,
 * enforcing a size limit, and failing when no data arrives for too long. The finished signal
 * reports the outcome, and cleanUp then releases the reply.
 */
#include "models/ReleaseChecksums.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslError>

#include "models/ModelDownloader.h"
#include "models/ModelRelease.h"

namespace release_checksums {

QMap<QString, QByteArray> parse(const QByteArray& text) {
  // Lines in the sha256sum form: 64 hex digits, a space, then a space or "*" and the name.
  static const QRegularExpression line(QStringLiteral("^([0-9A-Fa-f]{64}) [ *](.+)$"));
  QMap<QString, QByteArray> sums;
  for (QByteArray raw : text.split('\n')) {
    // Lists with Windows line ends are accepted.
    if (raw.endsWith('\r')) raw.chop(1);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
    // A repeated name keeps its last hash; lines of any other form are ignored.
    if (match.hasMatch()) sums.insert(match.captured(2), match.captured(1).toLower().toLatin1());
  }
  return sums;
}

QString listedPath(const ModelKey& key) {
  // Matches the layout download_address uses below the base address.
  return key.text() + QLatin1Char('/') + key.packageFileName();
}

QUrl address() { return QUrl(model_release::base_address() + QLatin1String(kFileName)); }

}  // namespace release_checksums

ChecksumListFetcher::ChecksumListFetcher(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), network_(network) {
  noData_.setSingleShot(true);
  connect(&noData_, &QTimer::timeout, this, [this] {
    // Dividing by 1000.0 makes 30000 ms read as 30 seconds and 1500 as 1.5.
    fail(QStringLiteral("The server sent no data for %1 seconds.")
             .arg(QString::number(noDataTimeoutMs_ / 1000.0)));
  });
}

ChecksumListFetcher::~ChecksumListFetcher() { cleanUp(); }

void ChecksumListFetcher::start(const QUrl& url) {
  // Drops any request still running, without emitting finished for it.
  cleanUp();
  sslProblem_.clear();
  QSslConfiguration ssl;
  const QString sslError = model_download_ssl_configuration(ssl);
  if (url.scheme() != QLatin1String("https") || !sslError.isEmpty()) {
    const QString error =
        sslError.isEmpty()
            ? QStringLiteral("%1 is no HTTPS address.").arg(url.toDisplayString())
            : sslError;
    // Queued so that finished is emitted only after start returns, as with a real request.
    QMetaObject::invokeMethod(
        this, [this, error] { fail(error); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(url);
  // Each redirect waits for redirectAllowed, so its target is checked before it is followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(10);
  request.setSslConfiguration(ssl);
  reply_ = network_->get(request);
  connect(reply_, &QNetworkReply::finished, this, &ChecksumListFetcher::onFinished);
  connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
    // Restarted without an interval, so it keeps the one set at the end of start.
    noData_.start();
    if (target.scheme() != QLatin1String("https"))
      return fail(QStringLiteral("The server redirected it to %1, which is no HTTPS address.")
                      .arg(target.toDisplayString()));
    emit reply_->redirectAllowed();
  });
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    noData_.start();
    // Stops early once the buffered data passes the limit, without waiting for the whole body.
    if (reply_->bytesAvailable() > release_checksums::kMaxListBytes)
      fail(QStringLiteral("It is larger than %1 bytes.").arg(release_checksums::kMaxListBytes));
  });
  connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
    // The errors are only recorded, not ignored, so the handshake fails and onFinished reports
    // this text.
    sslProblem_ = model_download_ssl_errors_text(errors);
  });
  noData_.start(noDataTimeoutMs_);
}

void ChecksumListFetcher::onFinished() {
  noData_.stop();
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 404 || status == 410) {
    cleanUp();
    // false tells the caller that no list is published; a failure instead passes true together
    // with an error.
    emit finished(false, {}, QString());
    return;
  }
  // Status 0 means no HTTP answer arrived; the network error checks below handle that case.
  if (status != 0 && (status < 200 || status >= 300))
    return fail(QStringLiteral("The server answered %1 %2.")
                    .arg(status)
                    .arg(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                    .trimmed());
  if (reply_->error() == QNetworkReply::SslHandshakeFailedError)
    return fail(QStringLiteral("The server's certificate is not trusted (%1).")
                    .arg(sslProblem_.isEmpty() ? reply_->errorString() : sslProblem_));
  if (reply_->error() != QNetworkReply::NoError) return fail(reply_->errorString() + '.');
  // Reads one byte beyond the limit, so an oversized body can be told apart from one exactly at
  // the limit.
  const QByteArray body = reply_->read(release_checksums::kMaxListBytes + 1);
  if (body.size() > release_checksums::kMaxListBytes)
    return fail(QStringLiteral("It is larger than %1 bytes.").arg(release_checksums::kMaxListBytes));
  cleanUp();
  emit finished(true, release_checksums::parse(body), QString());
}

void ChecksumListFetcher::fail(const QString& error) {
  cleanUp();
  emit finished(true, {}, error);
}

void ChecksumListFetcher::cleanUp() {
  noData_.stop();
  // reply_ is cleared first so a nested cleanUp finds nothing. Disconnecting before abort keeps
  // the reply's own finished signal from reaching onFinished. deleteLater defers deletion because
  // this may run inside one of the reply's signals.
  if (QNetworkReply* reply = reply_) {
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

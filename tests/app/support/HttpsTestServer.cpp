/*
 * Serves canned HTTPS replies on the loopback address so download code can be tested over real
 * TLS. makeTestCertificate runs openssl for the self-signed certificate and key the server
 * presents, and setReply fills a path-to-reply map before requests arrive. Each accepted
 * connection gets its own QSslSocket, which buffers bytes until the header block ends. answer()
 * then records the request path, looks it up and writes the reply shaped by the TestReply flags.
 */
#include "HttpsTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>

TestCertificate makeTestCertificate(const QString& folder, const QString& name) {
  TestCertificate result;
  const QString certificate = QDir(folder).filePath(name + ".pem");
  const QString key = QDir(folder).filePath(name + ".key");
  QProcess openssl;
  openssl.start("openssl",
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                 "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
  // The result stays empty, so isValid() is false, when openssl cannot be started, fails or runs
  // over a minute.
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return result;
  QFile keyFile(key);
  if (!keyFile.open(QIODevice::ReadOnly)) return result;
  result.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(
      certificate, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
  // certificateFile is set even when no certificate could be parsed from it, so isValid() is the
  // check that tells.
  if (!certificates.isEmpty()) result.certificate = certificates.first();
  result.certificateFile = certificate;
  return result;
}

TestReply reply(int status, const QByteArray& body) {
  TestReply result;
  result.status = status;
  result.body = body;
  return result;
}

HttpsTestServer::HttpsTestServer(const TestCertificate& certificate, QObject* parent)
    : QTcpServer(parent), certificate_(certificate) {}

// Port 0 lets the system pick a free port; serverPort(), and so baseAddress(), reads 0 until this
// succeeds.
bool HttpsTestServer::start() { return listen(QHostAddress::LocalHost, 0); }

QString HttpsTestServer::baseAddress() const {
  return QStringLiteral("https://127.0.0.1:%1/").arg(serverPort());
}

void HttpsTestServer::setReply(const QString& path, const TestReply& reply) {
  // insert replaces an earlier reply for the same path.
  replies_.insert(path, reply);
}

void HttpsTestServer::incomingConnection(qintptr descriptor) {
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  socket->setLocalCertificate(certificate_.certificate);
  socket->setPrivateKey(certificate_.key);
  // Clients present no certificate, so none is asked of them.
  socket->setPeerVerifyMode(QSslSocket::VerifyNone);
  // The partial request lives on the heap, shared by the lambdas below, and is freed when the
  // socket is destroyed.
  auto* request = new QByteArray;
  connect(socket, &QObject::destroyed, [request] { delete request; });
  connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
    request->append(socket->readAll());
    // Nothing is answered until the blank line that ends the headers has arrived, which may take
    // several reads.
    const int end = request->indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
    request->clear();
    // For "GET /a.whl HTTP/1.1" the path is "/a.whl"; a request line without a blank gives an
    // empty path, which gets 404 unless a reply is set for it.
    answer(socket, requestLine.size() >= 2 ? QString::fromUtf8(requestLine[1]) : QString());
  });
  socket->startServerEncryption();
}

void HttpsTestServer::answer(QSslSocket* socket, const QString& path) {
  // The path is recorded and signalled before the flags are read, so silent and hung-up requests
  // still show in requests().
  requests_ << path;
  emit requestReceived(path);
  const TestReply reply = replies_.value(path, ::reply(404, "not here"));
  if (reply.silent) return;
  if (reply.hangUp) {
    socket->disconnectFromHost();
    return;
  }
  // 200 reads OK, 404 Not Found, any other status under 400 (say 302) Found, and every other one
  // Internal Server Error.
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                    (reply.status == 200   ? "OK"
                     : reply.status == 404 ? "Not Found"
                     : reply.status < 400  ? "Found"
                                           : "Internal Server Error") +
                    "\r\nConnection: close\r\n";
  // With announcedLength 100 and a 10-byte body, the header promises 100 bytes while only 10 are
  // sent.
  if (reply.contentLength)
    head +=
        "Content-Length: " +
        QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) +
        "\r\n";
  for (const auto& header : reply.headers) head += header.first + ": " + header.second + "\r\n";
  socket->write(head + "\r\n");
  if (reply.silentAfterHeaders) return;
  // With body "abcdef" and closeAfter 3, "abc" is sent and then the connection is closed.
  socket->write(reply.closeAfter >= 0 ? reply.body.left(reply.closeAfter) : reply.body);
  socket->disconnectFromHost();
}

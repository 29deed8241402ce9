// A small HTTPS server on 127.0.0.1 for download tests, with a certificate made at run time.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// A self-signed certificate for 127.0.0.1 and its key, made with openssl in `folder`.
struct TestCertificate {
  QString certificateFile;  // PEM, usable as PARLUNE_EXTRA_CA_FILE
  QSslCertificate certificate;
  QSslKey key;
  bool isValid() const { return !certificate.isNull() && !key.isNull(); }
};
TestCertificate makeTestCertificate(const QString& folder, const QString& name);

// What the server answers for one path.
struct TestReply {
  int status = 200;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;  // sent after the status line
  bool contentLength = true;                     // send a Content-Length header
  qint64 announcedLength = -1;                   // its value; -1: the body's size
  qint64 closeAfter = -1;                        // close the connection after this many body bytes
  bool silent = false;                           // read the request and answer nothing
  bool silentAfterHeaders = false;               // send the headers, then nothing
  bool hangUp = false;                           // close the connection without answering
};

// An answer with `status` and `body`, the rest as by default.
TestReply reply(int status, const QByteArray& body);

class HttpsTestServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit HttpsTestServer(const TestCertificate& certificate, QObject* parent = nullptr);

  // Listens on 127.0.0.1 at a free port.
  bool start();
  // "https://127.0.0.1:<port>/".
  QString baseAddress() const;
  // Paths without a reply answer 404.
  void setReply(const QString& path, const TestReply& reply);
  // The paths requested so far, in order.
  QStringList requests() const { return requests_; }

 signals:
  void requestReceived(const QString& path);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  void answer(class QSslSocket* socket, const QString& path);

  TestCertificate certificate_;
  QMap<QString, TestReply> replies_;
  QStringList requests_;
};

// Downloads checked against the release's SHA256SUMS: the list's form, and OK of the model
// manager against a local HTTPS server with and without the list.
#include <QCryptographicHash>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "DialogRecorder.h"
#include "HttpsTestServer.h"
#include "TestPackages.h"
#include "TestResources.h"
#include "models/LanguageModelManager.h"
#include "models/ReleaseChecksums.h"

namespace {

const QString kDe = forEngine("de_core_news_sm-1.0.0");
// The path the release list gives for the model: "<key>/<key>-py3-none-any.whl".
const QString kDePath = QString("%1/%1-py3-none-any.whl").arg(kDe);

// Lower-case hex digest, the form sha256sum writes.
QByteArray sha256(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

}  // namespace

class TestModelChecksums : public QObject {
  Q_OBJECT

  QTemporaryDir certificates_;
  TestCertificate certificate_;
  QByteArray dePackage_;

 private slots:
  void initTestCase() {
    // The certificate file is exported through PARLUNE_EXTRA_CA_FILE so the code under test can
    // reach the local HTTPS server started in each test.
    certificate_ = makeTestCertificate(certificates_.path(), "trusted");
    QVERIFY2(certificate_.isValid(), "openssl could not make a certificate");
    qputenv("PARLUNE_EXTRA_CA_FILE", QFile::encodeName(certificate_.certificateFile));
    // Package bytes that the server returns for the German model in every case.
    dePackage_ = tinyPackageNamed("de_core_news_sm");
    QVERIFY(!dePackage_.isEmpty());
  }

  // sha256sum's lines, text or binary mode; anything else is skipped.
  void listForm() {
    const QByteArray a(64, 'a'), b = QByteArray(64, 'B');
    // Kept: CR LF endings, the " *" binary marker, and names with blanks. Skipped: comments, empty
    // lines, 63-digit sums, non-hex digits, and tab separators.
    const QMap<QString, QByteArray> sums = release_checksums::parse(
        "# a comment\n" + a + "  x/x-1.0.0-py3-none-any.whl\r\n" + b +
        " *y/y.whl\n\n" + QByteArray(63, 'c') + "  short.whl\n" + QByteArray(64, 'g') +
        "  not-hex.whl\n" + a + "\tz.whl\n" + a + "  a file with blanks.whl");
    QCOMPARE(sums.keys(), QStringList({"a file with blanks.whl", "x/x-1.0.0-py3-none-any.whl",
                                       "y/y.whl"}));
    // Upper-case digests are stored lower-cased, which makes them comparable with sha256().
    QCOMPARE(sums.value("y/y.whl"), QByteArray(64, 'b'));
    QCOMPARE(release_checksums::listedPath(*ModelKey::parse(kDe)), kDePath);
  }

  void downloadChecked_data() {
    QTest::addColumn<QString>("list");  // what the server has at SHA256SUMS
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("packageRequested");
    QTest::addColumn<QString>("cause");
    // With no list (404) the download goes ahead unchecked and installs.
    QTest::newRow("no list") << "404" << true << true << "";
    QTest::newRow("matching") << "match" << true << true << "";
    QTest::newRow("matching, upper case, binary mode") << "MATCH" << true << true << "";
    QTest::newRow("mismatch") << "mismatch" << false << true
                              << "does not match the release's checksum list (SHA-256 " +
                                     QString(64, '0') + " expected";
    // The list is checked before the package is fetched, so the last three cases never request the
    // package.
    QTest::newRow("package not listed") << "other" << false << false
                                        << "does not name " + kDePath;
    QTest::newRow("list unreadable") << "500" << false << false
                                     << "could not be read. The server answered 500";
    // kMaxListBytes + 10 bytes must be refused; the message names the 1048576-byte limit.
    QTest::newRow("list too large") << "huge" << false << false << "larger than 1048576 bytes";
  }
  void downloadChecked() {
    QFETCH(QString, list);
    QFETCH(bool, installed);
    QFETCH(bool, packageRequested);
    QFETCH(QString, cause);
    TestResources resources;
    resources.addReleaseTables();
    DialogRecorder dialogs;
    HttpsTestServer server(certificate_);
    QVERIFY(server.start());
    qputenv("PARLUNE_MODEL_BASE_URL", server.baseAddress().toUtf8());
    // Only the reply at SHA256SUMS varies between cases.
    server.setReply("/" + kDePath, reply(200, dePackage_));
    // Two blanks mark text mode, the form that parse() accepts.
    const QByteArray line = "  " + kDePath.toUtf8() + "\n";
    if (list == "match") server.setReply("/SHA256SUMS", reply(200, sha256(dePackage_) + line));
    if (list == "MATCH")
      server.setReply("/SHA256SUMS",
                      reply(200, sha256(dePackage_).toUpper() + " *" + kDePath.toUtf8() + "\n"));
    if (list == "mismatch") server.setReply("/SHA256SUMS", reply(200, QByteArray(64, '0') + line));
    if (list == "other")
      server.setReply("/SHA256SUMS", reply(200, sha256(dePackage_) + "  other/other.whl\n"));
    if (list == "500") server.setReply("/SHA256SUMS", reply(500, "oops"));
    if (list == "huge")
      server.setReply("/SHA256SUMS",
                      reply(200, QByteArray(release_checksums::kMaxListBytes + 10, '#')));

    LanguageModelManager dialog(resources.store(), nullptr);
    QTreeWidgetItem* de =
        dialog.treeWidget->findItems("de_core_news_sm", Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    QVERIFY(de);
    de->setCheckState(0, Qt::Checked);
    QSignalSpy finished(&dialog, &LanguageModelManager::signalFinished);
    // Clicking OK starts the download; the spy waits up to 30 s unless the signal has already
    // fired.
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QVERIFY(finished.count() == 1 || finished.wait(30000));

    const QString package = resources.packages() + "/" + kDe + "-py3-none-any.whl";
    QCOMPARE(QFileInfo::exists(package), installed);
    // The checksum list must be the first request.
    QCOMPARE(server.requests().first(), QString("/SHA256SUMS"));
    QCOMPARE(server.requests().contains("/" + kDePath), packageRequested);
    // Nothing half-written is left behind.
    QCOMPARE(QDir(resources.packages()).entryList(QDir::Files | QDir::Hidden).size(),
             installed ? 1 : 0);
    const auto warnings = dialogs.ofKind(dialogs::Kind::Warning);
    if (installed) {
      QVERIFY2(warnings.isEmpty(), qPrintable(dialogs.summary()));
      QVERIFY(dialog.installedModels().containsKey(kDe));
    } else {
      QCOMPARE(warnings.size(), 1);
      QVERIFY2(warnings[0].text.startsWith("The model " + kDe + " could not be downloaded") &&
                   warnings[0].text.contains(cause),
               qPrintable(warnings[0].text));
      // A failed model's key is left in the download box.
      QCOMPARE(dialog.plainTextEditDownload->toPlainText(), kDe);
    }
  }
};

QTEST_MAIN(TestModelChecksums)
#include "test_model_checksums.moc"

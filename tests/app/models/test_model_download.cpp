// OK of the model manager against a local HTTPS server: deletions, downloads and their
// order, the progress rule, every kind of failure, certificates, cancelling, and closing
// mid-download.
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "DialogRecorder.h"
#include "HttpsTestServer.h"
#include "TestPackages.h"
#include "TestResources.h"
#include "models/DownloadProgress.h"
#include "models/LanguageModelManager.h"
#include "models/ModelDownloader.h"
#include "models/get_installed_language_models.h"

namespace {

const QString kFixtures = PARLUNE_FIXTURES_DIR "/model_release";

// Server path of a model's package, one folder per key: the key "k-1.0.0" gives
// "/k-1.0.0/k-1.0.0-py3-none-any.whl". These are the paths the tests below expect in the server's
// request list.
QString packagePath(const QString& key) { return QString("/%1/%1-py3-none-any.whl").arg(key); }

QTreeWidgetItem* modelItem(QTreeWidget* tree, const QString& name) {
  // Searches every level of the tree for an item whose text is exactly the name. QList::value(0)
  // yields nullptr when nothing matches.
  return tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

void tick(LanguageModelManager& dialog, const QString& name, bool on) {
  // Sets the tick the way a user would. The name must be in the tree, because the found item is
  // used without a check.
  modelItem(dialog.treeWidget, name)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// A body file that fails like a full disk after `limit` bytes, or cannot be created.
class FailingFile : public QFile {
 public:
  // A negative limit makes open() fail. Otherwise writes go through until their total would pass
  // the limit.
  FailingFile(const QString& path, qint64 limit) : QFile(path), limit_(limit) {}
  bool open(OpenMode mode) override {
    // Fails before QFile::open is reached, so this object creates no file at all in the read-only
    // case.
    if (limit_ < 0) {
      setErrorString("Read-only file system");
      return false;
    }
    return QFile::open(mode);
  }

 protected:
  qint64 writeData(const char* data, qint64 size) override {
    // A write that would carry the total past the limit is refused as a whole. With a limit of
    // 20000, writes of 8000 bytes pass twice (16000) and the third (24000) fails. Returning -1
    // makes the write report an error, and the error string set here is the cause the warning
    // quotes.
    if (written_ + size > limit_) {
      setErrorString("No space left on device");
      return -1;
    }
    written_ += size;
    return QFile::writeData(data, size);
  }

 private:
  // Bytes allowed in total. A negative value means the file cannot even be opened.
  qint64 limit_;
  // Bytes accepted so far, added up over every writeData call.
  qint64 written_ = 0;
};

// Files of a folder that count as (or would become) package files.
QStringList packageLeftovers(const QString& folder) {
  // QDir::Hidden also lists dot-named files. Sorting by name makes comparisons independent of the
  // directory's listing order.
  return QDir(folder).entryList({"*.whl", "*.part"}, QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// Certificates and packages are made once for the whole run. Each test function builds its own
// Setup, so no server, resource folder or dialog carries over from one test to the next.
class TestModelDownload : public QObject {
  Q_OBJECT

  QTemporaryDir certificates_;
  // Only trusted_ is named in PARLUNE_EXTRA_CA_FILE. A server built with untrusted_ therefore
  // fails the dialog's certificate check.
  TestCertificate trusted_, untrusted_;
  // Tiny installable packages, served as reply bodies. failures() also serves enPackage_ under the
  // German name, which gives a package that holds the wrong model.
  QByteArray enPackage_, dePackage_, frPackage_;

  // The resource folder with the fixture tables, a server and the dialog.
  struct Setup {
    // Members are built in declaration order, so the resources exist before the server starts. The
    // base URL is set before open(), so every download of the dialog goes to this server.
    explicit Setup(const TestCertificate& certificate) : server(certificate) {
      resources.addReleaseTables();
      server.start();
      qputenv("PARLUNE_MODEL_BASE_URL", server.baseAddress().toUtf8());
    }
    LanguageModelManager& open() {
      // Each call replaces the previous dialog and destroys it. Because the dialog is declared
      // last, it is also destroyed before the server and the resources.
      dialog = std::make_unique<LanguageModelManager>(resources.store(), nullptr);
      // Half a second, so failures of silent servers end quickly; the causes in failures_data
      // quote this value as 0.5 seconds. Tests that need a transfer to stall until they cancel it
      // set the default back.
      dialog->downloader()->setNoDataTimeout(500);
      return *dialog;
    }
    // Presses OK and waits for the end of its work.
    bool accept() {
      // The spy must exist before the click, because work with nothing to do can finish inside
      // click() itself. count() catches that case; wait() catches the asynchronous one, for up to
      // 30 s.
      QSignalSpy finished(dialog.get(), &LanguageModelManager::signalFinished);
      dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
      return finished.count() == 1 || finished.wait(30000);
    }
    TestResources resources;
    DialogRecorder dialogs;
    HttpsTestServer server;
    std::unique_ptr<LanguageModelManager> dialog;
  };

 private slots:
  void initTestCase() {
    // Both certificates are written into certificates_, which lives as long as the test object.
    trusted_ = makeTestCertificate(certificates_.path(), "trusted");
    untrusted_ = makeTestCertificate(certificates_.path(), "untrusted");
    QVERIFY2(trusted_.isValid() && untrusted_.isValid(), "openssl could not make certificates");
    // Only the trusted certificate is added as an extra authority, so a server using the untrusted
    // one is refused (see untrustedCertificateRefused).
    qputenv("PARLUNE_EXTRA_CA_FILE", QFile::encodeName(trusted_.certificateFile));
    enPackage_ = tinyPackageNamed("en_core_web_sm");
    dePackage_ = tinyPackageNamed("de_core_news_sm");
    frPackage_ = tinyPackageNamed("fr_core_news_sm");
    QVERIFY(!enPackage_.isEmpty() && !dePackage_.isEmpty() && !frPackage_.isEmpty());
  }
  // Runs after every test function and data row. It drops any FailingFile factory installed by
  // failures(), so later downloads use the downloader's own files again.
  void cleanup() { ModelDownloader::setFileFactory({}); }

  void progressRule_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<int>>("passingChunks");  // 1-based chunks that raise the bar
    QTest::newRow("5000 bytes") << qint64(5000) << QList<int>{1, 2, 3, 4, 5};
    // The counter passes 100000 with chunk 98 (100450), 200000 with 196 (200900), ...
    QTest::newRow("one million bytes")
        << qint64(1000000) << QList<int>{98, 196, 293, 391, 488, 586, 683, 781, 879, 976};
    // No size: progressRule still feeds three chunks, its minimum, and each of them raises the
    // bar.
    QTest::newRow("no size") << qint64(0) << QList<int>{1, 2, 3};
  }
  void progressRule() {
    QFETCH(qint64, size);
    QFETCH(QList<int>, passingChunks);
    DownloadProgress progress(size);
    QList<int> passing;
    // The number of 1025-byte chunks, rounded up, and never fewer than 3. For example, 5000 gives
    // (5000+1024)/1025 = 5, one million gives 976, and 0 gives (3075+1024)/1025 = 3.
    const int chunks = int((qMax<qint64>(size, 3 * 1025) + 1024) / 1025);
    for (int chunk = 1; chunk <= chunks; ++chunk)
      if (progress.addChunk()) passing << chunk;
    QCOMPARE(passing, passingChunks);
    // Each crossing is worth 10 points: 5 crossings give 50, 10 give 100 and 3 give 30.
    QCOMPARE(progress.progress(), 10 * passingChunks.size());
  }

  // The bar over a real transfer: the body read in chunks of 1025 bytes, whatever the
  // server's segments.
  void progressOverTheWire_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("5000 bytes") << 5000 << QList<int>{10, 20, 30, 40, 50};
    QTest::newRow("one million bytes")
        << 1000000 << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  }
  void progressOverTheWire() {
    QFETCH(int, size);
    QFETCH(QList<int>, values);
    Setup s(trusted_);
    LanguageModelManager& dialog = s.open();
    // A body made only of 'x' bytes. The transfer runs to the end, but the result is not a
    // package.
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")),
                      reply(200, QByteArray(size, 'x')));
    // The spy keeps every emitted value in order, so a repeated or skipped step would show up in
    // the comparison.
    QSignalSpy progress(dialog.downloader(), &ModelDownloader::progressChanged);
    tick(dialog, "de_core_news_sm", true);
    QVERIFY(s.accept());
    QList<int> seen;
    for (const auto& args : progress) seen << args.at(0).toInt();
    QCOMPARE(seen, values);
    // Not a package: refused, and the bar is reset.
    QCOMPARE(dialog.progressBar->value(), 0);
    // After the refusal, neither the downloaded file nor a partial file is left.
    QCOMPARE(packageLeftovers(s.resources.packages()), QStringList());
  }

  // Deletions in catalogue order (every form of an unticked model), then downloads in key
  // order; the boxes shrink key by key.
  void deleteThenDownload() {
    Setup s(trusted_);
    s.resources.addTinyPackage();                                        // en: package file ...
    s.resources.addTinyModelFolder();                                    // ... and unpacked folder
    s.resources.addTinyModelFolder(forEngine("fr_core_news_sm-1.0.3"));  // another patch version
    s.resources.addTinyModelFolder(forEngine("en_core_web_trf-1.0.0"));  // not offered
    s.server.setReply(packagePath(forEngine("fr_core_news_sm-1.0.0")), reply(200, frPackage_));
    // A redirect to another HTTPS address is followed.
    TestReply redirect = reply(302, "moved");
    // An absolute Location on the same HTTPS server. Following it shows up in the server's
    // requests as /mirror/de.whl.
    redirect.headers = {{"Location", (s.server.baseAddress() + "mirror/de.whl").toUtf8()}};
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), redirect);
    s.server.setReply("/mirror/de.whl", reply(200, dePackage_));

    LanguageModelManager& dialog = s.open();
    QStringList catalogueOrder;
    // The catalogue as listed before any tick changes. Deletions are expected to follow this
    // order.
    for (const auto& item : dialog.installedModels()) catalogueOrder << item.second;
    tick(dialog, "en_core_web_sm", false);
    tick(dialog, "de_core_news_sm", true);
    // Keys are joined with "; " in key order, de before fr. Downloads run in the same order, as
    // the request list below shows.
    QCOMPARE(dialog.plainTextEditDownload->toPlainText(),
             forEngine("de_core_news_sm-1.0.0; fr_core_news_sm-1.0.0"));

    QStringList deleteTexts, downloadTexts;
    // textChanged fires on every rewrite of a list, so these lambdas collect each intermediate
    // state while OK's work runs.
    connect(dialog.plainTextEditDelete, &QPlainTextEdit::textChanged,
            [&] { deleteTexts << dialog.plainTextEditDelete->toPlainText(); });
    connect(dialog.plainTextEditDownload, &QPlainTextEdit::textChanged,
            [&] { downloadTexts << dialog.plainTextEditDownload->toPlainText(); });
    QSignalSpy bar(dialog.progressBar, &QProgressBar::valueChanged);
    QVERIFY(s.accept());

    // The package file of en goes first, then the folders in listing order (en's folder,
    // shown by the catalogue read after the first deletion, included).
    QStringList expected = catalogueOrder;
    // Each step drops the next key in catalogue order, which gives the text expected after that
    // deletion. For example, the keys a, b, c give "b;c", then "c", then "".
    QStringList remaining = expected;
    QStringList shrinking;
    for (const QString& key : expected) {
      remaining.removeOne(key);
      shrinking << remaining.join(";");
    }
    // Only the first entries are compared. Texts written after the deletions are not part of this
    // check.
    QCOMPARE(deleteTexts.mid(0, shrinking.size()), shrinking);
    // The download list loses de once de is done, then fr, and ends empty.
    QCOMPARE(downloadTexts, QStringList({forEngine("fr_core_news_sm-1.0.0"), ""}));
    // The release's checksum list is asked for once (this server has none).
    QCOMPARE(s.server.requests(),
             QStringList({"/SHA256SUMS", packagePath(forEngine("de_core_news_sm-1.0.0")),
                          "/mirror/de.whl",
                          packagePath(forEngine("fr_core_news_sm-1.0.0"))}));
    // Only the two downloaded packages remain. The builds folder is empty below, so the fr 1.0.3
    // and unoffered trf folders were deleted too.
    QCOMPARE(folderListing(s.resources.packages()),
             QStringList({forEngine("de_core_news_sm-1.0.0-py3-none-any.whl"),
                          forEngine("fr_core_news_sm-1.0.0-py3-none-any.whl")}));
    QCOMPARE(folderListing(s.resources.builds()), QStringList());
    QCOMPARE(dialog.labelDownloadStatus->text(), QString("Library is up to date."));
    // The bar ends at 100 and passed 10 on the way, so it rose in steps and did not jump straight
    // to the end.
    QCOMPARE(bar.last().at(0).toInt(), 100);
    QVERIFY(bar.contains(QVariantList{10}));
    // No dialog was raised: the redirect and every deletion count as success.
    QVERIFY(s.dialogs.requests().isEmpty());
    // The dialog stays open and usable; the tree keeps its ticks.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.treeWidget->isEnabled());
    QCOMPARE(modelItem(dialog.treeWidget, "en_core_web_sm")->checkState(0), Qt::Unchecked);
  }

  void nothingToDo() {
    Setup s(trusted_);
    s.resources.addTinyPackage();
    LanguageModelManager& dialog = s.open();
    // A value the dialog never sets. Finding it unchanged afterwards shows that OK left the bar
    // alone.
    dialog.progressBar->setValue(37);
    QVERIFY(s.accept());
    QCOMPARE(dialog.progressBar->value(), 37);
    QCOMPARE(dialog.labelDownloadStatus->text(), QString("Library is up to date."));
    // With nothing to change, not even the checksum list is requested.
    QCOMPARE(s.server.requests(), QStringList());
    QCOMPARE(folderListing(s.resources.packages()),
             QStringList{forEngine("en_core_web_sm-1.0.0-py3-none-any.whl")});
  }

  // Every failure is reported with the model and its cause, leaves no package file, and
  // the next model still downloads.
  void failures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("request fails") << "hang up"
                                   << "The server closed the connection without answering.";
    QTest::newRow("not found") << "404"
                               << "The server answered 404 Not Found.";
    QTest::newRow("server error") << "500"
                                  << "The server answered 500";
    QTest::newRow("broken transfer") << "broken"
                                     << "The transfer broke off after 30000 of";
    QTest::newRow("silent server") << "silent"
                                   << "The server sent no data for 0.5 seconds.";
    QTest::newRow("stalls after headers") << "stall"
                                          << "The server sent no data for 0.5 seconds.";
    QTest::newRow("full disk") << "full"
                               << "No space left on device";
    // A real write failure of the system, with its reason and the folder.
    QTest::newRow("device full") << "device full"
                                 << "Could not write to the package folder %packages%: No space "
                                    "left on device.";
    QTest::newRow("read-only folder") << "read-only"
                                      << "Read-only file system";
    QTest::newRow("not a zip")
        << "garbage" << forEngine("de_core_news_sm-1.0.0-py3-none-any.whl is not a readable ZIP");
    QTest::newRow("another model") << "other model"
                                   << "holds no model folder named";
    QTest::newRow("redirect to http") << "http"
                                      << "which is no HTTPS address";
  }
  void failures() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    Setup s(trusted_);
    const QString de = packagePath(forEngine("de_core_news_sm-1.0.0"));
    // By default the answer is a good German package. Each kind below changes one thing about it.
    TestReply answer = reply(200, dePackage_);
    if (kind == "hang up") answer.hangUp = true;
    if (kind == "404") answer = reply(404, "gone");
    if (kind == "500") answer = reply(500, "oops");
    // The connection is cut after 30000 bytes, the number the expected cause quotes.
    if (kind == "broken") answer.closeAfter = 30000;
    if (kind == "silent") answer.silent = true;
    if (kind == "stall") answer.silentAfterHeaders = true;
    // 7000 bytes of 'z': the right name, but no ZIP inside.
    if (kind == "garbage") answer.body = QByteArray(7000, 'z');
    // The English package served under the German name.
    if (kind == "other model") answer.body = enPackage_;
    if (kind == "http") {
      answer = reply(301, "moved");
      answer.headers = {{"Location", "http://127.0.0.1:9/de.whl"}};
    }
    if (kind == "full" || kind == "read-only") {
      // With 20000, the first writes pass and the body then fails partway through. With -1, open()
      // itself fails.
      const qint64 limit = kind == "full" ? 20000 : -1;
      ModelDownloader::setFileFactory([limit](const QString& path) -> std::unique_ptr<QFile> {
        // Only the German file fails. English gets a plain QFile, so its later success shows that
        // one failure does not stop the queue.
        if (path.contains("de_core_news_sm")) return std::make_unique<FailingFile>(path, limit);
        return std::make_unique<QFile>(path);
      });
    }
    if (kind == "device full")
      QVERIFY(QFile::link("/dev/full", s.resources.store().partialPackagePath(
                                           *ModelKey::parse(forEngine("de_core_news_sm-1.0.0")))));
    // The expected text names the package folder with native separators.
    cause.replace("%packages%", QDir::toNativeSeparators(s.resources.packages()));
    s.server.setReply(de, answer);
    s.server.setReply(packagePath(forEngine("en_core_web_sm-1.0.0")), reply(200, enPackage_));
    LanguageModelManager& dialog = s.open();
    tick(dialog, "de_core_news_sm", true);
    // de and en are both ticked. Key order runs de first, so de's failure comes before en's
    // download.
    tick(dialog, "en_core_web_sm", true);
    QVERIFY(s.accept());

    const auto warnings = s.dialogs.ofKind(dialogs::Kind::Warning);
    // A single warning, for de only: en succeeds.
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0].title, QString("Warning"));
    QVERIFY2(warnings[0].text.startsWith(
                 forEngine("The model de_core_news_sm-1.0.0 could not be downloaded")) &&
                 warnings[0].text.contains(cause),
             qPrintable(warnings[0].text));
    QCOMPARE(dialog.labelDownloadStatus->text(),
             forEngine("Library needs updating: de_core_news_sm-1.0.0 failed."));
    // The failed model stays in the download list, while en has left it.
    QCOMPARE(dialog.plainTextEditDownload->toPlainText(), forEngine("de_core_news_sm-1.0.0"));
    dialog.labelDownloadStatus->setText(warnings[0].text);  // a long text keeps the width
    // Lets the layout react to the long text before the width is read. The width must stay at 800.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.width(), 800);
    // Whatever the failure, de leaves neither a package nor a partial file. Only en's package
    // remains.
    QCOMPARE(packageLeftovers(s.resources.packages()),
             QStringList{forEngine("en_core_web_sm-1.0.0-py3-none-any.whl")});
    QVERIFY(dialog.installedModels().containsKey(forEngine("en_core_web_sm-1.0.0")));
    QVERIFY(dialog.treeWidget->isEnabled());
  }

  // A model larger than the free space of the package folder is not requested; one that
  // fits still downloads.
  void freeSpaceChecked() {
    Setup s(trusted_);
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), reply(200, dePackage_));
    s.server.setReply(packagePath(forEngine("en_core_web_sm-1.0.0")), reply(200, enPackage_));
    LanguageModelManager& dialog = s.open();
    QStringList asked;
    // Replaces the free-space query. It records each folder it is asked about and always reports
    // 5000000 bytes.
    dialog.freeSpace = [&asked](const QString& folder) {
      asked << folder;
      return qint64(5000000);
    };
    tick(dialog, "de_core_news_sm", true);  // 15728640 bytes in the size table
    tick(dialog, "en_core_web_sm", true);   // 4456447 bytes
    QVERIFY(s.accept());
    const auto warnings = s.dialogs.ofKind(dialogs::Kind::Warning);
    QCOMPARE(warnings.size(), 1);
    // 15728640 bytes is shown as 15.7 MB and 5000000 as 5.0 MB, that is, in millions of bytes with
    // one decimal.
    QVERIFY2(warnings[0].text.contains("needs 15.7 MB, 5.0 MB free on " +
                                       QDir::toNativeSeparators(s.resources.packages()) + "."),
             qPrintable(warnings[0].text));
    // Asked once for each ticked model, both times about the package folder.
    QCOMPARE(asked, QStringList({s.resources.packages(), s.resources.packages()}));
    // de is refused before any request for it is sent. en's 4456447 bytes fit, so en goes ahead.
    QCOMPARE(s.server.requests().filter("de_core_news_sm"), QStringList());
    QCOMPARE(packageLeftovers(s.resources.packages()),
             QStringList{forEngine("en_core_web_sm-1.0.0-py3-none-any.whl")});
  }

  void untrustedCertificateRefused() {
    Setup s(untrusted_);
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), reply(200, dePackage_));
    LanguageModelManager& dialog = s.open();
    tick(dialog, "de_core_news_sm", true);
    QVERIFY(s.accept());
    const auto warnings = s.dialogs.ofKind(dialogs::Kind::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].text.contains("certificate is not trusted"), qPrintable(warnings[0].text));
    QCOMPARE(packageLeftovers(s.resources.packages()), QStringList());
    QVERIFY(s.server.requests().isEmpty());  // nothing was sent over the refused connection
  }

  void deletionOutsideTheModelFoldersRefused() {
    Setup s(trusted_);
    QTemporaryDir outside;
    const QString model = outside.filePath(forEngine("en_core_web_sm-1.0.0"));
    // The model is first copied outside every model folder.
    QVERIFY(copyFolder(PARLUNE_TINY_MODEL, model));
    // The en entry in the builds folder is a link to that outside copy.
    QVERIFY(QFile::link(model, s.resources.builds() + forEngine("/en_core_web_sm-1.0.0")));
    s.resources.addTinyModelFolder(forEngine("en_core_web_md-1.0.0"));
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), reply(200, dePackage_));
    LanguageModelManager& dialog = s.open();
    tick(dialog, "en_core_web_sm", false);
    tick(dialog, "en_core_web_md", false);
    tick(dialog, "de_core_news_sm", true);
    QVERIFY(s.accept());
    // The linked-to model is untouched: its meta.json still exists.
    QVERIFY(QFileInfo(model + "/meta.json").exists());
    // md, a real folder inside the builds folder, is deleted. The one refused deletion stops
    // neither the other deletions nor the download.
    QVERIFY(!QFileInfo::exists(s.resources.builds() + forEngine("/en_core_web_md-1.0.0")));
    QVERIFY(QFileInfo::exists(s.resources.packages() +
                              forEngine("/de_core_news_sm-1.0.0-py3-none-any.whl")));
    const auto warnings = s.dialogs.ofKind(dialogs::Kind::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].text.contains("could not be deleted") &&
                 warnings[0].text.contains("outside the model folders"),
             qPrintable(warnings[0].text));
    // The refused deletion stays in the delete list.
    QCOMPARE(dialog.plainTextEditDelete->toPlainText(), forEngine("en_core_web_sm-1.0.0"));
  }

  void severalFailuresInOneReport() {
    Setup s(trusted_);
    // No reply is set for either package, and both downloads are expected to fail.
    LanguageModelManager& dialog = s.open();
    tick(dialog, "de_core_news_sm", true);
    tick(dialog, "fr_core_news_sm", true);
    QVERIFY(s.accept());
    // Both failures come in one scrolling report that names each model.
    const auto reports = s.dialogs.ofKind(dialogs::Kind::ScrollingWarning);
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0].text.contains(forEngine("de_core_news_sm-1.0.0")) &&
            reports[0].text.contains(forEngine("fr_core_news_sm-1.0.0")));
    QCOMPARE(
        dialog.labelDownloadStatus->text(),
        forEngine("Library needs updating: de_core_news_sm-1.0.0, fr_core_news_sm-1.0.0 failed."));
  }

  // Cancel stops the running download and drops those waiting after it: no package, no
  // partial file, no unpacked folder; the status line names them, and they stay listed.
  void cancelStopsTheRunningAndTheWaiting() {
    Setup s(trusted_);
    TestReply slow = reply(200, dePackage_);
    slow.silentAfterHeaders = true;
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), slow);
    s.server.setReply(packagePath(forEngine("en_core_web_sm-1.0.0")), reply(200, enPackage_));
    s.server.setReply(packagePath(forEngine("fr_core_news_sm-1.0.0")), reply(200, frPackage_));
    LanguageModelManager& dialog = s.open();
    // Back to the default timeout, so the stalled transfer is still running when Cancel is pressed
    // and does not fail after 500 ms.
    dialog.downloader()->setNoDataTimeout(ModelDownloader::kDefaultNoDataTimeoutMs);
    for (const QString name : {"de_core_news_sm", "en_core_web_sm", "fr_core_news_sm"})
      tick(dialog, name, true);
    // Cancel is disabled until OK starts work.
    QVERIFY(!dialog.cancelButton()->isEnabled());
    QSignalSpy requested(&s.server, &HttpsTestServer::requestReceived);
    QSignalSpy finished(&dialog, &LanguageModelManager::signalFinished);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    // The checksum list, then the first package.
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 2, 30000);
    // While the work runs, everything that could change the plan is disabled and only Cancel is
    // enabled.
    QVERIFY(dialog.isApplying());
    QVERIFY(!dialog.treeWidget->isEnabled());
    QVERIFY(!dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(!dialog.installFromFileButton()->isEnabled());
    QVERIFY(dialog.cancelButton()->isEnabled());
    QTRY_COMPARE(packageLeftovers(s.resources.packages()).size(), 1);  // the partial file

    // The checks that follow run right after the click without waiting, so cancelling takes effect
    // before the click returns.
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isApplying());
    // signalFinished fires exactly once for the cancelled run.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.labelDownloadStatus->text(),
             forEngine("Downloads cancelled: de_core_news_sm-1.0.0, en_core_web_sm-1.0.0, "
                       "fr_core_news_sm-1.0.0. Nothing of them was kept."));
    QCOMPARE(packageLeftovers(s.resources.packages()), QStringList());
    QCOMPARE(folderListing(s.resources.builds()), QStringList());
    QCOMPARE(dialog.progressBar->value(), 0);
    // The cancelled models stay in the download list, fr included, although fr never started.
    QVERIFY(
        dialog.plainTextEditDownload->toPlainText().contains(forEngine("fr_core_news_sm-1.0.0")));
    QVERIFY(dialog.treeWidget->isEnabled());
    QVERIFY(!dialog.cancelButton()->isEnabled());
    QVERIFY(s.dialogs.requests().isEmpty());
    // Nothing waiting still starts: the event loop runs on, and only the checksum list and the
    // first were asked for.
    QTest::qWait(300);
    QCOMPARE(s.server.requests(),
             QStringList({"/SHA256SUMS", packagePath(forEngine("de_core_news_sm-1.0.0"))}));
    QCOMPARE(finished.count(), 1);

    // OK again downloads what is still ticked.
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), reply(200, dePackage_));
    QVERIFY(s.accept());
    QCOMPARE(dialog.labelDownloadStatus->text(), QString("Library is up to date."));
    // All three ticked packages are now present.
    QCOMPARE(packageLeftovers(s.resources.packages()).size(), 3);
  }

  // Escape, Close and the title bar's close button during downloads ask first: yes cancels
  // and closes, leaving nothing; no keeps downloading.
  void closingDuringDownloads_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    // Three ways to close, each answered yes and no, which gives six rows.
    for (const QString how : {"Escape", "Close button", "title bar"}) {
      QTest::newRow(qPrintable(how + ", cancel")) << how << true;
      QTest::newRow(qPrintable(how + ", keep")) << how << false;
    }
  }
  void closingDuringDownloads() {
    QFETCH(QString, how);
    QFETCH(bool, answer);
    Setup s(trusted_);
    TestReply slow = reply(200, dePackage_);
    slow.silentAfterHeaders = true;
    s.server.setReply(packagePath(forEngine("de_core_news_sm-1.0.0")), slow);
    LanguageModelManager& dialog = s.open();
    // The default timeout again, so the stalled transfer lasts until the dialog is closed.
    dialog.downloader()->setNoDataTimeout(ModelDownloader::kDefaultNoDataTimeoutMs);
    QStringList questions;
    // Replaces the confirmation: it records the question and answers with the row's value.
    dialog.confirmCancel = [&](QWidget*, const QString& text) {
      questions << text;
      return answer;
    };
    tick(dialog, "de_core_news_sm", true);
    tick(dialog, "fr_core_news_sm", true);
    QSignalSpy requested(&s.server, &HttpsTestServer::requestReceived);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    // wait() returns at the first request. The next line is the one that waits for the German
    // partial file.
    QVERIFY(requested.count() == 1 || requested.wait(30000));
    QTRY_COMPARE(packageLeftovers(s.resources.packages()).size(), 1);

    // Close stays enabled while downloads run.
    QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Close)->isEnabled());
    if (how == "Escape")
      QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (how == "Close button")
      dialog.buttonBox->button(QDialogButtonBox::Close)->click();
    else
      dialog.close();  // what the window manager's close button does
    // Asked exactly once, with every model still to download named in key order.
    QCOMPARE(questions,
             QStringList{forEngine("The model library is being updated (de_core_news_sm-1.0.0, "
                                   "fr_core_news_sm-1.0.0). Cancel the downloads and close? "
                                   "Nothing of a cancelled download is kept.")});
    // Yes closes the dialog and cancels, leaving no partial file. No keeps the dialog open and
    // applying, with its partial file.
    QCOMPARE(dialog.isVisible(), !answer);
    QCOMPARE(dialog.isApplying(), !answer);
    QCOMPARE(packageLeftovers(s.resources.packages()).size(), answer ? 0 : 1);
    if (answer) QVERIFY(dialog.labelDownloadStatus->text().startsWith("Downloads cancelled:"));
    // Closing the application meanwhile drops the transfer and its partial file too.
    s.dialog.reset();
    QCOMPARE(packageLeftovers(s.resources.packages()), QStringList());
  }

  // When the dialog is idle, closing asks nothing.
  void closingWhenIdleAsksNothing() {
    Setup s(trusted_);
    LanguageModelManager& dialog = s.open();
    bool asked = false;
    // Assigning true both records the question and returns true, so an unexpected question would
    // still let the close go on.
    dialog.confirmCancel = [&](QWidget*, const QString&) { return asked = true; };
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!asked);
  }
};

QTEST_MAIN(TestModelDownload)
#include "test_model_download.moc"

// The file job: output names and contents, read and write failures, progress and Stop.
#include <zip.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

#include <csignal>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "documents/get_content.h"
#include "helpers/LineSeparator.h"
#include "jobs/LineTagger.h"
#include "jobs/MultiTextProcessor.h"
#include "jobs/OutputNames.h"
#include "jobs/SingleTextProcessor.h"

namespace {

NlpPipeline tinyModel() {
  static NlpPipeline nlp = parlune::Pipeline::load(PARLUNE_TINY_MODEL);
  return nlp;
}

MultiTextProcessorParams params(const QStringList& files, const QString& layout = "horizontal",
                                bool replaceLineEndings = false) {
  return MultiTextProcessorParams{tinyModel(), {"text", "tag"}, layout, replaceLineEndings, files};
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A DOCX document whose body holds `body`.
void writeDocx(const QString& path, const QByteArray& body) {
  const QByteArray xml =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>" +
      body + "</w:body></w:document>";
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &code);
  QVERIFY(archive);
  zip_file_add(archive, "word/document.xml",
               zip_source_buffer(archive, xml.constData(), xml.size(), 0), 0);
  QCOMPARE(zip_close(archive), 0);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The tagged file expected for `lines` (already split as the job splits them).
QByteArray expectedOutput(const QStringList& lines, const QString& layout) {
  const SingleTextProcessor formatter(
      SingleTextProcessorParams{tinyModel(), {"text", "tag"}, layout, false, {}});
  QString out;
  for (const QString& line : lines)
    out += formatter.process_text_line(line).replace('\n', lineSeparator()) + lineSeparator();
  return out.toUtf8();
}

// Every signal of one job, in order of emission, as text.
class Recorder {
 public:
  explicit Recorder(JobWorker& job) {
    QObject::connect(&job, &JobWorker::signalProgress,
                     [this](int p) { log << QString("progress %1").arg(p); });
    QObject::connect(&job, &JobWorker::signalResult,
                     [this](const QString& n) { log << "result " + n; });
    QObject::connect(&job, &JobWorker::signalWarning,
                     [this](const QString& m) { log << "warning " + m; });
    QObject::connect(
        &job, &JobWorker::signalWarningScroll,
        [this](const QString& m, const QString& r) { log << "scroll " + m + "|" + r; });
    QObject::connect(&job, &JobWorker::signalTime, [this](const QString& label, double s) {
      log << "time " + label;
      seconds = s;
    });
    QObject::connect(&job, &JobWorker::signalFinished, [this] { log << "finished"; });
  }
  QStringList log;
  double seconds = -1;

  QStringList ofKind(const QString& prefix) const {
    QStringList out;
    for (const QString& entry : log)
      if (entry.startsWith(prefix + " ")) out << entry.mid(prefix.size() + 1);
    return out;
  }
};

int firstIndex(const QStringList& log, const QString& prefix) {
  for (int i = 0; i < log.size(); ++i)
    if (log[i].startsWith(prefix)) return i;
  return -1;
}

int lastIndex(const QStringList& log, const QString& prefix) {
  for (int i = log.size() - 1; i >= 0; --i)
    if (log[i].startsWith(prefix)) return i;
  return -1;
}

// A file job whose engine call runs `hook` with the number of the call (from 1) first.
class HookedJob : public MultiTextProcessor {
 public:
  HookedJob(MultiTextProcessorParams p, std::function<void(HookedJob&, int)> hook)
      : MultiTextProcessor(std::move(p)), hook_(std::move(hook)) {}

 protected:
  std::vector<parlune::Token> tokenize(std::string_view text) const override {
    hook_(*const_cast<HookedJob*>(this), ++calls_);
    return MultiTextProcessor::tokenize(text);
  }

 private:
  std::function<void(HookedJob&, int)> hook_;
  mutable int calls_ = 0;
};

QStringList run(MultiTextProcessor& job) {
  Recorder recorder(job);
  job.start();
  return recorder.log;
}

QStringList leftoverTemporaries(const QString& folder) {
  QStringList names;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    if (!name.endsWith(".txt")) names << name;
  return names;
}

}  // namespace

class TestMultiTextProcessor : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
  }

  void outputsInBothLayouts_data();
  void outputsInBothLayouts();
  void replaceWithSpaceMakesOneLine();
  void documentsOfEveryKind();
  void sameFolderOutputs_data();
  void sameFolderOutputs();
  void unreadableFilesReportedInOrder_data();
  void unreadableFilesReportedInOrder();
  void writeFailureStopsTheJob_data();
  void writeFailureStopsTheJob();
  void progress_data();
  void progress();
  void emptyList();
  void stopBetweenFiles();
  void stopWhileWriting();
  void stopFromGuiThread();
  void engineFailureStopsTheJob();
  void literalOutputs();
  void pdfLineEndsJoined();
  void writeFailsPartWay();
  void longLineInBoundedPieces();
  void stopInsideOneLongLine();
  void outputNamesWithinTheNameLimit_data();
  void outputNamesWithinTheNameLimit();
  void unreadableFileTakesNoName();
  void stopRemovesTheEmptyFolderItMade_data();
  void stopRemovesTheEmptyFolderItMade();

 private:
  QString path(const QString& name) const { return temp->filePath(name); }
  std::unique_ptr<QTemporaryDir> temp;
};

void TestMultiTextProcessor::outputsInBothLayouts_data() {
  QTest::addColumn<QString>("layout");
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QStringList>("lines");  // the pieces the job must tag, one output line each
  for (const QString layout : {"horizontal", "vertical"}) {
    const QByteArray l = layout.toLatin1();
    QTest::newRow(l + " blank lines kept") << layout << QByteArray("The cat sat.\n\nA dog ran.\n")
                                           << QStringList{"The cat sat.", "", "A dog ran.", ""};
    QTest::newRow(l + " crlf read as lf")
        << layout << QByteArray("The cat.\r\nA dog.") << QStringList{"The cat.", "A dog."};
    QTest::newRow(l + " empty file") << layout << QByteArray() << QStringList{""};
  }
}

void TestMultiTextProcessor::outputsInBothLayouts() {
  QFETCH(QString, layout);
  QFETCH(QByteArray, input);
  QFETCH(QStringList, lines);
  const QString in = path("docs/chapter.1.txt");
  writeFile(in, input);
  MultiTextProcessor job(params({in}, layout));
  QStringList log = run(job);
  // Progress inside the file: rising, below 100 (the last value).
  int last = -1;
  for (const QString& entry : log.filter(QRegularExpression("^progress "))) {
    QVERIFY2(entry.mid(9).toInt() > last, qPrintable(log.join(',')));
    last = entry.mid(9).toInt();
  }
  QCOMPARE(last, 100);
  log.erase(std::remove_if(log.begin(), log.end(),
                           [](const QString& e) {
                             return e.startsWith("progress ") && e != "progress 0" &&
                                    e != "progress 100";
                           }),
            log.end());
  QCOMPARE(log, QStringList({"progress 0", "result chapter.1.txt", "progress 100",
                             "time Time taken", "finished"}));
  const QByteArray output = readFile(path("docs/tagged/chapter.1.txt"));
  QCOMPARE(output, expectedOutput(lines, layout));
  QCOMPARE(output.count(lineSeparator().toUtf8()) >= lines.size(), true);
  if (layout == "horizontal") QCOMPARE(output.count('\n'), lines.size());
}

void TestMultiTextProcessor::replaceWithSpaceMakesOneLine() {
  const QString in = path("a.txt");
  writeFile(in, "The cat sat.\n\n\nA dog\r\nran.\n");
  MultiTextProcessor job(params({in}, "horizontal", true));
  run(job);
  const QByteArray output = readFile(path("tagged/a.txt"));
  QCOMPARE(output, expectedOutput({"The cat sat. A dog ran. "}, "horizontal"));
  QCOMPARE(output.count('\n'), 1);
}

void TestMultiTextProcessor::documentsOfEveryKind() {
  const QString pdf = path("two_pages.pdf");
  QVERIFY(QFile::copy(PARLUNE_FIXTURES_DIR "/documents/two_pages.pdf", pdf));
  const QString docx = path("memo.DOCX");
  writeDocx(docx, "<w:p><w:r><w:t>The cat.</w:t></w:r></w:p><w:p/>");
  MultiTextProcessor job(params({pdf, docx}));
  Recorder recorder(job);
  job.start();
  QCOMPARE(recorder.ofKind("result"), QStringList({"two_pages.pdf", "memo.DOCX"}));
  QCOMPARE(readFile(path("tagged/memo.txt")), expectedOutput({"The cat.", ""}, "horizontal"));
  QVERIFY(readFile(path("tagged/two_pages.txt")).contains("Page_"));
}

void TestMultiTextProcessor::sameFolderOutputs_data() {
  // Inputs of one folder, in list order; "name=kind" makes a PDF, a DOCX or a named pipe.
  QTest::addColumn<QStringList>("inputs");
  QTest::addColumn<QStringList>("results");
  QTest::addColumn<QStringList>("outputs");  // in tagged/, in the order of the inputs
  QTest::addColumn<QStringList>("unread");   // inputs in the read-error report
  QTest::newRow("one stem, three kinds")
      << QStringList{"notes.docx=docx", "notes.pdf=pdf", "notes.txt"}
      << QStringList{"notes.docx", "notes.pdf (saved as tagged/notes.pdf.txt)",
                     "notes.txt (saved as tagged/notes.txt.txt)"}
      << QStringList{"notes.txt", "notes.pdf.txt", "notes.txt.txt"} << QStringList();
  QTest::newRow("suffix case") << QStringList{"report.txt", "report.TXT"}
                               << QStringList{"report.txt",
                                              "report.TXT (saved as tagged/report.TXT.txt)"}
                               << QStringList{"report.txt", "report.TXT.txt"} << QStringList();
  QTest::newRow("longer name taken too")
      << QStringList{"b.pdf=pdf", "b.txt.txt", "b.txt"}
      << QStringList{"b.pdf", "b.txt.txt", "b.txt (saved as tagged/b.txt (2).txt)"}
      << QStringList{"b.txt", "b.txt.txt", "b.txt (2).txt"} << QStringList();
  QTest::newRow("named pipe reported, not opened")
      << QStringList{"a.txt", "x.txt=fifo", "z.txt"} << QStringList{"a.txt", "z.txt"}
      << QStringList{"a.txt", "x.txt", "z.txt"} << QStringList{"x.txt"};
}

void TestMultiTextProcessor::sameFolderOutputs() {
  QFETCH(QStringList, inputs);
  QFETCH(QStringList, results);
  QFETCH(QStringList, outputs);
  QFETCH(QStringList, unread);
  QStringList files;
  for (const QString& input : inputs) {
    const QString name = input.section('=', 0, 0), kind = input.section('=', 1);
    files << path(name);
    if (kind == "pdf") {
      QVERIFY(QFile::copy(PARLUNE_FIXTURES_DIR "/documents/two_pages.pdf", files.last()));
    } else if (kind == "docx") {
      writeDocx(files.last(), "<w:p><w:r><w:t>The cat.</w:t></w:r></w:p>");
    } else if (kind == "fifo") {
#ifdef Q_OS_WIN
      QSKIP("no named pipes in the file system");
#else
      QCOMPARE(::mkfifo(QFile::encodeName(files.last()).constData(), 0600), 0);
#endif
    } else {
      writeFile(files.last(), name.toUtf8() + " text.");
    }
  }
  writeFile(path("tagged/notes.txt"), "output of an earlier run");
  OutputNames names;
  for (int i = 0; i < files.size(); ++i)
    if (!unread.contains(inputs[i].section('=', 0, 0)))
      QCOMPARE(names.claim(files[i]), path("tagged/" + outputs[i]));

  MultiTextProcessor job(params(files));
  Recorder recorder(job);
  job.start();
  QCOMPARE(recorder.ofKind("result"), results);
  for (int i = 0; i < files.size(); ++i) {
    const QString name = inputs[i].section('=', 0, 0);
    const QByteArray output = readFile(path("tagged/" + outputs[i]));
    if (unread.contains(name)) {
      QCOMPARE(output, QByteArray("<missing>"));
    } else if (name.endsWith(".txt", Qt::CaseInsensitive)) {
      // Each output holds its own input: none was overwritten by a later one.
      QCOMPARE(output, expectedOutput({name + " text."}, "horizontal"));
    } else {
      QVERIFY2(output.contains(name.endsWith(".pdf") ? "Hello_" : "The_"), output.constData());
    }
  }
  const QStringList scroll = recorder.ofKind("scroll");
  QCOMPARE(scroll.size(), unread.isEmpty() ? 0 : 1);
  for (const QString& name : unread)
    QVERIFY2(scroll[0].contains(path(name) + "\nError: \"" + path(name) + "\" is a named pipe"),
             qPrintable(scroll[0]));
}

void TestMultiTextProcessor::unreadableFilesReportedInOrder_data() {
  QTest::addColumn<QStringList>("names");  // "!" marks a file that cannot be read
  QTest::addColumn<QStringList>("results");
  QTest::addColumn<QString>("message");
  QTest::newRow("one") << QStringList{"a.txt", "!b.txt", "c.txt"} << QStringList{"a.txt", "c.txt"}
                       << "The following file could not be read.\nSee the error report below.";
  QTest::newRow("two") << QStringList{"!x.txt", "y.txt", "!z.docx"} << QStringList{"y.txt"}
                       << "The following files could not be read.\nSee the error report below.";
}

void TestMultiTextProcessor::unreadableFilesReportedInOrder() {
  QFETCH(QStringList, names);
  QFETCH(QStringList, results);
  QFETCH(QString, message);
  QStringList files, entries;
  for (QString name : names) {
    const bool bad = name.startsWith('!');
    if (bad) name.remove(0, 1);
    const QString file = path(QString("%1/%2").arg(files.size()).arg(name));
    // A byte-order mark says UTF-8, and what follows is not.
    writeFile(file, bad ? QByteArray("\xef\xbb\xbf" "caf\xe9") : QByteArray("Fine."));
    files << file;
    if (bad) entries << file + "\n" + get_content(file).error;
  }
  MultiTextProcessor job(params(files));
  Recorder recorder(job);
  job.start();
  QCOMPARE(recorder.ofKind("result"), results);
  QCOMPARE(recorder.ofKind("scroll"), QStringList{message + "|" + entries.join("\n\n")});
  QVERIFY(firstIndex(recorder.log, "scroll ") > lastIndex(recorder.log, "result "));
  QCOMPARE(recorder.log.mid(recorder.log.size() - 3),
           QStringList({"progress 100", "time Time taken", "finished"}));
  for (int i = 0; i < names.size(); ++i) {
    const QString tagged = QFileInfo(files[i]).path() + "/tagged";
    QVERIFY(QFileInfo(tagged).isDir());  // created also for an unreadable file
    QCOMPARE(QFileInfo::exists(QFileInfo(files[i]).path() + "/tagged/" +
                               QFileInfo(files[i]).completeBaseName() + ".txt"),
             !names[i].startsWith('!'));
  }
}

void TestMultiTextProcessor::writeFailureStopsTheJob_data() {
  QTest::addColumn<QString>("blocker");  // what stands in the way of the second file's output
  QTest::addColumn<QString>("problem");
  QTest::newRow("a file named tagged")
      << "1/tagged"
      << "the folder " + QDir::toNativeSeparators(QString("%1/1/tagged")) + " cannot be created";
  QTest::newRow("a folder named like the output") << "1/tagged/b.txt/x"
                                                  << "";
}

void TestMultiTextProcessor::writeFailureStopsTheJob() {
  QFETCH(QString, blocker);
  QFETCH(QString, problem);
  const QStringList files = {path("0/a.txt"), path("0/bad.txt"), path("1/b.txt"), path("2/c.txt")};
  for (const QString& file : files)
    writeFile(file, QFileInfo(file).fileName() == "bad.txt" ? QByteArray("\0\1", 2) : "Some text.");
  writeFile(path(blocker), "in the way");
  MultiTextProcessor job(params(files));
  Recorder recorder(job);
  job.start();
  const QString output = QDir::toNativeSeparators(path("1/tagged/b.txt"));
  QCOMPARE(recorder.ofKind("result"), QStringList{"a.txt"});
  const QStringList warnings = recorder.ofKind("warning");
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings[0].startsWith("A problem was encountered trying to save the results to the "
                                  "following file:\n" +
                                  output + "\n\nError: "),
           qPrintable(warnings[0]));
  QVERIFY2(warnings[0].endsWith("\n\nThe processing was stopped at this point."),
           qPrintable(warnings[0]));
  if (!problem.isEmpty())
    QVERIFY2(warnings[0].contains(problem.arg(temp->path())), qPrintable(warnings[0]));
  QVERIFY(!QFileInfo::exists(path("2/tagged")));  // never reached
  QCOMPARE(leftoverTemporaries(path("1/tagged")), QStringList());
  // The read error of the earlier file, the final progress, the time and finished still follow.
  QCOMPARE(recorder.log.mid(recorder.log.size() - 4).mid(1),
           QStringList({"progress 100", "time Stopped on an error", "finished"}));
  QVERIFY(recorder.log[recorder.log.size() - 4].startsWith(
      "scroll The following file could not be read."));
}

void TestMultiTextProcessor::progress_data() {
  QTest::addColumn<int>("files");
  QTest::addColumn<QStringList>("values");  // progress signals between the first 0 and the last 100
  QTest::newRow("1") << 1 << QStringList();
  QTest::newRow("5") << 5 << QStringList{"20@1", "40@2", "60@3", "80@4"};
  QTest::newRow("10") << 10 << QStringList{"10@1", "20@2", "30@3", "40@4", "50@5",
                                           "60@6", "70@7", "80@8", "90@9"};
  QStringList fifteen;
  for (int j = 1; j <= 14; ++j) fifteen << QString("%1@%2").arg(10 * j).arg(j);
  QTest::newRow("15") << 15 << fifteen;
  QTest::newRow("20") << 20 << QStringList{"10@2",  "20@4",  "30@6",  "40@8", "50@10",
                                           "60@12", "70@14", "80@16", "90@18"};
}

// Each value comes just before the file it names (after the result of the file before it).
void TestMultiTextProcessor::progress() {
  QFETCH(int, files);
  QFETCH(QStringList, values);
  QStringList inputs;
  for (int i = 0; i < files; ++i) {
    inputs << path(QString("f%1.txt").arg(i));
    writeFile(inputs.last(), "A cat.");
  }
  MultiTextProcessor job(params(inputs));
  const QStringList log = run(job);
  QStringList seen;
  int done = 0;
  for (const QString& entry : log) {
    if (entry.startsWith("result ")) ++done;
    if (entry.startsWith("progress ")) seen << entry.mid(9) + "@" + QString::number(done);
  }
  QCOMPARE(seen, QStringList{"0@0"} + values + QStringList{QString("100@%1").arg(files)});
}

void TestMultiTextProcessor::emptyList() {
  MultiTextProcessor job(params({}));
  Recorder recorder(job);
  job.start();
  QCOMPARE(recorder.log,
           QStringList({"progress 0", "progress 100", "time Time taken", "finished"}));
  QVERIFY(recorder.seconds >= 0);
}

// Stop after the first file: no further file is started, the job still ends properly.
void TestMultiTextProcessor::stopBetweenFiles() {
  const QStringList files = {path("a.txt"), path("b.txt")};
  for (const QString& file : files) writeFile(file, "A cat.");
  MultiTextProcessor job(params(files));
  connect(&job, &JobWorker::signalResult, &job, [&job] { job.requestStop(); });
  const QStringList log = run(job);
  QCOMPARE(log, QStringList({"progress 0", "result a.txt", "time Stopped", "finished"}));
  QVERIFY(QFileInfo::exists(path("tagged/a.txt")));
  QVERIFY(!QFileInfo::exists(path("tagged/b.txt")));
}

// Stop while a file is being written: its output is not replaced by a half-written one (the
// old output stays), no temporary file stays behind, no further file is started.
void TestMultiTextProcessor::stopWhileWriting() {
  const QStringList files = {path("long.txt"), path("next.txt")};
  writeFile(files[0], QByteArray("The cat sat on the mat.\n").repeated(1000));
  writeFile(files[1], "A dog.");
  writeFile(path("tagged/long.txt"), "old output");
  HookedJob job(params(files), [](HookedJob& self, int call) {
    if (call == 10) self.requestStop();
  });
  QStringList log = run(job);
  QCOMPARE(log.first(), QString("progress 0"));
  QCOMPARE(log.mid(log.size() - 2), QStringList({"time Stopped", "finished"}));
  QCOMPARE(log.filter("result").size() + log.filter("progress 100").size(), 0);
  QCOMPARE(readFile(path("tagged/long.txt")), QByteArray("old output"));
  QCOMPARE(leftoverTemporaries(path("tagged")), QStringList());
  QVERIFY(!QFileInfo::exists(path("tagged/next.txt")));
}

// Stop requested from another thread while the job runs there: the job ends with finished,
// and whatever it wrote is complete.
void TestMultiTextProcessor::stopFromGuiThread() {
  QStringList files;
  for (int i = 0; i < 20; ++i) {
    files << path(QString("f%1.txt").arg(i));
    writeFile(files.last(), QByteArray("The cat sat on the mat.\n").repeated(2000));
  }
  auto* job = new MultiTextProcessor(params(files));
  QThread thread;
  job->moveToThread(&thread);
  QStringList names;
  bool finished = false;
  connect(job, &JobWorker::signalResult, this, [&](const QString& n) {
    names << n;
    job->requestStop();
  });
  connect(job, &JobWorker::signalFinished, this, [&] { finished = true; });
  connect(&thread, &QThread::started, job, &JobWorker::start);
  thread.start();
  QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
  thread.quit();
  thread.wait();
  delete job;
  QVERIFY(names.size() < files.size());
  QCOMPARE(leftoverTemporaries(path("tagged")), QStringList());
  for (int i = 0; i < files.size(); ++i) {
    const QString out = path(QString("tagged/f%1.txt").arg(i));
    if (names.contains(QString("f%1.txt").arg(i)))
      QCOMPARE(readFile(out).count('\n'), 2001);
    else
      QVERIFY(!QFileInfo::exists(out));
  }
}

// An engine failure while tagging a line is reported like a write failure and stops the job;
// the output file is not left half-written.
void TestMultiTextProcessor::engineFailureStopsTheJob() {
  const QStringList files = {path("a.txt"), path("b.txt")};
  writeFile(files[0], "One.\nTwo.\nThree.");
  writeFile(files[1], "Four.");
  HookedJob job(params(files), [](HookedJob&, int call) {
    if (call == 2) throw parlune::Error("the engine broke");
  });
  Recorder recorder(job);
  job.start();
  QCOMPARE(
      recorder.ofKind("warning"),
      QStringList{"A problem was encountered trying to save the results to the following file:\n" +
                  QDir::toNativeSeparators(path("tagged/a.txt")) +
                  "\n\nError: the engine broke\n\nThe processing was stopped at this point."});
  QCOMPARE(recorder.ofKind("result"), QStringList());
  QVERIFY(!QFileInfo::exists(path("tagged/a.txt")));
  QVERIFY(!QFileInfo::exists(path("tagged/b.txt")));
  QCOMPARE(leftoverTemporaries(path("tagged")), QStringList());
  QCOMPARE(recorder.log.mid(recorder.log.size() - 3),
           QStringList({"progress 100", "time Stopped on an error", "finished"}));
}

// The tagged files of a known text, written out (the tiny model's tags).
void TestMultiTextProcessor::literalOutputs() {
  const QString in = path("cat.txt");
  writeFile(in, "The cat sat.\n\nA dog ran.");
  const QList<QPair<QString, QByteArray>> cases = {
      {"horizontal", "The_DT cat_NN sat_VBD ._.\n\nA_DT dog_JJ ran_NN ._.\n"},
      {"vertical", "The\tDT\ncat\tNN\nsat\tVBD\n.\t.\n\nA\tDT\ndog\tJJ\nran\tNN\n.\t.\n"},
  };
  for (const auto& c : cases) {
    MultiTextProcessor job(params({in}, c.first));
    run(job);
    QCOMPARE(readFile(path("tagged/cat.txt")),
             QString::fromUtf8(c.second).replace("\n", lineSeparator()).toUtf8());
  }
}

// Words hyphenated at PDF line ends are joined when the rest starts in lower case and the
// model does not know the hyphenated form: the tiny model knows neither "well-known" nor
// "infor-mation".
void TestMultiTextProcessor::pdfLineEndsJoined() {
  QVERIFY(!tinyModel()->knows_word("well-known"));
  const QString pdf = path("hyphenated.pdf");
  QVERIFY(QFile::copy(PARLUNE_FIXTURES_DIR "/documents/hyphenated.pdf", pdf));
  MultiTextProcessor job(
      MultiTextProcessorParams{tinyModel(), {"text"}, "horizontal", false, {pdf}});
  run(job);
  QCOMPARE(readFile(path("tagged/hyphenated.txt")),
           QString("The information\nis wellknown\nto the students .\n")
               .replace("\n", lineSeparator())
               .toUtf8());
}

// The output device fails part-way through a tagged file (the file-size limit of the process
// is set below the output's size): the save-failure warning, the job stops, no half-written
// output replaces the old one and no temporary file stays.
void TestMultiTextProcessor::writeFailsPartWay() {
#ifdef Q_OS_WIN
  QSKIP("needs a file-size limit");
#else
  const QStringList files = {path("long.txt"), path("next.txt")};
  writeFile(files[0], QByteArray("The cat sat on the mat.\n").repeated(20000));
  writeFile(files[1], "A dog.");
  writeFile(path("tagged/long.txt"), "old output");
  MultiTextProcessor job(params(files));
  Recorder recorder(job);
  rlimit saved{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a signal
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
  job.start();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  const QStringList warnings = recorder.ofKind("warning");
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings[0].startsWith(
               "A problem was encountered trying to save the results to the following file:\n" +
               QDir::toNativeSeparators(path("tagged/long.txt")) + "\n\nError: "),
           qPrintable(warnings[0]));
  QVERIFY(warnings[0].endsWith("\n\nThe processing was stopped at this point."));
  QCOMPARE(recorder.ofKind("result"), QStringList());
  QCOMPARE(readFile(path("tagged/long.txt")), QByteArray("old output"));
  QVERIFY(!QFileInfo::exists(path("tagged/next.txt")));
  QCOMPARE(leftoverTemporaries(path("tagged")), QStringList());
  QCOMPARE(recorder.log.mid(recorder.log.size() - 3),
           QStringList({"progress 100", "time Stopped on an error", "finished"}));
#endif
}

// A line of 2 MB is tagged in pieces of at most kPieceBytes, cut after blanks, so the tokens
// are those of the whole line; the progress moves while it is tagged.
void TestMultiTextProcessor::longLineInBoundedPieces() {
  const QByteArray sentence = "The cat sat on the mat. I love New York!  ";
  const QByteArray line = sentence.repeated(2 * 1024 * 1024 / sentence.size());
  writeFile(path("line.txt"), line);
  int calls = 0;
  HookedJob job(
      MultiTextProcessorParams{tinyModel(), {"text"}, "horizontal", false, {path("line.txt")}},
      [&](HookedJob&, int call) { calls = call; });
  Recorder recorder(job);
  job.start();
  const int pieces = int(line.size() / kPieceBytes);
  QVERIFY2(calls >= pieces && calls <= 2 * pieces + 1, qPrintable(QString::number(calls)));
  const QString expected =
      TokenFormatter({"text"}, "horizontal").format((*tinyModel())(line.toStdString()));
  QCOMPARE(readFile(path("tagged/line.txt")), (expected + lineSeparator()).toUtf8());
  QVERIFY(recorder.ofKind("progress").size() > 10);
}

// Stop while one long line is tagged: the job ends within a piece, marked as stopped.
void TestMultiTextProcessor::stopInsideOneLongLine() {
  writeFile(path("line.txt"), QByteArray("The cat sat on the mat. ").repeated(200000));
  HookedJob job(params({path("line.txt")}), [](HookedJob& self, int call) {
    if (call == 3) self.requestStop();
  });
  const QStringList log = run(job);
  QCOMPARE(log.mid(log.size() - 2), QStringList({"time Stopped", "finished"}));
  QVERIFY(!QFileInfo::exists(path("tagged/line.txt")));
  QCOMPARE(leftoverTemporaries(path("tagged")), QStringList());
}


void TestMultiTextProcessor::outputNamesWithinTheNameLimit_data() {
  // Input names (in one folder, list order) and the output names expected in tagged/.
  QTest::addColumn<QStringList>("inputs");
  QTest::addColumn<QStringList>("outputs");
  const QString a251(251, 'a'), a247(247, 'a');
  QTest::newRow("one long stem as .pdf and .txt")
      << QStringList{a251 + ".pdf", a251 + ".txt"}
      << QStringList{a251 + ".txt", a247 + " (2).txt"};
  QTest::newRow("three of them")
      << QStringList{a251 + ".pdf", a251 + ".txt", a251 + ".rtf"}
      << QStringList{a251 + ".txt", a247 + " (2).txt", a247 + " (3).txt"};
  // 2-byte letters: the cut falls between characters, never inside one.
  const QString e(124, QChar(0xE9));  // 248 bytes
  QTest::newRow("cut between characters")
      << QStringList{e + "x.pdf", e + "x.txt"}
      << QStringList{e + "x.txt", QString(123, QChar(0xE9)) + " (2).txt"};
  // A letter with a combining accent is cut as one.
  const QString base = QString(245, 'b') + "e" + QChar(0x0301);  // 248 bytes
  QTest::newRow("accent stays with its letter")
      << QStringList{base + ".pdf", base + ".txt"}
      << QStringList{base + ".txt", QString(245, 'b') + " (2).txt"};
}

// Names never exceed the file system's limit, stay unique and follow one rule; every file is
// written under its name.
void TestMultiTextProcessor::outputNamesWithinTheNameLimit() {
  QFETCH(QStringList, inputs);
  QFETCH(QStringList, outputs);
  QCOMPARE(OutputNames::nameLimit(temp->path()), 255);
  QStringList files;
  for (const QString& name : inputs) {
    files << path(name);
    if (name.endsWith(".pdf"))
      QVERIFY(QFile::copy(PARLUNE_FIXTURES_DIR "/documents/two_pages.pdf", files.last()));
    else
      writeFile(files.last(), "A dog.");
  }
  MultiTextProcessor job(params(files));
  Recorder recorder(job);
  job.start();
  QCOMPARE(recorder.ofKind("warning"), QStringList());
  QCOMPARE(recorder.ofKind("result").size(), files.size());
  QStringList written = QDir(path("tagged")).entryList(QDir::Files);
  QStringList expected = outputs;
  written.sort();
  expected.sort();
  QCOMPARE(written, expected);
  for (const QString& name : written) QVERIFY(QFile::encodeName(name).size() <= 255);
}

// A file that cannot be read takes no name: the next file of the same stem gets the plain one.
void TestMultiTextProcessor::unreadableFileTakesNoName() {
  const QStringList files = {path("empty.pdf"), path("empty.txt")};
  writeFile(files[0], "");  // not a PDF
  writeFile(files[1], "A cat.");
  MultiTextProcessor job(params(files));
  Recorder recorder(job);
  job.start();
  QCOMPARE(recorder.ofKind("result"), QStringList{"empty.txt"});
  QCOMPARE(QDir(path("tagged")).entryList(QDir::Files), QStringList{"empty.txt"});
  QCOMPARE(recorder.ofKind("scroll").size(), 1);
}

void TestMultiTextProcessor::stopRemovesTheEmptyFolderItMade_data() {
  QTest::addColumn<bool>("folderBefore");
  QTest::newRow("made by the job: removed") << false;
  QTest::newRow("there before: kept") << true;
}

// Stopped inside the first file of a folder: the output folder the job made is removed again,
// one that was there before stays; a folder that holds a result stays too.
void TestMultiTextProcessor::stopRemovesTheEmptyFolderItMade() {
  QFETCH(bool, folderBefore);
  const QStringList files = {path("0/a.txt"), path("1/b.txt"), path("1/c.txt")};
  writeFile(files[0], "A cat.");
  writeFile(files[1], QByteArray("The cat sat on the mat.\n").repeated(100));
  writeFile(files[2], "A dog.");
  if (folderBefore) QVERIFY(QDir().mkpath(path("1/tagged")));
  HookedJob job(params(files), [](HookedJob& self, int call) {
    if (call == 3) self.requestStop();  // inside b.txt
  });
  const QStringList log = run(job);
  QCOMPARE(log.filter("result"), QStringList{"result a.txt"});
  QCOMPARE(log.mid(log.size() - 2), QStringList({"time Stopped", "finished"}));
  QVERIFY(QFileInfo::exists(path("0/tagged/a.txt")));
  QCOMPARE(QFileInfo(path("1/tagged")).isDir(), folderBefore);
  if (folderBefore) QCOMPARE(QDir(path("1/tagged")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestMultiTextProcessor)
#include "test_multi_text_processor.moc"

// Writes the resource files that ship with Parlune: the window icon, drawn here, and the
// help, licence and version-history PDFs, rendered from the Markdown sources in docs/.
//
// Usage: make_resources <docs folder> <resource folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

namespace {

// A crimson rounded square holding three white lines of "text", the last one tagged.
bool writeIcon(const QString& path) {
  QImage image(256, 256, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xDC, 0x14, 0x3C));
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(52, 64, 152, 24), 12, 12);
  p.drawRoundedRect(QRectF(52, 116, 112, 24), 12, 12);
  p.drawRoundedRect(QRectF(52, 168, 72, 24), 12, 12);
  p.setBrush(QColor(0xFF, 0xD7, 0xDF));
  p.drawRoundedRect(QRectF(136, 168, 68, 24), 12, 12);
  p.end();
  return image.save(path, "PNG");
}

bool writePdf(const QString& markdownPath, const QString& pdfPath) {
  QFile source(markdownPath);
  if (!source.open(QIODevice::ReadOnly)) return false;
  QTextDocument document;
  document.setMarkdown(QString::fromUtf8(source.readAll()));
  QPdfWriter writer(pdfPath);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  writer.setTitle(document.toPlainText().section('\n', 0, 0));
  writer.setCreator(QStringLiteral("Parlune make_resources"));
  document.print(&writer);
  return QFileInfo::exists(pdfPath);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_resources <docs folder> <resource folder>\n");
    return 2;
  }
  const QDir docs(QString::fromLocal8Bit(argv[1]));
  const QDir out(QString::fromLocal8Bit(argv[2]));
  bool ok = out.mkpath(QStringLiteral("icons")) &&
            writeIcon(out.filePath(QStringLiteral("icons/orvale_crimson.png")));
  for (const char* name : {"help", "license", "version_history"})
    ok = writePdf(docs.filePath(QString::fromLatin1(name) + QStringLiteral(".md")),
                  out.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"))) &&
         ok;
  if (!ok) std::fprintf(stderr, "make_resources: could not write every file\n");
  return ok ? 0 : 1;
}

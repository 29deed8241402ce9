// Writes the resource files that ship with Parlune:
//   make_resources document <source.md> <target.pdf>   a PDF document from its Markdown source
//   make_resources icon <target.png>                   the window icon, drawn here
// The build runs the first form for the help, licence and version-history documents.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVector>
#include <cstdio>

namespace {

const QColor kCrimson(0xA3, 0x10, 0x2E);
const QString kBodyFamily = QStringLiteral("DejaVu Sans");
const QString kCodeFamily = QStringLiteral("DejaVu Sans Mono");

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

// Headings in crimson with room above them, code in a monospaced font, code blocks shaded.
// Lengths are in the layout's logical pixels, which it scales to the device.
void styleDocument(QTextDocument& document) {
  struct Range {
    int start, length;
  };
  QVector<Range> code;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    const QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() > 0) {
      QTextBlockFormat spacing;
      spacing.setTopMargin(format.headingLevel() == 1 ? 0 : 12);
      spacing.setBottomMargin(4);
      cursor.mergeBlockFormat(spacing);
      cursor.select(QTextCursor::BlockUnderCursor);
      QTextCharFormat colour;
      colour.setForeground(kCrimson);
      cursor.mergeCharFormat(colour);
    }
    if (format.hasProperty(QTextFormat::BlockCodeFence)) {
      QTextBlockFormat shade;
      shade.setBackground(QColor(0xF2, 0xF2, 0xF2));
      shade.setLeftMargin(8);
      cursor.mergeBlockFormat(shade);
    }
    // The Markdown reader gives code the system's fixed font, which is not always a
    // monospaced one (as on the offscreen platform); body text has no family of its own.
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().fontFixedPitch() ||
          it.fragment().charFormat().hasProperty(QTextFormat::FontFamily))
        code.push_back({it.fragment().position(), it.fragment().length()});
  }
  QTextCharFormat mono;
  mono.setFontFamily(kCodeFamily);
  for (const Range& range : code) {
    QTextCursor cursor(&document);
    cursor.setPosition(range.start);
    cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(mono);
  }
}

// Tables with thin grey rules, padded cells and a shaded heading row.
void styleTables(QTextDocument& document) {
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat format = table->format();
    format.setBorder(1);
    format.setBorderBrush(QColor(0xB0, 0xB0, 0xB0));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(3);
    table->setFormat(format);
    for (int column = 0; column < table->columns(); ++column) {
      QTextTableCell cell = table->cellAt(0, column);
      QTextCharFormat shade = cell.format();
      shade.setBackground(QColor(0xF6, 0xE7, 0xEA));
      cell.setFormat(shade);
    }
  }
}

// Lays `document` out on the writer's pages with a footer (title, page n of m).
bool printDocument(QTextDocument& document, const QString& title, QPdfWriter& writer) {
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  QFont footerFont(kBodyFamily, 8);
  const int footerHeight = QFontMetrics(footerFont, &writer).height() * 3;
  const QSizeF page(writer.width(), writer.height() - footerHeight);
  document.setPageSize(page);
  const int pages = document.pageCount();
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    painter.save();
    painter.translate(0, -i * page.height());
    document.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
    painter.restore();
    painter.setFont(footerFont);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    const QRectF footer(0, writer.height() - footerHeight / 2.0, writer.width(),
                        footerHeight / 2.0);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
  }
  return painter.end();
}

bool writePdf(const QString& markdownPath, const QString& pdfPath) {
  QFile source(markdownPath);
  if (!source.open(QIODevice::ReadOnly)) return false;
  QPdfWriter writer(pdfPath);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(22, 20, 22, 16), QPageLayout::Millimeter);
  writer.setCreator(QStringLiteral("Parlune make_resources"));

  QTextDocument document;
  document.documentLayout()->setPaintDevice(&writer);
  document.setDefaultFont(QFont(kBodyFamily, 10));
  document.setDocumentMargin(0);
  document.setMarkdown(QString::fromUtf8(source.readAll()));
  styleDocument(document);
  styleTables(document);
  const QString title = document.begin().text();
  writer.setTitle(title);
  return printDocument(document, title, writer) && QFileInfo(pdfPath).size() > 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: make_resources document <source.md> <target.pdf>\n"
               "       make_resources icon <target.png>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  bool ok = false;
  if (args.size() == 3 && args[0] == QLatin1String("document"))
    ok = writePdf(args[1], args[2]);
  else if (args.size() == 2 && args[0] == QLatin1String("icon"))
    ok = writeIcon(args[1]);
  else
    return usage();
  if (!ok) std::fprintf(stderr, "make_resources: could not write %s\n", qPrintable(args.last()));
  return ok ? 0 : 1;
}

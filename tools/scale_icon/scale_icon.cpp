// Writes the application icon at the sizes of the desktop's icon theme:
// <out folder>/<N>x<N>/apps/<name>.png for every size N.
//
// Usage: scale_icon <icon.png> <out folder> <name> <size>...
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: scale_icon <icon.png> <out folder> <name> <size>...\n");
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull()) {
    std::fprintf(stderr, "scale_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "scale_icon: bad size %s\n", argv[i]);
      return 2;
    }
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!out.mkpath(folder) || !scaled.save(path, "PNG")) {
      std::fprintf(stderr, "scale_icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

// Draws the application's icon at the sizes given, with the toolkit's own SVG icon engine as a
// window would at run time, into PNG files for the program to carry: showing its icon then loads
// no SVG library into the player.
// Usage: sonvale-icon-render DRAWING.svg FOLDER SIZE... (writes FOLDER/sonvale-SIZE.png)

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fputs("usage: sonvale-icon-render DRAWING.svg FOLDER SIZE...\n", stderr);
    return 2;
  }
  const QIcon drawing(args[1]);
  for (qsizetype i = 3; i < args.size(); ++i) {
    const int size = args[i].toInt();
    const QString out = QStringLiteral("%1/sonvale-%2.png").arg(args[2]).arg(size);
    const QImage image = drawing.pixmap(QSize(size, size)).toImage();
    if (size <= 0 || image.size() != QSize(size, size) || !image.save(out)) {
      std::fprintf(stderr, "sonvale-icon-render: cannot draw %s\n", qPrintable(out));
      return 1;
    }
  }
  return 0;
}

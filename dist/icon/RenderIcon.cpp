// Writes the application icon, drawn by the program's own artwork, into the
// layout of the hicolor icon theme: DIR/NxN/apps/NAME.png for each size N.
//
//   quillet_icon_render DIR NAME SIZE...
//
// Drawing needs a Qt platform; the build runs it with QT_QPA_PLATFORM=offscreen.
#include "gui/Artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: quillet_icon_render DIR NAME SIZE...\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < 1 || size > 1024) {
      std::fprintf(stderr, "quillet_icon_render: not an icon size: %s\n", argv[i]);
      return 2;
    }
    sizes.push_back(static_cast<int>(size));
  }
  int qtArgc = 1;
  const QGuiApplication application(qtArgc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (const int size : sizes) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(folder) || !quillet::ApplicationIconPicture(size).save(file, "PNG")) {
      std::fprintf(stderr, "quillet_icon_render: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

#include "gui/Placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quillet {

QRect PlaceOnScreens(const QRect& stored, const QRect& designed, const QList<QRect>& screens) {
  if (screens.isEmpty()) return stored;
  QRect all;
  for (const QRect& screen : screens) all = all.united(screen);
  const QRect placed(stored.topLeft(),
                     QSize(std::min(stored.width(), all.width()), std::min(stored.height(), all.height())));
  const bool seen = std::any_of(screens.begin(), screens.end(),
                                [&placed](const QRect& screen) { return screen.intersects(placed); });
  return seen ? placed : designed;
}

QList<QRect> AvailableScreenAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
  return areas;
}

}  // namespace quillet

/*
 * Chooses a window rectangle by its overlap with the given screen areas; AvailableScreenAreas
 * lists those of the running application.
 */
#include "gui/Placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quillet {

QRect PlaceOnScreens(const QRect& stored, const QRect& designed, const QList<QRect>& screens) {
  if (screens.isEmpty()) return stored;
  // Areas as 64-bit numbers: stored sizes may be as large as int goes.
  const auto area = [](const QRect& rect) { return rect.isEmpty() ? 0LL : qint64(rect.width()) * rect.height(); };
  const QRect* best = nullptr;
  qint64 shown = 0, bestShown = 0;
  for (const QRect& screen : screens) {
    const qint64 part = area(screen.intersected(stored));
    shown += part;
    // Strictly greater, so a tie keeps the earlier screen and no overlap leaves best null.
    if (part > bestShown) best = &screen, bestShown = part;
  }
  if (!best) return designed;
  // The sum keeps a window that straddles two adjoining screens.
  if (shown >= area(stored)) return stored;
  const QSize size(std::min(stored.width(), best->width()), std::min(stored.height(), best->height()));
  // The size is cut first so that clamp's bounds stay in order. As right() is left + width - 1, a
  // screen from 0 to 1919 moves an 800 wide window from 1500 to 1120.
  const QPoint corner(std::clamp(stored.x(), best->left(), best->right() + 1 - size.width()),
                      std::clamp(stored.y(), best->top(), best->bottom() + 1 - size.height()));
  return QRect(corner, size);
}

QList<QRect> AvailableScreenAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
  return areas;
}

}  // namespace quillet

// Where the main window opens: its stored bounds, kept where a screen can
// show them.
#pragma once

#include <QList>
#include <QRect>

namespace quillet {

// Returns stored with its width and height cut to the area the screens
// offer together (a window larger than every screen only costs memory), or
// designed when that rectangle meets none of the screens' areas (a window
// off every screen could never be reached again). Bounds that fit are
// returned unchanged. With no screens known, stored is returned as it is.
QRect PlaceOnScreens(const QRect& stored, const QRect& designed, const QList<QRect>& screens);

// The available area of every screen of the running application, without
// panels and docks.
QList<QRect> AvailableScreenAreas();

}  // namespace quillet

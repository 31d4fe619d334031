// Where the main window opens: its stored bounds, kept where a screen can
// show them.
#pragma once

#include <QList>
#include <QRect>

namespace quillet {

// Returns stored when the screens' areas show all of it. Otherwise, when it
// meets a screen's area, it is fitted into the area of the screen it meets
// most: cut to that area's size and moved inside it (bounds remembered at
// another scale factor, or on a larger screen, would leave most of the
// window out of sight). Bounds that meet no screen give designed. With no
// screens known, stored is returned as it is. All in the units the screens
// report their areas in, the window's own.
QRect PlaceOnScreens(const QRect& stored, const QRect& designed, const QList<QRect>& screens);

// The available area of every screen of the running application, without
// panels and docks.
QList<QRect> AvailableScreenAreas();

}  // namespace quillet

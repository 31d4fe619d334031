// Where the main window opens when its stored bounds do not fit the screens.
#include "gui/Placement.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Checks PlaceOnScreens as a table: each row gives stored bounds, a list of screens and the
// rectangle expected back. Bounds that meet a screen are kept, moved or cut to fit, those that
// meet none give way to kDesigned, and an empty screen list leaves them as stored.
const QRect kDesigned(122, 107, 646, 434);
const QRect kLeftScreen(0, 0, 1920, 1080);
// Ends 56 above the left screen's bottom, so from x 1920 on, y 1024 to 1079 lies on neither
// screen; the gap row needs this.
const QRect kRightScreen(1920, 0, 1280, 1024);

TEST(PlacementTest, BoundsAreKeptOnTheScreens) {
  struct Case {
    const char* name;
    QRect stored;
    QList<QRect> screens;
    QRect expected;
  };
  // A moved window ends flush with the edge it crossed: 1920 - 700 = 1220 and 1080 - 500 = 580.
  // The 20000 wide row covers 1910 of the left screen's width against 1280 of the right's, so the
  // left one sets its x and width.
  const Case cases[] = {
      {"fits: unchanged", QRect(40, 26, 700, 500), {kLeftScreen}, QRect(40, 26, 700, 500)},
      {"partly off the edge: moved in", QRect(1800, 900, 700, 500), {kLeftScreen}, QRect(1220, 580, 700, 500)},
      // Remembered at scale 1 on 1920 x 1080, now at scale 2: the screen
      // offers 960 x 540 of the window's units.
      {"scale factor 2: fitted", QRect(600, 300, 1200, 700), {QRect(0, 0, 960, 540)}, QRect(0, 0, 960, 540)},
      {"scale factor 2, small: moved in", QRect(700, 400, 646, 434), {QRect(0, 0, 960, 540)},
       QRect(314, 106, 646, 434)},
      {"off the second screen's bottom: moved up", QRect(2000, 900, 800, 600), {kLeftScreen, kRightScreen},
       QRect(2000, 424, 800, 600)},
      {"spans two screens: unchanged", QRect(1500, 100, 1000, 600), {kLeftScreen, kRightScreen},
       QRect(1500, 100, 1000, 600)},
      {"on the second screen: unchanged", QRect(2000, 50, 800, 600), {kLeftScreen, kRightScreen},
       QRect(2000, 50, 800, 600)},
      {"largest integers: cut to the screen", QRect(0, 0, 2147483647, 2147483647), {kLeftScreen},
       QRect(0, 0, 1920, 1080)},
      {"wider than two screens: fitted to the one it meets most", QRect(10, 10, 20000, 500),
       {kLeftScreen, kRightScreen}, QRect(0, 10, 1920, 500)},
      {"far to the left: designed", QRect(-99999, 107, 646, 434), {kLeftScreen}, kDesigned},
      {"below every screen: designed", QRect(100, 5000, 646, 434), {kLeftScreen, kRightScreen}, kDesigned},
      {"in the gap under the smaller screen: designed", QRect(2000, 1030, 400, 40), {kLeftScreen, kRightScreen},
       kDesigned},
      {"no screens known: unchanged", QRect(-99999, 0, 20000, 20000), {}, QRect(-99999, 0, 20000, 20000)},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure, which would otherwise not tell which row it came from.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceOnScreens(c.stored, kDesigned, c.screens), c.expected);
  }
}

}  // namespace
}  // namespace quillet

#include "generator/ScriptForecast.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quillet {
namespace {

TEST(ScriptForecast, RoomForTheWholeScriptOnceEnoughIsKnown) {
  struct Case {
    const char* name;
    std::size_t total;
    std::vector<std::pair<std::size_t, std::size_t>> portions;  // tables, bytes
    std::size_t reserved;
    std::size_t room;
    std::size_t coming = 1000;
  } cases[] = {
      {"nothing known yet", 1000, {}, 0, 0},
      {"too few tables to tell", 1000, {{63, 63000}}, 0, 0},
      // 64,000, and 936 * 1,000 with a thirty-second to spare.
      {"even tables", 1000, {{64, 64000}}, 0, 1029250},
      {"room for the text and what comes", 1000, {{64, 64000}}, 65000, 0},
      {"room outgrown", 1000, {{64, 64000}}, 64999, 1029250},
      {"room outgrown by what comes", 1000, {{64, 64000}}, 64999, 2064000, 2000000},
      // The latest 64 tables took 10,000 bytes each: 704,000 + 872 * 10,000 * 33 / 32.
      {"tables that widen", 1000, {{64, 64000}, {64, 640000}}, 704999, 9696500},
      {"tables that widen, the room not yet outgrown", 1000, {{64, 64000}, {64, 640000}}, 705000, 0},
      // The window in hand is not whole: the average, 240,000 / 80, counts.
      {"a window not yet whole", 1000, {{64, 64000}, {16, 176000}}, 0, 3086250},
      {"tables that narrow: the average", 1000, {{64, 640000}, {64, 64000}}, 0, 5649875},
      // One table is left, which should take 1,031.25 bytes: less than may come.
      {"near the end", 1000, {{999, 999000}}, 1000100, 0, 100000},
      {"a short run grows by itself", 20, {{19, 19000}}, 0, 0},
      {"after the last table", 100, {{100, 100000}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptForecast forecast(c.total);
    for (const auto& [tables, bytes] : c.portions) forecast.Add(tables, bytes);
    EXPECT_EQ(forecast.Room(c.reserved, c.coming), c.room);
  }
}

}  // namespace
}  // namespace quillet

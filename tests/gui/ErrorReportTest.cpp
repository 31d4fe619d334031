/*
 * Checks how a thrown error reaches the user: the message gets its closing full stop, and running
 * a callable turns an Error into one message box but an Abort into none. The watcher closes the
 * box, which would otherwise hold up the test.
 */
#include "GuiFixtures.h"

#include "common/Error.h"
#include "gui/ErrorReport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quillet::guitest {
namespace {

// The last character is compared by its code with the full stop, 0x2E. '?' (0x3F) and '/' (0x2F)
// lie above it and get one; '!' (0x21), ')' (0x29) and '-' (0x2D) lie below and do not.
TEST(ErrorReportTest, FullStopFollowsALastCharacterThatSortsAfterIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unknown alias", "Unknown alias."}, {"Done.", "Done."},     {"Why?", "Why?."},
      {"Stop!", "Stop!"},                  {"(x)", "(x)"},         {"path/", "path/."},
      {"code 42", "code 42."},             {"", ""},               {"dash-", "dash-"},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ReportText(QString::fromLatin1(message)), shown) << message;
}

TEST(ErrorReportTest, ShowsACriticalBoxUnderTheApplicationTitleAndNothingForAbort) {
  QGuiApplication::setApplicationDisplayName("sa - Quillet");
  ReportWatcher watcher;
  EXPECT_FALSE(Reported([] { throw Error("Stream write error"); }));
  EXPECT_FALSE(Reported([] { throw Abort(); }));
  EXPECT_TRUE(Reported([] {}));
  ASSERT_EQ(watcher.Reports().size(), 1u);
  EXPECT_EQ(watcher.Reports()[0].caption, "sa - Quillet");
  EXPECT_EQ(watcher.Reports()[0].text, "Stream write error.");
  EXPECT_EQ(watcher.Reports()[0].icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace quillet::guitest

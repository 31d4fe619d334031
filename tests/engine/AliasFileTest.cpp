#include "engine/Engine.h"

#include "common/Error.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quillet {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(AliasFile, SectionsInFileOrderWithPathsResolvedAndBadOnesSkipped) {
  TempDir dir;
  WriteFile(dir / "Aliases.ini",
            "; aliases\n"
            "[Demo]\nDriver=SQLite\nDatabase=demo.db\n"
            "[Abs]\ndriver=sqlite\ndatabase=/data/x.db\nEnableBCD=1\n"
            "[Sales]\nDriver=ODBC\nDSN=SalesServer\n"
            "[Str]\nDriver=ODBC\nConnectionString=Driver={PostgreSQL Unicode};Server=127.0.0.1\n"
            "[NoDriver]\nDatabase=x.db\n"
            "[NoFile]\nDriver=SQLite\n"
            "[Both]\nDriver=ODBC\nDSN=a\nConnectionString=b\n"
            "[Broken\nDriver=SQLite\nDatabase=y.db\n"
            "garbage line\n\x01\xff\n"
            "[Other]\nDriver=Paradox\nDatabase=z\n");
  const std::vector<AliasDefinition> aliases = ReadAliasFile(dir / "Aliases.ini");
  ASSERT_EQ(aliases.size(), 4u);
  EXPECT_EQ(aliases[0].name, "Demo");
  EXPECT_EQ(aliases[0].database, dir / "demo.db");
  EXPECT_FALSE(aliases[0].enableBCD);
  EXPECT_EQ(aliases[1].driver, "SQLite");
  EXPECT_EQ(aliases[1].database, "/data/x.db");
  EXPECT_TRUE(aliases[1].enableBCD);
  EXPECT_EQ(aliases[2].dsn, "SalesServer");
  EXPECT_EQ(aliases[3].connectionString, "Driver={PostgreSQL Unicode};Server=127.0.0.1");
  EXPECT_TRUE(ReadAliasFile(dir / "missing.ini").empty());
}

TEST(AliasFile, NamesAreListedOnceAndUnknownAliasesRefused) {
  TempDir dir;
  WriteFile(dir / "Aliases.ini", "[Demo]\nDriver=SQLite\nDatabase=a.db\n[DEMO]\nDriver=SQLite\nDatabase=b.db\n");
  const Engine engine(dir / "Aliases.ini");
  const std::vector<std::string> names = engine.AliasNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "Demo");
  EXPECT_EQ(std::count(names.begin(), names.end(), "DEMO"), 0);
  try {
    engine.Connect("Nowhere", "sa", "pw");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Unknown database alias: Nowhere");
  }
}

TEST(AliasFile, PathComesFromTheEnvironmentElseBesideTheExecutable) {
  ::setenv("QUILLET_ALIASES", "/tmp/elsewhere.ini", 1);
  EXPECT_EQ(AliasFilePath(), "/tmp/elsewhere.ini");
  ::unsetenv("QUILLET_ALIASES");
  const std::string path = AliasFilePath();
  EXPECT_EQ(path.substr(path.size() - 12), "/Aliases.ini");
}

}  // namespace
}  // namespace quillet

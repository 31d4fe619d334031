/*
 * Tries a list of write targets against a short list of protected files and checks the refusal
 * each one gets. The temporary folder holds symbolic links, a chain of them and a hard link, so
 * one protected file is reached by several paths. A refusal arrives as a thrown Error, whose text
 * is compared in full.
 */
#include "common/ProtectedFiles.h"

#include "common/Error.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

TEST(ProtectedFiles, TheSameFileByAnyPathIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  WriteFile(dir / "data.db", "data");
  WriteFile(dir / "other.sql", "other");
  fs::create_symlink(dir / "data.db", dir / "sub/soft");
  fs::create_hard_link(dir / "data.db", dir / "sub/hard");
  fs::create_symlink(dir / "sub/soft", dir / "sub/chain");
  // This link leads to a file that does not exist, yet the target is refused, so a match cannot
  // depend on both files being there to compare.
  fs::create_symlink(dir / "missing.ini", dir / "sub/dangling");
  const std::vector<ProtectedFile> files = {{dir / "data.db", "the database being read"},
                                            {dir / "missing.ini", "the settings file"},
                                            {"", "nothing"}};
  const struct {
    std::string target;
    std::string refusal;  // empty: allowed
  } cases[] = {
      {dir / "data.db", "the database being read (" + (dir / "data.db") + ")"},
      {dir / "sub/../data.db", "the database being read (" + (dir / "data.db") + ")"},
      {dir / "sub/soft", "the database being read (" + (dir / "data.db") + ")"},
      {dir / "sub/hard", "the database being read (" + (dir / "data.db") + ")"},
      {dir / "sub/chain", "the database being read (" + (dir / "data.db") + ")"},
      {dir / "missing.ini", "the settings file (" + (dir / "missing.ini") + ")"},
      {dir / "sub/../missing.ini", "the settings file (" + (dir / "missing.ini") + ")"},
      {dir / "sub/dangling", "the settings file (" + (dir / "missing.ini") + ")"},
      {dir / "other.sql", ""},
      {dir / "new.sql", ""},
      {dir / "sub/data.db", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Stays empty when nothing is thrown, which is what an allowed target expects.
    std::string message;
    try {
      RefuseProtectedTarget(c.target, files);
    } catch (const Error& e) {
      message = e.what();
    }
    // The message quotes the target as it was given but the protected file as it was listed, so a
    // link's refusal shows both paths.
    EXPECT_EQ(message, c.refusal.empty() ? "" : "Cannot create file " + c.target + ": it is " + c.refusal);
  }
}

}  // namespace
}  // namespace quillet

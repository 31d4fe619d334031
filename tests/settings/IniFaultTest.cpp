// The INI store when the system refuses a write: a full disk, a read-only
// file system or directory, a read-only file, a file it may not read. Every
// refused write raises "Unable to write to <path>: <the system's reason>"
// and leaves the old file
// as it was, byte for byte, with no temporary file beside it.
#include "common/Error.h"
#include "settings/IniFile.h"
#include "support/Process.h"
#include "support/ScratchMount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchMount;
using testing::TempDir;
using testing::WriteFile;

const std::string kOld = "; kept by hand\r\n[Settings]\r\nGroupName=Clerks\r\nAliasName=Shop\r\n\r\n[Custom]\r\nx=1\r\n";

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// The names in a directory, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every kind of write the program makes: a value replaced, a key added to
// its section, a section added, and the integer and boolean writes.
void ExpectEveryWriteRefused(const std::string& path, const std::string& reason) {
  const IniFile ini(path);
  const std::function<void()> writes[] = {
      [&] { ini.WriteString("Settings", "GroupName", "Sales"); },
      [&] { ini.WriteString("Settings", "UserName", "sa"); },
      [&] { ini.WriteString("Options", "P1", "0"); },
      [&] { ini.WriteInteger("MainForm", "Left", 10); },
      [&] { ini.WriteBool("Options", "P4", false); },
  };
  for (const auto& write : writes) EXPECT_EQ(ErrorOf(write), "Unable to write to " + path + ": " + reason);
  // Reads still see the old file.
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", "UserGroup"), "Clerks");
  EXPECT_EQ(ini.ReadInteger("Custom", "x", 0), 1);
}

TEST(IniFault, AFullDiskRefusesEveryWriteAndKeepsTheOldFile) {
  ScratchMount disk;
  QUILLET_REQUIRE_MOUNT(disk);
  const std::string path = disk / "Config.ini";
  WriteFile(path, kOld);
  ASSERT_TRUE(disk.Fill());
  ExpectEveryWriteRefused(path, "No space left on device");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{".filler", "Config.ini"}));  // no temporary left

  // With no file yet, nothing is created either.
  fs::remove(path);
  ASSERT_TRUE(disk.Fill());  // the space the old file held, too
  EXPECT_EQ(ErrorOf([&] { IniFile(path).WriteString("Settings", "GroupName", "Sales"); }),
            "Unable to write to " + path + ": No space left on device");
  EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{".filler"}));
}

TEST(IniFault, AReadOnlyFileSystemRefusesEveryWriteAndKeepsTheOldFile) {
  ScratchMount disk;
  QUILLET_REQUIRE_MOUNT(disk);
  const std::string path = disk / "Config.ini";
  WriteFile(path, kOld);
  ASSERT_TRUE(disk.MakeReadOnly());
  ExpectEveryWriteRefused(path, "Read-only file system");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"Config.ini"}));
}

// Without root the directory's permission bits refuse; root passes over them,
// so the read-only file system above stands in for it then.
TEST(IniFault, AReadOnlyDirectoryRefusesEveryWriteAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a directory whatever its permission bits";
  TempDir dir;
  const std::string path = dir / "Config.ini";
  WriteFile(path, kOld);
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  ExpectEveryWriteRefused(path, "Permission denied");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Config.ini"}));
}

TEST(IniFault, AFileWithoutWritePermissionIsNeverReplaced) {
  TempDir dir;
  const std::string path = dir / "Config.ini";
  for (const fs::perms mode : {fs::perms::owner_read, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                               fs::perms::none}) {
    WriteFile(path, kOld);
    fs::permissions(path, mode);
    if (mode == fs::perms::none && ::geteuid() != 0) continue;  // unreadable too: covered below
    ExpectEveryWriteRefused(path, "Permission denied");
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(fs::status(path).permissions(), mode);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Config.ini"}));
    fs::permissions(path, fs::perms::owner_all);
  }
}

// A file that exists but cannot be read: reads give their defaults, and a
// write, which would have to rewrite the entries it cannot see, is refused.
// Root may read anything, so then a child process gives up root first.
TEST(IniFault, AFileThatCannotBeReadIsNeverOverwritten) {
  TempDir dir;
  const std::string path = dir / "Config.ini";
  WriteFile(path, kOld);
  // Anybody may write the file and the directory; only its owner may read.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  fs::permissions(dir.Path(), fs::perms::all);
  const auto attempt = [&]() -> int {
    const IniFile ini(path);
    if (ini.ReadString("Settings", "GroupName", "UserGroup") != "UserGroup") return 10;
    if (ErrorOf([&] { ini.WriteString("Settings", "GroupName", "Sales"); }) != "Unable to write to " + path + ": Permission denied") return 11;
    return 0;
  };
  if (::geteuid() != 0) {
    fs::permissions(path, fs::perms::owner_write);
    EXPECT_EQ(attempt(), 0);
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(12);
      ::_exit(attempt());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: read did not give the default, 11: write was not refused";
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Config.ini"}));
}

// Things in the file's place that are no file: reads give defaults at once
// (a pipe without a writer never blocks them), writes are refused, and the
// thing stays.
TEST(IniFault, SomethingOtherThanAFileInItsPlaceIsLeftAlone) {
  TempDir dir;
  const std::string path = dir / "Config.ini";
  for (const std::string kind : {"directory", "pipe"}) {
    SCOPED_TRACE(kind);
    if (kind == "directory") fs::create_directory(path);
    else ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Settings", "GroupName", "UserGroup"), "UserGroup");
    EXPECT_EQ(ErrorOf([&] { ini.WriteString("Settings", "GroupName", "Sales"); }),
              "Unable to write to " + path + ": not a regular file");
    EXPECT_EQ(fs::status(path).type(), kind == "directory" ? fs::file_type::directory : fs::file_type::fifo);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Config.ini"}));
    fs::remove(path);
  }
}

// A Config.ini that is a symbolic link, to keep settings elsewhere: writes
// go to the file it leads to, and the link stays a link.
TEST(IniFault, ASymbolicLinkIsWrittenThrough) {
  TempDir dir;
  fs::create_directory(dir / "kept");
  WriteFile(dir / "kept/settings.ini", kOld);
  fs::create_symlink("kept/settings.ini", dir / "Config.ini");
  const IniFile ini(dir / "Config.ini");
  ini.WriteString("Settings", "GroupName", "Sales");
  EXPECT_TRUE(fs::is_symlink(dir / "Config.ini"));
  std::string expected = kOld;
  expected.replace(expected.find("Clerks"), 6, "Sales");
  EXPECT_EQ(ReadFile(dir / "kept/settings.ini"), expected);
  EXPECT_EQ(Names(dir / "kept"), (std::vector<std::string>{"settings.ini"}));

  // A link that leads nowhere yet: the first write makes the file it names.
  fs::create_symlink("kept/new.ini", dir / "New.ini");
  IniFile(dir / "New.ini").WriteString("Settings", "GroupName", "Sales");
  EXPECT_TRUE(fs::is_symlink(dir / "New.ini"));
  EXPECT_EQ(ReadFile(dir / "kept/new.ini"), "[Settings]\nGroupName=Sales\n");
}

}  // namespace
}  // namespace quillet

// The INI store on files nobody would write by hand: tens of megabytes,
// binary garbage with NUL bytes, values and names of 100,000 characters.
// Reads give the value or the default; a write changes its entry and keeps
// every other byte.
#include "settings/IniFile.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(IniLargeInput, AFileOfFiftyMegabytes) {
  TempDir dir;
  const std::string path = dir / "Config.ini";
  std::string content;
  content.reserve(52u << 20);
  const std::string filler(60, 'v');
  int section = 0;
  while (content.size() < (25u << 20)) {
    content += "[Section" + std::to_string(section++) + "]\r\n";
    for (int key = 0; key < 20; ++key) content += "Key" + std::to_string(key) + "=" + filler + "\r\n";
  }
  content += "[Settings]\r\nGroupName=Clerks\r\n";
  while (content.size() < (50u << 20)) {
    content += "[Section" + std::to_string(section++) + "]\r\n";
    for (int key = 0; key < 20; ++key) content += "Key" + std::to_string(key) + "=" + filler + "\r\n";
  }
  WriteFile(path, content);

  const IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", "UserGroup"), "Clerks");
  EXPECT_EQ(ini.ReadString("Section" + std::to_string(section - 1), "Key19", ""), filler);
  EXPECT_EQ(ini.ReadInteger("MainForm", "Left", 122), 122);

  ini.WriteString("Settings", "GroupName", "Sales");
  std::string expected = content;
  expected.replace(expected.find("GroupName=Clerks"), 16, "GroupName=Sales");
  EXPECT_TRUE(ReadFile(path) == expected);  // not EXPECT_EQ: a failure would print 50 MB

  ini.WriteInteger("MainForm", "Left", 10);
  expected += "\r\n[MainForm]\r\nLeft=10\r\n";
  EXPECT_TRUE(ReadFile(path) == expected);
  EXPECT_EQ(ini.ReadInteger("MainForm", "Left", 122), 10);
}

// Random bytes, NUL bytes among them, around a few real entries.
TEST(IniLargeInput, BinaryGarbageAroundEntries) {
  std::mt19937 random(20240601);
  const auto garbage = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    for (std::size_t i = 0; i < size; i += 97) bytes[i] = '\0';
    return bytes;
  };
  TempDir dir;
  const std::string path = dir / "Config.ini";
  const std::string before = garbage(1 << 20), after = garbage(1 << 20);
  const std::string content = before + "\n[Settings]\nGroupName=Clerks\nUserName=a\0b\nLeft=0x\0\n"s + after;
  WriteFile(path, content);

  const IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", "UserGroup"), "Clerks");
  EXPECT_EQ(ini.ReadString("Options", "P1", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("Settings", "Left", 7), 7);  // not an integer
  EXPECT_EQ(ini.ReadInteger("Settings", "GroupName", 7), 7);
  ini.ReadString("Settings", "UserName", "");  // a value with a NUL in it: whatever it reads as, it reads

  // A value replaced in the middle: only its bytes change.
  ini.WriteString("Settings", "GroupName", "Sales");
  std::string expected = content;
  expected.replace(expected.find("GroupName=Clerks"), 16, "GroupName=Sales");
  EXPECT_TRUE(ReadFile(path) == expected);

  // A section added: the old bytes stay in front of it, unchanged.
  ini.WriteBool("Options", "P1", false);
  const std::string written = ReadFile(path);
  ASSERT_GT(written.size(), expected.size());
  EXPECT_TRUE(written.compare(0, expected.size(), expected) == 0);
  EXPECT_NE(written.find("[Options]", expected.size()), std::string::npos);
  EXPECT_FALSE(ini.ReadBool("Options", "P1", true));
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", ""), "Sales");

  // A file of garbage alone: every read gives its default, and a write adds
  // its section after the garbage, which stays.
  WriteFile(path, before);
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", "UserGroup"), "UserGroup");
  EXPECT_TRUE(ini.ReadBool("Options", "P1", true));
  ini.WriteString("Settings", "GroupName", "Sales");
  EXPECT_TRUE(ReadFile(path).compare(0, before.size(), before) == 0);
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", ""), "Sales");
}

TEST(IniLargeInput, ValuesAndNamesOfAHundredThousandCharacters) {
  TempDir dir;
  const std::string path = dir / "Config.ini";
  WriteFile(path, "[Settings]\nGroupName=Clerks\n");
  const IniFile ini(path);
  std::string value(100000, 'x');
  for (std::size_t i = 0; i < value.size(); i += 1000) value[i] = "=[];#\t%s"[i / 1000 % 8];
  value.front() = 'v';
  value.back() = 'w';

  ini.WriteString("Settings", "Note", value);
  EXPECT_EQ(ReadFile(path), "[Settings]\nGroupName=Clerks\nNote=" + value + "\n");  // stored whole
  EXPECT_EQ(ini.ReadString("Settings", "Note", ""), value.substr(0, kIniValueLimit));
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", ""), "Clerks");

  const std::string longName(100000, 'k');
  ini.WriteString(longName, longName, "1");
  ini.WriteInteger("Settings", "Left", 5);
  EXPECT_EQ(ReadFile(path),
            "[Settings]\nGroupName=Clerks\nNote=" + value + "\nLeft=5\n\n[" + longName + "]\n" + longName + "=1\n");
  EXPECT_TRUE(ini.ReadBool(longName, longName, false));
  EXPECT_EQ(ini.ReadString("Settings", "Note", ""), value.substr(0, kIniValueLimit));

  // Replacing the long value by a short one and back keeps its neighbours.
  ini.WriteString("Settings", "Note", "short");
  ini.WriteString("Settings", "Note", value);
  EXPECT_EQ(ReadFile(path),
            "[Settings]\nGroupName=Clerks\nNote=" + value + "\nLeft=5\n\n[" + longName + "]\n" + longName + "=1\n");
}

}  // namespace
}  // namespace quillet

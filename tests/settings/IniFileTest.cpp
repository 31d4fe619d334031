/*
 * Checks the settings store from its text format up to the typed options kept in it. The lower
 * tests put exact bytes into a file, read or write through the store, and compare the whole file
 * afterwards, so line ends, blanks and the order of entries all count. The upper tests save and
 * load the procedure options through the same file. Reads go to the file anew, which lets a test
 * replace the content under a store that already exists.
 */
#include "settings/Configuration.h"
#include "common/ExecutablePath.h"
#include "common/Error.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Each test has a fresh folder of its own (a parameterised test's name holds
// a slash, so the folder is not named after the test), removed whole.
class IniFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps each \r and \n as given. The stream is a temporary, closed at the end of the
  // statement, so the content is on disk before the next read.
  void Store(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Content() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  quillet::testing::TempDir scratch_;
  // dir_ is built from scratch_ and path_ from dir_, so the three must keep this order.
  fs::path dir_ = scratch_.Path();
  std::string path_ = (dir_ / "Config.ini").string();
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndTheFirstWriteCreatesIt) {
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", "UserGroup"), "UserGroup");
  EXPECT_EQ(ini.ReadInteger("MainForm", "Left", 122), 122);
  EXPECT_TRUE(ini.ReadBool("Options", "P1", true));
  // Reading, even with defaults handed out, must not create the file; the write after it does.
  EXPECT_FALSE(fs::exists(path_));
  ini.WriteString("Settings", "GroupName", "Sales");
  EXPECT_EQ(Content(), "[Settings]\nGroupName=Sales\n");
  EXPECT_EQ(ini.ReadString("settings", "GROUPNAME", "x"), "Sales");
}

TEST_F(IniFileTest, ReadsMatchNamesWithoutCaseAndDropBlanks) {
  // Blanks are dropped around keys, around values and inside the section's brackets, while the one
  // within "Sales Team" stays. A key with nothing after its equals sign counts as present, so its
  // default is not used.
  Store("; comment\r\n[settings]\r\n  GroupName =  Sales Team  \r\nEmpty=\r\n[ Other ]\r\nkey=v\r\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("Settings", "groupname", ""), "Sales Team");
  EXPECT_EQ(ini.ReadString("Settings", "Empty", "UserGroup"), "");
  EXPECT_EQ(ini.ReadString("Settings", "Missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("other", "KEY", ""), "v");
  EXPECT_EQ(ini.ReadString("Nowhere", "key", "d"), "d");
}

TEST_F(IniFileTest, LongValuesReadBackAsTheirFirst1023Characters) {
  const std::string value(1500, 'x');
  IniFile ini(path_);
  ini.WriteString("S", "K", value);
  // The 1500 characters are written without complaint, and what comes back is cut to 1023.
  EXPECT_EQ(ini.ReadString("S", "K", ""), value.substr(0, 1023));
}

// The fallback 7 marks a refused text, as no accepted case has that value. Hexadecimal gives a
// 32-bit pattern, so $FFFFFFFF is -1; leading zeros do not count, so $000000001 is 1, but
// $100000000 needs a 33rd bit and is refused. Decimals run from -2147483647 to 2147483647, so
// -2147483648 is refused although it would fit the type.
TEST(IniInteger, FormsAndTheirValues) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},          {"+42", 42},         {"-2147483647", -2147483647}, {"2147483647", 2147483647},
      {"0x1A", 26},        {"0X1a", 26},        {"$1A", 26},                  {"$FFFFFFFF", -1},
      {"0xffffffff", -1},  {"$000000001", 1},   {"  42", 42},                 {"0x0", 0},
      {"0x", 7},           {"$", 7},            {"12px", 7},                  {"-$1A", 7},
      {"2147483648", 7},   {"-2147483648", 7},  {"", 7},                      {"+", 7},
      {"$100000000", 7},   {"yes", 7},          {"4 2", 7},                   {"0x-1", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.text, 7), c.value) << '"' << c.text << '"';
}

TEST_F(IniFileTest, BooleansReadThroughIntegers) {
  // The words are no integers and give the default. For the numbers each default is the opposite
  // of the expected result, so a default can't pass for a value that was read.
  Store("[Options]\nP1=true\nP2=yes\nP3=-1\nP4=0x0\nP5=2\n");
  IniFile ini(path_);
  EXPECT_TRUE(ini.ReadBool("Options", "P1", true));
  EXPECT_FALSE(ini.ReadBool("Options", "P2", false));
  EXPECT_TRUE(ini.ReadBool("Options", "P3", false));
  EXPECT_FALSE(ini.ReadBool("Options", "P4", true));
  EXPECT_TRUE(ini.ReadBool("Options", "P5", false));
  ini.WriteBool("Options", "P2", true);
  ini.WriteInteger("Options", "N", -5);
  EXPECT_EQ(ini.ReadString("Options", "P2", ""), "1");
  EXPECT_EQ(ini.ReadString("Options", "N", ""), "-5");
}

TEST_F(IniFileTest, WritesTouchOnlyTheirEntry) {
  // The replaced line takes the caller's spelling, "username", and keeps its place. GroupName goes
  // after the section's last entry, ahead of the blank line, and the new section follows a blank
  // line at the end. All added lines take the file's \r\n, and the blank after "2" is written as
  // given.
  Store("# mine\r\n[Settings]\r\nUserName=sa\r\nExtra = keep me \r\n\r\n[Unknown]\r\na=1\r\n");
  IniFile ini(path_);
  ini.WriteString("SETTINGS", "username", "bob");
  ini.WriteString("Settings", "GroupName", "G");
  ini.WriteString("Splitter", "Width", "297");
  ini.WriteString("Unknown", "b", "2 ");
  EXPECT_EQ(Content(),
            "# mine\r\n[Settings]\r\nusername=bob\r\nExtra = keep me \r\nGroupName=G\r\n\r\n"
            "[Unknown]\r\na=1\r\nb=2 \r\n\r\n[Splitter]\r\nWidth=297\r\n");
}

// A file whose last line ends in a carriage return without a line feed: the
// new entry must start a line of its own, not join that line.
TEST_F(IniFileTest, WritesAfterALastLineEndedByACarriageReturnOnly) {
  // The bare \r is first completed to \r\n. The new line's own ending depends on what the file
  // held before: "[s]\r" has no full \r\n, so k=v ends in \n, whereas "[s]\r\nk0=1\r" has one, so
  // k=v ends in \r\n.
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"[s]\r", "[s]\r\nk=v\n"},
      {"[s]\r\nk0=1\r", "[s]\r\nk0=1\r\nk=v\r\n"},
      {"[t]\r", "[t]\r\n\n[s]\nk=v\n"},
      {"[s]", "[s]\nk=v\n"},
  };
  for (const Case& c : cases) {
    Store(c.before);
    IniFile ini(path_);
    ini.WriteString("s", "k", "v");
    EXPECT_EQ(Content(), c.after) << c.before;
    EXPECT_EQ(ini.ReadString("s", "k", "default"), "v") << c.before;
    EXPECT_EQ(ini.ReadString("s", "k0", ""), std::string(c.before).find("k0") != std::string::npos ? "1" : "")
        << c.before;
  }
}

// Each \r and each \n is stored as one blank, which is why two blanks stand at every break. Were
// they written as they are, P1=0 would become a real entry under [Options] and the first check
// would read false.
TEST_F(IniFileTest, LineBreaksInAValueCannotAddEntries) {
  IniFile ini(path_);
  ini.WriteString("Settings", "GroupName", "G\r\n[Options]\r\nP1=0");
  EXPECT_TRUE(ini.ReadBool("Options", "P1", true));
  EXPECT_EQ(ini.ReadString("Settings", "GroupName", ""), "G  [Options]  P1=0");
}

TEST_F(IniFileTest, RefusedWritesRaiseTheFullPathAndKeepTheOldFile) {
  Store("[Settings]\nGroupName=Old\n");
  IniFile ini(path_);
  fs::permissions(path_, fs::perms::owner_read);
  try {
    ini.WriteString("Settings", "GroupName", "New");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_ + ": Permission denied");
  }
  EXPECT_EQ(Content(), "[Settings]\nGroupName=Old\n");

  IniFile elsewhere((dir_ / "missing-dir" / "Config.ini").string());
  EXPECT_THROW(elsewhere.WriteString("S", "K", "V"), Error);
  // The one entry is Config.ini itself, so the failed write into missing-dir did not create that
  // folder either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

// A UTF-8 byte-order mark, as Windows editors write it, is no part of the
// first line: the section behind it serves its entries, and a write keeps
// the mark where it was.
struct ByteOrderMarkCase {
  const char* name;  // the test's name
  const char* content;
  const char* written;  // the file after WriteString("Settings", "UserName", "bob")
};

// Joining the fixture with the parameter interface gives the cases Store, Content and the scratch
// folder.
class ByteOrderMark : public IniFileTest, public ::testing::WithParamInterface<ByteOrderMarkCase> {};

TEST_P(ByteOrderMark, IsSkippedOnReadAndKeptOnWrite) {
  Store(GetParam().content);
  const IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("Settings", "AliasName", "none"),
            std::string(GetParam().content).find("AliasName") != std::string::npos ? "Demo" : "none");
  ini.WriteString("Settings", "UserName", "bob");
  EXPECT_EQ(Content(), GetParam().written);
  EXPECT_EQ(ini.ReadString("settings", "username", ""), "bob");
}

// An opening bracket can follow \xBF directly because it is no hexadecimal digit; a letter from A
// to F there would be taken into the escape. A section added after the mark alone starts right
// behind it, while one added after other content is set off by a blank line.
INSTANTIATE_TEST_SUITE_P(
    Files, ByteOrderMark,
    ::testing::Values(
        ByteOrderMarkCase{"SectionWithLf", "\xEF\xBB\xBF[Settings]\nAliasName=Demo\n",
                          "\xEF\xBB\xBF[Settings]\nAliasName=Demo\nUserName=bob\n"},
        ByteOrderMarkCase{"SectionWithCrLf", "\xEF\xBB\xBF[Settings]\r\nAliasName=Demo\r\n",
                          "\xEF\xBB\xBF[Settings]\r\nAliasName=Demo\r\nUserName=bob\r\n"},
        ByteOrderMarkCase{"EntryReplacedInItsPlace", "\xEF\xBB\xBF[Settings]\nUserName=al\nAliasName=Demo\n",
                          "\xEF\xBB\xBF[Settings]\nUserName=bob\nAliasName=Demo\n"},
        ByteOrderMarkCase{"MarkAlone", "\xEF\xBB\xBF", "\xEF\xBB\xBF[Settings]\nUserName=bob\n"},
        ByteOrderMarkCase{"OtherSectionOnly", "\xEF\xBB\xBF[Options]\nP1=0\n",
                          "\xEF\xBB\xBF[Options]\nP1=0\n\n[Settings]\nUserName=bob\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Configuration, LivesBesideTheExecutable) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // DirectoryOf keeps the closing slash, so the file name can be appended as it is.
  EXPECT_EQ(TConfiguration().FileName(), DirectoryOf(exe) + "Config.ini");
  EXPECT_EQ(DirectoryOf("/a/b/c"), "/a/b/");
}

TEST_F(IniFileTest, ProcedureOptionsRoundTripWithTheirDefaults) {
  TConfiguration config(path_);
  ProcedureOptions read = ReadProcedureOptions(config);
  EXPECT_TRUE(read.IncludeIdentity && !read.KeyInParams && !read.KeyAsOutput && read.DeleteByKeyOnly);
  EXPECT_TRUE(!read.IncludeSelect && !read.ScopeIdentity);
  // The values fill the fields by position, so reordering the struct would change their meaning.
  // The six given are the opposites of the defaults checked above and land in P1 to P6; the
  // remaining fields keep their defaults, and all eleven keys are written even so.
  WriteProcedureOptions(config, {false, true, true, false, true, true});
  EXPECT_EQ(Content(), "[Options]\nP1=0\nP2=1\nP3=1\nP4=0\nP5=1\nP6=1\nP7=0\nP8=0\nP9=0\nP10=0\nP11=0\n");
  read = ReadProcedureOptions(config);
  EXPECT_TRUE(!read.IncludeIdentity && read.KeyInParams && read.KeyAsOutput && !read.DeleteByKeyOnly);
  EXPECT_TRUE(read.IncludeSelect && read.ScopeIdentity);
}

// Each option flipped alone from its default is written under its own key
// and read back alone.
TEST_F(IniFileTest, EachProcedureOptionHasItsOwnKey) {
  using Flag = bool ProcedureOptions::*;
  // P8 has no entry here because it holds a number, not a flag; the script style test below covers
  // it.
  const struct {
    Flag flag;
    const char* key;
  } cases[] = {
      {&ProcedureOptions::IncludeIdentity, "P1"}, {&ProcedureOptions::KeyInParams, "P2"},
      {&ProcedureOptions::KeyAsOutput, "P3"},     {&ProcedureOptions::DeleteByKeyOnly, "P4"},
      {&ProcedureOptions::IncludeSelect, "P5"},   {&ProcedureOptions::ScopeIdentity, "P6"},
      {&ProcedureOptions::ExactDecimals, "P7"},   {&ProcedureOptions::SchemaProcedures, "P9"},
      {&ProcedureOptions::NoCount, "P10"},        {&ProcedureOptions::Concurrency, "P11"},
  };
  const ProcedureOptions defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Entries left by the previous round would otherwise still be in the file.
    fs::remove(path_);
    TConfiguration config(path_);
    ProcedureOptions flipped;
    flipped.*c.flag = !(defaults.*c.flag);
    WriteProcedureOptions(config, flipped);
    EXPECT_EQ(config.ReadString("Options", c.key, "absent"), flipped.*c.flag ? "1" : "0");
    const ProcedureOptions read = ReadProcedureOptions(config);
    // Comparing every flag, not just the flipped one, shows up two options that share a key.
    for (const auto& other : cases) EXPECT_EQ(read.*other.flag, flipped.*other.flag) << other.key;

    // Stored by hand as the only key: the others keep their defaults.
    Store(std::string("[options]\n") + c.key + "=" + (flipped.*c.flag ? "2" : "0x0") + "\n");
    // The same config object sees the text stored a moment ago. An option flipped on is stored as
    // 2 and one flipped off as 0x0, so any integer form has to work, not just the 1 and 0 the
    // program writes.
    const ProcedureOptions byHand = ReadProcedureOptions(config);
    for (const auto& other : cases) EXPECT_EQ(byHand.*other.flag, flipped.*other.flag) << other.key;
    // A word is no integer: the default applies.
    Store(std::string("[Options]\n") + c.key + "=yes\n");
    EXPECT_EQ(ReadProcedureOptions(config).*c.flag, defaults.*c.flag);
  }
}

// The script style is one integer key: each style is written as its number
// and read back; a number of no style, or no number at all, reads as the
// classic style, and the other options keep what they hold.
TEST_F(IniFileTest, ScriptStyleIsOneIntegerKey) {
  TConfiguration config(path_);
  EXPECT_EQ(ReadProcedureOptions(config).Style, ScriptStyle::Classic);
  const struct {
    ScriptStyle style;
    const char* stored;
  } written[] = {
      {ScriptStyle::Classic, "0"}, {ScriptStyle::CreateOrAlter, "1"}, {ScriptStyle::CreateThenAlter, "2"}};
  for (const auto& c : written) {
    SCOPED_TRACE(c.stored);
    ProcedureOptions options;
    options.Style = c.style;
    // A second option away from its default shows that P8 and the flags around it do not disturb
    // each other.
    options.NoCount = true;
    WriteProcedureOptions(config, options);
    EXPECT_EQ(config.ReadString("Options", "P8", "absent"), c.stored);
    const ProcedureOptions read = ReadProcedureOptions(config);
    EXPECT_EQ(read.Style, c.style);
    EXPECT_TRUE(read.NoCount && !read.SchemaProcedures && !read.Concurrency);
  }
  // The text is read by the integer rules first, so "0x2" and " 2" both mean 2. Numbers outside 0
  // to 2 fall back to the classic style and are not moved to the nearest valid one: 3 does not
  // become 2.
  const struct {
    const char* stored;
    ScriptStyle read;
  } byHand[] = {
      {"1", ScriptStyle::CreateOrAlter}, {"0x2", ScriptStyle::CreateThenAlter}, {" 2", ScriptStyle::CreateThenAlter},
      {"3", ScriptStyle::Classic},       {"-1", ScriptStyle::Classic},          {"create-or-alter", ScriptStyle::Classic},
      {"", ScriptStyle::Classic},
  };
  for (const auto& c : byHand) {
    SCOPED_TRACE(c.stored);
    Store(std::string("[Options]\nP8=") + c.stored + "\nP11=1\n");
    const ProcedureOptions read = ReadProcedureOptions(config);
    EXPECT_EQ(read.Style, c.read);
    // P11 stands after the style in the file, so a style that can't be used must not stop or reset
    // the rest.
    EXPECT_TRUE(read.Concurrency);
  }
}

// The new keys are added after the ones a file holds; its other lines stay.
TEST_F(IniFileTest, WritingTheOptionsKeepsTheRestOfTheFile) {
  Store("[Settings]\nGroupName=Clerks\n[Options]\nP4=0\nP1=1\nX=keep\n[MainForm]\nLeft=5\n");
  TConfiguration config(path_);
  // The options have to be read before they are written, since writing stores all of them:
  // starting from the defaults would turn the stored P4=0 into 1.
  ProcedureOptions options = ReadProcedureOptions(config);
  EXPECT_FALSE(options.DeleteByKeyOnly);
  options.IncludeSelect = true;
  WriteProcedureOptions(config, options);
  // P4 and P1 stay in their odd order and X is left alone. The missing keys follow X in number
  // order, ahead of [MainForm], with P5=1 from the change above.
  EXPECT_EQ(Content(),
            "[Settings]\nGroupName=Clerks\n[Options]\nP4=0\nP1=1\nX=keep\nP2=0\nP3=0\nP5=1\nP6=0\nP7=0\nP8=0\nP9=0\n"
            "P10=0\nP11=0\n[MainForm]\nLeft=5\n");
}

}  // namespace
}  // namespace quillet

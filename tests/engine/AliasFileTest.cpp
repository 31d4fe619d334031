/*
 * Writes alias files into temporary folders and checks what the engine makes of them: which
 * sections become aliases, how several files are searched and which one wins, and what is said
 * when something is wrong. ReadAliasFile is tested directly for the parsed fields; the other tests
 * go through Engine, listing names and connecting. Where it matters which database was opened,
 * each holds a single table with a telling name, which OnlyTable reads back. Errors are compared
 * word for word through ErrorOf.
 */
#include "engine/Engine.h"

#include "common/Error.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace quillet {
namespace {

using testing::ExecuteSqlite;
using testing::TempDir;
using testing::WriteFile;

// The message of the Error f throws; fails the test when it throws none.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    // An exception of another type than Error is not caught here and fails the test by itself.
    f();
  } catch (const Error& e) {
    return e.what();
  }
  // Records the failure without leaving the test; the empty string returned next then fails the
  // caller's comparison as well.
  ADD_FAILURE() << "no error";
  return {};
}

// The names an engine lists from its alias files, the driver manager's data
// sources left off.
std::vector<std::string> FileAliasNames(const Engine& engine, std::size_t count) {
  std::vector<std::string> names = engine.AliasNames();
  // Cutting from the end works because names from files come before the data sources. A list
  // shorter than count is left short, so a missing alias still shows up in the comparison.
  if (names.size() > count) names.resize(count);
  return names;
}

// Any number of tables but one gives a text such as <0 tables>, which no expected name equals and
// which tells the count in the failure.
std::string OnlyTable(const Engine& engine, const std::string& alias) {
  const std::vector<std::string> tables = engine.Connect(alias, "", "")->TableNames(false);
  return tables.size() == 1 ? tables.front() : "<" + std::to_string(tables.size()) + " tables>";
}

TEST(AliasFile, GoodSectionsInFileOrderWithPathsResolved) {
  TempDir dir;
  WriteFile(dir / "Aliases.ini",
            "; aliases\n"
            "[Demo]\nDriver=SQLite\nDatabase=demo.db\n"
            "[Abs]\ndriver=sqlite\ndatabase=/data/x.db\nEnableBCD=1\n"
            "[Sales]\nDriver=ODBC\nDSN=SalesServer\n"
            "[Str]\nDriver=ODBC\nConnectionString=Driver={PostgreSQL Unicode};Server=127.0.0.1\n"
            "[Broken\nDriver=SQLite\nDatabase=y.db\n"
            "garbage line\n\x01\xff\n");
  // Six headers or stray lines go in and four aliases come out: the header without its closing
  // bracket makes no alias, and neither it nor the garbage after it spoils the sections before.
  const std::vector<AliasDefinition> aliases = ReadAliasFile(dir / "Aliases.ini");
  ASSERT_EQ(aliases.size(), 4u);
  EXPECT_EQ(aliases[0].name, "Demo");
  // A relative path is resolved against the alias file's folder, not the working directory.
  // Nothing has made demo.db, so reading a file does not require its databases to exist.
  EXPECT_EQ(aliases[0].database, dir / "demo.db");
  EXPECT_EQ(aliases[0].file, dir / "Aliases.ini");
  EXPECT_FALSE(aliases[0].enableBCD);
  // The file says driver=sqlite; key and value match whatever their case, and the driver's name
  // comes back in its standard spelling.
  EXPECT_EQ(aliases[1].driver, "SQLite");
  EXPECT_EQ(aliases[1].database, "/data/x.db");
  EXPECT_TRUE(aliases[1].enableBCD);
  EXPECT_EQ(aliases[2].dsn, "SalesServer");
  // The value holds equals signs and a semicolon of its own, so the line is split at the first
  // equals sign and the semicolon does not begin a comment.
  EXPECT_EQ(aliases[3].connectionString, "Driver={PostgreSQL Unicode};Server=127.0.0.1");
  for (const AliasDefinition& alias : aliases) EXPECT_EQ(alias.problem, "") << alias.name;
  EXPECT_TRUE(ReadAliasFile(dir / "missing.ini").empty());
}

TEST(AliasFile, NamesAreListedOnceAndUnknownAliasesRefused) {
  TempDir dir;
  WriteFile(dir / "Aliases.ini", "[Demo]\nDriver=SQLite\nDatabase=a.db\n[DEMO]\nDriver=SQLite\nDatabase=b.db\n");
  const Engine engine(dir / "Aliases.ini");
  const std::vector<std::string> names = engine.AliasNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "Demo");
  // The second section differs from the first in case alone, so it is a duplicate and the first
  // spelling is the one listed.
  EXPECT_EQ(std::count(names.begin(), names.end(), "DEMO"), 0);
  EXPECT_EQ(ErrorOf([&] { engine.Connect("Nowhere", "sa", "pw"); }), "Unknown database alias: Nowhere");
  EXPECT_EQ(ErrorOf([&] { engine.Connect("", "sa", "pw"); }), "No database alias was given");
}

// A section that cannot connect stays listed, and connecting to it says
// what is wrong and in which file.
struct ProblemCase {
  const char* name;  // the test's name
  const char* section;
  const char* problem;  // after 'Alias "X" in <file> '
};

class AliasProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(AliasProblem, IsListedAndToldAtConnect) {
  TempDir dir;
  const std::string file = dir / "Aliases.ini";
  // The faulty section comes first, which is why at(0) finds it below, and the good one after it
  // shows that a fault does not stop the reading.
  WriteFile(file, std::string("[X]\n") + GetParam().section + "[Good]\nDriver=SQLite\nDatabase=good.db\n");
  const Engine engine(file);
  EXPECT_EQ(FileAliasNames(engine, 2), (std::vector<std::string>{"X", "Good"}));
  const std::string expected = "Alias \"X\" in " + file + " " + GetParam().problem;
  EXPECT_EQ(ReadAliasFile(file).at(0).problem, expected);
  // Connecting as x finds the section X, and the message keeps the file's spelling.
  EXPECT_EQ(ErrorOf([&] { engine.Connect("x", "", ""); }), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, AliasProblem,
    ::testing::Values(ProblemCase{"NoDriver", "Database=x.db\n", "has no Driver"},
                      ProblemCase{"EmptyDriver", "Driver=\nDatabase=x.db\n", "has no Driver"},
                      ProblemCase{"UnknownDriver", "Driver=Paradox\nDatabase=z\n",
                                  "has an unknown Driver \"Paradox\" (SQLite or ODBC)"},
                      ProblemCase{"NoDatabase", "Driver=SQLite\n", "has no Database"},
                      ProblemCase{"BlankDatabase", "Driver=SQLite\nDatabase=   \n", "has no Database"},
                      ProblemCase{"BothDsnAndConnectionString", "Driver=ODBC\nDSN=a\nConnectionString=b\n",
                                  "has both DSN and ConnectionString"},
                      ProblemCase{"NeitherDsnNorConnectionString", "Driver=ODBC\n",
                                  "has neither DSN nor ConnectionString"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AliasFile, AVariableNamingAMissingFileIsAnError) {
  TempDir dir;
  // The second member names the variable the path came from; when it is not empty, a missing file
  // is an error. The engine is built outside ErrorOf, so building it must not throw: the error
  // comes when the aliases are first needed.
  const Engine engine(AliasSearch{{dir / "gone.ini"}, "QUILLET_ALIASES"});
  const std::string expected = "Alias file not found: " + dir / "gone.ini" + " (named by QUILLET_ALIASES)";
  EXPECT_EQ(ErrorOf([&] { engine.AliasNames(); }), expected);
  EXPECT_EQ(ErrorOf([&] { engine.Connect("Demo", "", ""); }), expected);
  // A file the search merely looks for may be missing.
  EXPECT_NO_THROW(Engine(AliasSearch{{dir / "gone.ini"}, ""}).AliasNames());
}

TEST(AliasFile, ProcessSearchIsTheVariableAloneElseTheCandidates) {
  ::setenv("QUILLET_ALIASES", "/tmp/elsewhere.ini", 1);
  const AliasSearch named = ProcessAliasSearch();
  EXPECT_EQ(named.files, (std::vector<std::string>{"/tmp/elsewhere.ini"}));
  EXPECT_EQ(named.namedBy, "QUILLET_ALIASES");
  ::setenv("QUILLET_ALIASES", "", 1);
  // A variable that is set but empty counts as not set, so the usual places are searched and
  // namedBy is empty.
  const AliasSearch searched = ProcessAliasSearch();
  ::unsetenv("QUILLET_ALIASES");
  EXPECT_EQ(searched.namedBy, "");
  ASSERT_EQ(searched.files.size(), 4u);
  // The link /proc/self/exe leads to the running test program, so the first candidate is the file
  // in that program's own folder.
  const std::string beside = std::filesystem::canonical("/proc/self/exe").parent_path() / "Aliases.ini";
  EXPECT_EQ(searched.files[0], beside);
  EXPECT_EQ(searched.files[2], "/etc/quillet/Aliases.ini");
}

TEST(AliasFile, CandidatesInSearchOrder) {
  // The last candidate is derived from the first folder: /opt/q/bin/ gives /opt/q/share/quillet/,
  // so an installation under any prefix finds its own shared file.
  EXPECT_EQ(AliasFileCandidates("/opt/q/bin/", "/home/u/.config/quillet/", "/etc/quillet/"),
            (std::vector<std::string>{"/opt/q/bin/Aliases.ini", "/home/u/.config/quillet/Aliases.ini",
                                      "/etc/quillet/Aliases.ini", "/opt/q/share/quillet/Aliases.ini"}));
  // With no user folder that candidate is left out altogether, and the others keep their order.
  EXPECT_EQ(AliasFileCandidates("/usr/bin/", "", "/etc/quillet/"),
            (std::vector<std::string>{"/usr/bin/Aliases.ini", "/etc/quillet/Aliases.ini",
                                      "/usr/share/quillet/Aliases.ini"}));
}

// Four places, searched in order: an alias of an earlier file hides the
// namesake (case aside) of a later one; each file's relative database paths
// resolve against its own folder.
struct SearchCase {
  const char* label;
  std::map<std::string, std::string> aliases;  // place -> that file's alias names, ";"-separated
  std::vector<std::string> names;              // the names listed, in order
  std::map<std::string, std::string> opens;    // alias -> the place whose database it opens
};

class AliasSearchOrder : public ::testing::TestWithParam<SearchCase> {};

// Each place gets a folder, but an alias file and a database only if the case names it. All four
// paths go to the engine, so places without a file are passed over on the way.
TEST_P(AliasSearchOrder, EarlierFilesHideLaterNamesakes) {
  TempDir root;
  const std::vector<std::string> places = {"bin", "user", "etc", "share"};
  std::vector<std::string> files;
  for (const std::string& place : places) {
    std::filesystem::create_directories(root / place);
    files.push_back(root / place + "/Aliases.ini");
  }
  for (const auto& [place, list] : GetParam().aliases) {
    std::string content;
    std::string rest = list;
    // Splits the list at semicolons. For demo;Mine the first round takes demo and leaves Mine; the
    // second finds no semicolon, takes all of Mine and empties rest, which ends the loop. A place
    // with two aliases thus runs the CREATE TABLE twice on one database, hence its IF NOT EXISTS.
    while (!rest.empty()) {
      const std::string name = rest.substr(0, rest.find(';'));
      rest = rest.find(';') == std::string::npos ? "" : rest.substr(rest.find(';') + 1);
      // Each place's database holds one table named after the place.
      ExecuteSqlite(root / place + "/" + place + ".db", "CREATE TABLE IF NOT EXISTS " + place + "(a)");
      // The path is relative and the database's name differs from place to place, so resolving it
      // against another file's folder would find no such database.
      content += "[" + name + "]\nDriver=SQLite\nDatabase=" + place + ".db\n";
    }
    WriteFile(root / place + "/Aliases.ini", content);
  }
  const Engine engine(AliasSearch{files, ""});
  EXPECT_EQ(FileAliasNames(engine, GetParam().names.size()), GetParam().names);
  std::vector<std::string> present;
  for (const std::string& place : places)
    if (GetParam().aliases.count(place)) present.push_back(root / place + "/Aliases.ini");
  // AliasFiles reports the files that exist, in search order, and not every path it was given.
  EXPECT_EQ(engine.AliasFiles(), present);
  // The table found is named after its place, so this tells which of several namesakes was opened.
  // Some cases use another spelling than the file, such as demo for Demo.
  for (const auto& [alias, place] : GetParam().opens) EXPECT_EQ(OnlyTable(engine, alias), place) << alias;
}

INSTANTIATE_TEST_SUITE_P(
    Places, AliasSearchOrder,
    ::testing::Values(
        SearchCase{"InstalledDemoAlone", {{"share", "Demo"}}, {"Demo"}, {{"Demo", "share"}}},
        SearchCase{"EachPlaceAddsItsOwn",
                   {{"bin", "A"}, {"user", "B"}, {"etc", "C"}, {"share", "Demo"}},
                   {"A", "B", "C", "Demo"},
                   {{"A", "bin"}, {"B", "user"}, {"C", "etc"}, {"Demo", "share"}}},
        SearchCase{"BesideTheExecutableHidesEveryOther",
                   {{"bin", "Demo"}, {"user", "demo;Mine"}, {"etc", "DEMO"}, {"share", "Demo"}},
                   {"Demo", "Mine"},
                   {{"demo", "bin"}, {"Mine", "user"}}},
        SearchCase{"UserHidesSystemAndInstalled",
                   {{"user", "Sales;Demo"}, {"etc", "Sales;Stock"}, {"share", "Demo"}},
                   {"Sales", "Demo", "Stock"},
                   {{"Sales", "user"}, {"Demo", "user"}, {"Stock", "etc"}}},
        SearchCase{"SystemHidesInstalled", {{"etc", "Demo"}, {"share", "Demo;Extra"}}, {"Demo", "Extra"},
                   {{"Demo", "etc"}, {"Extra", "share"}}}),
    [](const auto& param) { return std::string(param.param.label); });

// What an alias file or an alias's database may be: only a regular file is
// read or opened, anything else is refused at once with a clear message.
struct KindCase {
  const char* label;
  const char* kind;  // "fifo", "dev-zero", "directory"
};

class NotARegularFile : public ::testing::TestWithParam<KindCase> {
 protected:
  // Makes the thing of the case's kind in dir and returns its path.
  std::string Make(const TempDir& dir) {
    // The device is already there and is returned as it is; the other kinds are made inside the
    // test's folder and go with it.
    const std::string kind = GetParam().kind;
    if (kind == "dev-zero") return "/dev/zero";
    const std::string path = dir / "thing";
    // Opening a fifo for reading normally waits for a writer, and none ever comes here, so a
    // reader that opened it that way would hang the test instead of failing it.
    if (kind == "fifo") EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else std::filesystem::create_directory(path);
    return path;
  }
};

TEST_P(NotARegularFile, IsRefusedAsAliasFile) {
  TempDir dir;
  const std::string path = Make(dir);
  const std::string expected = "Alias file " + path + " is not a regular file";
  // The message is the same whether the path came from a variable or was given to the engine
  // directly.
  EXPECT_EQ(ErrorOf([&] { Engine(AliasSearch{{path}, "QUILLET_ALIASES"}).AliasNames(); }), expected);
  EXPECT_EQ(ErrorOf([&] { Engine(path).Connect("Demo", "", ""); }), expected);
}

TEST_P(NotARegularFile, IsRefusedAsDatabase) {
  TempDir dir;
  const std::string path = Make(dir);
  WriteFile(dir / "Aliases.ini", "[Odd]\nDriver=SQLite\nDatabase=" + path + "\n");
  // A directory gets words of its own; the fifo and the device share the general ones.
  const std::string what = std::string(GetParam().kind) == "directory" ? "it is a directory" : "it is not a regular file";
  EXPECT_EQ(ErrorOf([&] { Engine(dir / "Aliases.ini").Connect("Odd", "", ""); }),
            "Cannot open database file " + path + ": " + what);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile,
                         ::testing::Values(KindCase{"Fifo", "fifo"}, KindCase{"DevZero", "dev-zero"},
                                           KindCase{"Directory", "directory"}),
                         [](const auto& param) { return std::string(param.param.label); });

// Content the INI store's rules read: a byte-order mark before the first
// section, and a file of many sections, each alias still found and opened.
TEST(AliasFile, AByteOrderMarkKeepsTheFirstSection) {
  TempDir dir;
  ExecuteSqlite(dir / "first.db", "CREATE TABLE first(a)");
  // Were the three bytes of the mark taken as text, the first line would not begin with a bracket
  // and First would be lost. The lines end in CRLF, so opening first.db also shows that no
  // carriage return stays on the path.
  WriteFile(dir / "Aliases.ini", "\xEF\xBB\xBF[First]\r\nDriver=SQLite\r\nDatabase=first.db\r\n[Second]\r\nDriver=ODBC\r\nDSN=x\r\n");
  const Engine engine(dir / "Aliases.ini");
  EXPECT_EQ(FileAliasNames(engine, 2), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(OnlyTable(engine, "First"), "first");
}

TEST(AliasFile, ManySectionsAreAllListed) {
  TempDir dir;
  ExecuteSqlite(dir / "last.db", "CREATE TABLE last(a)");
  constexpr int kSections = 50000;
  std::string content;
  for (int i = 0; i < kSections; ++i)
    content += "[Alias" + std::to_string(i) + "]\nDriver=SQLite\nDatabase=db" + std::to_string(i) + ".db\n";
  // The file ends with a namesake of the very first section, which must stay hidden, and with a
  // new alias, which must still be found after 50000 others.
  content += "[alias0]\nDriver=SQLite\nDatabase=hidden.db\n[Last]\nDriver=SQLite\nDatabase=last.db\n";
  WriteFile(dir / "Aliases.ini", content);
  const Engine engine(dir / "Aliases.ini");
  const std::vector<std::string> names = FileAliasNames(engine, kSections + 1);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kSections + 1));
  EXPECT_EQ(names.front(), "Alias0");
  EXPECT_EQ(names[kSections - 1], "Alias" + std::to_string(kSections - 1));
  EXPECT_EQ(names.back(), "Last");
  EXPECT_EQ(OnlyTable(engine, "LAST"), "last");
  // Neither db0.db nor hidden.db was made, so the path in the error tells which section was used:
  // the first, Alias0.
  EXPECT_EQ(ErrorOf([&] { engine.Connect("alias0", "", ""); }), "Database file not found: " + dir / "db0.db");
}

}  // namespace
}  // namespace quillet

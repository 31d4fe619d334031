// --output-dir as a project keeps its procedures in source control: --check
// tells CI whether the files still match the schema, --prune takes away the
// files of tables that are gone and only those, and no file is ever written
// through a symbolic link someone else put in its place.
#include "cli/ScriptFiles.h"
#include "cli/ScriptFixture.h"
#include "support/Process.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class ScriptSourceControl : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ExecuteSqlite(dir / "shop.db",
                  "create table Customer (id integer primary key, name varchar(40));"
                  "create table \"a/b\" (id integer primary key, v text);"
                  "create table a_b (id integer primary key, w text);");
  }

  // Every file of a directory tree and its content, links as "-> target".
  std::map<std::string, std::string> Tree(const std::string& root) const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = fs::relative(entry.path(), root).string();
      if (entry.is_symlink()) tree[name] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file()) tree[name] = ReadFile(entry.path().string());
      else tree[name] = "(directory)";
    }
    return tree;
  }

  std::string Mark(const std::string& table) const { return GeneratedFileMark(table); }
};

// The round CI goes: the files are written, the schema moves on, --check
// fails and says which files and changes nothing, a rerun brings the folder
// up to date, and --check passes.
TEST_F(ScriptSourceControl, CheckFailsAfterASchemaChangeUntilTheFilesAreWrittenAgain) {
  const std::string out = dir / "sql";
  const std::string customer = out + "/Customer.sql", ab = out + "/a_b.sql", slash = out + "/a_b_0468cf61.sql";

  ProcessResult r = Run({"-AShop", "--all", "--output-dir=" + out, "--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillet-script: missing: " + customer + "\nquillet-script: missing: " + slash +
                       "\nquillet-script: missing: " + ab + "\nquillet-script: 3 files are not as this run would leave them\n");
  EXPECT_FALSE(fs::exists(out));

  r = Run({"-AShop", "--all", "--output-dir=" + out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(ab), Mark("a_b") + Run({"-AShop", "a_b"}).out);
  r = Run({"-AShop", "--all", "--output-dir=" + out, "--check", "--prune"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");

  ExecuteSqlite(dir / "shop.db", "drop table \"a/b\"; alter table a_b add column z int;");
  const std::map<std::string, std::string> before = Tree(out);
  r = Run({"-AShop", "--all", "--output-dir=" + out, "--check", "--prune"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quillet-script: differs: " + ab + "\nquillet-script: would remove: " + slash +
                       "\nquillet-script: 2 files are not as this run would leave them\n");
  EXPECT_EQ(Tree(out), before);
  // Without --prune the file of the dropped table is no concern of --check.
  r = Run({"-AShop", "--all", "--output-dir=" + out, "--check"});
  EXPECT_EQ(r.err, "quillet-script: differs: " + ab + "\nquillet-script: 1 file is not as this run would leave them\n");

  r = Run({"-AShop", "--all", "--output-dir=" + out, "--prune"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "removed " + slash + "\n");
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Customer.sql", "a_b.sql"}));
  EXPECT_EQ(ReadFile(ab), Mark("a_b") + Run({"-AShop", "a_b"}).out);
  r = Run({"-AShop", "--all", "--output-dir=" + out, "--check", "--prune"});
  EXPECT_EQ(r.status, 0) << r.err;

  // A file changed by hand, or the mark taken off, differs too.
  WriteFile(customer, ReadFile(customer) + "-- by hand\r\n");
  WriteFile(ab, ReadFile(ab).substr(Mark("a_b").size()));
  r = Run({"-AShop", "--all", "--output-dir=" + out, "--check"});
  EXPECT_EQ(r.err, "quillet-script: differs: " + customer + "\nquillet-script: differs: " + ab +
                       "\nquillet-script: 2 files are not as this run would leave them\n");
}

// --prune removes a file only when it is a regular file directly in the
// folder, named *.sql, bearing the mark, and for no table of the run.
TEST_F(ScriptSourceControl, PruneRemovesOnlyItsOwnFilesOfOtherTables) {
  const std::string out = dir / "sql";
  const std::string outside = dir / "elsewhere";
  fs::create_directories(out + "/sub");
  fs::create_directories(outside);
  const std::string marked = Mark("Old") + "\r\n/* Old procedures */\r\n";
  WriteFile(out + "/Old.sql", marked);                      // removed
  WriteFile(out + "/Gone.sql", Mark("x.Gone"));             // removed: the mark is all that counts
  WriteFile(out + "/Notes.sql", "-- kept by hand\r\n" + marked);  // no mark at its start
  WriteFile(out + "/Old.txt", marked);                      // not *.sql
  WriteFile(out + "/sub/Old.sql", marked);                  // below the folder
  WriteFile(out + "/Old.sql.Ab12Cd", marked);               // another run's temporary file
  WriteFile(outside + "/Target.sql", marked);
  fs::create_symlink(outside + "/Target.sql", out + "/Link.sql");  // neither the link nor its target
  fs::create_symlink(outside, out + "/dir.sql");

  const ProcessResult r = Run({"-AShop", "Customer", "--output-dir=" + out, "--prune"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "removed " + out + "/Gone.sql\nremoved " + out + "/Old.sql\n");
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Customer.sql", "Link.sql", "Notes.sql", "Old.sql.Ab12Cd", "Old.txt",
                                                  "dir.sql", "sub"}));
  EXPECT_EQ(ReadFile(outside + "/Target.sql"), marked);
  EXPECT_TRUE(fs::is_symlink(out + "/Link.sql"));
  EXPECT_EQ(ReadFile(out + "/sub/Old.sql"), marked);

  // A table of the run that gets no block keeps no file of an earlier run.
  ExecuteSqlite(dir / "shop.db", "create table \"Bad\nName\" (id integer primary key);");
  ASSERT_EQ(ScriptFileNames({"Bad\nName"}).front(), "Bad\nName.sql");
  WriteFile(out + "/Bad\nName.sql", Mark("Bad\nName"));
  const ProcessResult again = Run({"-AShop", "--all", "--output-dir=" + out, "--prune", "--check"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("quillet-script: would remove: " + out + "/Bad\\nName.sql\n"), std::string::npos) << again.err;
}

// --check with --output compares the one file, following a link the user
// named, and writes nothing.
TEST_F(ScriptSourceControl, CheckComparesTheOutputFile) {
  const std::string path = dir / "all.sql";
  const std::string script = Run({"-AShop", "--all"}).out;
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: no file
    int status;
    std::string err;
  } cases[] = {
      {"missing", std::nullopt, 1, "quillet-script: missing: " + path + "\n"},
      {"up to date", script, 0, ""},
      {"moved on", script.substr(0, script.size() - 4), 1, "quillet-script: differs: " + path + "\n"},
      {"with the mark of a file of its own", Mark("Customer") + script, 1, "quillet-script: differs: " + path + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    if (c.content) WriteFile(path, *c.content);
    const ProcessResult r = Run({"-AShop", "--all", "--output=" + path, "--check"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + (c.status ? "quillet-script: 1 file is not as this run would leave them\n" : ""));
    EXPECT_EQ(fs::exists(path), c.content.has_value());
    if (c.content) {
      EXPECT_EQ(ReadFile(path), *c.content);
    }
  }
  fs::create_symlink(path, dir / "link.sql");
  EXPECT_EQ(Run({"-AShop", "--all", "--output=" + (dir / "link.sql"), "--check"}).status, 1);
  WriteFile(path, script);
  EXPECT_EQ(Run({"-AShop", "--all", "--output=" + (dir / "link.sql"), "--check"}).status, 0);
}

// A symbolic link in a file's place is refused with a clear error, the link
// and the file it leads to left as they were; in a shared sticky folder the
// link is another user's, which is the case that matters. --check names it.
TEST_F(ScriptSourceControl, OutputDirectoryNeverWritesThroughALink) {
  const std::string victim = dir / "victim.sql";
  WriteFile(victim, "mine\n");
  struct Case {
    const char* what;
    bool anotherUser;
  } cases[] = {{"a link of the user's own", false}, {"another user's link in a sticky folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir / (c.anotherUser ? "shared" : "own");
    fs::create_directory(out);
    const std::string link = out + "/Customer.sql";
    if (c.anotherUser) {
      if (::geteuid() != 0) GTEST_SKIP() << "making a file as another user needs root";
      ASSERT_EQ(::chmod(out.c_str(), 01777), 0);
      // The test's folders must let the other user reach the shared one.
      for (fs::path up = fs::path(out).parent_path(); up != up.root_path(); up = up.parent_path())
        fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
      const ProcessResult made = RunProcess("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                                  "/bin/ln", "-s", victim, link});
      ASSERT_EQ(made.status, 0) << made.err;
      struct stat info {};
      ASSERT_EQ(::lstat(link.c_str(), &info), 0);
      ASSERT_EQ(info.st_uid, 65534u);
    } else {
      fs::create_symlink(victim, link);
    }
    const ProcessResult r = Run({"-AShop", "--all", "--output-dir=" + out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quillet-script: Cannot create file " + link + ": it is a symbolic link, left as it is\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(victim), "mine\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), victim);

    const ProcessResult check = Run({"-AShop", "--all", "--output-dir=" + out, "--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("quillet-script: a symbolic link is in the place of: " + link + "\n"), std::string::npos)
        << check.err;
  }
}

}  // namespace
}  // namespace quillet

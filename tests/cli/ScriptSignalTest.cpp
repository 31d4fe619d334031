// An interrupt, a termination request or a hang-up while the script goes
// to an output file: the process dies of the signal as it always did, the
// old file stays byte for byte, and no temporary file is left beside it.
#include "cli/ScriptFixture.h"
#include "support/PipedProcess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const std::string kOldScript = "old script\r\n";

class ScriptSignal : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // Tables without a key: each one's warning goes to the error stream,
    // whose pipe the test leaves unread, so the run is held half-way with
    // its temporary file being written.
    std::string sql = "begin;";
    for (int i = 0; i < 3000; ++i) sql += "create table t" + std::to_string(i) + " (a int, b varchar(40), c text);";
    ExecuteSqlite(dir / "shop.db", sql + "commit;");
    fs::create_directory(dir / "out");
  }

  // The names in the output directory that are not the output file.
  std::vector<std::string> OthersBeside(const std::string& path) const {
    std::vector<std::string> others;
    for (const std::string& name : Names(fs::path(path).parent_path()))
      if (name != fs::path(path).filename()) others.push_back(name);
    return others;
  }
};

TEST_F(ScriptSignal, TheTemporaryFileGoesWithTheProcess) {
  const std::string path = dir / "out/all.sql";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(path, kOldScript);
    PipedProcess run(Program(), {"-AShop", "--all", "--output=" + path}, Environment());
    ASSERT_TRUE(run.WaitForOutput(2));
    // The run is under way: its temporary file stands beside the old one.
    ASSERT_EQ(OthersBeside(path).size(), 1u);
    ASSERT_EQ(::kill(run.Pid(), signal), 0);
    const ProcessResult r = run.Finish();
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(ReadFile(path), kOldScript);
    EXPECT_EQ(OthersBeside(path), std::vector<std::string>{});
  }

  // A signal the caller has the process ignore (nohup) stays ignored: the
  // run finishes and replaces the file.
  PipedProcess run("/bin/sh", {"-c", "trap '' HUP; exec \"$0\" \"$@\"", Program(), "-AShop", "--all", "--output=" + path},
                   Environment());
  ASSERT_TRUE(run.WaitForOutput(2));
  ASSERT_EQ(::kill(run.Pid(), SIGHUP), 0);
  const ProcessResult r = run.Finish();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(BlockCount(ReadFile(path)), 3000u);
  EXPECT_EQ(OthersBeside(path), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillet

// A signal that ends the process while the script goes to an output file
// (an interrupt, a termination request, a hang-up, Ctrl+\\, a timer, a user
// signal, a reader gone, a file size limit): the process dies of the signal
// as it always did, the old file stays byte for byte, and no temporary file
// is left beside it. With the signal ignored, the failed write is an error
// with the system's reason.
#include "cli/ScriptFixture.h"
#include "support/PipedProcess.h"
#include "support/Process.h"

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

// "sh -c" with this and the command after it runs the command with no core
// file (SIGQUIT and the faults write one) and the shell's settings before.
std::string Shell(const std::string& before) { return "ulimit -c 0; " + before + " exec \"$0\" \"$@\""; }

TEST_F(ScriptSignal, TheTemporaryFileGoesWithTheProcess) {
  const std::string path = dir / "out/all.sql";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ, SIGRTMIN + 2}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(path, kOldScript);
    PipedProcess run("/bin/sh", {"-c", Shell(""), Program(), "-AShop", "--all", "--output=" + path}, Environment());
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

// The signals a run meets in use, from their real causes: the reader of the
// warnings gone (grep -q), a file size limit (ulimit -f); and the limit with
// its signal ignored, when the write fails with the system's reason. Each
// time the old file stays and no temporary file is left, of --output or of
// --output-dir (whose files are each too small for the limit). The limit
// is above the warnings' size, for the error stream goes to a file too.
TEST_F(ScriptSignal, ARealCauseEndsTheRunWithoutLeavingAFile) {
  const std::string readerGone = "exec 3>&2; { \"$0\" \"$@\" 2>&1; echo \"status $?\" >&3; } | head -c 1 >/dev/null";
  struct Case {
    const char* what;
    std::string shell;  // runs the command
    bool perTable;      // --output-dir rather than --output
    int signal;         // the signal that ends the command, or 0
    std::string error;  // else the reason its last message gives
  } cases[] = {
      {"warnings read by a reader that stops at once", readerGone, false, SIGPIPE, ""},
      {"warnings read by a reader that stops at once", readerGone, true, SIGPIPE, ""},
      {"a file size limit", Shell("ulimit -f 2000; trap - XFSZ;"), false, SIGXFSZ, ""},
      {"a file size limit with the signal ignored", Shell("ulimit -f 2000; trap '' XFSZ;"), false, 0, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.perTable ? ", --output-dir" : ", --output"));
    const std::string out = dir / "out";
    const std::string path = out + "/all.sql";
    fs::remove_all(out);
    fs::create_directory(out);
    WriteFile(path, kOldScript);
    const ProcessResult r = RunProcess(
        "/bin/sh", {"-c", c.shell, Program(), "-AShop", "--all", c.perTable ? "--output-dir=" + out : "--output=" + path},
        Environment());
    const std::string tail = r.err.substr(r.err.size() - std::min<std::size_t>(r.err.size(), 200));
    if (c.shell == readerGone) {
      EXPECT_NE(r.err.find("status " + std::to_string(128 + c.signal) + "\n"), std::string::npos) << tail;
    } else if (c.signal != 0) {
      EXPECT_EQ(r.signal, c.signal);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(tail.ends_with("quillet-script: Unable to write to " + path + ": " + c.error + "\n")) << tail;
    }
    EXPECT_EQ(ReadFile(path), kOldScript);
    for (const std::string& name : Names(out)) EXPECT_EQ(name.find(".sql."), std::string::npos) << name;
  }

  // The reader of the script itself gone, SIGPIPE ignored: the write to
  // standard output fails with the system's reason.
  const ProcessResult r = RunProcess(
      "/bin/sh", {"-c", "trap '' PIPE; exec 3>&2; { \"$0\" \"$@\"; echo \"status $?\" >&3; } | head -c 1 >/dev/null",
                  Program(), "-AShop", "--all"},
      Environment());
  EXPECT_NE(r.err.find("quillet-script: Unable to write to standard output: Broken pipe\nstatus 1\n"), std::string::npos)
      << r.err.substr(r.err.size() - 200);
}

}  // namespace
}  // namespace quillet

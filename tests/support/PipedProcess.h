// A program run with its standard output and error on pipes of one page
// each, so that a test can act at a chosen point of the program's output: a
// program that has filled a pipe waits in its next write until the test
// reads. Used to bring a fault in while a run is under way, neither before
// it began nor after it ended: a run whose output is many pages long cannot
// end while the test holds its first page unread.
#pragma once

#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillet::testing {

class PipedProcess {
 public:
  // Starts program with arguments and the current environment changed by
  // environment (an empty value removes the variable); standard input is
  // /dev/null.
  PipedProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment = {}) {
    SpawnVectors spawn(program, arguments, environment);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    for (int fd : {out[1], err[1]}) ::fcntl(fd, F_SETPIPE_SZ, 4096);
    for (int fd : {out[0], err[0]}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, spawn.argv.data(), spawn.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    fd_[0] = out[0];
    fd_[1] = err[0];
    if (spawned != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot run " + program);
    }
  }

  ~PipedProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int ignored = 0;
      ::waitpid(pid_, &ignored, 0);
    }
    for (int fd : fd_)
      if (fd >= 0) ::close(fd);
  }
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits until the program has written to stream (1 standard output, 2
  // standard error) and the test has not read it yet, reading the other
  // stream meanwhile. From then on the program gets no further than what
  // fits in the pipe and its own buffer: it waits in a write until the test
  // reads. False when the program ended first or the time ran out.
  bool WaitForOutput(int stream, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int watched = fd_[stream == 1 ? 0 : 1];
    for (;;) {
      int queued = 0;
      if (::ioctl(watched, FIONREAD, &queued) == 0 && queued > 0) return true;
      Drain(stream == 1 ? 1 : 0);
      if (Exited() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Reads both streams to their end and waits for the program to exit; a
  // program still running after timeout is killed (status -1).
  ProcessResult Finish(std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_[0] >= 0 || fd_[1] >= 0) {
      pollfd fds[2];
      nfds_t count = 0;
      for (int fd : fd_)
        if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
      ::poll(fds, count, 100);
      Drain(0);
      Drain(1);
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        break;
      }
    }
    int wstatus = 0;
    while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    ProcessResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    result.out = std::move(text_[0]);
    result.err = std::move(text_[1]);
    return result;
  }

  // The environment the program was started with, as /proc shows it: one
  // "NAME=value" string after the other, each ended by a NUL.
  static std::string EnvironmentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // The processes the program has started and that still run.
  std::vector<pid_t> Children() const {
    std::vector<pid_t> children;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
  }

 private:
  // Reads what is there of stream index i (0 output, 1 error), without waiting.
  void Drain(int i) {
    if (fd_[i] < 0) return;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd_[i], buffer, sizeof buffer);
      if (got > 0) {
        text_[i].append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0) {  // the program closed it
        ::close(fd_[i]);
        fd_[i] = -1;
      }
      return;
    }
  }

  bool Exited() {
    if (exited_) return true;
    // Peek only: the status is collected by Finish.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_)
      exited_ = true;
    return exited_;
  }

  pid_t pid_ = -1;
  int fd_[2] = {-1, -1};
  std::string text_[2];
  bool exited_ = false;
};

}  // namespace quillet::testing

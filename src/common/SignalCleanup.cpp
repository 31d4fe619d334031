#include "common/SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace quillet {
namespace {

// Preallocated, so that the handler reads only memory that exists before any
// signal can come: a slot's path is complete before its state says armed.
constexpr int kSlots = 16;
constexpr std::size_t kPathSpace = PATH_MAX + 1;
enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };
std::atomic<int> slotState[kSlots];
char slotPath[kSlots][kPathSpace];
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slot states");

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP, which no handler sees: the terminal's and kill's, a pipe with no
// reader, timers, the user signals, limits reached, faults, and the
// real-time signals (whose numbers are known only at run time).
constexpr int kFixedSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
#ifdef SIGPWR
                                 SIGPWR,
#endif
};

// The signals above as a set, made once before any handler is installed.
const sigset_t& FatalSignals() {
  static const sigset_t set = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kFixedSignals) sigaddset(&signals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
    return signals;
  }();
  return set;
}

extern "C" void RemoveTemporaryFilesAndDie(int signal) {
  const int savedErrno = errno;
  for (int i = 0; i < kSlots; ++i)
    if (slotState[i].load(std::memory_order_acquire) == kArmed) ::unlink(slotPath[i]);
  // The default action, once the handler returns and the signal is unblocked.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void InstallHandlers() {
  const sigset_t& fatal = FatalSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&fatal, signal) != 1) continue;
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveTemporaryFilesAndDie;
    handler.sa_mask = fatal;
    ::sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

int RemoveOnSignal(const char* path) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  const std::size_t length = std::strlen(path);
  if (length >= kPathSpace) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slotState[i].compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
    std::memcpy(slotPath[i], path, length + 1);
    slotState[i].store(kArmed, std::memory_order_release);
    return i;
  }
  return -1;
}

int CreateRemovedOnSignal(char* pathTemplate, int& ticket) {
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &FatalSignals(), &previous);
  const int fd = ::mkstemp(pathTemplate);
  const int savedErrno = errno;
  ticket = fd < 0 ? -1 : RemoveOnSignal(pathTemplate);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = savedErrno;
  return fd;
}

void ForgetOnSignal(int ticket) {
  if (ticket < 0 || ticket >= kSlots) return;
  slotState[ticket].store(kFree, std::memory_order_release);
}

}  // namespace quillet

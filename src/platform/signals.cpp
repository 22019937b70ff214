#include "platform/signals.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>

#include "platform/stop.h"
#include "platform/units.h"

namespace platform {

namespace detail {
volatile std::sig_atomic_t interrupt_signal = 0;
}  // namespace detail

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// mark_forced_end's record, laid out for the signal handler.
struct ForcedEndMark {
  volatile std::sig_atomic_t set = 0;
  char path[PATH_MAX] = {};
  char record[64] = {};
  std::size_t size = 0;
} g_mark;

void write_forced_end_mark() {
  if (g_mark.set == 0) return;
  const int fd = open(g_mark.path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = write(fd, g_mark.record, g_mark.size);
  close(fd);
}

void on_interrupt(int sig) {
  if (detail::interrupt_signal != 0) {
    // The second one: the default action ends the process once this returns.
    // Only async-signal-safe calls: the run is stopped wherever it was.
    detail::remove_open_temporaries();
    write_forced_end_mark();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  detail::interrupt_signal = sig;
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kInterrupts) sigaddset(&set, s);
  return set;
}

}  // namespace

// Interrupted system calls restart: the file layer never sees EINTR. The
// signals that the parent left ignored stay so.
void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESTART;
  action.sa_mask = interrupt_set();
  for (const int s : kInterrupts) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = interrupt_set();
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}
InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void mark_forced_end(const std::filesystem::path& file, std::string_view record) {
  g_mark.set = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::string& name = file.native();
  if (record.empty() || name.size() >= sizeof g_mark.path || record.size() >= sizeof g_mark.record)
    return;
  name.copy(g_mark.path, name.size());
  g_mark.path[name.size()] = '\0';
  record.copy(g_mark.record, record.size());
  g_mark.record[record.size()] = '\n';
  g_mark.size = record.size() + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_mark.set = 1;
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void ignore_broken_pipe_signal() { std::signal(SIGPIPE, SIG_IGN); }

void stop_interrupted() {
  stop_run(128 + static_cast<int>(detail::interrupt_signal), " Run interrupted");
}

}  // namespace platform

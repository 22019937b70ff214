#include "platform/signals.h"

#include "platform/stop.h"

namespace platform {

namespace detail {
volatile std::sig_atomic_t interrupt_signal = 0;
}  // namespace detail

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int sig) {
  if (detail::interrupt_signal != 0) {
    // The second one: the default action ends the process once this returns.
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

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void ignore_broken_pipe_signal() { std::signal(SIGPIPE, SIG_IGN); }

void stop_interrupted() {
  stop_run(128 + static_cast<int>(detail::interrupt_signal), " Run interrupted");
}

}  // namespace platform

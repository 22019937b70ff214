#pragma once
// Signals that end a run. SIGINT, SIGTERM and SIGHUP only set a flag; the long
// loops look at it and stop through the normal stop path, so that files are
// closed and nothing half-written is left in place. A second such signal ends
// the process at once, having removed the temporaries of the files not yet in
// place (units.h) and written the record set by mark_forced_end. SIGXFSZ and
// SIGPIPE are ignored, so that a write beyond the file-size limit or to a
// closed pipe fails as a write and is reported.

#include <signal.h>

#include <csignal>
#include <filesystem>
#include <string_view>

namespace platform {

namespace detail {
// The signal that asked the run to end; 0 while none has.
extern volatile std::sig_atomic_t interrupt_signal;
}  // namespace detail

// Catches SIGINT, SIGTERM and SIGHUP. One that the parent left ignored (nohup,
// a background job) stays ignored.
void catch_interrupts();

// While it lives, SIGINT, SIGTERM and SIGHUP are held back: one that comes
// stays pending. A wait that looks at the interrupt flag after this is made,
// then waits with ppoll or pselect under wait_mask() (the mask from before),
// takes such a signal inside the wait, which it ends (EINTR): no signal falls
// between the look and the wait.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  const sigset_t& wait_mask() const { return before_; }

 private:
  sigset_t before_;
};

// The record (a line) that a second signal writes into `file`, replacing what
// it holds, before it ends the process: what a stop would have written there.
// An empty record writes nothing.
void mark_forced_end(const std::filesystem::path& file, std::string_view record);

// Ignores SIGXFSZ.
void ignore_file_size_signal();

// Ignores SIGPIPE, so that a console whose reader has gone fails as a write and
// stops the run through the normal stop path.
void ignore_broken_pipe_signal();

// The signal that asked the run to end, 0 while none has.
inline int interrupt_signal() { return detail::interrupt_signal; }

// Stops the run (status 128 + the signal) with " Run interrupted".
[[noreturn]] void stop_interrupted();

// One load: cheap enough for every simulated day.
inline void check_interrupt() {
  if (detail::interrupt_signal != 0) stop_interrupted();
}

}  // namespace platform

#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/signals.h"
#include "platform/stop.h"

namespace platform {

namespace detail {
void (*pause_wait_hook)() = nullptr;
}  // namespace detail

namespace {
std::ostream* g_out = nullptr;
std::istream* g_in = nullptr;
bool g_input_ended = false;   // standard input reached its end or failed
bool g_console_lost = false;  // a write failed: what follows goes to standard error

// Reads standard input up to the end of a line. The interrupts are held from
// before the look at the flag until ppoll lets them in for the wait alone, so
// a signal that comes in between ends the wait instead of going unnoticed.
// Bytes are read one at a time straight from the descriptor: nothing of a
// later line is taken into a buffer that the next wait would not look at.
void wait_for_line() {
  const InterruptsHeld held;
  check_interrupt();
  if (detail::pause_wait_hook != nullptr) detail::pause_wait_hook();
  while (!g_input_ended) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&input, 1, nullptr, &held.wait_mask()) < 0) {
      if (errno != EINTR) break;
      check_interrupt();
      continue;  // another signal's handler ran: wait on
    }
    char c = 0;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) g_input_ended = true;
    if (n <= 0 || c == '\n') break;
  }
}

std::ostream& out() { return g_out != nullptr ? *g_out : std::cout; }

void put(std::ostream& o, std::string_view text, bool line_end) {
  o.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (line_end) o.put('\n');
}

// Writes to the console, or to standard error once the console is lost.
// Returns false when this write lost it (errno then tells why).
bool write_out(std::string_view text, bool line_end, bool flush) {
  if (g_console_lost) {
    put(std::cerr, text, line_end);
    return true;
  }
  std::ostream& o = out();
  errno = 0;
  put(o, text, line_end);
  if (flush) o.flush();
  if (o.good()) return true;
  g_console_lost = true;
  return false;
}

// A run whose console is gone would go on unseen and report success: it stops
// as any failed write does.
void checked(std::string_view text, bool line_end, bool flush = false) {
  if (write_out(text, line_end, flush)) return;
  const int error = errno;
  stop_run(kStopIo, std::string("File error: cannot write to the console (standard output): ") +
                        (error != 0 ? std::strerror(error) : "the write failed"));
}
}  // namespace

void console_line(std::string_view text) { checked(text, true); }

void console_write(std::string_view text) { checked(text, false); }

void console_flush() { checked({}, false, true); }

void console_report(std::string_view text) noexcept {
  try {
    if (!write_out(text, !text.empty(), true) && !text.empty()) write_out(text, true, true);
  } catch (...) {
  }
}

void console_pause() {
  console_flush();
  // An interrupt ends the wait: the run then stops as interrupted, without an
  // answer first (the engine's own prompt tells the user to press Ctrl-C).
  if (g_in == nullptr) {
    wait_for_line();
  } else {
    check_interrupt();
    std::string line;
    if (g_in->good()) std::getline(*g_in, line);
  }
  check_interrupt();
}

void hold_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDONLY);  // the lowest free descriptor: fd
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void set_console_output(std::ostream* o) {
  g_out = o;
  g_console_lost = false;
}
void set_console_input(std::istream* i) { g_in = i; }

}  // namespace platform

#include "platform/console.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/signals.h"
#include "platform/stop.h"

namespace platform {
namespace {
std::ostream* g_out = nullptr;
std::istream* g_in = nullptr;
// A write to the console has failed: what follows goes to standard error.
bool g_console_lost = false;
std::ostream& out() { return g_out != nullptr ? *g_out : std::cout; }
std::istream& in() { return g_in != nullptr ? *g_in : std::cin; }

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
  std::istream& i = in();
  // An interrupt ends the wait: the run then stops as interrupted, without an
  // answer first (the engine's own prompt tells the user to press Ctrl-C).
  check_interrupt();
  if (!i.good()) return;
  std::string line;
  {
    const InterruptibleWait wait;
    std::getline(i, line);
  }
  check_interrupt();
}

void set_console_output(std::ostream* o) {
  g_out = o;
  g_console_lost = false;
}
void set_console_input(std::istream* i) { g_in = i; }

}  // namespace platform

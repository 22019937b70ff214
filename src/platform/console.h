#pragma once
// The engine's console: lines out, and the pause that waits for Enter.
// Tests redirect both ends.

#include <iosfwd>
#include <string_view>

namespace platform {

// Writes one line (a line end is added). A console that cannot be written (a
// pipe whose reader has gone, a full disk) stops the run with a file error
// (status 2); the stop's message then goes to standard error.
void console_line(std::string_view text);
// Writes text without a line end.
void console_write(std::string_view text);
void console_flush();

// For the message of a stop and the end of a program: writes `text` as a line
// (nothing when it is empty) and flushes, never stopping the run. Once the
// console cannot be written, the line goes to standard error instead.
void console_report(std::string_view text) noexcept;

// Waits until the user presses Enter. Goes on at once at end of input or on an
// input error, so a batch run never hangs. An interrupt (signals.h) ends the
// wait and stops the run as interrupted.
void console_pause();

// Gives each standard stream that the caller left closed ("pavsim >&-") the
// null device, read-only, before any file is opened: else the first file opened
// would take its descriptor and the console would write into that file. A write
// to such a stream fails as a closed console's does, a read finds the end.
void hold_standard_streams();

// Redirection for tests; nullptr restores standard output / input.
void set_console_output(std::ostream* out);
void set_console_input(std::istream* in);

namespace detail {
// For tests: called by a pause on standard input after its look at the
// interrupt flag and before its wait, where a signal can come at any moment.
extern void (*pause_wait_hook)();
}  // namespace detail

}  // namespace platform

#pragma once
// Numbered file channels, as the engine uses them: a text file is opened on a
// small channel number, read or written one record (line) at a time, and closed.
//
// Opening a channel that is already open closes the earlier file first; closing a
// channel that is not open does nothing. Reading drops a trailing carriage return
// and treats a last line without line end as a record. Writing is buffered.
// Every open channel is flushed and closed by close_all_units(), which the run's
// normal end and every stop call.
//
// A file that readers must never see half-written is opened ReplaceOnClose: it
// is written to "<name>.part" beside it and put in place under its name only by
// its own close_unit. close_all_units() removes such a temporary, so a run that
// stops (or is interrupted) leaves the older file byte for byte.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class OpenStatus {
  Unknown,  // the file is created when missing; an existing one is kept until written
  Old,      // the file must exist (reading)
  New,      // the file must not exist
  Replace,  // created or emptied at once
  ReplaceOnClose,  // written to "<name>.part", which close_unit renames onto the file
};

enum class IoStatus { Ok, EndOfFile, Error };

// Opens `logical_name` (see resolve_path) on `unit`. A failure stops the run
// (status 2) with a message that names the file.
void open_unit(int unit, std::string_view logical_name, OpenStatus status = OpenStatus::Unknown);

// The same, reporting a failure instead of stopping: Ok, or Error with a
// message in *message when given.
IoStatus try_open_unit(int unit, std::string_view logical_name, OpenStatus status,
                       std::string* message = nullptr);

// Flushes and closes the channel. A ReplaceOnClose file is then put in place,
// unless an interrupt (signals.h) has come: the run then stops as interrupted
// and the older file stays. A failed write or rename stops the run (status 2).
void close_unit(int unit);
// Closes the channel without putting a ReplaceOnClose file in place: its
// temporary is removed. Never stops the run.
void abandon_unit(int unit);
bool unit_is_open(int unit);
void flush_unit(int unit);
// Positions the channel at its first record again.
void rewind_unit(int unit);
// The normal end: closes every channel still open with close_unit, so that a
// ReplaceOnClose file left open is put in place (a failure stops the run).
void close_open_units();
// Flushes and closes every channel (the stop path: never stops the run).
// Temporaries of ReplaceOnClose channels still open are removed.
void close_all_units();

// The name the channel was opened with (trailing blanks removed), for messages;
// empty when the channel is not open.
std::string unit_name(int unit);
// The file the channel reads or writes (the temporary of a ReplaceOnClose file).
std::filesystem::path unit_path(int unit);
// Number of the record last read from the channel (1 = first line).
long unit_line(int unit);

// Reads the next record. EndOfFile after the last one; Error when the channel is
// not open or the file cannot be read (message in *message).
IoStatus read_record(int unit, std::string_view& record, std::string* message = nullptr);

// Appends `text` as one or more records ('\n' separates records inside `text`).
// A write error stops the run (status 2).
void write_record(int unit, std::string_view text);

// The message of an input/output error on a channel: "File error: ", the file,
// the record last read (when one was) and `detail`, what went wrong.
std::string unit_error_message(int unit, IoStatus status, std::string_view detail);

// Stops the run with status 2 and unit_error_message.
[[noreturn]] void stop_on_unit_error(int unit, IoStatus status, std::string_view detail);

namespace detail {
// For tests that stop a run at a chosen write: when set, called by each
// write_record with the channel's name and the records written to it since it
// was opened. The programs never set it.
extern void (*record_written_hook)(std::string_view name, long records);

// Unlinks the temporaries of the ReplaceOnClose channels still open, with
// async-signal-safe calls only: for the handler of a signal that ends the
// process at once.
void remove_open_temporaries() noexcept;
}  // namespace detail

}  // namespace platform

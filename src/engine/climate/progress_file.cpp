/*
 * Keeps one file holding the run's latest progress mark: each write opens the file on the progress
 * channel, writes the mark in I4 and closes it, so every new mark replaces the old one. There are
 * two ways to mark a failure. One is registered ahead of time for a forced end, with its text
 * already formatted. The other writes directly while a stopped run unwinds and swallows any
 * exception.
 */
#include "engine/climate/progress_file.h"

#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/record_io.h"
#include "platform/signals.h"
#include "platform/stop.h"
#include "platform/units.h"

namespace engine {
namespace {
const platform::Format& mark_layout() {
  static const platform::Format kLayout("(I4)");
  return kLayout;
}
}  // namespace

platform::FixedText<256> progress_file_name_from_arguments() {
  platform::FixedText<256> name = platform::command_argument(2);
  if (name.is_blank()) name = "progress.tmp";
  return name;
}

bool write_progress(const platform::FixedText<256>& file_name, std::int32_t mark,
                    ProgressOpenFailure on_failure) {
  std::string message;
  if (platform::try_open_unit(kProgressChannel, file_name.view(),
                              platform::OpenStatus::Unknown, &message) != platform::IoStatus::Ok) {
    if (on_failure == ProgressOpenFailure::kSkip) return false;
    platform::stop_run(platform::kStopIo, "File error: " + message);
  }
  platform::write_fixed(kProgressChannel, mark_layout(), mark);
  platform::close_unit(kProgressChannel);
  return true;
}

bool write_progress(const ClimateRun& run, std::int32_t mark, ProgressOpenFailure on_failure) {
  return write_progress(run.progress_file_name, mark, on_failure);
}

void mark_progress_failed_on_forced_end(const platform::FixedText<256>& file_name) {
  // Formatting with mark_layout ahead of time gives the forced end the same I4 record that
  // write_progress writes.
  platform::mark_forced_end(platform::resolve_path(file_name.view()),
                            platform::format_fixed(mark_layout(), kFailureMark));
}

void mark_progress_failed(const platform::FixedText<256>& file_name) noexcept {
  try {
    // kSkip turns an open failure into a false return; the catch takes any other throw from the
    // write.
    write_progress(file_name, kFailureMark, ProgressOpenFailure::kSkip);
  } catch (...) {
  }
}

}  // namespace engine

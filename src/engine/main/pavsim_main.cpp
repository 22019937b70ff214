// pavsim: the console engine.
//
//   pavsim [WORD [PROGRESS-FILE]]     runs the analysis of the project folder
//   pavsim --help | -h | --version    says what it does, touching no file

#include <iostream>
#include <string_view>

#include "engine/main/main_program.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/stop.h"

namespace {

// Printed whole for --help and -h. Of the exit statuses it lists, main itself produces only the 0
// after help or version; every other status is what run_program returns.
constexpr const char* kUsage =
    "usage: pavsim [WORD [PROGRESS-FILE]]\n"
    "       pavsim --help | -h | --version\n"
    "\n"
    "Runs the analysis that \"input.dat\" asks for in the project folder named by\n"
    "the first line of \"c:\\directory.txt\": the climate simulation of \"input.tmp\"\n"
    "(the case's result files and the temperature histories \"tmp\\thermal.tmp\",\n"
    "\"tmp\\plusthermal.tmp\", \"tmp\\minthermal.tmp\"), then the thermal-cracking\n"
    "analysis (\"res.txt\", \"i2.dat\", \"i_criteria.dat\", \"tc240.dat\",\n"
    "\"criteria.txt\", \" 1.txt\" and its run files). One project folder takes one\n"
    "run at a time.\n"
    "\n"
    "  WORD             not used\n"
    "  PROGRESS-FILE    the progress file; \"progress.tmp\" in the working folder\n"
    "                   when absent or blank\n"
    "  PAVSIM_DRIVE_X   (environment) the folder that stands for the drive root\n"
    "                   \"X:\\\", for example PAVSIM_DRIVE_C; the working folder\n"
    "                   when not set\n"
    "\n"
    "Exit status: 0 after a normal end; 1 when the run stops on a failed check,\n"
    "missing required input, or another run using the project folder; 2 on a\n"
    "file error; 3 when the numerical library stops the run; 128 + the signal\n"
    "number when interrupted (130 for Ctrl-C, 143 for SIGTERM).\n";

}  // namespace

// Help and version are answered before any signal set-up or recording of the command line, so
// those requests touch no file and no project folder.
int main(int argc, char** argv) {
  platform::hold_standard_streams();
  if (argc > 1) {
    // Only the first argument is tested, so "pavsim x --help" runs the analysis instead of
    // printing help.
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (first == "--version") {
      // PAVSIM_VERSION must expand to a string literal, joined at compile time to the text around
      // it.
      std::cout << "pavsim " PAVSIM_VERSION "\n";
      return 0;
    }
  }
  // The signal set-up comes before set_command_line and run_program, so it is already in place
  // when engine::main_program starts.
  platform::ignore_file_size_signal();
  platform::ignore_broken_pipe_signal();
  platform::catch_interrupts();
  platform::set_command_line(argc, argv);
  return platform::run_program([] { engine::main_program(); });
}

/*
 * Tests read_analysis_request, which takes the work directory from directory.txt and then reads
 * its input.dat. It covers the fixed-column code line, the free-form integers, means and spreads,
 * the sample list read when the second code is "SPT", and stops on missing, short or non-finite
 * input. Two tests run the built program and check its exit status, console text and progress
 * file. One uses popen and the other a forked child whose standard input and output are pipes.
 */
#include "engine/main/main_program.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/temp_project.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/stop.h"

namespace {

using engine_test::TempDrive;

// Records of one value each, i + 0.5 for i = 1 to values. The trailing 9999 and text show that
// only the first field of each record is read.
std::string spt_records(int values) {
  std::string s;
  for (int i = 1; i <= values; ++i) s += std::to_string(i) + ".5 9999 junk\n";
  return s;
}

TEST(ReadAnalysisRequest, SampleRoad) {
  struct Case {
    const char* what;
    std::string input;
    int count;
    std::size_t values;
    std::vector<long> lines;  // of the first and the last value
  };
  const Case cases[] = {
      {"N = 2", "JMFSPT\n2001 2 3 20\n4.25 extra\n0.5\n2\n" + spt_records(44), 2, 44, {6, 49}},
      {"N = 1 after blank lines", "JMFSPT\n2001 2 3 20\n4.25\n0.5\n1\n\n\n" + spt_records(22), 1,
       22, {8, 29}},
      {"N = 1 on the design road", "DESSPT\n2001 2 3 20\n4.25\n0.5\n1\n" + spt_records(22), 1,
       22, {6, 27}},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    // The work directory is the first line without its CR; later lines are ignored.
    drive.write("directory.txt", "c:\\proj\\\r\nsecond line\r\n");
    drive.write("proj/input.dat", c.input);
    const auto rq = engine::read_analysis_request();
    EXPECT_EQ(rq.work_directory.str(), "c:\\proj\\") << c.what;
    // The first three columns are the first code.
    EXPECT_EQ(rq.analysis_code[0], c.input.substr(0, 3));
    EXPECT_EQ(rq.analysis_code[1], "SPT");
    EXPECT_EQ(rq.analysis_integers, (std::array<std::int32_t, 4>{2001, 2, 3, 20}));
    EXPECT_EQ(rq.variable_means, (std::array<double, 5>{4.25, 0, 0, 0, 0})) << c.what;
    EXPECT_EQ(rq.variable_deviations, (std::array<double, 5>{0.5, 0, 0, 0, 0})) << c.what;
    EXPECT_EQ(rq.sample_count, c.count) << c.what;
    ASSERT_EQ(rq.sample_values.size(), c.values) << c.what;
    for (std::size_t i = 0; i < c.values; ++i) EXPECT_EQ(rq.sample_values[i], i + 1.5);
    ASSERT_EQ(rq.sample_lines.size(), c.values) << c.what;
    if (c.values > 0) {
      EXPECT_EQ((std::vector<long>{rq.sample_lines.front(), rq.sample_lines.back()}), c.lines);
    }
  }
}

// Other roads read five means and five spreads free-form across line breaks and ignore later
// lines. The second code is columns 4–6, so "DES SPT" gives " SP" and a three-column line gives an
// empty code. The directory is joined to "input.dat" as written, so "c:\proj" reads projinput.dat.
TEST(ReadAnalysisRequest, MeansRoad) {
  struct Case {
    const char* what;
    std::string directory;
    std::string input_file;
    std::string code_line;
    const char* code2;
  };
  const Case cases[] = {
      {"extra lines", "c:\\proj\\", "proj/input.dat", "DESVOL", "VOL"},
      {"shifted code", "c:\\proj\\", "proj/input.dat", "DES SPT", " SP"},
      {"lower case", "c:\\proj\\", "proj/input.dat", "DESspt", "spt"},
      {"short code line", "c:\\proj\\", "proj/input.dat", "DES", ""},
      {"glued name", "c:\\proj", "projinput.dat", "DESVOL", "VOL"},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    drive.write("directory.txt", c.directory + "\n");
    // Commas between the integers also read.
    drive.write(c.input_file, c.code_line +
                                  "\n2001,2,3,20\n1 2 3\n4 5\n0.1 0.2 0.3 0.4 0.5\n"
                                  "7 7 7\n8 8 8\n");
    const auto rq = engine::read_analysis_request();
    EXPECT_EQ(rq.work_directory.str(), c.directory) << c.what;
    EXPECT_EQ(rq.analysis_code[1], c.code2) << c.what;
    EXPECT_EQ(rq.variable_means, (std::array<double, 5>{1, 2, 3, 4, 5})) << c.what;
    EXPECT_EQ(rq.variable_deviations, (std::array<double, 5>{0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(rq.sample_count, 0);
    EXPECT_TRUE(rq.sample_values.empty());
  }
}

// Each case stops with kStopIo and a message naming the file it could not read. A short file runs
// out before the spreads or before the samples (N = 1 needs 22; two are given), and text where an
// integer belongs fails the read.
TEST(ReadAnalysisRequest, MissingInputStopsWithoutCreatingFiles) {
  struct Case {
    const char* what;
    const char* directory;  // nullptr: no "directory.txt"
    const char* input;      // nullptr: no "input.dat"
    const char* named;
  };
  const Case cases[] = {
      {"no directory.txt", nullptr, nullptr, "directory.txt"},
      {"no input.dat", "c:\\proj\\", nullptr, "input.dat"},
      {"short input.dat", "c:\\proj\\", "DESVOL\n2001 2 3 20\n1 2 3 4 5\n0.1 0.2\n", "input.dat"},
      {"text for a number", "c:\\proj\\", "DESVOL\n2001 2 x 20\n", "input.dat"},
      {"short sample list", "c:\\proj\\", "DESSPT\n2001 2 3 20\n4\n1\n1\n1.0\n2.0\n", "input.dat"},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    drive.write("proj/keep", "");
    if (c.directory) drive.write("directory.txt", std::string(c.directory) + "\n");
    if (c.input) drive.write("proj/input.dat", c.input);
    engine_test::ConsoleCapture console;
    std::string message;
    EXPECT_EQ(engine_test::stop_status([] { engine::read_analysis_request(); }, &message),
              platform::kStopIo)
        << c.what;
    EXPECT_NE(message.find(c.named), std::string::npos) << c.what << ": " << message;
    // Files that were absent stay absent; nothing is created.
    EXPECT_EQ(drive.exists("directory.txt"), c.directory != nullptr) << c.what;
    EXPECT_EQ(drive.exists("proj/input.dat"), c.input != nullptr) << c.what;
  }
}

// A mean, spread or sample that is not a finite number reads as a real, but no
// option can work with it: a failed check (status 1) naming the file, the line
// and the value.
TEST(ReadAnalysisRequest, ValuesThatAreNotFiniteStop) {
  struct Case {
    const char* what;
    std::string input;
    const char* says;
  };
  std::string ones;
  for (int i = 0; i < 19; ++i) ones += "1\n";
  const Case cases[] = {
      {"NaN thickness mean", "JMF   \n2001 2 3 20\nnan 2 3 4 5\n1 1 1 1 1\n", "line 3"},
      {"infinite spread", "DESVOL\n2001 2 3 20\n1 2 3 4 5\n1 1 1 -inf 1\n", "line 4"},
      {"spread beyond double", "DESVOL\n2001 2 3 20\n1 2 3 4 5\n1 1e999 1 1 1\n", "line 4"},
      {"NaN SPT mean", "JMFSPT\n2001 2 3 20\nnan\n0.5\n0\n", "line 3"},
      {"infinite sample", "JMFSPT\n2001 2 3 20\n4\n0.5\n1\n1\n2\ninf\n" + ones, "line 8"},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    drive.write("directory.txt", "c:\\proj\\\n");
    drive.write("proj/input.dat", c.input);
    std::string message;
    // kStopDecided rather than kStopIo: the read succeeded, but the value check failed.
    EXPECT_EQ(engine_test::stop_status([] { engine::read_analysis_request(); }, &message),
              platform::kStopDecided)
        << c.what;
    EXPECT_NE(message.find("input.dat"), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find("finite number"), std::string::npos) << c.what << ": " << message;
  }
}

// The real executable on a criteria request of a project without
// "criteria.txt": it stops before anything is simulated or written.
TEST(PavsimExecutable, StopsWithoutDesignCriterion) {
  TempDrive drive;
  drive.write("directory.txt", "c:\\proj\\\r\n");
  drive.write("proj/input.dat", "   SPT\n2001 1 1 20\n4.0\n0.0\n1\n" + spt_records(22));
  // Runs the program through the shell in the drive folder, with standard error merged into the
  // output; pclose gives the exit status, expected to be 1.
  const std::string command =
      "cd '" + drive.path("").string() + "' && '" PAVSIM_EXECUTABLE "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p) != nullptr) output += buf;
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output,
            " You must run the design option first\n No \"c:\\proj\\criteria.txt\" for the codes "
            "\"   \" and \"SPT\" of \"input.dat\", which ask for the criteria road; a design run "
            "(\"DES\") writes it\n");
  // It stops before res.txt, i2.dat or tmp exist, and progress.tmp records -2.
  for (const char* f : {"proj/res.txt", "proj/i2.dat", "proj/tmp"})
    EXPECT_FALSE(drive.exists(f)) << f;
  EXPECT_EQ(drive.read("progress.tmp"), "  -2\n");
}

// A signal that comes between a pause's look at the interrupt flag and its
// wait (the hook sends it there) ends the wait all the same: the run stops as
// interrupted, with the progress file at -2. The pause is that of a
// temperature history cut short; standard input stays open, as a terminal
// that nobody types at.
TEST(PavsimRun, AnInterruptBeforeThePauseWaitsEndsIt) {
  TempDrive drive;
  drive.write("directory.txt", "c:\\proj\\\n");
  // A design request with spreads 0 and an existing history header, so the run reaches the pause
  // described above.
  drive.write("proj/input.dat", "DES   \n2004 8 1 20\n6.0 4.0 11.0 10.98 -3.68\n0 0 0 0 0\n");
  drive.write("proj/tmp/thermal.tmp", " 2400 6 6.0 0.0\n");
  int console[2], keyboard[2];
  ASSERT_EQ(pipe(console), 0);
  ASSERT_EQ(pipe(keyboard), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // In the child, the keyboard pipe becomes standard input and the console pipe standard output;
  // all four original ends are then closed.
  if (pid == 0) {
    dup2(keyboard[0], STDIN_FILENO);
    dup2(console[1], STDOUT_FILENO);
    for (const int fd : {console[0], console[1], keyboard[0], keyboard[1]}) close(fd);
    if (chdir(drive.path("").c_str()) != 0) _exit(127);
    // SIGINT starts from its default action before catch_interrupts installs the program's
    // handling.
    std::signal(SIGINT, SIG_DFL);
    platform::catch_interrupts();
    // The hook raises SIGINT after the pause has looked at the flag and before it waits, the
    // window this test is about.
    platform::detail::pause_wait_hook = [] { std::raise(SIGINT); };
    // run_program turns the stop into an exit status. cout is flushed because _exit skips stdio
    // cleanup, and _exit keeps the child out of the parent's test teardown.
    const int status = platform::run_program([] { engine::main_program(); });
    std::cout.flush();
    _exit(status);
  }
  // The parent closes its console write end so the read sees end of file once the child exits. It
  // keeps keyboard[1] open so the child's input never ends.
  close(console[1]);
  close(keyboard[0]);
  // The console closes when the run ends; a wait that missed the signal keeps
  // it open.
  std::string output;
  bool ended = false;
  pollfd ready{console[0], POLLIN, 0};
  // Polls in 100 ms steps. 600 empty polls in all, about a minute without data, count as a pause
  // that still waits, and the child is killed. A read of 0 or an error ends the loop.
  for (int idle = 0; !ended && idle < 600;) {
    if (poll(&ready, 1, 100) == 0) {
      ++idle;
      continue;
    }
    char buf[4096];
    const ssize_t n = read(console[0], buf, sizeof buf);
    if (n > 0) output.append(buf, static_cast<std::size_t>(n));
    ended = n <= 0;
  }
  if (!ended) kill(pid, SIGKILL);
  close(keyboard[1]);
  close(console[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(ended) << "the pause still waits:\n" << output;
  ASSERT_TRUE(WIFEXITED(status)) << output;
  // 128 + SIGINT is the exit status of an interrupted run.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT) << output;
  EXPECT_NE(output.find(" and rerun your program to generate these files\n Run interrupted\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(drive.read("progress.tmp"), "  -2\n");
}

}  // namespace

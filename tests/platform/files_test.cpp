// Logical paths, file channels, stops, console and the whole-file helpers, in
// temporary folders.

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/record_io.h"
#include "platform/signals.h"
#include "platform/stop.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::ConsoleCapture;
using testing_support::read_file;
using testing_support::ScopedCwd;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// Runs `body`, expecting a stop; returns it.
template <class F>
RunStop expect_stop(F&& body) {
  // Returns the first RunStop the body throws; if none is thrown, it records a test failure and
  // returns a status-0 stop with no message, so callers can still read a result.
  try {
    body();
  } catch (const RunStop& s) {
    return s;
  }
  ADD_FAILURE() << "no stop";
  return RunStop(0, "");
}

TEST(Paths, DriveRootsSlashesBlanksAndCase) {
  TempDir drive, cwd;
  // PAVSIM_DRIVE_C maps drive c: to one temporary folder while the working directory is another,
  // so each result shows which folder a path resolved to.
  ScopedEnv env("PAVSIM_DRIVE_C", drive.path().string());
  ScopedCwd in(cwd.path());
  write_file(drive / "directory.txt", "x\n");
  fs::create_directories(drive / "proj" / "tmp");
  write_file(drive / "proj" / "INPUT.DAT", "");
  write_file(drive / "proj" / " 1.txt", "");

  // The drive letter matches in either case, and trailing blanks are dropped.
  EXPECT_EQ(resolve_path("c:\\directory.txt"), drive / "directory.txt");
  EXPECT_EQ(resolve_path("C:\\directory.txt   "), drive / "directory.txt");
  EXPECT_EQ(resolve_path("c:\\proj\\tmp\\thermal.tmp"), drive / "proj" / "tmp" / "thermal.tmp");
  EXPECT_EQ(resolve_path("c:\\proj\\ 1.txt"), drive / "proj" / " 1.txt");  // leading blank kept
  // Each component is matched against existing entries without regard to case and takes the name
  // found on disk.
  EXPECT_EQ(resolve_path("C:\\PROJ\\input.dat"), drive / "proj" / "INPUT.DAT");
  // Proj finds the existing proj, while new and file.txt, which do not exist, keep the case they
  // were written in.
  EXPECT_EQ(resolve_path("c:\\Proj\\new\\file.txt"), drive / "proj" / "new" / "file.txt");
  // another drive without its variable: the working directory
  EXPECT_EQ(resolve_path("d:\\x.txt"), cwd.path() / "x.txt");
  // relative names stay relative to the working directory
  EXPECT_EQ(resolve_path("LTTP_CORRECT.CSV"), fs::path("LTTP_CORRECT.CSV"));
  // A native absolute path under the drive folder is matched in the same way.
  EXPECT_EQ(resolve_path((drive.path().string() + "/proj/input.dat")), drive / "proj" / "INPUT.DAT");
  EXPECT_TRUE(logical_file_exists("c:\\proj\\Input.Dat"));
  EXPECT_FALSE(logical_file_exists("c:\\proj\\missing.dat"));
}

TEST(Channels, ReadsRecordsWithCrlfAndWithoutFinalLineEnd) {
  TempDir dir;
  // CRLF line ends, an empty record and a last record without a line end.
  write_file(dir / "a.txt", "first\r\nsecond\r\n\r\nlast");
  open_unit(11, (dir / "a.txt").string(), OpenStatus::Old);
  std::string_view rec;
  std::vector<std::string> got;
  while (read_record(11, rec) == IoStatus::Ok) got.emplace_back(rec);
  EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "", "last"}));
  // Reading past the end keeps returning EndOfFile.
  EXPECT_EQ(read_record(11, rec), IoStatus::EndOfFile);
  close_unit(11);
  close_unit(11);  // closing a closed channel does nothing
  // a byte-order mark does not belong to the first record or line
  write_file(dir / "bom.txt", "\xEF\xBB\xBF" "c:\\proj\\\n2\n");
  open_unit(11, (dir / "bom.txt").string(), OpenStatus::Old);
  ASSERT_EQ(read_record(11, rec), IoStatus::Ok);
  EXPECT_EQ(rec, "c:\\proj\\");
  close_unit(11);
  LineReader bom(dir / "bom.txt");
  std::string first;
  ASSERT_TRUE(bom.next(first));
  EXPECT_EQ(first, "c:\\proj\\");
  // only at the start of the file, again after a rewind
  write_file(dir / "bom2.txt", "\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b\n");
  LineReader twice(dir / "bom2.txt");
  std::vector<std::string> seen;
  // After rewind the second pass drops the mark at the start again, while the one starting the
  // second line is kept.
  for (int pass = 0; pass < 2; ++pass, twice.rewind())
    for (std::string l; twice.next(l);) seen.push_back(l);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "\xEF\xBB\xBF" "b", "a", "\xEF\xBB\xBF" "b"}));
  EXPECT_FALSE(unit_is_open(11));
  // After the double close the unit is shut, and a read on it is an error rather than an end of
  // file.
  EXPECT_EQ(read_record(11, rec), IoStatus::Error);
}

TEST(Channels, FreeFormReadContinuesAndStartsNewLines) {
  TempDir dir;
  write_file(dir / "in.txt", "1 2 extra words\n3\n4 5\n'name' 6\n");
  open_unit(7, (dir / "in.txt").string(), OpenStatus::Old);
  int a, b, c, d;
  read_list(7, a, b);  // the rest of line 1 is dropped
  read_list(7, c, d);  // needs line 3 too
  EXPECT_EQ((std::vector{a, b, c, d}), (std::vector{1, 2, 3, 4}));
  std::string name;
  // A quoted name is read without its quotes.
  read_list(7, name, a);
  EXPECT_EQ(name, "name");
  EXPECT_EQ(a, 6);
  // A try-read at the end reports EndOfFile instead of stopping the run.
  EXPECT_EQ(try_read_list(7, a), IoStatus::EndOfFile);
  close_unit(7);
}

TEST(Channels, ReopenClosesTheEarlierFileAndWritesAreKept) {
  TempDir dir;
  open_unit(96, (dir / "res.txt").string(), OpenStatus::Replace);
  // List output starts with a blank and separates its items with blanks.
  write_list(96, 1, 2.5);
  open_unit(96, (dir / "i2.dat").string(), OpenStatus::Unknown);  // closes res.txt first
  // Format (I4) right-justifies 7 in four columns.
  write_fixed(96, Format("(I4)"), 7);
  close_unit(96);
  EXPECT_EQ(read_file(dir / "res.txt"), " 1 2.5\n");
  EXPECT_EQ(read_file(dir / "i2.dat"), "   7\n");
}

TEST(Channels, OpenStatusesAndFailures) {
  TempDir dir;
  std::string msg;
  // Old requires the file to exist: the message names it and nothing is created.
  EXPECT_EQ(try_open_unit(3, (dir / "missing.txt").string(), OpenStatus::Old, &msg), IoStatus::Error);
  EXPECT_NE(msg.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "missing.txt"));  // nothing created
  // Unknown in a missing folder fails too, and New refuses an existing file.
  EXPECT_EQ(try_open_unit(3, (dir / "no" / "folder.txt").string(), OpenStatus::Unknown, &msg),
            IoStatus::Error);
  write_file(dir / "keep.txt", "old\n");
  EXPECT_EQ(try_open_unit(3, (dir / "keep.txt").string(), OpenStatus::New, &msg), IoStatus::Error);
  // Unknown keeps an existing file until it is written
  open_unit(3, (dir / "keep.txt").string(), OpenStatus::Unknown);
  close_unit(3);
  EXPECT_EQ(read_file(dir / "keep.txt"), "old\n");
  open_unit(3, (dir / "keep.txt").string(), OpenStatus::Unknown);
  write_record(3, "new");
  close_unit(3);
  EXPECT_EQ(read_file(dir / "keep.txt"), "new\n");
  // a write after reading keeps what was read and ends the file there
  write_file(dir / "rw.txt", "a\nb\nc\n");
  // After one record is read, a write replaces everything that follows that record.
  open_unit(4, (dir / "rw.txt").string(), OpenStatus::Old);
  std::string_view rec;
  read_record(4, rec);
  write_record(4, "x");
  close_unit(4);
  EXPECT_EQ(read_file(dir / "rw.txt"), "a\nx\n");
  // rewind reads from the start again
  open_unit(4, (dir / "rw.txt").string(), OpenStatus::Old);
  read_record(4, rec);
  read_record(4, rec);
  rewind_unit(4);
  read_record(4, rec);
  EXPECT_EQ(rec, "a");
  close_unit(4);
}

// A file opened to be replaced on close reaches its name only through its own
// close: every other way out leaves the older file and no temporary.
TEST(Channels, ReplaceOnCloseKeepsTheOlderFileUntilTheNewIsComplete) {
  struct Case {
    const char* what;
    std::function<void()> end;  // how the channel of "res.txt" ends
    const char* left;           // what "res.txt" then holds
    int status;                 // of the stop on the way, 0 for none
  };
  const Case cases[] = {
      {"its close", [] { close_unit(96); }, "new\n", 0},
      {"the normal end, which closes what is still open", [] { close_open_units(); }, "new\n", 0},
      {"a stop", [] { stop_run(kStopDecided, ""); }, "older\n", kStopDecided},
      {"abandon_unit", [] { abandon_unit(96); }, "older\n", 0},
      {"its close after an interrupt",
       [] {
         detail::interrupt_signal = SIGTERM;
         close_unit(96);
       },
       "older\n", 128 + SIGTERM},
      {"a close whose write fails",
       [] {
         abandon_unit(96);
         fs::create_symlink("/dev/full", resolve_path("c:\\res.txt.part"));
         open_unit(96, "c:\\res.txt", OpenStatus::ReplaceOnClose);
         write_record(96, "new");
         close_unit(96);
       },
       "older\n", kStopIo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The failing-write case needs /dev/full and is skipped where it is missing.
    if (std::string(c.what).find("fails") != std::string::npos && !fs::exists("/dev/full"))
      continue;
    TempDir dir;
    const ScopedEnv drive("PAVSIM_DRIVE_C", dir.path().string());
    ConsoleCapture console;
    write_file(dir / "res.txt", "older\n");
    open_unit(96, "c:\\res.txt", OpenStatus::ReplaceOnClose);
    write_record(96, "new");
    // While the channel is open it writes to res.txt.part, and res.txt keeps its older content.
    EXPECT_EQ(unit_path(96), dir / "res.txt.part");
    EXPECT_EQ(read_file(dir / "res.txt"), "older\n");
    int status = 0;
    try {
      c.end();
    } catch (const RunStop& stop) {
      status = stop.status();
    }
    // Cleared, and every channel closed, after each case, so no interrupt or open channel carries
    // into the next case.
    detail::interrupt_signal = 0;
    close_all_units();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(read_file(dir / "res.txt"), c.left);
    EXPECT_FALSE(fs::exists(dir / "res.txt.part"));
  }
}

// A console that cannot be written stops the run as a file error; the stop's
// message goes to standard error, and so does whatever is shown after it.
TEST(Console, AConsoleThatCannotBeWrittenStopsTheRun) {
  std::ostringstream closed;
  closed.setstate(std::ios::badbit);
  std::ostringstream errors;
  // Standard error is redirected into errors and restored before the checks.
  std::streambuf* const standard_error = std::cerr.rdbuf(errors.rdbuf());
  // The console output is a stream already in the bad state.
  set_console_output(&closed);
  const int status = run_program([] {
    console_line("lost");
    ADD_FAILURE() << "the run went on";
  });
  // Written after the stop, this line also lands on standard error.
  console_line(" after");
  std::cerr.rdbuf(standard_error);
  set_console_output(nullptr);
  EXPECT_EQ(status, kStopIo);
  EXPECT_EQ(errors.str(),
            "File error: cannot write to the console (standard output): the write failed\n"
            " after\n");
}

TEST(Stops, ReadFailuresNameFileLineAndExpectation) {
  TempDir dir;
  write_file(dir / "input.dat", "SPT\n1 2 x 4\n");
  ConsoleCapture console;
  open_unit(10, (dir / "input.dat").string(), OpenStatus::Old);
  std::string_view rec;
  read_record(10, rec);
  int v[4];
  RunStop s = expect_stop([&] { read_list(10, std::span<int>(v)); });
  EXPECT_EQ(s.status(), kStopIo);
  EXPECT_NE(s.message().find("input.dat"), std::string::npos);
  EXPECT_NE(s.message().find("line 2"), std::string::npos);
  EXPECT_NE(s.message().find("expected an integer"), std::string::npos);
  EXPECT_FALSE(unit_is_open(10));  // the stop closed every channel
  EXPECT_NE(console.text().find(s.message()), std::string::npos);

  // Both records are read first, so the next list read meets the end of file.
  open_unit(10, (dir / "input.dat").string(), OpenStatus::Old);
  read_record(10, rec);
  read_record(10, rec);
  s = expect_stop([&] { read_list(10, v[0]); });
  EXPECT_EQ(s.status(), kStopIo);
  EXPECT_NE(s.message().find("end of file"), std::string::npos);
  // Opening a missing Old file without a try stops the run instead of returning.
  s = expect_stop([&] { open_unit(10, (dir / "nothing.dat").string(), OpenStatus::Old); });
  EXPECT_EQ(s.status(), kStopIo);
  EXPECT_NE(s.message().find("nothing.dat"), std::string::npos);
}

// What a failure says, where a caller handles it and where it stops the run:
// the reason is kept, control characters from the file are shown escaped, and
// a file that fails before its first record is not given a line number.
TEST(Stops, MessagesKeepTheReasonAndEscapeControlCharacters) {
  TempDir dir;
  ConsoleCapture console;
  write_file(dir / "in.dat", "1 x\n7\a 2\n");
  write_file(dir / "gone.dat", "1\n");
  const std::string in = (dir / "in.dat").string(), gone = (dir / "gone.dat").string();
  struct Case {
    const char* what;
    std::function<std::string()> message;
    std::string expected;
  };
  const Case cases[] = {
      {"a try-read keeps what was expected",
       [&] {
         open_unit(5, in, OpenStatus::Old);
         int a = 0, b = 0;
         const ReadResult r = try_read_list(5, a, b);
         // unit_error_message builds the full text from the file name, the line and the reason
         // kept in r.error.
         return unit_error_message(5, r, r.error);
       },
       "File error: \"" + in + "\", line 1: expected an integer, found \"x\""},
      {"a control character read is escaped",
       [&] {
         int a = 0;
         return read_list_text("7\a", a).error;
       },
       "expected an integer, found \"7\\x07\""},
      {"a fixed-column try-read keeps its reason too",
       [&] {
         int a = 0;
         return read_fixed_text(" 1x", Format("(I3)"), a).error;
       },
       "expected an integer, found \"1x\" in columns 1-3"},
      {"a file that became a folder says so, without a line",
       [&] {
         // The file is replaced by a folder after it is opened, so the first read fails before any
         // record and the message carries no line.
         open_unit(6, gone, OpenStatus::Old);
         fs::remove(dir / "gone.dat");
         fs::create_directory(dir / "gone.dat");
         int a = 0;
         const ReadResult r = try_read_list(6, a);
         return unit_error_message(6, r, r.error);
       },
       "File error: \"" + gone + "\": cannot read it: it is a folder"},
      {"a stop escapes what it quotes",
       [&] { return expect_stop([] { stop_run(kStopDecided, "bad \"\x1b[2J\"\nnext"); }).message(); },
       "bad \"\\x1b[2J\"\nnext"},
      {"a folder is no line file", [&] { return LineReader(dir.path()).error(); }, "it is a folder"},
      {"nor a source to copy",
       [&] { return copy_file_over(dir.path(), dir / "c.txt").error; },
       "Could not copy " + dir.path().string() + " to " + (dir / "c.txt").string() +
           ": the source is a folder."},
  };
  // The cases run in order; the first and fourth leave units 5 and 6 open for the close at the
  // end.
  for (const Case& c : cases) EXPECT_EQ(c.message(), c.expected) << c.what;
  // Only the stop case wrote to the console; the other failures are returned, not shown.
  EXPECT_EQ(console.text(), "bad \"\\x1b[2J\"\nnext\n");
  close_all_units();
}

TEST(Stops, FlushAndCloseEveryChannelAndCarryTheStatus) {
  TempDir dir;
  ConsoleCapture console;
  open_unit(1, (dir / "a.txt").string(), OpenStatus::Replace);
  open_unit(2, (dir / "b.txt").string(), OpenStatus::Replace);
  write_record(1, "kept a");
  write_record(2, "kept b");
  // The stop inside run_program flushes and closes units 1 and 2, and its status, 3 for
  // kStopLibrary, becomes the return value.
  const int status = run_program([] { stop_run(kStopLibrary, " *** stop"); });
  EXPECT_EQ(status, 3);
  // Records written before the stop reach the disk.
  EXPECT_EQ(read_file(dir / "a.txt"), "kept a\n");
  EXPECT_EQ(read_file(dir / "b.txt"), "kept b\n");
  EXPECT_FALSE(unit_is_open(1));
  EXPECT_EQ(console.text(), " *** stop\n");
  // A normal return gives 0, and any other exception gives 1.
  EXPECT_EQ(run_program([] {}), 0);
  EXPECT_EQ(run_program([] { throw std::runtime_error("boom"); }), 1);
}

TEST(Console, PauseGoesOnAtEndOfInput) {
  {
    // The input holds one empty line: the first pause reads it and the second meets end of input.
    ConsoleCapture console("\n");
    console_pause();
    console_pause();  // input exhausted: returns at once
    console_line("after");
    // The pauses write nothing to the captured console.
    EXPECT_EQ(console.text(), "after\n");
  }
}

TEST(Process, CommandArgumentsAndCpuTime) {
  // argv[1] is empty and there is no argv[3]; both read as blank arguments.
  const char* argv[] = {"pavsim", "", "my progress.tmp"};
  set_command_line(3, argv);
  EXPECT_TRUE(command_argument(1).is_blank());
  EXPECT_EQ(command_argument(2), "my progress.tmp");
  EXPECT_TRUE(command_argument(3).is_blank());
  // An argument is padded to 256 characters whatever its length.
  EXPECT_EQ(command_argument(2).size(), 256u);
  const float t0 = cpu_seconds();
  // volatile keeps the loop from being dropped, so some CPU time passes.
  volatile double sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + i * 0.5;
  // CPU time does not go backwards.
  EXPECT_GE(cpu_seconds(), t0);
}

TEST(FileHelpers, LinesCopyDeleteRename) {
  TempDir dir;
  write_file(dir / "a.txt", "one\r\ntwo");
  LineReader r(dir / "a.txt");
  std::string line;
  std::vector<std::string> lines;
  while (r.next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  // A missing file gives a reader that is not open, without stopping the run.
  EXPECT_FALSE(LineReader(dir / "none.txt").is_open());

  EXPECT_TRUE(copy_file_over(dir / "a.txt", dir / "b.txt").ok);
  EXPECT_EQ(read_file(dir / "b.txt"), "one\r\ntwo");
  // Copying a file onto itself succeeds and leaves it whole.
  EXPECT_TRUE(copy_file_over(dir / "a.txt", dir / "a.txt").ok);  // onto itself: intact
  EXPECT_EQ(read_file(dir / "a.txt"), "one\r\ntwo");
  const FileResult bad = copy_file_over(dir / "none.txt", dir / "c.txt");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("none.txt"), std::string::npos);
  // Copying into a missing folder fails.
  EXPECT_FALSE(copy_file_over(dir / "a.txt", dir / "no" / "c.txt").ok);
  EXPECT_TRUE(rename_file(dir / "b.txt", dir / "c.txt").ok);
  EXPECT_TRUE(delete_file(dir / "c.txt"));
  EXPECT_FALSE(file_exists(dir / "c.txt"));
  // Deleting a file that does not exist counts as success.
  EXPECT_TRUE(delete_file(dir / "never.txt"));
}

TEST(FixedTexts, PaddingCuttingComparing) {
  // Shorter text is padded with blanks to the width of 5.
  FixedText<5> a("ab");
  EXPECT_EQ(a.view(), "ab   ");
  EXPECT_EQ(a.trimmed(), "ab");
  // Comparison ignores trailing blanks on either side, but not leading blanks or extra characters.
  EXPECT_TRUE(a == "ab");
  EXPECT_TRUE(a == "ab     ");
  EXPECT_FALSE(a == "abc");
  EXPECT_FALSE(a == " ab");
  // Longer text is cut to the width.
  a = "abcdefgh";
  EXPECT_EQ(a.view(), "abcde");
  FixedText<3> spt("SPT");
  EXPECT_FALSE(spt == "spt");  // exact, case-sensitive
  EXPECT_FALSE(FixedText<3>(" SP") == "SPT");
  // A copy into a wider text compares equal, because the extra width is blanks.
  FixedText<8> wide(spt);
  EXPECT_TRUE(wide == spt);
  EXPECT_EQ(FixedText<4>("  x ").trimmed(), "  x");  // leading blanks kept
  // concat keeps only the first 10 characters of the joined texts.
  EXPECT_EQ((concat<10>("c:\\proj\\", "input.dat")).view(), "c:\\proj\\in");
}

}  // namespace

#pragma once
// The examples of README.md, so that the tests run what a user reads there. An
// example is the indented code block after a line "<!-- example: NAME -->"
// (a comment, which the page does not show).

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/test_support.h"

namespace testing_support {

// The example's lines without their four-blank indent, each ended by "\n".
// Throws std::runtime_error naming the example when the README has none.
inline std::string readme_example(const std::filesystem::path& readme, const std::string& name) {
  const std::string text = read_file(readme);
  const std::string mark = "<!-- example: " + name + " -->\n";
  std::size_t at = text.find(mark);
  if (at == std::string::npos) throw std::runtime_error(readme.string() + " has no example \"" + name + "\"");
  at += mark.size();
  std::string block, blanks;
  bool started = false;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.find_first_not_of(' ') == std::string::npos) {
      if (started) blanks += "\n";
      continue;
    }
    if (line.compare(0, 4, "    ") != 0) break;
    block += blanks + line.substr(4) + "\n";
    blanks.clear();
    started = true;
  }
  if (block.empty()) throw std::runtime_error(readme.string() + ": the example \"" + name + "\" is empty");
  return block;
}

}  // namespace testing_support

// Linked into pavsim_signal_hook, a test build of pavsim that the shipped
// program never includes: with PAVSIM_TEST_SIGNAL="SIGNALS N NAME" in the
// environment it raises each signal of SIGNALS (numbers, separated by commas,
// in order) at the N-th record written to a channel whose name ends in NAME
// (everything after the blank that follows N), counted from the channel's
// open. Tests then stop a run at a chosen write instead of at a chosen time.

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/units.h"

namespace {

struct SignalHook {
  std::vector<int> signals;
  long record = 0;
  std::string name_end;
};

SignalHook& hook() {
  static SignalHook h;
  return h;
}

void on_record(std::string_view name, long records) {
  const SignalHook& h = hook();
  if (records != h.record || !name.ends_with(h.name_end)) return;
  for (const int s : h.signals) std::raise(s);
}

const bool installed = [] {
  const char* text = std::getenv("PAVSIM_TEST_SIGNAL");
  if (text == nullptr) return false;
  SignalHook& h = hook();
  char* end = const_cast<char*>(text);
  do {
    const long sig = std::strtol(end + (*end == ',' ? 1 : 0), &end, 10);
    if (sig <= 0) return false;
    h.signals.push_back(static_cast<int>(sig));
  } while (*end == ',');
  h.record = std::strtol(end, &end, 10);
  if (*end != ' ' || h.record <= 0) return false;
  h.name_end = end + 1;
  platform::detail::record_written_hook = on_record;
  return true;
}();

}  // namespace

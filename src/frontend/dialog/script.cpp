/*
 * Parses a line-based script of dialog commands into ScriptCommand records, then replays them one
 * at a time against the top dialog of a Host through a ReplayDriver. Script::Load reads a file and
 * passes its text to Parse. Parse skips blank and '#' lines, looks up the first word in kVerbs and
 * reads that verb's arguments, throwing ScriptError prefixed "name:line: " on any mistake.
 * ScriptRunner::Step plays the next command. Each action verb first marks how many messages and
 * dialog ends the host holds, so a later expect-message or expect-end looks only at what came
 * after the latest action. ReportMessages writes any message that no expect-message claimed to the
 * report stream.
 */
#include "frontend/dialog/script.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ostream>

#include "frontend/dialog/dialog.h"
#include "platform/files.h"
#include "platform/stop.h"

namespace dialog {
namespace {

// Carriage return counts as a blank, so a line that ends in CRLF parses like one that ends in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Skips leading blanks, returns the following run of non-blanks and leaves `rest` just after it;
// e.g. rest "  12 \"x\"" gives "12" and leaves " \"x\"". Only blanks left gives an empty token.
std::string_view NextToken(std::string_view& rest) {
  rest = SkipBlanks(rest);
  std::size_t n = 0;
  while (n < rest.size() && !IsBlank(rest[n])) ++n;
  std::string_view token = rest.substr(0, n);
  rest.remove_prefix(n);
  return token;
}

// Looks only at a lowercase first letter: "edit" gives "an edit", "check box" gives "a check box".
std::string WithArticle(const std::string& noun) {
  const bool vowel = !noun.empty() && std::string_view("aeiou").find(noun[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + noun;
}

// Columns a line of UTF-8 text takes: one per character.
std::size_t Columns(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so only the bytes that start a character are
  // counted; "é" (two bytes) counts as one column.
  const auto starts_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_character));
}

// The whole token must be a decimal int: "12a" fails because ptr stops before the end, an
// out-of-range value fails through ec, and from_chars accepts '-' but not '+'.
bool ToInt(std::string_view token, int& value) {
  if (token.empty()) return false;
  const char* first = token.data();
  const char* last = first + token.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last;
}

struct Verbs {
  const char* word;
  Verb verb;
};

// Parse searches this table in order for an exact, case-sensitive match of the first word on a
// line.
constexpr Verbs kVerbs[] = {
    {"click", Verb::Click},
    {"set", Verb::Set},
    {"leave", Verb::Leave},
    {"select", Verb::Select},
    {"tick", Verb::Tick},
    {"untick", Verb::Untick},
    {"key", Verb::Key},
    {"answer-open", Verb::AnswerOpen},
    {"answer-save", Verb::AnswerSave},
    {"expect-message", Verb::ExpectMessage},
    {"expect-visible", Verb::ExpectVisible},
    {"expect-hidden", Verb::ExpectHidden},
    {"expect-enabled", Verb::ExpectEnabled},
    {"expect-disabled", Verb::ExpectDisabled},
    {"expect-text", Verb::ExpectText},
    {"expect-item", Verb::ExpectItem},
    {"expect-checked", Verb::ExpectChecked},
    {"expect-focus", Verb::ExpectFocus},
    {"expect-end", Verb::ExpectEnd},
    {"screenshot", Verb::Screenshot},
};

// Holds the script name and line number of one line, so every parse error reads "name:line: what".
class LineParser {
 public:
  LineParser(const std::string& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  // `verb` is used only in error messages. A negative number is accepted, because ToInt accepts
  // '-'.
  int Id(std::string_view& rest, const char* verb) const {
    const std::string_view token = NextToken(rest);
    int id = 0;
    if (token.empty()) Fail(std::string(verb) + " needs a control identifier");
    if (!ToInt(token, id)) Fail("\"" + std::string(token) + "\" is not a control identifier");
    return id;
  }

  // The rest of the line as TEXT: quoted, or up to the end without trailing
  // blanks. `quoted` tells which.
  std::string Text(std::string_view rest, bool& quoted) const {
    rest = SkipBlanks(rest);
    // Text is quoted only if its first non-blank character is '"'. Unquoted text keeps any quotes
    // inside it as they are.
    quoted = !rest.empty() && rest.front() == '"';
    std::string out;
    if (!quoted) {
      // Unquoted text is the rest of the line without its trailing blanks; "set 5   abc  " gives
      // "abc", and "set 5" gives "".
      out = std::string(TrimEnd(rest));
    } else {
      std::size_t i = 1;
      bool closed = false;
      for (; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') {
          closed = true;
          // Step past the closing quote, so the check below looks only at what follows it.
          ++i;
          break;
        }
        // A backslash that is the last character is kept as it is. The loop then ends without a
        // closing quote and fails.
        if (c == '\\' && i + 1 < rest.size()) {
          c = rest[++i];
          if (c == 'n') c = '\n';
          else if (c == 't') c = '\t';
          else if (c != '"' && c != '\\') Fail(std::string("unknown escape \\") + c);
        }
        out.push_back(c);
      }
      if (!closed) Fail("the quoted text has no closing quote");
      if (!TrimEnd(rest.substr(i)).empty()) Fail("text after the closing quote");
    }
    // Expansion runs after escapes are decoded and applies to quoted and unquoted text alike.
    return Expand(out);
  }

  // Replaces each ${NAME} with the value of that environment variable; "${HOME}/x" gives the value
  // followed by "/x". An empty or unset name fails. The inserted values are not scanned again for
  // "${".
  std::string Expand(const std::string& text) const {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text.compare(i, 2, "${") == 0) {
        const std::size_t end = text.find('}', i + 2);
        if (end == std::string::npos) Fail("\"${\" without a closing \"}\"");
        const std::string name = text.substr(i + 2, end - i - 2);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value == nullptr) Fail("the environment variable \"" + name + "\" is not set");
        out += value;
        i = end + 1;
      } else {
        out.push_back(text[i++]);
      }
    }
    return out;
  }

  // Fails if anything other than blanks is left on the line. The error quotes the leftover text,
  // trimmed.
  void NoMore(std::string_view rest, const char* verb) const {
    if (!SkipBlanks(rest).empty())
      Fail(std::string("unexpected \"") + std::string(TrimEnd(SkipBlanks(rest))) + "\" after " + verb);
  }

 private:
  // A reference to the caller's string. Parse passes its own `name` parameter, which outlives
  // every LineParser it creates.
  const std::string& file_;
  int line_;
};

}  // namespace

Script Script::Parse(std::string_view text, const std::string& name) {
  Script script;
  script.name = name;
  int line_no = 0;
  // When there is no '\n', the last piece is taken whole and `text` becomes empty. A final line
  // without a newline is still parsed, and a trailing newline adds no empty line.
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Blank and comment lines are counted too, so line numbers match the file.
    ++line_no;

    std::string_view rest = SkipBlanks(line);
    // '#' starts a comment only as the first non-blank character. Later on a line it is part of
    // the arguments.
    if (TrimEnd(rest).empty() || rest.front() == '#') continue;

    LineParser p(name, line_no);
    const std::string_view word = NextToken(rest);
    const Verbs* found = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                      [&](const Verbs& v) { return word == v.word; });
    if (found == std::end(kVerbs)) p.Fail("unknown command \"" + std::string(word) + "\"");

    ScriptCommand c;
    c.line = line_no;
    c.verb = found->verb;
    bool quoted = false;
    // Each verb reads its own argument shape. Verbs whose last argument is TEXT need no NoMore,
    // because Text takes the whole rest of the line.
    switch (c.verb) {
      case Verb::Click:
      case Verb::Leave:
      case Verb::Tick:
      case Verb::Untick:
        c.ids.push_back(p.Id(rest, found->word));
        p.NoMore(rest, found->word);
        break;
      case Verb::Set:
      case Verb::ExpectText:
        c.ids.push_back(p.Id(rest, found->word));
        c.text = p.Text(rest, quoted);
        break;
      case Verb::Select: {
        c.ids.push_back(p.Id(rest, found->word));
        const std::string_view token = NextToken(rest);
        // Any int is accepted here. Play checks that the index is in the list's range.
        if (!ToInt(token, c.number)) p.Fail("select needs a line index after the identifier");
        p.NoMore(rest, found->word);
        break;
      }
      case Verb::ExpectItem: {
        c.ids.push_back(p.Id(rest, found->word));
        const std::string_view token = NextToken(rest);
        if (!ToInt(token, c.number)) p.Fail("expect-item needs a line index after the identifier");
        c.text = p.Text(rest, quoted);
        break;
      }
      case Verb::ExpectChecked: {
        c.ids.push_back(p.Id(rest, found->word));
        const std::string_view token = NextToken(rest);
        // Only the tokens "0" and "1" are accepted, and they store 0 and 1.
        if (token == "0" || token == "1") c.number = token == "1";
        else p.Fail("expect-checked takes 0 or 1 after the identifier");
        p.NoMore(rest, found->word);
        break;
      }
      case Verb::ExpectFocus:
        c.ids.push_back(p.Id(rest, found->word));
        p.NoMore(rest, found->word);
        break;
      case Verb::Key: {
        const std::string_view token = NextToken(rest);
        // Enter is stored as 1 and escape as 2. Play maps 1 to Enter and any other value to
        // Escape.
        if (token == "enter") c.number = 1;
        else if (token == "escape") c.number = 2;
        else p.Fail("key takes \"enter\" or \"escape\"");
        p.NoMore(rest, found->word);
        break;
      }
      case Verb::AnswerOpen:
      case Verb::AnswerSave:
        c.text = p.Text(rest, quoted);
        // Only the bare word cancel means cancel. The quoted "cancel" is a path with that name. An
        // empty path, quoted or not, fails below.
        c.cancel = !quoted && c.text == "cancel";
        if (c.text.empty()) p.Fail(std::string(found->word) + " needs a path or \"cancel\"");
        break;
      case Verb::ExpectMessage:
        c.text = p.Text(rest, quoted);
        // A quoted "" expects a message with empty text. A bare expect-message with nothing after
        // it fails.
        if (c.text.empty() && !quoted) p.Fail("expect-message needs the text of the message");
        break;
      case Verb::Screenshot:
        c.text = p.Text(rest, quoted);
        if (c.text.empty()) p.Fail("screenshot needs a file name");
        break;
      case Verb::ExpectVisible:
      case Verb::ExpectHidden:
      case Verb::ExpectEnabled:
      case Verb::ExpectDisabled:
        while (!SkipBlanks(rest).empty()) c.ids.push_back(p.Id(rest, found->word));
        if (c.ids.empty()) p.Fail(std::string(found->word) + " needs at least one identifier");
        break;
      case Verb::ExpectEnd: {
        const std::string_view token = NextToken(rest);
        // The names IDOK and IDCANCEL map to the dialog result constants. Any other token must be
        // a plain integer.
        if (token == "IDOK") c.number = IDOK;
        else if (token == "IDCANCEL") c.number = IDCANCEL;
        else if (!ToInt(token, c.number)) p.Fail("expect-end takes IDOK, IDCANCEL or a number");
        p.NoMore(rest, found->word);
        break;
      }
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

Script Script::Load(const std::filesystem::path& path) {
  // Not a plain stream: a folder would open as one and read as an empty script.
  platform::LineReader in(path);
  if (!in.is_open()) throw ScriptError(path.string() + ": cannot open the script: " + in.error());
  std::string text, line;
  while (in.next(line)) (text += line) += '\n';
  return Parse(text, path.string());
}

ReplayDriver::~ReplayDriver() = default;
// An empty string means the screen agrees with the model. Play fails with any non-empty string
// these return.
std::string ReplayDriver::CheckScreen(Dialog&, int) { return {}; }
std::string ReplayDriver::CheckFocus(Dialog&) { return {}; }

void HeadlessDriver::Click(Dialog& dialog, int id) {
  // Focus moves first only for control kinds that TakesFocus accepts. The click happens either
  // way.
  if (TakesFocus(dialog.model().Def(id).kind)) dialog.MoveFocus(id);
  dialog.Click(id);
}

void HeadlessDriver::SetText(Dialog& dialog, int id, const std::string& text) {
  dialog.MoveFocus(id);
  dialog.TypeText(id, text);
}

void HeadlessDriver::Leave(Dialog& dialog, int id) {
  dialog.MoveFocus(id);
  // Focus 0 means no control, so the dialog sees the edit lose focus.
  dialog.MoveFocus(0);
}

void HeadlessDriver::Select(Dialog& dialog, int id, int index) {
  dialog.MoveFocus(id);
  dialog.SelectItem(id, index);
}

void HeadlessDriver::Key(Dialog& dialog, ReplayKey key) {
  // Any key other than Enter is sent as Escape.
  if (key == ReplayKey::Enter) dialog.PressEnter();
  else dialog.PressEscape();
}

ScriptRunner::ScriptRunner(Script script, ReplayDriver& driver)
    : script_(std::move(script)), driver_(driver) {}

std::string ScriptRunner::Where() const {
  // Names the line of the command started last (next_ - 1); before the first step, or past the
  // end, the line is 0.
  std::size_t i = next_ == 0 ? 0 : next_ - 1;
  const int line = i < script_.commands.size() ? script_.commands[i].line : 0;
  return script_.name + ":" + std::to_string(line);
}

void ScriptRunner::ReportMessages(const Host& host) {
  const auto& shown = host.messages();
  // reported_ persists between calls, so each shown message is looked at once. It still advances
  // when report_ is null, or when an expect-message matched that message.
  for (; reported_ < shown.size(); ++reported_) {
    if (report_ == nullptr || (reported_ < expected_.size() && expected_[reported_])) continue;
    std::string head = "tervon: " + script_.name;
    // action_line_ is 0 before the first action, and the line number is then left out.
    if (action_line_ > 0) head += ":" + std::to_string(action_line_);
    head += ": message \"" + platform::printable(shown[reported_].title) + "\": ";
    *report_ << head;
    // The lines of the text as the box shows them, each after the first
    // indented under it.
    const std::string indent(Columns(head), ' ');
    const std::string_view text = shown[reported_].text;
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      *report_ << platform::printable(text.substr(start, end - start)) << '\n';
      if (end == std::string_view::npos) break;
      start = end + 1;
      // Continuation lines are indented to line up under the first. Empty lines are not indented.
      // For "a\n\nb" the output is head+"a", an empty line, then indent+"b".
      if (start < text.size() && text[start] != '\n') *report_ << indent;
    }
  }
}

void ScriptRunner::Fail(const ScriptCommand& c, const std::string& what) const {
  throw ScriptError(script_.name + ":" + std::to_string(c.line) + ": " + what);
}

// Blames the command at next_ - 1, so this is valid only while Step is playing a command.
Dialog& ScriptRunner::Top(Host& host) const {
  Dialog* d = host.top();
  if (d == nullptr) Fail(script_.commands[next_ - 1], "no dialog is open");
  return *d;
}

void ScriptRunner::RequireControl(const Dialog& d, const ScriptCommand& c, int id,
                                  bool for_action) const {
  const DialogModel& m = d.model();
  if (!m.Has(id)) Fail(c, "\"" + d.caption() + "\" has no control " + std::to_string(id));
  // Expectations only need the control to exist, so expect-hidden can check a hidden control.
  // Actions also need it visible and enabled.
  if (!for_action) return;
  if (!m.IsVisible(id)) Fail(c, "control " + std::to_string(id) + " is hidden");
  if (!m.IsEnabled(id)) Fail(c, "control " + std::to_string(id) + " is disabled");
}

bool ScriptRunner::Step(Host& host) {
  if (done()) return false;
  // next_ advances before Play, so Where and Top name this command even if Play throws.
  const ScriptCommand& c = script_.commands[next_++];
  try {
    Play(c, host);
  } catch (const ScriptError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(c, e.what());
  }
  return true;
}

void ScriptRunner::Play(const ScriptCommand& c, Host& host) {
  const bool action = c.verb == Verb::Click || c.verb == Verb::Set || c.verb == Verb::Leave ||
                      c.verb == Verb::Select || c.verb == Verb::Tick || c.verb == Verb::Untick ||
                      c.verb == Verb::Key;
  if (action) {
    ReportMessages(host);  // no expect-message can take them now
    // From here on, expect-message searches only messages shown after this action. expect-end
    // needs a dialog end recorded after it.
    messages_mark_ = host.messages().size();
    ends_mark_ = host.ends().size();
    action_line_ = c.line;
  }

  // Builds errors such as "control 7 is an edit, not a button".
  auto require_kind = [&](Dialog& d, int id, bool ok, const char* what) {
    if (!ok)
      Fail(c, "control " + std::to_string(id) + " is " + WithArticle(KindName(d.model().Def(id).kind)) +
                  ", not " + what);
  };
  auto require_line = [&](Dialog& d, int id) {
    require_kind(d, id, d.model().Def(id).kind == ControlKind::ListBox, "a list box");
    const int count = d.model().ItemCount(id);
    if (c.number < 0 || c.number >= count)
      Fail(c, "list " + std::to_string(id) + " has " + std::to_string(count) + " lines; there is no line " +
                  std::to_string(c.number));
  };
  auto check_screen = [&](Dialog& d, int id) {
    const std::string screen = driver_.CheckScreen(d, id);
    if (!screen.empty()) Fail(c, screen);
  };

  switch (c.verb) {
    case Verb::Click: {
      Dialog& d = Top(host);
      RequireControl(d, c, c.ids[0], true);
      require_kind(d, c.ids[0], IsButton(d.model().Def(c.ids[0]).kind), "a button");
      driver_.Click(d, c.ids[0]);
      break;
    }
    case Verb::Tick:
    case Verb::Untick: {
      Dialog& d = Top(host);
      RequireControl(d, c, c.ids[0], true);
      require_kind(d, c.ids[0], d.model().Def(c.ids[0]).kind == ControlKind::CheckBox,
                   "a check box");
      // Clicks only when the state differs, so ticking a box that is already checked does nothing.
      if (d.model().IsChecked(c.ids[0]) != (c.verb == Verb::Tick)) driver_.Click(d, c.ids[0]);
      break;
    }
    case Verb::Set:
    case Verb::Leave: {
      Dialog& d = Top(host);
      RequireControl(d, c, c.ids[0], true);
      require_kind(d, c.ids[0], d.model().Def(c.ids[0]).kind == ControlKind::Edit, "an edit");
      if (c.verb == Verb::Set) driver_.SetText(d, c.ids[0], c.text);
      else driver_.Leave(d, c.ids[0]);
      break;
    }
    case Verb::Select: {
      Dialog& d = Top(host);
      RequireControl(d, c, c.ids[0], true);
      require_line(d, c.ids[0]);
      driver_.Select(d, c.ids[0], c.number);
      break;
    }
    case Verb::Key:
      // Key needs only an open dialog and checks no control.
      driver_.Key(Top(host), c.number == 1 ? ReplayKey::Enter : ReplayKey::Escape);
      break;
    case Verb::AnswerOpen:
    case Verb::AnswerSave:
      // The answer is queued on the host for a later file dialog. Cancel is queued as nullopt.
      host.QueueAnswer(c.verb == Verb::AnswerOpen ? FileDialogKind::Open : FileDialogKind::Save,
                       c.cancel ? std::nullopt : std::optional<std::string>(c.text));
      break;
    case Verb::ExpectMessage: {
      const auto& shown = host.messages();
      // Takes the first message since the mark whose text matches exactly. A message already
      // matched can match again.
      for (std::size_t i = messages_mark_; i < shown.size(); ++i) {
        if (shown[i].text != c.text) continue;
        // Pads expected_ with false up to the count shown, so ReportMessages can index it for
        // every message.
        if (expected_.size() <= i) expected_.resize(shown.size(), false);
        expected_[i] = true;
        return;
      }
      std::string what = "expected the message \"" + c.text + "\"";
      if (shown.size() == messages_mark_) {
        what += "; no message was shown";
      } else {
        what += "; shown:";
        for (std::size_t i = messages_mark_; i < shown.size(); ++i) what += " \"" + shown[i].text + "\"";
      }
      // Fail always throws, so control never falls through to the next case.
      Fail(c, what);
    }
    case Verb::ExpectVisible:
    case Verb::ExpectHidden:
    case Verb::ExpectEnabled:
    case Verb::ExpectDisabled: {
      Dialog& d = Top(host);
      // Checks ids in order and stops at the first failure. The screen check runs only after the
      // model agrees.
      for (int id : c.ids) {
        RequireControl(d, c, id, false);
        const bool want_visible = c.verb == Verb::ExpectVisible;
        const bool want_enabled = c.verb == Verb::ExpectEnabled;
        if ((c.verb == Verb::ExpectVisible || c.verb == Verb::ExpectHidden) &&
            d.model().IsVisible(id) != want_visible)
          Fail(c, "control " + std::to_string(id) + " is " +
                      (want_visible ? "hidden" : "visible") + " in \"" + d.caption() + "\"");
        if ((c.verb == Verb::ExpectEnabled || c.verb == Verb::ExpectDisabled) &&
            d.model().IsEnabled(id) != want_enabled)
          Fail(c, "control " + std::to_string(id) + " is " +
                      (want_enabled ? "disabled" : "enabled") + " in \"" + d.caption() + "\"");
        check_screen(d, id);
      }
      break;
    }
    case Verb::ExpectText: {
      Dialog& d = Top(host);
      RequireControl(d, c, c.ids[0], false);
      const std::string text = d.model().Text(c.ids[0]);
      // Compares the model's text exactly. How the screen shows it is left to check_screen.
      if (text != c.text)
        Fail(c, "control " + std::to_string(c.ids[0]) + " reads \"" + text + "\", expected \"" +
                    c.text + "\"");
      check_screen(d, c.ids[0]);
      break;
    }
    case Verb::ExpectItem: {
      Dialog& d = Top(host);
      const int id = c.ids[0];
      RequireControl(d, c, id, false);
      require_line(d, id);
      const std::string& item = d.model().Item(id, c.number);
      if (item != c.text)
        Fail(c, "line " + std::to_string(c.number) + " of list " + std::to_string(id) + " reads \"" + item +
                    "\", expected \"" + c.text + "\"");
      check_screen(d, id);
      break;
    }
    case Verb::ExpectChecked: {
      Dialog& d = Top(host);
      const int id = c.ids[0];
      RequireControl(d, c, id, false);
      const ControlKind kind = d.model().Def(id).kind;
      require_kind(d, id, kind == ControlKind::CheckBox || kind == ControlKind::Radio,
                   "a check box or radio button");
      // c.number is 1 when checked is expected and 0 when unchecked is expected.
      if (d.model().IsChecked(id) != (c.number == 1))
        Fail(c, "control " + std::to_string(id) + " is " + (c.number == 1 ? "not checked" : "checked") +
                    " in \"" + d.caption() + "\"");
      check_screen(d, id);
      break;
    }
    case Verb::ExpectFocus: {
      Dialog& d = Top(host);
      const int id = c.ids[0];
      // An id of 0 expects that no control has focus, so there is no control to require.
      if (id != 0) RequireControl(d, c, id, false);
      const int focus = d.model().Focus();
      if (focus != id)
        Fail(c, (focus == 0 ? std::string("no control has") : "control " + std::to_string(focus) + " has") +
                    " the focus in \"" + d.caption() + "\", expected " +
                    (id == 0 ? std::string("none") : "control " + std::to_string(id)));
      const std::string screen = driver_.CheckFocus(d);
      if (!screen.empty()) Fail(c, screen);
      break;
    }
    case Verb::ExpectEnd: {
      const auto& ends = host.ends();
      if (ends.size() == ends_mark_) Fail(c, "no dialog ended");
      // Only the most recent end is compared. Ends recorded before the mark never satisfy this
      // check.
      if (ends.back().code != c.number)
        Fail(c, "\"" + ends.back().caption + "\" ended with " + std::to_string(ends.back().code) +
                    ", expected " + std::to_string(c.number));
      break;
    }
    case Verb::Screenshot:
      // Needs an open dialog. The file name is passed to the driver as written in the script.
      driver_.Screenshot(Top(host), c.text);
      break;
  }
}

}  // namespace dialog

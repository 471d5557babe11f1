/*
 * Builds the list of scripted input events, from calls in code or from the text of a key-script
 * file. Conditions are gathered in next_, and event attaches them to the event it appends, so a
 * condition must come before its event. parse_key_script cuts the text into lines and LineParser
 * turns each into the same builder calls, reporting faults with the line number.
 */
#include "xbase/term/key_script.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "xbase/blanks.h"
#include "xbase/names.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/term/key_names.h"

namespace xb {

// The other adders end up here. Resetting next_ makes the conditions hold for one event: after
// wait(0.5), double_click delays its first press and the other three events follow at once.
KeyScript& KeyScript::event(const InputEvent& e) {
  next_.event = e;
  steps_.push_back(next_);
  next_ = ScriptStep{};
  return *this;
}

KeyScript& KeyScript::key(int code) { return event(InputEvent::of_key(code)); }

KeyScript& KeyScript::keys(std::string_view text) {
  // Without the unsigned cast, code-page bytes above 127 could become negative key codes.
  for (char c : text) key(static_cast<int>(static_cast<unsigned char>(c)));
  return *this;
}

KeyScript& KeyScript::key(std::string_view name) {
  const int code = key_code(name);
  if (code == 0) throw std::invalid_argument("unknown key name: " + std::string(name));
  return key(code);
}

KeyScript& KeyScript::press(int row, int col, int button) {
  return event(InputEvent::mouse(InputEvent::Kind::Press, row, col, button));
}

KeyScript& KeyScript::release(int row, int col, int button) {
  return event(InputEvent::mouse(InputEvent::Kind::Release, row, col, button));
}

KeyScript& KeyScript::click(int row, int col, int button) { return press(row, col, button).release(row, col, button); }

KeyScript& KeyScript::double_click(int row, int col) { return click(row, col).click(row, col); }

KeyScript& KeyScript::move(int row, int col) { return event(InputEvent::mouse(InputEvent::Kind::Move, row, col)); }

KeyScript& KeyScript::wheel(bool up, int row, int col) {
  return event(InputEvent::mouse(up ? InputEvent::Kind::WheelUp : InputEvent::Kind::WheelDown, row, col));
}

KeyScript& KeyScript::wait(double seconds) {
  // Waits add up until the next event, so 0.5 twice gives 1 second; at and at_poll replace the
  // earlier value instead.
  next_.delay += seconds;
  return *this;
}

KeyScript& KeyScript::at(double time) {
  next_.at_time = time;
  return *this;
}

KeyScript& KeyScript::at_poll(long n) {
  next_.at_poll = n;
  return *this;
}

// ---- Key-script files --------------------------------------------------------

namespace {

// What a script line is trimmed of: blanks, tabs and the CR of a CR LF line end.
constexpr std::string_view kLineBlanks = " \t\r";

// The words are views into the given text, which must outlive them.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    s = xb::trimmed(s, kLineBlanks);
    if (s.empty()) return out;
    const auto end = s.find_first_of(" \t");
    out.push_back(s.substr(0, end));
    if (end == std::string_view::npos) return out;
    s.remove_prefix(end);
  }
}

struct LineParser {
  int line;

  [[noreturn]] void fail(const std::string& message) const { throw KeyScriptError{line, message}; }

  double number(std::string_view w) const {
    double v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // The whole word must be used up, so "0.5s" fails. from_chars also reads "inf" and "nan",
    // hence the test for a finite value.
    if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v) || v < 0) {
      fail("not a number: " + std::string(w));
    }
    return v;
  }

  int whole(std::string_view w) const {
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // Unlike number, this lets negative values through.
    if (ec != std::errc() || end != w.data() + w.size()) fail("not a whole number: " + std::string(w));
    return v;
  }

  std::string quoted(std::string_view s) const {
    std::string out;
    // Starts after the opening quote, which parse has already seen. A backslash makes the next
    // character literal, so an escaped quote does not end the text.
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (s[i] == '"') {
        if (!xb::trimmed(s.substr(i + 1), kLineBlanks).empty()) fail("text after the closing quote");
        // Conversion waits until the text is complete, because a UTF-8 character may span several
        // bytes.
        return utf8_to_cp852(out);
      }
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      out += s[i];
    }
    fail("missing closing quote");
  }

  void position(const std::vector<std::string_view>& w, std::size_t from, int& row, int& col) const {
    if (w.size() < from + 2) fail("expected a row and a column");
    row = whole(w[from]);
    col = whole(w[from + 1]);
  }

  int button(const std::vector<std::string_view>& w, std::size_t at) const {
    // The button word is optional, and without it the left button is meant.
    if (w.size() <= at) return InputEvent::kLeft;
    const std::string b = upper_name(w[at]);
    if (b == "LEFT") return InputEvent::kLeft;
    if (b == "RIGHT") return InputEvent::kRight;
    fail("expected left or right: " + std::string(w[at]));
  }

  // The line must be trimmed and not empty, since its first character and first word are read
  // unchecked; parse_key_script sees to both.
  void parse(std::string_view text, KeyScript& script) const {
    if (text.front() == '"') {
      script.keys(quoted(text));
      return;
    }
    const auto w = words(text);
    const std::string verb = upper_name(w[0]);
    int row = 0, col = 0;
    // The word count is part of the match, so "key" without a number ends as an unknown event.
    if (verb == "KEY" && w.size() == 2) {
      script.key(whole(w[1]));
    } else if (verb == "CLICK" || verb == "RCLICK" || verb == "DOUBLE" || verb == "MOVE") {
      position(w, 1, row, col);
      if (verb == "CLICK") script.click(row, col);
      if (verb == "RCLICK") script.click(row, col, InputEvent::kRight);
      if (verb == "DOUBLE") script.double_click(row, col);
      if (verb == "MOVE") script.move(row, col);
    } else if (verb == "PRESS" || verb == "RELEASE") {
      position(w, 1, row, col);
      if (verb == "PRESS") script.press(row, col, button(w, 3));
      if (verb == "RELEASE") script.release(row, col, button(w, 3));
    } else if (verb == "WHEEL") {
      if (w.size() < 2) fail("expected up or down");
      const std::string dir = upper_name(w[1]);
      if (dir != "UP" && dir != "DOWN") fail("expected up or down: " + std::string(w[1]));
      position(w, 2, row, col);
      script.wheel(dir == "UP", row, col);
    } else if (verb == "WAIT" && w.size() == 2) {
      script.wait(number(w[1]));
    } else if (verb == "AT" && w.size() == 2) {
      script.at(number(w[1]));
    } else if (verb == "POLL" && w.size() == 2) {
      script.at_poll(whole(w[1]));
    } else if (w.size() == 1 && key_code(w[0]) != 0 && w[0].size() > 1) {
      // key_code accepts single characters too; the length test refuses them, so a bare a is an
      // error and must be written in quotes.
      script.key(key_code(w[0]));
    } else {
      fail("unknown event: " + std::string(text));
    }
  }
};

}  // namespace

KeyScript parse_key_script(std::string_view text) {
  KeyScript script;
  int line = 0;
  while (!text.empty()) {
    // Blank and comment lines count as well, so the number in an error matches the file.
    ++line;
    const auto nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    // The last line may lack a line end; then the rest of the text is consumed and the loop stops.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Trimming comes before the test for '#', so a comment may be indented.
    const std::string_view s = xb::trimmed(raw, kLineBlanks);
    if (s.empty() || s.front() == '#') continue;
    LineParser{line}.parse(s, script);
  }
  return script;
}

}  // namespace xb

/*
 * Lays out a message box from its text and buttons, draws it over the current screen and runs its
 * own key loop until there is an answer. The message is split into lines first, because the box
 * takes its width from the longest line or the button row, whichever is wider. The covered area is
 * saved before anything is drawn and a local object's destructor puts it back, so each return
 * inside the loop leaves the screen as it was.
 */
#include "xbase/term/alert.h"

#include <algorithm>

#include "xbase/stdlib/codepage.h"
#include "xbase/term/keys.h"
#include "xbase/term/screen.h"
#include "xbase/term/term.h"

namespace xb {

namespace {

// The message's lines: ";" ends a line, a line wider than `width` breaks
// at its last blank within the width (or at the width when it has none).
std::vector<std::string> message_lines(std::string_view message, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const auto semi = message.find(';', start);
    std::string_view line = message.substr(start, semi == std::string_view::npos ? message.npos : semi - start);
    while (line.size() > width) {
      // The search covers width + 1 characters, so a blank just after a full line counts: at width
      // 5, "hello world" gives cut 5 and the lines "hello" and "world".
      auto cut = line.substr(0, width + 1).rfind(' ');
      // A blank found only at position 0 would give an empty line, so it is treated like no blank
      // at all.
      if (cut == std::string_view::npos || cut == 0) cut = width;
      lines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    // The rest is added even when empty, so "a;;b" gives three lines with a blank one in the
    // middle.
    lines.emplace_back(line);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return lines;
}

}  // namespace

int alert(std::string_view message, std::vector<std::string> buttons, std::string_view color,
          std::optional<double> wait) {
  Screen& s = screen();
  Keyboard& kb = keyboard();
  // The layout divides by the number of buttons and the arrow keys take a remainder by it, so the
  // list must not be empty.
  if (buttons.empty()) buttons.push_back("Ok");
  const Attr box = color_item(color, 0).value_or(0x4F);
  // The reversed colour drops both bright bits: the default 0x4F (15 on 4) gives 4 on 7, which is
  // 0x74.
  const Attr chosen = color_item(color, 1).value_or(make_attr(bg_of(box) & 7, fg_of(box) & 7));

  const std::size_t most = static_cast<std::size_t>(std::max(s.cols() - 6, 10));
  const std::vector<std::string> lines = message_lines(message, std::min<std::size_t>(most, 60));
  std::size_t buttons_width = 0;
  for (auto& b : buttons) {
    if (b.size() > most / buttons.size()) b.resize(std::max<std::size_t>(most / buttons.size(), 3));
    buttons_width += b.size() + 2;
  }
  // Each button has a blank on both sides and two columns between neighbours: "Yes" and "No" take
  // 5 + 4 + 2 = 11.
  buttons_width += 2 * (buttons.size() - 1);
  std::size_t inner = buttons_width;
  for (const auto& l : lines) inner = std::max(inner, l.size());
  const int width = static_cast<int>(inner) + 4;
  // The four extra rows are the two frame rows, a blank row under the text and the button row.
  const int height = static_cast<int>(lines.size()) + 4;
  const int top = std::max((s.rows() - height) / 2, 0);
  const int left = std::max((s.cols() - width) / 2, 0);
  const int bottom = top + height - 1, right = left + width - 1;

  // The members are filled in order while the screen is still untouched, so this object must be
  // created before the cursor is hidden and the box drawn.
  struct Restore {
    Screen& s;
    ScreenImage image;
    int top, left, row, col, cursor;
    ~Restore() {
      s.restore(top, left, image);
      s.set_pos(row, col);
      s.set_cursor(cursor);
    }
  } restore{s, s.save(top, left, bottom, right), top, left, s.row(), s.col(), s.cursor()};

  s.set_cursor(kCursorNone);
  s.fill(top, left, bottom, right, ' ', box);
  s.box(top, left, bottom, right, kFrameSingle, box);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = top + 1 + static_cast<int>(i);
    s.put(row, left + 2 + static_cast<int>((inner - lines[i].size()) / 2), lines[i], box);
  }
  const int button_row = bottom - 1;
  std::vector<int> button_col;
  int c = left + 2 + static_cast<int>((inner - buttons_width) / 2);
  for (const auto& b : buttons) {
    button_col.push_back(c);
    c += static_cast<int>(b.size()) + 4;
  }
  std::size_t current = 0;
  auto paint = [&] {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      s.put(button_row, button_col[i], " " + buttons[i] + " ", i == current ? chosen : box);
    }
  };
  const int mask = key::kMaskKeyboard | key::kMaskLeftDown;
  for (;;) {
    paint();
    // 0.0 is what stands for waiting without end, so a given wait of zero or less is raised to
    // 0.001.
    const int k = kb.inkey(wait ? std::optional<double>(std::max(*wait, 0.001)) : std::optional<double>(0.0), mask);
    switch (k) {
      case 0:
      case key::kEsc:
        return 0;
      case key::kEnter:
        return static_cast<int>(current) + 1;
      case key::kLeft:
      case key::kShiftTab:
        // Adding the size first keeps the unsigned value from wrapping below zero: from button 0
        // of 3 it gives 2.
        current = (current + buttons.size() - 1) % buttons.size();
        continue;
      case key::kRight:
      case key::kTab:
        current = (current + 1) % buttons.size();
        continue;
      case key::kLeftDown:
      case key::kLeftDouble:
        for (std::size_t i = 0; i < buttons.size(); ++i) {
          if (kb.mouse_row() == button_row && kb.mouse_col() >= button_col[i] &&
              kb.mouse_col() < button_col[i] + static_cast<int>(buttons[i].size()) + 2) {
            return static_cast<int>(i) + 1;
          }
        }
        continue;
      default:
        break;
    }
    // Codes 1 to 255 are compared as characters, with both sides raised to upper case; when two
    // buttons share a first letter, the leftmost is taken.
    if (k > 0 && k < 256) {
      const unsigned char typed = upper852(static_cast<unsigned char>(k));
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto first = buttons[i].find_first_not_of(' ');
        if (first != std::string::npos && upper852(static_cast<unsigned char>(buttons[i][first])) == typed) {
          return static_cast<int>(i) + 1;
        }
      }
    }
  }
}

}  // namespace xb

#include "framework/ui/browse/column_sums.h"

#include <algorithm>

#include "framework/ui/coords.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/area_guard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

using xb::Value;

constexpr int kRedrawEvery = 100;
constexpr const char* kCountPicture = "9999999";

// A key that breaks the scan off: thrown by the poll, caught by the scan.
struct ScanBroken {
  int key;
};

// The poll between records: a key (not a mouse move) breaks the scan; with
// the uninterruptible flag only Esc, other keys are refused.
std::function<void()> scan_poll(bool uninterruptible) {
  return [uninterruptible] {
    const int k = X_INKEY(std::nullopt);
    if (k == 0 || k == xb::key::kMouseMove) return;
    if (uninterruptible && k != xb::key::kEsc) {
      H_BEEPKEY(false);
      return;
    }
    throw ScanBroken{k};
  };
}

// Runs `each` on every record of the set from its first; `redraw` after
// every 100. Returns the key that broke it off (0 when it ran to the end).
int scan(FilteredSet& set, bool uninterruptible, const std::function<void()>& each,
         const std::function<void()>& redraw) {
  xb::AreaGuard keep(set.area());
  set.set_poll(scan_poll(uninterruptible));
  int seen = 0;
  try {
    set.go_top();
    while (set.member()) {
      each();
      if (++seen % kRedrawEvery == 0) redraw();
      if (set.skip(1) != 1) break;
    }
  } catch (const ScanBroken& b) {
    set.set_poll({});
    return b.key;
  }
  set.set_poll({});
  return 0;
}

void put(int row, int col, const std::string& text) {
  xb::Screen& s = xb::screen();
  s.put(row, col, text, s.attr());
}

std::string figure(double v, const std::string& picture) { return xb::transform(Value(v), picture); }

void draw_sums(const ColumnTotals& t, int top, int left, const std::string& picture) {
  const auto row = [&](int r, const char* label, double sum, long count) {
    put(r, left + 2, label);
    put(r, left + 19, figure(sum, picture));
    put(r, left + 38, figure(static_cast<double>(count), kCountPicture));
    put(r, left + 46, figure(count ? sum / static_cast<double>(count) : 0.0, picture));
  };
  const int r = top + 3;
  row(r, "TOTAL:", t.sum, t.count);
  put(r + 1, left + 1, std::string(61, '-'));
  row(r + 2, "d.c. pozitive", t.positive, t.positives);
  row(r + 3, "     negative", t.negative, t.negatives);
  put(r + 4, left + 2, "     zero");
  put(r + 4, left + 38, figure(static_cast<double>(t.zeros), kCountPicture));
}

// After the scan: the signal when it was broken off; unless by Esc, the
// figures drawn once more and a key awaited.
void finish(int broken, const std::function<void()>& redraw) {
  if (broken != 0) H_BEEPKEY(false);
  if (broken == xb::key::kEsc) return;
  redraw();
  BottomRowKeeper bottom;
  H_MESHLP("Apasati orice pentru continuare");
  message_key();
}

// Blank lines that give a message window (which takes its size from its
// lines and title) the rectangle asked: a frame, the title and its
// separator when titled, and the lines.
Value blank_lines(int top, int left, int bottom, int right, bool titled) {
  const int count = bottom - top + 1 - 2 - (titled ? 2 : 0);
  auto lines = xb::make_array();
  for (int i = 0; i < count; ++i) lines->items.emplace_back(std::string(static_cast<std::size_t>(right - left + 1 - 4), ' '));
  return Value(lines);
}

// A message window of type "mO" shown for the scan, over exactly the
// rectangle given, so the figures drawn inside it go with it.
struct ShownWindow {
  ShownWindow(int top, int left, int bottom, int right, const std::string& title)
      : begun(H_NEWMESSAGE("mO", Value(top), Value(left), Value(bottom), Value(right), Value(title), Value(),
                           blank_lines(top, left, bottom, right, !title.empty()))),
        w(begun.window()) {
    H_MESHLP("Asteptati !");
  }
  BegunWindow begun;
  const Value& w;
};

void put_key(int key) {
  const Value active = active_window();
  const char kind = Window(active).valid() ? Window(active).kind() : '\0';
  if (kind == 'f' || kind == 'b') {
    xb::keyboard().put(key);
  } else {
    H_BEEPKEY(false);
  }
}

}  // namespace

void ColumnTotals::add(double v) {
  sum += v;
  ++count;
  if (v > 0) {
    positive += v;
    ++positives;
  } else if (v < 0) {
    negative += v;
    ++negatives;
  } else {
    ++zeros;
  }
}

std::string sum_picture(std::string_view column_picture) {
  if (column_picture.find_first_not_of("9.") != std::string_view::npos) return "999999999999.99";
  const auto point = column_picture.rfind('.');
  const int d = point == std::string_view::npos ? 0 : static_cast<int>(column_picture.size() - point - 1);
  if (d == 0) return "999999999999999";
  return std::string(static_cast<std::size_t>(15 - d - 1), '9') + "." + std::string(static_cast<std::size_t>(d), '9');
}

void sum_window(FilteredSet& set, const Value& value, const std::string& heading, const std::string& picture,
                const BrowseRect& b, bool uninterruptible) {
  const int top = std::max(b.bottom - 11, 4);
  const int left = std::max(b.left + (b.right - b.left) / 2 - 31, 2);
  const std::string title = H_PADL(Value("Suma " + trim(heading)), 32) + "   Nr.articole      Media ";
  ShownWindow shown(top, left, top + 8, left + 62, title);
  ColumnTotals totals;
  draw_sums(totals, top, left, "999999999999.99");
  const std::string pic = sum_picture(picture);
  const auto redraw = [&] { draw_sums(totals, top, left, pic); };
  const int broken = scan(set, uninterruptible, [&] { totals.add(xb::eval(value, {}).num_or(0)); }, redraw);
  finish(broken, redraw);
}

void count_window(FilteredSet& set, const BrowseRect& b, bool uninterruptible) {
  const int top = std::max(b.bottom - 6, 4);
  const int left = H_WLEFT(40);
  ShownWindow shown(top, left, top + 4, left + 40, "");
  put(top + 1, left + 1, "Numar articole selectate: " + figure(0, "99999999999"));
  long count = 0;
  const auto redraw = [&] { put(top + 1, left + 27, figure(static_cast<double>(count), "999,999,999")); };
  const int broken = scan(set, uninterruptible, [&] { ++count; }, redraw);
  finish(broken, redraw);
}

void H_SUMCOL() { put_key(xb::key::kCtrlT); }
void H_CONTCOL() { put_key(276); }

}  // namespace ui::browse

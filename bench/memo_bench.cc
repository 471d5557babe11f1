// The memo editor's text buffer on large texts, as H_EDITFILE opens them
// (TABs kept, no word wrap) and with word wrap on (as memo fields and
// MEMOEDIT open them), on a headless 25 x 80 screen.
//
//   memo_bench [MB]   (default 10; texts made once, reused)
//   memo_bench [MB] --keys T1|T2|S1|S2   (the paging keys alone, for counting)
//
// T1: lines of 100 bytes ending CR LF; T2: one line without any line end.
// For each, and for a 100 KB text of the same shape, it prints: one read of
// the file and one replace_file of the same bytes (the baselines); the time
// to the first screen drawn (buffer built and painted); per key, with its
// screen drawn, 1,000 PgDn from the top, 1,000 PgUp from the end, Ctrl
// PgDn, 1,000 characters typed in the middle and 1,000 Backspaces, 1,000
// characters typed at the start (the first key of a run apart); Ctrl B on the middle paragraph; a cut of
// 1 MB and its paste back; the save (the text written beside the file
// straight from the buffer and renamed; beside it, joined first into one
// string and written, as a caller taking the text back does); and the peak memory of that text
// alone (each text is measured in a child process of its own) at the first
// screen, after the first Ctrl PgDn and up to the save (the text as read
// included, as the caller holds it). Last, per key, typing at the start,
// typing in the middle and Backspace on each 10 MB text against the same
// key on its 100 KB text (the ratio), with word wrap off and on, and the
// first screen of each 10 MB text with word wrap on against wrap off.
//
// PgDn and PgUp are also given per row the cursor moved (the 100 KB texts
// reach their end within a few dozen keys and then only redraw). With
// --keys the named text (S1, S2: the 100 KB ones) is opened with word wrap
// on and gets, as above, 1,000 characters typed at the start, 1,000 PgDn,
// Ctrl PgDn and 1,000 PgUp, the paging keys in functions of their own
// (keys_pgdn, keys_pgup) so that an instruction count can be taken of them
// alone:
//   valgrind --tool=callgrind --toggle-collect='*keys_pgdn*' memo_bench 10 --keys T2
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_timing.h"
#include "print_setup.h"
#include "xbase/io/files.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/text_buffer.h"
#include "xbase/term/text_save.h"

namespace {

using bench::since;
using bench::Timer;

constexpr int kRows = 21, kCols = 78;

void make_text(const std::string& path, std::size_t bytes, bool lines) {
  if (std::filesystem::exists(path) && std::filesystem::file_size(path) == bytes) return;
  std::string text;
  text.reserve(bytes);
  std::string line(98, 'x');
  for (std::size_t i = 0; i < line.size(); i += 7) line[i] = ' ';
  line += lines ? "\r\n" : "xx";
  while (text.size() < bytes) text += line;
  text.resize(bytes);
  if (!xb::io::memo_write(path, text)) std::exit(1);
}

void drawn(xb::TextBuffer& b) {
  xb::keep_in_view(b);
  xb::paint_buffer(b, 2, 1, xb::screen().attr());
}

// The cursor's row before and after the last per_key run.
int g_row_before = 0, g_row_after = 0;

double per_key(xb::TextBuffer& b, int key, int times) {
  g_row_before = b.row;
  const auto t = Timer::now();
  for (int i = 0; i < times; ++i) {
    xb::edit_key(b, key);
    drawn(b);
  }
  g_row_after = b.row;
  return since(t) * 1e3 / times;
}

// Microseconds per row the cursor moved in the last per_key run of `ms`
// per key over `times` keys.
double per_row_us(double ms, int times) {
  const int moved = std::abs(g_row_after - g_row_before);
  return moved == 0 ? 0 : ms * 1e3 * times / moved;
}

// Per key after the first one, whose time (the cursor's line opened at the
// cursor: a one-off move of the bytes after it) goes to `first_ms`.
double typed_per_key(xb::TextBuffer& b, int times, double& first_ms) {
  auto t = Timer::now();
  xb::type_character(b, 'a');
  drawn(b);
  first_ms = since(t) * 1e3;
  t = Timer::now();
  for (int i = 0; i < times; ++i) {
    xb::type_character(b, 'a');
    drawn(b);
  }
  return since(t) * 1e3 / times;
}

// Selects about `bytes` from the cursor on, whole lines.
void select_forward(xb::TextBuffer& b, std::size_t bytes) {
  b.selecting = true;
  b.anchor = {b.row, 0};
  std::size_t taken = 0;
  int row = b.row;
  while (taken < bytes && row + 1 < static_cast<int>(b.lines.size())) taken += b.lines[static_cast<std::size_t>(row++)].size() + 2;
  b.row = row;
  b.col = 0;
}

struct KeyFigures {
  double start = 0, middle = 0, back = 0;
};

KeyFigures figures(const std::string& name, const std::string& path, bool wrap) {
  auto t = Timer::now();
  const std::string text = xb::io::memo_read(path).value_or("");
  const double read_ms = since(t) * 1e3;
  t = Timer::now();
  xb::io::memo_write(path + ".copy", text);
  const double replace_ms = since(t) * 1e3;
  std::filesystem::remove(path + ".copy");

  t = Timer::now();
  xb::TextBuffer b = xb::make_text_buffer(text, 0, wrap ? kCols : 254, wrap);
  b.rows = kRows;
  b.cols = kCols;
  drawn(b);
  const double first_ms = since(t) * 1e3;
  const long first_peak = bench::peak_mb();
  double start_first = 0, middle_first = 0;
  const double start_typed = typed_per_key(b, 1000, start_first);
  const double pgdn = per_key(b, xb::key::kPgDn, 1000);
  const double pgdn_row = per_row_us(pgdn, 1000);
  const int pgdn_rows = std::abs(g_row_after - g_row_before);
  t = Timer::now();
  xb::edit_key(b, xb::key::kCtrlPgDn);
  drawn(b);
  const double first_ctrl_pgdn = since(t) * 1e3;
  const long ctrl_pgdn_peak = bench::peak_mb();
  const double pgup = per_key(b, xb::key::kPgUp, 1000);
  const double pgup_row = per_row_us(pgup, 1000);
  const int pgup_rows = std::abs(g_row_after - g_row_before);
  t = Timer::now();
  xb::edit_key(b, xb::key::kCtrlPgUp);
  drawn(b);
  xb::edit_key(b, xb::key::kCtrlPgDn);
  drawn(b);
  const double ctrl_pgdn = since(t) * 1e3;
  b.row = static_cast<int>(b.lines.size()) / 2;
  b.col = static_cast<int>(b.lines[static_cast<std::size_t>(b.row)].size()) / 2;
  const double typed = typed_per_key(b, 1000, middle_first);
  const double back = per_key(b, xb::key::kBackspace, 1000);
  t = Timer::now();
  xb::edit_key(b, xb::key::ctrl('b'));
  drawn(b);
  const double reformat_ms = since(t) * 1e3;
  b.row = static_cast<int>(b.lines.size()) / 4;
  select_forward(b, 1 << 20);
  const std::string block = xb::selected_text(b);
  t = Timer::now();
  xb::erase_selection(b);
  drawn(b);
  const double cut_ms = since(t) * 1e3;
  t = Timer::now();
  xb::insert_text(b, block);
  drawn(b);
  const double paste_ms = since(t) * 1e3;
  t = Timer::now();
  xb::save_buffer_text(path + ".saved", b);
  const double save_ms = since(t) * 1e3;
  const long streamed_peak = bench::peak_mb();
  t = Timer::now();
  const std::string out = xb::buffer_text(b);
  const double join_ms = since(t) * 1e3;
  xb::io::memo_write(path + ".saved", out);
  const double joined_save_ms = since(t) * 1e3;
  std::filesystem::remove(path + ".saved");
  std::printf(
      "%s, wrap %s: read %.2f ms, replace_file %.2f ms; first screen %.2f ms (%.1fx the read); per key: typing at the "
      "start %.4f ms (the first key %.2f ms), PgDn %.4f ms, PgUp %.4f ms, Ctrl PgDn %.4f ms (the first %.2f ms), typing %.4f ms (the first key %.2f ms), Backspace %.4f ms; Ctrl B "
      "%.2f ms; cut 1 MB %.2f ms, paste %.2f ms; save %.2f ms (%.1fx replace_file; joined first and written %.2f ms, the joining %.2f ms); peak at the first screen %ld MB, after the first Ctrl PgDn %ld MB, up to the save %ld MB\n",
      name.c_str(), wrap ? "on" : "off", read_ms, replace_ms, first_ms, first_ms / std::max(read_ms, 1e-6),
      start_typed, start_first, pgdn, pgup, ctrl_pgdn, first_ctrl_pgdn, typed, middle_first, back, reformat_ms, cut_ms, paste_ms, save_ms,
      save_ms / std::max(replace_ms, 1e-6), joined_save_ms, join_ms, first_peak, ctrl_pgdn_peak, streamed_peak);
  std::printf("%s, wrap %s, per row moved: PgDn %.3f us (%d rows), PgUp %.3f us (%d rows)\n", name.c_str(),
              wrap ? "on" : "off", pgdn_row, pgdn_rows, pgup_row, pgup_rows);
  std::fflush(stdout);
  return KeyFigures{start_typed, typed, back};
}

// The first screen with word wrap off and on, each the best of three made
// one after the other (the same memory warmth for both).
void first_screens(const std::string& name, const std::string& path) {
  const std::string text = xb::io::memo_read(path).value_or("");
  double best[2] = {1e9, 1e9};
  for (int i = 0; i < 3; ++i) {
    for (const bool wrap : {false, true}) {
      const auto t = Timer::now();
      xb::TextBuffer b = xb::make_text_buffer(text, 0, wrap ? kCols : 254, wrap);
      b.rows = kRows;
      b.cols = kCols;
      drawn(b);
      best[wrap] = std::min(best[wrap], since(t) * 1e3);
    }
  }
  std::printf("%s first screen: wrap off %.2f ms, wrap on %.2f ms (%.1fx)\n", name.c_str(), best[0], best[1],
              best[1] / std::max(best[0], 1e-9));
}

// figures() in a child of its own, so that the peak memory it reports is
// that text's alone (the child starts as small as the driver); its key
// figures come back through a pipe.
KeyFigures figures_apart(const std::string& name, const std::string& path, bool wrap) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) std::exit(1);
  if (child == 0) {
    ::close(fds[0]);
    const KeyFigures f = figures(name, path, wrap);
    const bool sent = ::write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    std::fflush(stdout);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  KeyFigures f;
  const bool got = ::read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
  ::close(fds[0]);
  int status = 0;
  rusage u{};
  if (::wait4(child, &status, 0, &u) != child || !got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  const double text_mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::printf("%s, wrap %s: peak %.1f MB (%.1fx the text), the joined save included\n", name.c_str(), wrap ? "on" : "off",
              static_cast<double>(u.ru_maxrss) / 1024, static_cast<double>(u.ru_maxrss) / 1024 / text_mb);
  return f;
}

void ratios(const std::string& name, bool wrap, const KeyFigures& large, const KeyFigures& small) {
  std::printf("%s 10 MB / 100 KB, wrap %s, per key: typing at the start %.1fx, typing in the middle %.1fx, "
              "Backspace %.1fx\n",
              name.c_str(), wrap ? "on" : "off", large.start / std::max(small.start, 1e-9),
              large.middle / std::max(small.middle, 1e-9), large.back / std::max(small.back, 1e-9));
}

__attribute__((noinline)) double keys_pgdn(xb::TextBuffer& b) { return per_key(b, xb::key::kPgDn, 1000); }
__attribute__((noinline)) double keys_pgup(xb::TextBuffer& b) { return per_key(b, xb::key::kPgUp, 1000); }

long minor_faults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// The keys of figures() up to the PgUp, on `path` with word wrap on.
void keys_alone(const std::string& path) {
  const std::string text = xb::io::memo_read(path).value_or("");
  xb::TextBuffer b = xb::make_text_buffer(text, 0, kCols, true);
  b.rows = kRows;
  b.cols = kCols;
  drawn(b);
  double first = 0;
  typed_per_key(b, 1000, first);
  long faults = minor_faults();
  const double pgdn = keys_pgdn(b);
  const long pgdn_faults = minor_faults() - faults;
  const int down = std::abs(g_row_after - g_row_before);
  xb::edit_key(b, xb::key::kCtrlPgDn);
  drawn(b);
  faults = minor_faults();
  const double pgup = keys_pgup(b);
  std::printf("%s: PgDn %.4f ms per key, %d rows moved, %ld page faults; PgUp %.4f ms per key, %d rows, %ld page faults\n",
              path.c_str(), pgdn, down, pgdn_faults, pgup, std::abs(g_row_after - g_row_before), minor_faults() - faults);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mb = argc > 1 ? static_cast<std::size_t>(std::atoll(argv[1])) : 10;
  bench::register_print_routines();
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  const std::string dir = (std::filesystem::temp_directory_path() / "varmolt-memo-bench/").string();
  std::filesystem::create_directories(dir);
  const std::string t1 = dir + "t1.txt", t2 = dir + "t2.txt", s1 = dir + "s1.txt", s2 = dir + "s2.txt";
  make_text(t1, mb << 20, true);
  make_text(t2, mb << 20, false);
  make_text(s1, 100 << 10, true);
  make_text(s2, 100 << 10, false);
  if (argc > 3 && std::string(argv[2]) == "--keys") {
    const std::string which = argv[3];
    keys_alone(which == "T1" ? t1 : which == "T2" ? t2 : which == "S1" ? s1 : s2);
    return 0;
  }
  KeyFigures f[2][4];
  for (const bool wrap : {false, true}) {
    f[wrap][0] = figures_apart("T1 100 KB", s1, wrap);
    f[wrap][1] = figures_apart("T1", t1, wrap);
    f[wrap][2] = figures_apart("T2 100 KB", s2, wrap);
    f[wrap][3] = figures_apart("T2", t2, wrap);
  }
  first_screens("T1", t1);
  first_screens("T2", t2);
  for (const bool wrap : {false, true}) {
    ratios("T1", wrap, f[wrap][1], f[wrap][0]);
    ratios("T2", wrap, f[wrap][3], f[wrap][2]);
  }
  return 0;
}

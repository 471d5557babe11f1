/*
 * Runs a text terminal through ncurses: it draws Screen images as curses cells and reads the
 * keyboard and mouse bytes itself, handing them to an InputDecoder. open checks the device, starts
 * curses and fills a State, which the other methods work on until close undoes it all. The order
 * at both ends matters, because the terminal modes and signal handlers must be saved before curses
 * changes them and put back after it has ended. A separate global record lets a signal handler
 * restore the terminal without reaching the State.
 */
#include "xbase/term/curses_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>

#ifndef NCURSES_WIDECHAR
// This has to be set before the curses header is read, or the wide-character calls used for
// drawing, such as setcchar, may not be declared.
#define NCURSES_WIDECHAR 1
#endif
#define NCURSES_NOMACROS
#include <ncursesw/curses.h>

#include "xbase/error.h"
#include "xbase/term/input_decoder.h"
#include "xbase/term/screen.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/termination.h"

namespace xb {

namespace {

constexpr int kMinRows = 25;
constexpr int kMinCols = 80;
constexpr char kMouseOn[] = "\x1B[?1000h\x1B[?1002h\x1B[?1003h\x1B[?1006h";
// Clears the same four modes as kMouseOn sets, in reverse order.
constexpr char kMouseOff[] = "\x1B[?1006l\x1B[?1003l\x1B[?1002l\x1B[?1000l";

// What a fatal-signal handler needs to put the terminal back. This is the
// only process-wide state of the console, and it exists because a signal
// handler can reach nothing else; it is filled while a CursesTerminal is
// open and emptied when it closes.
struct SignalRestore {
  // -1 means that no terminal is open; open also tests it to refuse a second one.
  int fd = -1;
  termios saved{};
  // The restoring bytes are put together in advance, because a signal handler cannot look up
  // terminal capabilities.
  char reset[512] = {};
  std::size_t reset_len = 0;
  // Indexed by the signal number itself, hence NSIG entries.
  struct sigaction previous[NSIG] = {};
};
// constinit makes this ready before any code runs, so a handler cannot find it half built.
constinit SignalRestore g_restore;

// SIGTERM and SIGHUP are requests to end in order (termination.h).
// SIGPIPE is not among them: the programs ignore it, so a print command that
// stops reading is a write error (EPIPE), never the end of the program.
constexpr int kFatalSignals[] = {SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGBUS};
// Curses puts handlers of its own on these; they are put back as they were.
constexpr int kCursesSignals[] = {SIGWINCH, SIGTSTP};

// Called from signal handlers, so it keeps to write and tcsetattr, which are allowed there, and
// does not touch curses or the stream.
void restore_terminal_now() {
  if (g_restore.fd >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_restore.fd, g_restore.reset, g_restore.reset_len);
    ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
  }
}

// The signal is raised again with its default action, so the process still ends by that signal and
// its parent sees so. The signal is blocked while the handler runs and takes effect when it
// returns.
extern "C" void restore_terminal_and_die(int sig) {
  restore_terminal_now();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// tigetstr gives null for a missing capability and -1 for a name that is not a string capability;
// both are skipped. A string that does not fit is left out whole, since half an escape sequence
// would garble the terminal. Curses must have been started.
void append_reset(const char* capability) {
  const char* s = ::tigetstr(const_cast<char*>(capability));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(s);
  if (g_restore.reset_len + n >= sizeof g_restore.reset) return;
  std::memcpy(g_restore.reset + g_restore.reset_len, s, n);
  g_restore.reset_len += n;
}

// Before curses starts: remembers every handler that will be replaced.
void save_signal_handlers() {
  for (int sig : kFatalSignals) ::sigaction(sig, nullptr, &g_restore.previous[sig]);
  for (int sig : kCursesSignals) ::sigaction(sig, nullptr, &g_restore.previous[sig]);
}

// Must run after newterm, which loads the terminal description append_reset reads. The signal
// handlers go in after the reset bytes are complete, so they do not send a partial string.
void install_signal_restore(int fd, const termios& saved) {
  g_restore.fd = fd;
  g_restore.saved = saved;
  g_restore.reset_len = 0;
  const std::size_t n = std::strlen(kMouseOff);
  std::memcpy(g_restore.reset, kMouseOff, n);
  g_restore.reset_len = n;
  append_reset("sgr0");
  append_reset("cnorm");
  append_reset("rmcup");
  struct sigaction sa {};
  sa.sa_handler = restore_terminal_and_die;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
  set_termination_last_resort(restore_terminal_now);
}

// Also used when open fails before install_signal_restore has run; save_signal_handlers has then
// filled the previous handlers, which is all this needs. Setting fd to -1 is what allows another
// open.
void remove_signal_restore() {
  set_termination_last_resort(nullptr);
  for (int sig : kFatalSignals) ::sigaction(sig, &g_restore.previous[sig], nullptr);
  for (int sig : kCursesSignals) ::sigaction(sig, &g_restore.previous[sig], nullptr);
  g_restore.fd = -1;
}

// The zero timeout makes this a test that does not wait. A hang-up or an error counts as ready, so
// that the read that follows reports it.
bool input_ready(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// The classic colour numbers (black, blue, green, cyan, red, magenta, brown,
// white) in curses' order.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Lines a box-drawing character joins, for the alternate character set.
enum Joins : unsigned { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// Single, double and mixed lines fall together here, because the alternate character set has only
// one kind of line.
unsigned box_joins(char32_t u) {
  switch (u) {
    case U'\u2500': case U'\u2550': return kLeft | kRight;
    case U'\u2502': case U'\u2551': return kUp | kDown;
    case U'\u250C': case U'\u2552': case U'\u2553': case U'\u2554': return kDown | kRight;
    case U'\u2510': case U'\u2555': case U'\u2556': case U'\u2557': return kDown | kLeft;
    case U'\u2514': case U'\u2558': case U'\u2559': case U'\u255A': return kUp | kRight;
    case U'\u2518': case U'\u255B': case U'\u255C': case U'\u255D': return kUp | kLeft;
    case U'\u251C': case U'\u255E': case U'\u255F': case U'\u2560': return kUp | kDown | kRight;
    case U'\u2524': case U'\u2561': case U'\u2562': case U'\u2563': return kUp | kDown | kLeft;
    case U'\u252C': case U'\u2564': case U'\u2565': case U'\u2566': return kDown | kLeft | kRight;
    case U'\u2534': case U'\u2567': case U'\u2568': case U'\u2569': return kUp | kLeft | kRight;
    case U'\u253C': case U'\u256A': case U'\u256B': case U'\u256C': return kUp | kDown | kLeft | kRight;
    default: return 0;
  }
}

// The alternate-character-set cell standing for a character the locale
// cannot encode; 0 when there is none (the cell then shows "?").
chtype acs_for(char32_t u) {
  // U+2554, a double corner, joins down and right and so becomes ACS_ULCORNER. The ACS values are
  // filled in when curses starts, so this must not be called earlier.
  switch (box_joins(u)) {
    case kLeft | kRight: return ACS_HLINE;
    case kUp | kDown: return ACS_VLINE;
    case kDown | kRight: return ACS_ULCORNER;
    case kDown | kLeft: return ACS_URCORNER;
    case kUp | kRight: return ACS_LLCORNER;
    case kUp | kLeft: return ACS_LRCORNER;
    case kUp | kDown | kRight: return ACS_LTEE;
    case kUp | kDown | kLeft: return ACS_RTEE;
    case kDown | kLeft | kRight: return ACS_TTEE;
    case kUp | kLeft | kRight: return ACS_BTEE;
    case kUp | kDown | kLeft | kRight: return ACS_PLUS;
    default: break;
  }
  switch (u) {
    case U'\u2591': case U'\u2592': case U'\u2593': return ACS_CKBOARD;
    case U'\u2588': case U'\u2580': case U'\u2584': case U'\u258C': case U'\u2590': case U'\u25A0': return ACS_BLOCK;
    case U'\u2192': case U'\u25BA': return ACS_RARROW;
    case U'\u2190': case U'\u25C4': return ACS_LARROW;
    case U'\u2191': case U'\u25B2': return ACS_UARROW;
    case U'\u2193': case U'\u25BC': return ACS_DARROW;
    case U'\u00B0': return ACS_DEGREE;
    case U'\u00B1': return ACS_PLMINUS;
    case U'\u00B7': case U'\u2219': return ACS_BULLET;
    default: return 0;
  }
}

// Whether the locale in force can write the character.
bool encodable(char32_t u) {
  // ASCII is taken as writable without asking; for the rest the answer depends on the locale's
  // character type, which must be set before the first drawing because the result is kept in
  // stand_in.
  if (u < 0x80) return true;
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(buf, static_cast<wchar_t>(u), &state) != static_cast<std::size_t>(-1);
}

}  // namespace

// Holds what one open terminal owns. Its destructor calls close, so once open is set, dropping the
// object puts the terminal back.
struct CursesTerminal::State {
  FILE* file = nullptr;
  SCREEN* screen = nullptr;
  // Belongs to file and is closed with it.
  int fd = -1;
  termios saved{};
  bool open = false;
  // The terminal's present size, which follows each resize, while rows and cols stay as they were
  // set at open.
  int term_rows = kMinRows;
  int term_cols = kMinCols;
  int rows = kMinRows;  // the screen's size: the terminal's at open, at least 25x80
  int cols = kMinCols;
  bool mouse = false;
  bool colors = false;
  std::map<int, short> pairs;
  // Starts at 1 because curses keeps pair 0 for the default colours.
  short next_pair = 1;
  InputDecoder decoder;
  // Per byte of the screen's code page: 0 the character itself, else the
  // cell drawn in its place (alternate set or "?").
  chtype stand_in[256] = {};
  CodePage stand_in_page = CodePage::Cp852;
  bool stand_in_ready = false;
  // A copy of the screen last presented, for redrawing after a resize or a suspension; it means
  // nothing until have_last is set.
  Screen last{1, 1};
  bool have_last = false;
  bool suspended = false;

  ~State() { close(); }

  // Clearing open first makes a second call harmless. The mouse is switched off and curses ended
  // while the stream still works, then the handlers and the saved modes go back, and the file is
  // closed last because fd dies with it.
  void close() {
    if (!open) return;
    open = false;
    std::fputs(kMouseOff, file);
    std::fflush(file);
    ::endwin();
    ::delscreen(screen);
    remove_signal_restore();
    ::tcsetattr(fd, TCSANOW, &saved);
    std::fclose(file);
  }

  // Leaves r and c untouched on failure. A size of zero counts as failure, since some terminals
  // report it when they do not know.
  bool read_size(int& r, int& c) const {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    r = ws.ws_row;
    c = ws.ws_col;
    return true;
  }

  // Follows a resize of the terminal: curses learns the new size and the
  // last screen is drawn again.
  void check_size() {
    int r = 0, c = 0;
    // Input is read without curses' getch, which would otherwise report a resize, so the size is
    // compared here on each present and poll.
    if (!read_size(r, c) || (r == term_rows && c == term_cols)) return;
    term_rows = r;
    term_cols = c;
    ::resize_term(r, c);
    ::wclear(stdscr);
    if (have_last) draw(last);
  }

  // Pairs are made on first use and kept until the terminal closes. When the numbers run out, pair
  // 0 is returned and the cell shows in the default colours. The key is unique because bg stays
  // below 256.
  short pair_of(int fg, int bg) {
    const int key = fg * 256 + bg;
    auto it = pairs.find(key);
    if (it != pairs.end()) return it->second;
    if (next_pair >= COLOR_PAIRS || next_pair >= 32767) return 0;
    const short p = next_pair++;
    ::init_pair(p, static_cast<short>(fg), static_cast<short>(bg));
    pairs.emplace(key, p);
    return p;
  }

  void cell_style(Attr a, attr_t& attrs, short& pair) {
    const int fg = fg_of(a), bg = bg_of(a);
    attrs = A_NORMAL;
    pair = 0;
    if (!colors) {
      // Without colours, a cell whose background number is the higher is shown reversed: N/W
      // (0x70) is, W/N (0x07) is not.
      if ((bg & 7) > (fg & 7)) attrs |= A_REVERSE;
      if (fg & 8) attrs |= A_BOLD;
      if (a == 0x01) attrs |= A_UNDERLINE;
      return;
    }
    // With 16 colours the bright bit adds 8 to the colour: 0x4F becomes 15 on COLOR_RED. With
    // fewer, a bright foreground turns bold and a bright background is shown as the plain one.
    const bool sixteen = COLORS >= 16;
    int cfg = kCursesColor[fg & 7], cbg = kCursesColor[bg & 7];
    if (fg & 8) {
      if (sixteen) {
        cfg += 8;
      } else {
        attrs |= A_BOLD;
      }
    }
    if ((bg & 8) && sixteen) cbg += 8;
    pair = pair_of(cfg, cbg);
  }

  void prepare_stand_ins(CodePage page) {
    // The table is built once and again only when the screen's code page changes, so drawing a
    // cell costs just a lookup.
    if (stand_in_ready && stand_in_page == page) return;
    for (int b = 0; b < 256; ++b) {
      const char32_t u = glyph(static_cast<unsigned char>(b), page);
      if (encodable(u)) {
        stand_in[b] = 0;
      } else {
        const chtype acs = acs_for(u);
        stand_in[b] = acs != 0 ? acs : static_cast<chtype>('?');
      }
    }
    stand_in_page = page;
    stand_in_ready = true;
  }

  void draw(const Screen& s) {
    // Only the part that both the screen and the terminal have is drawn, so a window made smaller
    // after opening crops the picture.
    const int h = std::min(s.rows(), term_rows), w = std::min(s.cols(), term_cols);
    prepare_stand_ins(s.code_page());
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const Cell cell = s.cell(r, c);
        attr_t attrs;
        short pair;
        cell_style(cell.attr, attrs, pair);
        // The bottom-right cell reports ERR yet is drawn.
        if (const chtype in_place = stand_in[cell.ch]) {
          ::mvwaddch(stdscr, r, c, in_place | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
          continue;
        }
        wchar_t text[2] = {static_cast<wchar_t>(glyph(cell.ch, s.code_page())), 0};
        cchar_t cc;
        ::setcchar(&cc, text, attrs, pair, nullptr);
        ::mvwadd_wch(stdscr, r, c, &cc);
      }
    }
    // A cursor outside the drawn part is hidden. Insert mode asks for curses' very visible cursor
    // (2), otherwise the normal one (1).
    const bool cursor_shown = s.cursor() != kCursorNone && s.row() >= 0 && s.row() < h && s.col() >= 0 && s.col() < w;
    ::curs_set(cursor_shown ? (s.cursor() == kCursorInsert ? 2 : 1) : 0);
    // Writing cells moves the curses cursor, so it is placed after the loops and before the
    // refresh.
    if (cursor_shown) ::wmove(stdscr, s.row(), s.col());
    ::wnoutrefresh(stdscr);
    ::doupdate();
  }
};

// On failure returns null with error filled and has closed or restored whatever it had begun.
// unsuitable is set just for a window that is too small and a terminal that cannot position the
// cursor.
std::unique_ptr<CursesTerminal> CursesTerminal::open(const std::string& device, std::string& error,
                                                     bool& unsuitable) {
  unsuitable = false;
  // There is one restore record per process, so a second terminal would overwrite the first one's
  // saved modes.
  if (g_restore.fd >= 0) {
    error = "a terminal is already open";
    return nullptr;
  }
  // The "e" closes the descriptor on exec, so programs started from here do not inherit the
  // terminal through it.
  FILE* file = std::fopen(device.c_str(), "r+e");
  if (!file) {
    error = "cannot open " + device + ": " + std::strerror(errno);
    return nullptr;
  }
  const int fd = ::fileno(file);
  termios saved{};
  // The modes must be read before newterm changes them; these are the ones close puts back.
  if (!::isatty(fd) || ::tcgetattr(fd, &saved) != 0) {
    error = device + " is not a terminal";
    std::fclose(file);
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (!type || !*type) {
    error = "the terminal type is unknown (TERM is not set)";
    std::fclose(file);
    return nullptr;
  }
  winsize ws{};
  // An unknown size is let through. A window of 80 columns by 24 rows is refused, being one row
  // short.
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row != 0 && ws.ws_col != 0 &&
      (ws.ws_row < kMinRows || ws.ws_col < kMinCols)) {
    unsuitable = true;
    error = "Fereastra terminalului are " + std::to_string(ws.ws_col) + " coloane si " + std::to_string(ws.ws_row) +
            " rinduri: trebuie sa aiba cel putin 80 de coloane si 25 de rinduri !";
    std::fclose(file);
    return nullptr;
  }
  save_signal_handlers();
  SCREEN* screen = ::newterm(type, file, file);
  if (!screen) {
    remove_signal_restore();
    error = std::string("the terminal type '") + type + "' is not known";
    ::tcsetattr(fd, TCSANOW, &saved);
    std::fclose(file);
    return nullptr;
  }
  ::set_term(screen);
  // Drawing needs the cursor-positioning capability, and it can be looked up only once newterm has
  // read the terminal's description.
  const char* cup = ::tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1) || *cup == 0) {
    ::endwin();
    ::delscreen(screen);
    remove_signal_restore();
    ::tcsetattr(fd, TCSANOW, &saved);
    std::fclose(file);
    unsuitable = true;
    error = std::string("Terminalul '") + type +
            "' nu poate pozitiona cursorul: programul are nevoie de un terminal cu ecran complet !";
    return nullptr;
  }
  auto s = std::make_unique<State>();
  s->file = file;
  s->screen = screen;
  s->fd = fd;
  s->saved = saved;
  s->open = true;
  ::raw();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  if (::has_colors()) {
    ::start_color();
    s->colors = true;
  }
  const char* kmous = ::tigetstr(const_cast<char*>("kmous"));
  // The mouse is used only when the terminal's description has a mouse key string.
  s->mouse = kmous && kmous != reinterpret_cast<char*>(-1) && *kmous;
  install_signal_restore(fd, saved);
  // Comes after install_signal_restore, so a fatal signal from here on also switches the mouse
  // reports off.
  if (s->mouse) {
    std::fputs(kMouseOn, file);
    std::fflush(file);
  }
  int r = kMinRows, c = kMinCols;
  if (!s->read_size(r, c)) {
    r = LINES;
    c = COLS;
  }
  s->term_rows = r;
  s->term_cols = c;
  // If the fallback gives 24 rows, the screen still has 25 and draw crops the last one.
  s->rows = std::max(r, kMinRows);
  s->cols = std::max(c, kMinCols);
  ::wclear(stdscr);
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(s)));
}

CursesTerminal::CursesTerminal(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State.
CursesTerminal::~CursesTerminal() = default;

void CursesTerminal::close() { s_->close(); }

int CursesTerminal::rows() const { return s_->rows; }
int CursesTerminal::cols() const { return s_->cols; }

void CursesTerminal::present(const Screen& screen) {
  if (!s_->open) return;
  // Stored before check_size, so a resize noticed at this moment redraws the new screen and not
  // the previous one.
  s_->last = screen;
  s_->have_last = true;
  s_->check_size();
  s_->draw(screen);
}

std::optional<InputEvent> CursesTerminal::poll(double now) {
  if (!s_->open) return std::nullopt;
  s_->check_size();
  char buf[4096];
  // At most 16 reads of 4096 bytes are made, 64 KB in one call, so a flood of input cannot hold
  // the caller here.
  for (int reads = 0; reads < 16 && input_ready(s_->fd); ++reads) {
    const ssize_t n = ::read(s_->fd, buf, sizeof buf);
    if (n > 0) {
      s_->decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)), now);
      continue;
    }
    // An interrupted or empty read is tried again within the same 16; an end of file or another
    // error falls through to the hang-up.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // The terminal went away (hang-up): nobody can answer any more; the
    // program ends as on SIGHUP.
    request_termination(SIGHUP);
    break;
  }
  // Asked even when nothing was read, since bytes from earlier calls may still hold events.
  return s_->decoder.next(now);
}

// Sleeps at most one slice, 20 ms or 10 ms while the decoder is pending, and may return at once
// when input is ready. A caller that needs the full time must therefore call it in a loop.
void CursesTerminal::wait(Clock& clock, double seconds) {
  if (!s_->open) {
    clock.sleep(seconds);
    return;
  }
  if (!s_->decoder.pending() && input_ready(s_->fd)) return;
  // Short slices keep the answer to a key quick while every wait still goes
  // through the clock.
  clock.sleep(std::min(seconds, s_->decoder.pending() ? 0.01 : 0.02));
}

bool CursesTerminal::discard_input() {
  // The flush drops bytes the system still holds and clear drops those already read; either alone
  // would let old keys through.
  if (s_->open) ::tcflush(s_->fd, TCIFLUSH);
  s_->decoder.clear();
  return true;
}

// The terminal bell takes no pitch, so that argument is ignored; the sleep still keeps the tone's
// length for the caller.
void CursesTerminal::tone(Clock& clock, double, double seconds) {
  if (s_->open) ::beep();
  clock.sleep(seconds);
}

bool CursesTerminal::has_mouse() const { return s_->mouse; }

// Hands the terminal over to other output. The mouse goes off first so its reports do not reach
// another program, and the curses modes are remembered for resume. A second call does nothing.
void CursesTerminal::suspend() {
  if (!s_->open || s_->suspended) return;
  if (s_->mouse) std::fputs(kMouseOff, s_->file);
  std::fflush(s_->file);
  ::def_prog_mode();
  ::endwin();
  s_->suspended = true;
}

// Undoes suspend in the opposite order. Whatever was written meanwhile is unknown to curses, so
// the whole screen is marked for repainting before the last picture is drawn.
void CursesTerminal::resume() {
  if (!s_->open || !s_->suspended) return;
  s_->suspended = false;
  ::reset_prog_mode();
  if (s_->mouse) std::fputs(kMouseOn, s_->file);
  std::fflush(s_->file);
  ::clearok(curscr, TRUE);
  ::wclear(stdscr);
  if (s_->have_last) s_->draw(s_->last);
}

// Gives -1 once closed, because the old number may by then belong to another file.
int CursesTerminal::device() const { return s_->open ? s_->fd : -1; }

}  // namespace xb

// Fixtures for the window framework's tests: a runtime on a 25x80 headless
// terminal with a virtual clock and every framework routine registered,
// screen reading helpers, the colour table and the general-command table
// built with the table layer, and catching the program's end.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "framework/ui/register.h"
#include "framework/ui/state.h"
#include "framework/ui/strline.h"
#include "support/test_runtime.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace ui::testing {

// The framework routines these fixtures run with.
inline void register_framework_functions(xb::Registry& r) {
  register_ui_functions(r);
  services::register_end_functions(r);
  services::register_netuse_functions(r);
  ui::register_strline_functions(r);
}

inline void register_framework_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_framework_functions(*xb::process_registry()); });
}

// A fresh directory, removed with everything in it at the end.
struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/varmolt-ui-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

struct Console {
  explicit Console(int rows = 25, int cols = 80) : term((register_framework_once(), xb::use_headless(rows, cols))) {
    auto c = std::make_unique<xb::VirtualClock>();
    clock = c.get();
    t.runtime.set_clock(std::move(c));
  }

  xb::testing::TestRuntime t;
  xb::HeadlessTerminal& term;
  xb::VirtualClock* clock = nullptr;

  xb::KeyScript& script() { return term.script(); }
  xb::Screen& screen() { return xb::screen(); }
  std::string console() const { return t.console.str(); }

  // The mouse in use: the framework's flag on and mouse events reported.
  void mouse_on() {
    ui_state().mouse = true;
    xb::rt().settings.event_mask = 239;
  }

  // Bytes of the screen as they stand (code page 852).
  std::string bytes(int row, int col, int count) const {
    std::string out;
    for (int c = col; c < col + count; ++c) out += static_cast<char>(xb::screen().cell(row, c).ch);
    return out;
  }
  unsigned char at(int row, int col) const { return xb::screen().cell(row, col).ch; }
  xb::Attr attr(int row, int col) const { return xb::screen().cell(row, col).attr; }
  std::string row_text(int row) const { return bytes(row, 0, xb::screen().cols()); }
  xb::ScreenImage whole() const {
    const xb::Screen& s = xb::screen();
    return s.save(0, 0, s.max_row(), s.max_col());
  }
  // Signals sounded so far at a frequency (150 invalid key, 300 warning,
  // 349 the start of the error signal).
  int tones(double frequency) const {
    int n = 0;
    for (const auto& t : term.tones()) n += t.frequency == frequency ? 1 : 0;
    return n;
  }
};

// Runs code that is expected to end the program; gives the exit code, or -1
// when it returned.
inline int exit_code_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const xb::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

// An error block that gives up quietly on what may be given up (opens that
// another station blocks), as the program's handler does.
inline void give_up_quietly() {
  xb::rt().error_block = xb::Value(xb::make_block([](std::span<const xb::Value> a) {
    const xb::Error* e = xb::error_of(a.empty() ? xb::Value() : a[0]);
    return e && e->can_default ? xb::Value(false) : xb::Value();
  }));
}

// ---- Tables built with the table layer ----------------------------------

struct PaletteRow {
  PaletteRow(std::string name, bool active = true, std::string normal = "W/B", std::string group = "")
      : name(std::move(name)), active(active), normal(std::move(normal)), group(std::move(group)) {}
  std::string name;
  bool active;
  std::string normal;
  std::string group;
  std::string selected = "N/W";
  std::string unselected = "W/N";
};

// The colour table `path` + ".DBF" (the other colours fixed: bright W+/B,
// locked GR/B, blind B/B, title GR+/B, border W/B, active border W+/B, help
// N/BG, warning W+/R, error GR+/R).
inline void make_color_table(const std::string& path, const std::vector<PaletteRow>& rows, bool with_group = false) {
  std::vector<xb::dbf::Field> fields = {{"PALETTE", 'C', 10, 0}};
  for (const char* n : {"NORMAL", "SELECTED", "UNSELECT", "BRIGHT", "LOCKED", "BLIND", "TITLE", "BORDER", "ACTBORDER",
                        "HELP", "WARNING", "ERROR"}) {
    fields.push_back({n, 'C', 12, 0});
  }
  fields.push_back({"ACTIVE", 'L', 1, 0});
  if (with_group) fields.push_back({"GROUP", 'C', 10, 0});
  xb::testing::build_table(path + ".DBF", fields, "MAKECOL", [&](xb::table::WorkArea& a) {
    auto put = [&](const char* name, const xb::Value& v) { a.put(a.field_index(name), v); };
    for (const PaletteRow& r : rows) {
      a.append();
      put("PALETTE", xb::Value(r.name));
      put("NORMAL", xb::Value(r.normal));
      put("SELECTED", xb::Value(r.selected));
      put("UNSELECT", xb::Value(r.unselected));
      put("BRIGHT", xb::Value("W+/B"));
      put("LOCKED", xb::Value("GR/B"));
      put("BLIND", xb::Value("B/B"));
      put("TITLE", xb::Value("GR+/B"));
      put("BORDER", xb::Value("W/B"));
      put("ACTBORDER", xb::Value("W+/B"));
      put("HELP", xb::Value("N/BG"));
      put("WARNING", xb::Value("W+/R"));
      put("ERROR", xb::Value("GR+/R"));
      put("ACTIVE", xb::Value(r.active));
      if (with_group) put("GROUP", xb::Value(r.group));
    }
  });
}

struct GeneralCommand {
  std::string code;
  std::string name;
  bool enabled = true;
  std::string applications;
};

// The general-command table `path` + ".DBF", catalogued in slot `slot`
// (FIL_GCMD, h_FileNames and h_UserNames as the catalog sets them).
inline void make_gcmd_catalogued(const std::string& path, int slot, const std::vector<GeneralCommand>& commands) {
  const std::vector<xb::dbf::Field> fields = {
      {"COD", 'C', 6, 0}, {"NUME", 'C', 40, 0}, {"DESCH", 'L', 1, 0}, {"APLIC", 'C', 10, 0}, {"NB_UPD", 'N', 3, 0}};
  xb::testing::build_table(path + ".DBF", fields, "MAKEGCMD", [&](xb::table::WorkArea& a) {
    for (const GeneralCommand& c : commands) {
      a.append();
      a.put(a.field_index("COD"), xb::Value(c.code));
      a.put(a.field_index("NUME"), xb::Value(c.name));
      a.put(a.field_index("DESCH"), xb::Value(c.enabled));
      a.put(a.field_index("APLIC"), xb::Value(c.applications));
    }
  });
  xb::Runtime& r = xb::rt();
  auto names = xb::make_array(static_cast<std::size_t>(slot));
  auto users = xb::make_array(static_cast<std::size_t>(slot));
  names->items.back() = xb::Value(path);
  users->items.back() = xb::Value("Comenzi generale");
  r.vars.declare_public("FIL_GCMD", xb::Value(slot));
  r.vars.declare_public("H_FILENAMES", xb::Value(names));
  r.vars.declare_public("H_USERNAMES", xb::Value(users));
}

}  // namespace ui::testing

/*
 * Draws the start screen and the information line on row 0, and runs the information window, the
 * notes and the question that ends the program. One InfoState per run links the calls: it keeps
 * the line's palette and a flag for each of the two entries that must not nest, raised by FlagUp
 * while the call lasts. The notes either open a text file or run the engine with its current-file
 * variables switched and then put back.
 */
#include "statements/shell/info.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/netuse.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "framework/ui/text.h"
#include "platform/workstation.h"
#include "statements/shell/routines.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/image_value.h"
#include "xbase/term/term.h"

namespace shell {

namespace {

using services::trim;

constexpr const char* kBullet = "\xFE";  // the small square of code page 852

struct InfoState {
  // Empty until X_INFGEN first runs; later calls reuse the stored palette even when another one
  // has become current.
  std::optional<int> palette;  // the information line's palette
  bool info_open = false;
  bool notes_open = false;
};

InfoState& info_state() { return xb::rt().state<InfoState>(); }

// Clears a flag on every way out.
class FlagUp {
 public:
  // Sets the flag without looking at its old value, and the destructor writes false, not that old
  // value. A caller must test the flag first, as X_GETINFO and XNOTITE do, or an inner call would
  // lower it while the outer one still runs.
  explicit FlagUp(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagUp() { flag_ = false; }
  FlagUp(const FlagUp&) = delete;
  FlagUp& operator=(const FlagUp&) = delete;

 private:
  bool& flag_;
};

std::string version_in_database() { return trim(services::X_VERDB().str_or()); }

}  // namespace

std::string figure_in_units(double amount, std::initializer_list<const char*> units, double step) {
  const char* const* unit = units.begin();
  // Tests the rounded amount, since that is what gets printed: 9999999.4 stays, 9999999.5 would
  // need 8 digits and moves on. With step 1000, 12345678 Mo becomes 12345.678 and prints as 12346
  // Go. Past the last unit, the clamp below holds the figure at 7 digits.
  while (std::round(amount) > 9999999.0 && unit + 1 < units.end()) {
    amount /= step;
    ++unit;
  }
  amount = std::clamp(std::round(amount), 0.0, 9999999.0);
  char text[32];
  std::snprintf(text, sizeof text, "%7.0f %s", amount, units.size() ? *unit : "");
  return text;
}

namespace {

// Free space of the data directory's disk, in millions of bytes.
std::string free_disk() {
  struct statvfs fs {};
  const std::string dir = services::data_directory();
  // Stays 0 when statvfs fails, which shows as 0 Mo. For example, 20000000 blocks of 4096 bytes
  // make 81.92e9 bytes, shown as 81920 Mo.
  double bytes = 0;
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &fs) == 0) {
    bytes = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  }
  return figure_in_units(bytes / 1e6, {"Mo", "Go", "To"}, 1000);
}

// The memory the system can still give, in kilobytes.
std::string free_memory() {
  long kilobytes = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    // A prefix test; 13 is the length of the label, and the extraction skips the blanks before the
    // number. Without the file or the line the figure stays 0 Ko.
    if (line.rfind("MemAvailable:", 0) == 0) {
      std::istringstream(line.substr(13)) >> kilobytes;
      break;
    }
  }
  return figure_in_units(static_cast<double>(kilobytes), {"Ko", "Mo", "Go", "To"}, 1024);
}

xb::Value info_lines() {
  const std::string name = services::program_name() + " " + services::program_version();
  // As wide as "Regim:   " and "Mediu:   ", so the bullets stand in one column.
  const std::string blanks(9, ' ');
  // The utility edition's first two lines are fixed, not centred.
  const bool utility = xb::rt().state<platform::Edition>().linux_utility;
  const std::vector<std::string> lines = {
      utility ? std::string("             Utilitar VARMOLT            ")
              : ui::H_PADC(xb::Value("Situatii si analize economico-financiare"), 50),
      utility ? std::string(14, ' ') + name : ui::H_PADC(xb::Value(name), 50),
      "",
      "Proprietar program     : " + services::X_SOCPROG(),
      "Proprietar baza de date: " + trim(services::X_SOCDATA("").str_or()),
      "",
      "Versiune program       : " + services::program_version() + " " + ui::H_BUILD(),
      "Versiune baza de date  : " + version_in_database(),
      "",
      std::string("Regim:   ") + kBullet + " " +
          (services::access_regime() == 'R' ? "Consultare" : "Consultare si actualizare"),
      "",
      std::string("Mediu:   ") + kBullet + " Numarul statiei   : " + platform::env_or_empty("STATION"),
      blanks + kBullet + " Parametrii runtime: " + platform::env_or_empty("XBRT"),
      blanks + kBullet + " Spatiu disc liber : " + free_disk(),
      blanks + kBullet + " Memorie libera    : " + free_memory(),
  };
  xb::ArrayPtr a = xb::make_array();
  for (const std::string& l : lines) a->items.emplace_back(l);
  return xb::Value(a);
}

}  // namespace

xb::Value X_FIRSTSCREEN() {
  xb::Screen& s = xb::screen();
  // Set before the fill, which takes its attribute from s.attr(); the former colour comes back
  // after the image is taken.
  const xb::Value previous = xb::call("SETCOLOR", {xb::Value("W/N")});
  s.fill(0, 0, s.max_row(), s.max_col(), ' ', s.attr());
  s.set_pos(0, 0);
  const xb::Value image = xb::image_value(s.save(0, 0, s.max_row(), s.max_col()));
  xb::call("SETCOLOR", {previous});
  return image;
}

void X_INFGEN() {
  InfoState& st = info_state();
  if (!st.palette) st.palette = ui::ui_state().palette;
  ui::ColorKeeper colors;
  const xb::Value previous = xb::call("SETCOLOR", {});
  ui::H_SETPALETTE(xb::Value(*st.palette));
  ui::H_SETCOLOR(ui::kSelected);
  xb::Screen& s = xb::screen();
  const std::string left = services::program_name() + " " + version_in_database();
  std::string right = trim(services::X_SOCDATA("").str_or());
  const xb::Value period = xb::rt().vars.get("DATACURENTA");
  if (period.is_string() && !trim(period.str()).empty()) right += " / " + period.str();
  // Starts at column 1 with a width of max_col() - 1: when the last column is 79 that is 78
  // characters, columns 1 to 78, which leaves both edge columns alone.
  s.put(0, 1, ui::H_PADM(left, right, s.max_col() - 1), s.attr());
  xb::call("SETCOLOR", {previous});
}

bool X_GETINFO() {
  InfoState& st = info_state();
  if (st.info_open) {
    ui::H_BEEPKEY();
    return true;
  }
  FlagUp open(st.info_open);
  xb::table::WorkAreas& w = xb::table::work_areas();
  // Noted before "stat" is opened and selected again on both ways out below, so the key leaves the
  // interrupted operation in its own work area.
  const int area = w.current_number();
  {
    services::TableUse stat;
    if (!stat.open(xb::Value("stat"))) {
      w.select(area);
      return true;
    }
    ui::H_POPUPWINDOW(ui::H_NEWMESSAGE("", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value("INFORMATII"),
                                       xb::Value("HELP"), info_lines()));
    stat.close();
  }
  w.select(area);
  return true;
}

bool XNOTITE() {
  InfoState& st = info_state();
  if (st.notes_open) {
    ui::H_BEEPKEY();
    return true;
  }
  FlagUp open(st.notes_open);
  const int notes = services::slot_of("J_");
  if (!notes) {
    const int apl = services::slot_of("apl");
    const std::string dir = apl ? services::catalog_entry(apl)->path : services::data_directory();
    // The parts are joined as they are, so the directory must already end in its separator.
    const std::string file = dir + xb::upper_name(services::program_name()) + ".NOT";
    const bool edit = services::access_regime() == 'W' && services::slot_mode(apl).find('W') != std::string::npos;
    run_operation(edit ? "H_EDITFILE" : "H_VIEWFILE",
                  {xb::Value(file), xb::Value(file), xb::Value(80), xb::Value(60), xb::Value("P")});
    return true;
  }
  if (xb::table::work_areas().find(notes)) {
    ui::H_BEEPKEY();
    return true;
  }
  // The engine's notes file becomes the current engine file while it runs.
  xb::VariableStore& vars = xb::rt().vars;
  const xb::Value index = vars.get("X_INDEX");
  const xb::Value file = vars.get("X_FIL");
  const xb::Value files = vars.get("X_FISIERE");
  if (files.is_array()) {
    // at1 counts from 1, and so does X_INDEX. With no "J_" entry both variables keep their values
    // and OP_SAL still runs.
    for (std::size_t i = 1; i <= files.arr().size(); ++i) {
      const xb::Value& entry = files.arr().at1(i).deref();
      if (entry.is_array() && trim(entry.arr().at1(1).str_or()) == "J_") {
        vars.assign("X_INDEX", xb::Value(static_cast<int>(i)));
        vars.assign("X_FIL", xb::Value(notes));
      }
    }
  }
  run_operation("OP_SAL");
  // Puts the former engine file back, so an operation interrupted by the key finds its own file
  // current again.
  vars.assign("X_INDEX", index);
  vars.assign("X_FIL", file);
  return true;
}

xb::Value X_ESC() {
  const xb::Value lines(xb::make_array({xb::Value(" "), xb::Value(" Sfirsit program ? ")}));
  const xb::Value buttons(xb::make_array({xb::Value(" Da "), xb::Value(" Nu ")}));
  // Holds the button number, 1 for " Da " and 2 for " Nu ". The window gets this array and the
  // choice is read back from it below.
  const xb::Value state(xb::make_array({xb::Value(1)}));
  const xb::Value w = ui::H_NEWOPTIONS("", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value(),
                                      xb::Value("WARNING"), xb::Value(xb::make_array({lines, buttons})), state);
  const xb::Value answer = ui::H_POPUPWINDOW(w);
  // An answer that is not a logical counts as a refusal. False is what ends run_menu_loop; NIL
  // keeps the program running.
  if (answer.logical_or(false) && state.arr().at1(1).num_or(0) == 1) return xb::Value(false);
  return xb::Value();
}

}  // namespace shell

/*
 * Keeps the colour palettes read from a DBF table and applies one palette and one colour slot at a
 * time to the screen. H_LOADCOLORS fills the shared UI state; until it has run, slot_colors gives
 * a fixed default. Changes of palette or slot reach the screen through select_palette_and_slot,
 * which clamps both numbers, records them in the state and applies the colour text. H_SETCOLOR and
 * PaintScope build on it, so that painting code can switch colours and put the former ones back.
 */
#include "framework/ui/palette.h"
#include "xbase/blanks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "framework/ui/guards.h"
#include "framework/ui/records.h"
#include "framework/ui/state.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/file.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

// The order matters: entry i feeds colour slot i + 2, so WARNING at index 10 is slot 12.
constexpr const char* kColorFields[12] = {"NORMAL", "SELECTED", "UNSELECT", "BRIGHT",    "LOCKED",  "BLIND",
                                          "TITLE",  "BORDER",   "ACTBORDER", "HELP", "WARNING", "ERROR"};

using xb::trim;

std::string upper(std::string s) {
  for (char& c : s) c = xb::ascii_upper(c);
  return s;
}

void apply_colors(std::string_view colors) {
  xb::Screen& s = xb::screen();
  xb::ColorSet set = s.colors();
  set.apply(colors);
  s.set_colors(set);
  s.select_color(xb::kStandard);
}

std::string field_text(xb::table::WorkArea& area, const char* name) {
  const int i = area.field_index(name);
  if (i < 0) return {};
  const Value v = area.get(i);
  return v.is_string() ? trim(v.str()) : std::string();
}

bool field_flag(xb::table::WorkArea& area, const char* name) {
  const int i = area.field_index(name);
  return i >= 0 && area.get(i).logical_or(false);
}

// The Linux edition's colour groups: when the table has rows of group
// "VGA-COLOR" and an active row of group "VGA-COLOR1", the first group
// counts as active and the second as inactive, whatever ACTIVE says.
struct GroupRule {
  bool applies = false;
};

// Scanning moves the record pointer, so read_palettes goes to the top again afterwards. One
// VGA-COLOR row is enough, active or not, while VGA-COLOR1 needs an active one. OS is consulted
// only when H_OS is unset or empty, and a name starting with linux_wp, in capitals or not,
// switches the rule off.
GroupRule group_rule(xb::table::WorkArea& area) {
  GroupRule rule;
  if (!ui_state().linux_edition || area.field_index("GROUP") < 0) return rule;
  const char* os = std::getenv("H_OS");
  std::string os_name = os && *os ? os : (std::getenv("OS") ? std::getenv("OS") : "");
  for (char& c : os_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (os_name.rfind("linux_wp", 0) == 0) return rule;
  bool plain = false, alternative = false;
  for (area.go_top(); !area.eof(); area.skip(1)) {
    const std::string group = upper(field_text(area, "GROUP"));
    if (group == "VGA-COLOR") plain = true;
    if (group == "VGA-COLOR1" && field_flag(area, "ACTIVE")) alternative = true;
  }
  rule.applies = plain && alternative;
  return rule;
}

bool row_active(xb::table::WorkArea& area, const GroupRule& rule) {
  if (rule.applies) {
    const std::string group = upper(field_text(area, "GROUP"));
    if (group == "VGA-COLOR") return true;
    if (group == "VGA-COLOR1") return false;
  }
  return field_flag(area, "ACTIVE");
}

// The table's palettes, or none when it cannot be read.
std::vector<Palette> read_palettes(const std::string& path, const std::string& name, int& opened) {
  xb::FileSystem& fs = xb::rt().fs();
  std::string file = xb::table::find_file(fs, fs.cwd() + "/" + name + ".DBF");
  std::string user = "Culori locale";
  if (file.empty()) {
    std::string dir = path;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    file = xb::table::find_file(fs, dir + name + ".DBF");
    user = "Culori generale";
  }
  if (file.empty()) return {};
  AreaKeeper area_keeper;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  areas.select(0);
  if (!services::H_NETUSE(file, "RS", Value(), user, "col")) return {};
  xb::table::WorkArea& area = *areas.current();
  // Reported to the caller while the table is open: if reading fails after this point, the handler
  // in H_LOADCOLORS closes that area.
  opened = area.number();
  std::vector<Palette> palettes;
  const GroupRule rule = group_rule(area);
  for (area.go_top(); !area.eof(); area.skip(1)) {
    if (!row_active(area, rule)) continue;
    Palette p;
    // Kept in capitals because H_PALETTENUMBER raises the wanted name to capitals before
    // comparing.
    p.name = upper(field_text(area, "PALETTE"));
    for (int i = 0; i < 12; ++i) p.colors[static_cast<std::size_t>(i)] = field_text(area, kColorFields[i]);
    palettes.push_back(std::move(p));
  }
  opened = 0;
  areas.close(area.number());
  return palettes;
}

int clamp_palette(int n) {
  const int count = palette_count();
  return count == 0 ? 0 : std::clamp(n, 1, count);
}

}  // namespace

int palette_count() { return static_cast<int>(ui_state().palettes.size()); }

std::string_view creating_junctions() { return H_BOXSD() ? kSingleDoubleJunctions : kPlainJunctions; }

std::string slot_colors(int palette, int slot) {
  const UiState& st = ui_state();
  if (st.palettes.empty()) return "N/W";
  const Palette& p = st.palettes[static_cast<std::size_t>(clamp_palette(palette) - 1)];
  // Slots 2 to 13 map to indexes 0 to 11, so the clamp keeps the access in range: slot 99 becomes
  // 13 and reads index 11.
  slot = std::clamp(slot, 2, 13);
  if (slot == kNormal) return p.colors[0] + "," + p.colors[1] + ",,," + p.colors[2];
  return p.colors[static_cast<std::size_t>(slot - 2)];
}

// Both initialisers only read, since H_SETCOLOR without a slot and H_SETPALETTE with NIL change
// nothing. The old values are thus saved before the body selects the new ones.
PaintScope::PaintScope(int palette_number) : slot_(H_SETCOLOR()), palette_(H_SETPALETTE(xb::Value())) {
  select_palette_and_slot(palette_number, kNormal);
}

PaintScope::~PaintScope() { select_palette_and_slot(palette_, slot_); }

void select_palette_and_slot(int palette, int slot) {
  UiState& st = ui_state();
  st.palette = clamp_palette(palette);
  st.color_slot = std::clamp(slot, 2, 13);
  apply_colors(slot_colors(st.palette, st.color_slot));
}

void H_LOADCOLORS(const std::string& path, const std::string& file_name) {
  xb::CallFrame frame("H_LOADCOLORS");
  const std::string name = trim(file_name);
  const std::string dir = trim(path);
  std::vector<Palette> palettes;
  if (!name.empty()) {
    int opened = 0;
    xb::protect([&] { palettes = read_palettes(dir, name, opened); },
                [&](const Value&) {
                  palettes.clear();
                  if (opened) xb::table::work_areas().close(opened);
                });
  }
  // A blank name, an absent file, a failed open, a read error and a table with no active row all
  // arrive here as an empty list.
  if (palettes.empty()) services::H_END(1, "Fisierul Palete de culori absent/eronat !");
  UiState& st = ui_state();
  st.palettes = std::move(palettes);
  st.palette = 1;
  st.color_slot = kNormal;
  select_palette_and_slot(H_PALETTENUMBER(Value("BACKGROUND")), kNormal);
}

int H_SETPALETTE(const Value& number, Value* copy) {
  UiState& st = ui_state();
  const int previous = st.palette;
  if (copy) {
    if (previous >= 1 && previous <= palette_count()) {
      const Palette& p = st.palettes[static_cast<std::size_t>(previous - 1)];
      auto a = xb::make_array({Value(p.name)});
      for (const std::string& c : p.colors) a->items.emplace_back(c);
      *copy = Value(a);
    } else {
      *copy = Value();
    }
  }
  if (number.is_number()) select_palette_and_slot(static_cast<int>(number.num()), st.color_slot);
  return previous;
}

int H_PALETTENUMBER(const Value& name) {
  const UiState& st = ui_state();
  const int count = palette_count();
  if (count == 0) return 0;
  const std::string wanted = name.is_string() ? upper(trim(name.str())) : std::string();
  if (!wanted.empty() && wanted != "*") {
    for (int i = 0; i < count; ++i) {
      if (st.palettes[static_cast<std::size_t>(i)].name == wanted) return i + 1;
    }
  }
  const Value& remembered = Window(st.window).at(Window::kPaletteNumber);
  const int start = remembered.is_number() ? clamp_palette(static_cast<int>(remembered.num())) : 1;
  // Walks round the palettes beginning after start: with three palettes and start 2 it tries 3, 1
  // and then 2. If none is unnamed, the loop ends back at start and that number is returned.
  int n = start;
  do {
    n = n % count + 1;
    if (st.palettes[static_cast<std::size_t>(n - 1)].name.empty()) return n;
  } while (n != start);
  return start;
}

int H_SETCOLOR(std::optional<int> slot) {
  const int previous = ui_state().color_slot;
  // A slot outside 2 to 13 is ignored here, not clamped as in select_palette_and_slot; the current
  // slot is still returned.
  if (slot && *slot >= 2 && *slot <= 13) select_palette_and_slot(ui_state().palette, *slot);
  return previous;
}

// The answer is cached, so a later change of BOX_SD has no effect. The first call that finds ON
// also switches the screen's code page, and creating_junctions can be that call.
bool H_BOXSD() {
  UiState& st = ui_state();
  if (!st.box_sd) {
    const char* v = std::getenv("BOX_SD");
    st.box_sd = v && upper(trim(v)) == "ON";
    if (*st.box_sd) xb::screen().set_code_page(xb::CodePage::Cp437);
  }
  return *st.box_sd;
}

bool H_SCRISUNICODE() { return false; }

}  // namespace ui

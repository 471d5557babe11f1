/*
 * Reads the `gcmd` table in two ways. find_command and list_commands share one walk that opens the
 * table, passes each visible row to a callback and closes it again; GCMD_GETCMD builds on
 * find_command. VF_GCMD instead works on an area that is already open and moves its record, which
 * is what a browse needs. Both ways look fields up by name and allow for columns the table lacks.
 */
#include "framework/services/gcmd_table.h"

#include <algorithm>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "framework/services/table_access.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/file.h"

namespace services {

namespace {

constexpr std::size_t kCodeWidth = 6;

// Column positions, looked up once per walk; a negative one means the table has no such column.
struct Fields {
  int code, name, script, enabled, allowed;
  std::array<int, 4> explanation;
};

Fields fields_of(xb::table::WorkArea& area) {
  Fields f{area.field_index("COD"), area.field_index("NUME"), area.field_index("CMD"), area.field_index("DESCH"),
           area.field_index("APLIC"), {}};
  for (int i = 0; i < 4; ++i) f.explanation[static_cast<std::size_t>(i)] = area.field_index("EXPL" + std::to_string(i + 1));
  return f;
}

std::string text_at(xb::table::WorkArea& area, int field) { return field >= 0 ? area.get(field).str_or() : std::string(); }

// A table without DESCH has all its rows enabled, but a DESCH that holds no logical value hides
// its row. APLIC is searched for the application code as a substring, so "AB" is found in "XX,AB".
// With no application code set, APLIC is not consulted.
bool visible(xb::table::WorkArea& area, const Fields& f, const std::string& application) {
  if (f.enabled >= 0 && !area.get(f.enabled).logical_or(false)) return false;
  if (f.allowed < 0 || application.empty()) return true;
  const std::string apps = trim(text_at(area, f.allowed));
  return apps.empty() || apps.find(application) != std::string::npos;
}

GeneralCommand command_at(xb::table::WorkArea& area, const Fields& f) {
  GeneralCommand c;
  c.code = command_code(text_at(area, f.code));
  c.name = trim(text_at(area, f.name));
  for (std::size_t i = 0; i < 4; ++i) c.explanation[i] = trim(text_at(area, f.explanation[i]));
  // Kept untrimmed, unlike the name and explanations, so the script's own blanks and line ends
  // survive.
  c.script = text_at(area, f.script);
  return c;
}

// Walks the visible commands of the table, in its current order, until
// `visit` answers false.
template <class Visit>
void each_visible_command(Visit visit) {
  if (!has_command_table()) return;
  TableUse use;
  if (!use.open(xb::Value("gcmd"), "RS")) return;
  xb::table::WorkArea& area = xb::table::current_table();
  const Fields f = fields_of(area);
  const std::string application = trim(xb::rt().vars.get("H_APPLCODE").str_or());
  // Without a COD column no row is visited, but the table is still closed below.
  if (f.code >= 0) {
    for (area.go_top(); !area.eof(); area.skip(1)) {
      if (visible(area, f, application) && !visit(area, f)) break;
    }
  }
  use.close();
}

}  // namespace

// Both sides of a code comparison must pass through here: "ab" becomes "AB" and four blanks, and
// "ABCDEFGH" becomes "ABCDEF", so codes that differ only after the sixth character are equal.
std::string command_code(std::string_view code) {
  std::string c = xb::upper_name(code);
  c.resize(kCodeWidth, ' ');
  return c;
}

bool has_command_table() { return xb::rt().vars.get("FIL_GCMD").is_number(); }

bool command_table_exists() {
  xb::Runtime& r = xb::rt();
  const xb::Value slot = r.vars.get("FIL_GCMD");
  // Slots count from 1. Anything lower is refused before the conversion to an unsigned index.
  if (!slot.is_number() || slot.num() < 1) return false;
  const xb::Value names = r.vars.get("H_FILENAMES");
  const std::size_t n = static_cast<std::size_t>(slot.num());
  if (!names.is_array() || n > names.arr().size()) return false;
  const std::string file = names.arr().at1(n).str_or();
  return !file.empty() && !xb::table::find_file(r.fs(), file + ".DBF").empty();
}

std::optional<GeneralCommand> find_command(std::string_view code) {
  const std::string wanted = command_code(code);
  std::optional<GeneralCommand> found;
  each_visible_command([&](xb::table::WorkArea& area, const Fields& f) {
    if (command_code(text_at(area, f.code)) != wanted) return true;
    found = command_at(area, f);
    // Stops the walk, so among rows with the same code the first in the table's current order
    // wins.
    return false;
  });
  return found;
}

std::vector<GeneralCommand> list_commands(std::string_view prefix) {
  std::vector<GeneralCommand> out;
  each_visible_command([&](xb::table::WorkArea& area, const Fields& f) {
    if (text_at(area, f.code).compare(0, prefix.size(), prefix) == 0) out.push_back(command_at(area, f));
    return true;
  });
  // Stable, so rows with equal codes stay in the order the walk met them.
  std::stable_sort(out.begin(), out.end(), [](const GeneralCommand& a, const GeneralCommand& b) { return a.code < b.code; });
  return out;
}

std::string GCMD_GETCMD(const std::string& code) {
  std::optional<GeneralCommand> c = find_command(code);
  // H_END does not return, so the line below always has a command to read.
  if (!c) H_END(1, code + " - comanda generala inexistenta sau inchisa !");
  return c->script;
}

CommandLookup VF_GCMD(const std::string& code) {
  CommandLookup out;
  const int slot = slot_of("gcmd");
  xb::table::WorkAreas& areas = xb::table::work_areas();
  xb::table::WorkArea* area = slot > 0 ? areas.find(slot) : nullptr;
  if (!area) return out;
  const int entry_area = areas.current_number();
  areas.select(slot);
  const int cod = area->field_index("COD");
  // Tells the search whether the record it stands on matches: code "AB" accepts a COD of "AB01".
  // It ignores its arguments and reads the area itself, so it follows the record as the search
  // moves.
  const xb::Value begins(xb::make_block([area, cod, code](std::span<const xb::Value>) {
    return xb::Value(cod >= 0 && area->get(cod).str_or().compare(0, code.size(), code) == 0);
  }));
  // The search can throw, and the caller's selected area must be put back on that path too.
  try {
    out.found = H_VFCODE(xb::Value(code), begins, area->order() > 0 ? 1 : 0);
  } catch (...) {
    areas.select(entry_area);
    throw;
  }
  // Read while the found record is still current; otherwise the defaults stand.
  if (out.found) {
    out.name = text_at(*area, area->field_index("NUME"));
    const int counter = area->field_index("NB_UPD");
    out.counter = counter >= 0 ? area->get(counter).num_or(0) : 0;
    out.record = area->recno();
  }
  areas.select(entry_area);
  return out;
}

void register_gcmd_table_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("GCMD_GETCMD", [](Args& a) -> Value {
    if (!a[0].is_string()) H_END(1, "parametru gcmd_GetCmd()");
    return Value(GCMD_GETCMD(a.str(0)));
  });
  r.add("VF_GCMD", [](Args& a) -> Value {
    const CommandLookup c = VF_GCMD(a.str(0));
    a.set(1, Value(c.name));
    a.set(2, Value(c.counter));
    // Set only on a hit, so after a miss the caller's variable keeps its old value, while the name
    // and counter are overwritten either way.
    if (c.found) a.set(3, Value(static_cast<double>(c.record)));
    return Value(c.found);
  });
}

}  // namespace services

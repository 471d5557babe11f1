/*
 * Reads the printer and paper type tables and answers lookups, pick lists and the widest line from
 * them. Fields are fetched by name through small readers that give an empty or zero value when the
 * column is absent, and usable_row filters the rows in every scan. The lookups, the pick lists and
 * X_MAXWIDTH reach the tables by alias; only X_MAXWIDTH opens them itself, so the others need them
 * open already. The scans move the area's current record, which the row collectors and a failed
 * lookup put back.
 */
#include "print/type_tables.h"

#include "framework/ui/browse/pick_list.h"
#include "framework/services/table_access.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/table/workarea.h"

namespace print {

namespace {

using xb::Value;
using xb::table::WorkArea;

xb::dbf::Field c(const char* name, int len) { return {name, 'C', len, 0, 0}; }
xb::dbf::Field n(const char* name, int len) { return {name, 'N', len, 0, 0}; }

// Only trailing blanks go, so leading blanks in an escape text survive; code comparisons therefore
// trim again. A blank column comes back empty, which caps() reads as a missing feature.
std::string text(WorkArea& a, const char* name) {
  const int i = a.field_index(name);
  if (i < 0) return {};
  const Value v = a.get(i);
  return v.is_string() ? xb::rtrim(v.str()) : std::string();
}

// The cast drops any fraction.
int number(WorkArea& a, const char* name) {
  const int i = a.field_index(name);
  if (i < 0) return 0;
  const Value v = a.get(i);
  return v.is_number() ? static_cast<int>(v.num()) : 0;
}

bool logical(WorkArea& a, const char* name) {
  const int i = a.field_index(name);
  return i >= 0 && a.get(i).logical_or(false);
}

// Every usable row of the area in record order, the record put back.
template <typename F>
void each_usable(WorkArea& a, F&& f) {
  // The callback reads the area's current row, so it must not move the record itself, or the scan
  // would continue from the wrong place.
  const std::uint32_t was = a.recno();
  for (a.go_top(); !a.eof(); a.skip(1))
    if (usable_row(a)) f();
  a.go_to(was);
}

// The lookup of VF_PRTS and VF_PAPS.
bool find_code(const char* alias, const std::string& code_in) {
  const std::string code = xb::trim(code_in);
  if (code.empty()) return false;
  WorkArea& a = xb::table::aliased_table(alias);
  // A current row that already matches is kept without a scan, even if an earlier row has the same
  // code. Otherwise the scan below stops on the first usable match.
  if (!a.eof() && usable_row(a) && xb::trim(text(a, "CODE")) == code) return true;
  const std::uint32_t was = a.recno();
  for (a.go_top(); !a.eof(); a.skip(1))
    if (usable_row(a) && xb::trim(text(a, "CODE")) == code) return true;
  a.go_to(was);
  return false;
}

bool pick(const char* alias, const char* user_name, const Value& top, const Value& left, const Value& bottom,
          const Value& confirm) {
  ui::browse::PickList p;
  p.alias = alias;
  p.user_name = user_name;
  p.columns = {xb::eval_text("H_NEWFCOLUMN('   Cod    ', {|| CODE}, '', '')"),
               xb::eval_text("H_NEWFCOLUMN('        Denumire         ', {|| NAME}, '', '')")};
  p.code = xb::eval_text("{|| CODE}");
  // The lambda copies only the alias pointer, so the string must live as long as the pick list;
  // the callers pass literals.
  p.position = [alias](const std::string& typed) {
    WorkArea& a = xb::table::aliased_table(alias);
    const std::string prefix = xb::trim(typed);
    std::uint32_t first = 0;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (!usable_row(a)) continue;
      if (first == 0) first = a.recno();
      if (xb::trim(text(a, "CODE")).rfind(prefix, 0) == 0) return;
    }
    // No code begins with the typed text: stand on the first usable row. With no usable row
    // either, the area stays at its end. An empty prefix matches at once, so it also selects the
    // first usable row.
    if (first) a.go_to(first);
  };
  return ui::browse::run_pick_list(p, top, left, bottom, confirm);
}

}  // namespace

namespace layouts {

// printer_type_of looks these columns up by the same names. A name changed only here would raise
// no error there; the field would just read as empty.
std::vector<xb::dbf::Field> prts() {
  return {c("CODE", 10),   c("NAME", 30),   c("USED", 2),    c("SINI", 200),  c("CVTBL", 254),
          c("SF1", 40),    c("SF2", 40),    c("SF3", 40),    c("SF4", 40),    c("NF1", 20),
          c("NF2", 20),    c("NF3", 20),    c("NF4", 20),    c("S6LPI", 40),  c("S8LPI", 40),
          c("S10CPI", 40), c("S12CPI", 40), c("S17CPI", 40), c("S20CPI", 40), c("SBLD1", 40),
          c("SBLD0", 40),  c("SITL1", 40),  c("SITL0", 40),  c("SUND1", 40),  c("SUND0", 40),
          n("NB_UPD", 3)};
}

std::vector<xb::dbf::Field> paps() {
  return {c("CODE", 10), c("NAME", 30), c("USED", 2), n("LEN", 4), n("WIDTH", 4), {"FACEBACK", 'L', 1, 0, 0},
          n("NB_UPD", 3)};
}

}  // namespace layouts

// A density counts as available exactly when its escape text is not empty.
PrinterCaps PrinterType::caps() const {
  PrinterCaps p;
  p.lpi6 = !lpi6.empty();
  p.lpi8 = !lpi8.empty();
  p.cpi10 = !cpi10.empty();
  p.cpi12 = !cpi12.empty();
  p.cpi17 = !cpi17.empty();
  p.cpi20 = !cpi20.empty();
  return p;
}

std::string PrinterType::cpi_text(int cpi) const {
  switch (cpi) {
    case 10: return cpi10;
    case 12: return cpi12;
    case 17: return cpi17;
    case 20: return cpi20;
    default: return {};
  }
}

std::string PrinterType::lpi_text(int lpi) const { return lpi == 8 ? lpi8 : lpi == 6 ? lpi6 : std::string(); }

// The end-of-table test comes first so that no field is read there. The "U" may stand anywhere in
// USED but must be upper case.
bool usable_row(WorkArea& a) { return !a.eof() && !a.deleted() && text(a, "USED").find('U') != std::string::npos; }

PrinterType printer_type_of(WorkArea& a) {
  PrinterType t;
  t.code = text(a, "CODE");
  t.name = text(a, "NAME");
  t.used = text(a, "USED");
  t.sini = text(a, "SINI");
  t.cvtbl = text(a, "CVTBL");
  // The order of the names fixes the indexes: SF1 and NF1 fill element 0, SF4 and NF4 element 3.
  const char* sf[] = {"SF1", "SF2", "SF3", "SF4"};
  const char* nf[] = {"NF1", "NF2", "NF3", "NF4"};
  for (int i = 0; i < 4; ++i) {
    t.fonts[i] = text(a, sf[i]);
    t.font_names[i] = text(a, nf[i]);
  }
  t.lpi6 = text(a, "S6LPI");
  t.lpi8 = text(a, "S8LPI");
  t.cpi10 = text(a, "S10CPI");
  t.cpi12 = text(a, "S12CPI");
  t.cpi17 = text(a, "S17CPI");
  t.cpi20 = text(a, "S20CPI");
  t.bold_on = text(a, "SBLD1");
  t.bold_off = text(a, "SBLD0");
  t.italic_on = text(a, "SITL1");
  t.italic_off = text(a, "SITL0");
  t.under_on = text(a, "SUND1");
  t.under_off = text(a, "SUND0");
  return t;
}

PaperType paper_type_of(WorkArea& a) {
  PaperType t;
  t.code = text(a, "CODE");
  t.name = text(a, "NAME");
  t.used = text(a, "USED");
  // Filled by position, so the order must follow the members of PaperSize.
  t.size = {number(a, "LEN"), number(a, "WIDTH"), logical(a, "FACEBACK")};
  return t;
}

std::vector<TypeRow> printer_rows(WorkArea& a) {
  std::vector<TypeRow> out;
  each_usable(a, [&] {
    const PrinterType t = printer_type_of(a);
    // A printer row leaves the paper size at its default; paper_rows does the reverse with the
    // caps.
    out.push_back({xb::trim(t.code), xb::trim(t.used), t.caps(), {}});
  });
  return out;
}

std::vector<TypeRow> paper_rows(WorkArea& a) {
  std::vector<TypeRow> out;
  each_usable(a, [&] {
    const PaperType t = paper_type_of(a);
    out.push_back({xb::trim(t.code), xb::trim(t.used), {}, t.size});
  });
  return out;
}

bool VF_PRTS(const std::string& code) { return find_code("prts", code); }
bool VF_PAPS(const std::string& code) { return find_code("paps", code); }

bool HLP_PRTS(const Value& top, const Value& left, const Value& bottom, const Value& confirm) {
  return pick("prts", "Tipuri de imprimante", top, left, bottom, confirm);
}
bool HLP_PAPS(const Value& top, const Value& left, const Value& bottom, const Value& confirm) {
  return pick("paps", "Tipuri de hartie", top, left, bottom, confirm);
}

int X_MAXWIDTH() {
  services::TableUse use;
  if (!use.open(Value(xb::make_array({Value("prts"), Value("paps")})), "SR")) return 0;
  // 10 is the floor: it stands when no usable printer offers anything denser.
  int cpi = 10;
  // Takes the densest pitch over all usable printers first, then applies that one value to each
  // usable paper, instead of trying every pair.
  for (const TypeRow& p : printer_rows(xb::table::aliased_table("prts"))) cpi = std::max(cpi, densest_cpi(p.caps));
  int widest = 0;
  for (const TypeRow& p : paper_rows(xb::table::aliased_table("paps")))
    widest = std::max(widest, capacity_at(p.size.width, cpi));
  use.close();
  return widest;
}

void register_type_table_functions(xb::Registry& r) {
  r.add("VF_PRTS", [](xb::Args& a) { return Value(VF_PRTS(a.str(0))); });
  r.add("VF_PAPS", [](xb::Args& a) { return Value(VF_PAPS(a.str(0))); });
  r.add("HLP_PRTS", [](xb::Args& a) { return Value(HLP_PRTS(a[0], a[1], a[2], a[3])); });
  r.add("HLP_PAPS", [](xb::Args& a) { return Value(HLP_PAPS(a[0], a[1], a[2], a[3])); });
  r.add("X_MAXWIDTH", [](xb::Args&) { return Value(X_MAXWIDTH()); });
}

}  // namespace print

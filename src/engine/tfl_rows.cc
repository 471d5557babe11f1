/*
 * Reads rows of the open "tfl" catalog into TflRow values and answers questions about them.
 * tfl_rows and tfl_row share walk_tfl, which goes through the live rows under one key prefix; the
 * first collects them all, the second stops at the first. The rows are copies, so they stay usable
 * once the area is back where it was, but they do not follow later changes to the catalog. Of the
 * tests on a row, only row_filter_holds touches a work area, evaluating the filter's texts there.
 */
#include "engine/tfl_rows.h"

#include "engine/catalog_layouts.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

// A column the catalog does not have reads as empty text instead of failing.
std::string tfl_text(xb::table::WorkArea& a, const char* name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : xb::rtrim(a.get(i).str_or());
}

TflRow read_tfl_row(xb::table::WorkArea& a) {
  TflRow r;
  r.code = tfl_text(a, "FIS");
  r.kind = tfl_text(a, "ORD");
  // The number is the one text kept untrimmed, as it is part of the fixed-width key.
  r.nr = std::string(a.get(a.field_index("NR")).str_or());
  r.tip = tfl_text(a, "TIP");
  r.denum = tfl_text(a, "DENUM");
  for (int i = 0; i < 4; ++i) r.expl[i] = tfl_text(a, ("EXPL" + std::to_string(i + 1)).c_str());
  for (int i = 0; i < 6; ++i) r.oper[i] = tfl_text(a, ("OPER" + std::to_string(i + 1)).c_str());
  // Both filter texts are trimmed on the left too, because FILC is joined directly to "S" to form
  // a column name.
  r.filc = xb::trim(tfl_text(a, "FILC"));
  r.filv = xb::trim(tfl_text(a, "FILV"));
  r.tipf = tfl_text(a, "TIPF");
  r.tipl = tfl_text(a, "TIPL");
  r.filt = tfl_text(a, "FILT");
  r.recno = a.recno();
  return r;
}

// Walks the rows whose key begins with `prefix`; the area put back.
template <class Fn>
void walk_tfl(std::string_view prefix, Fn&& fn) {
  xb::table::WorkArea* a = xb::table::work_areas().find(std::string(kTflAlias));
  if (a == nullptr) return;
  const xb::AreaGuard keep(*a);
  a->set_order(1);
  {
    // With soft seek off, a prefix without rows leaves the area at end of file and the loop does
    // not start. The setting is back before fn sees any row.
    xb::SettingGuard hard(xb::rt().settings.softseek, false);
    a->seek(xb::Value(std::string(prefix)), true);
  }
  for (; !a->eof(); a->skip(1)) {
    // Order 1 is sorted by key, so the first other prefix ends the walk: after "J_2" rows, "J_301"
    // stops it.
    if (a->current_key(1).compare(0, prefix.size(), prefix) != 0) break;
    // A deleted row is stepped over and does not end the walk, so a live row with the same key is
    // still found.
    if (a->deleted()) continue;
    if (!fn(read_tfl_row(*a))) break;
  }
}

std::string tfl_prefix(std::string_view code, char kind) {
  // The code is brought to two characters so that the kind falls on the third, as in the index
  // key.
  std::string p = xb::padded(code, 2);
  p += kind;
  return p;
}

}  // namespace

std::vector<TflRow> tfl_rows(std::string_view code, char kind) {
  std::vector<TflRow> rows;
  walk_tfl(tfl_prefix(code, kind), [&](TflRow r) {
    rows.push_back(std::move(r));
    return true;
  });
  return rows;
}

std::optional<TflRow> tfl_row(std::string_view code, char kind, std::string_view nr) {
  std::optional<TflRow> found;
  std::string key = tfl_prefix(code, kind);
  key += xb::padded(nr, 2);
  walk_tfl(key, [&](TflRow r) {
    found = std::move(r);
    // False stops the walk after the first live row with the full key.
    return false;
  });
  return found;
}

bool row_visible(const TflRow& row) { return !row.denum.empty() && row.denum[0] != '<'; }

bool has_row_filter(const TflRow& row) { return !row.filc.empty() && !row.filv.empty(); }

bool tipf_has(const TflRow& row, char letter) { return row.tipf.find(letter) != std::string::npos; }

bool row_filter_holds(const TflRow& row, int area) {
  if (!has_row_filter(row)) return true;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  // The column and the value are evaluated in the selected area, so the engine file's area is
  // selected for the test; the earlier one is put back also after a failed evaluation.
  w.select(area);
  bool holds = false;
  try {
    const xb::Value column = xb::eval_text("S" + row.filc);
    const xb::Value value = xb::eval_text(row.filv);
    if (column.is_string() && value.is_string()) {
      // A column "ABCD" passes for the value "AB", while "AB" fails for "ABC"; an empty text value
      // passes for every text column.
      holds = column.str().compare(0, value.str().size(), value.str()) == 0;
    } else {
      // For other types the comparison is evaluated as one expression: FILC "NR" and FILV "1+2"
      // give "SNR==(1+2)", where the parentheses keep the value a single operand.
      holds = xb::eval_text("S" + row.filc + "==(" + row.filv + ")").logical_or(false);
    }
  } catch (const xb::ErrorException&) {
    holds = false;
  }
  w.select(was);
  return holds;
}

std::string row_site(const TflRow& row, const char* column) {
  std::string s = xb::trim(row.code);
  // A row without a kind gets the label of the hooks.
  s.append(" ").append(tfl_kind_label(row.kind.empty() ? kTflHooks : row.kind[0]));
  s.append(" ").append(row.nr).append(" ").append(column);
  return s;
}

}  // namespace engine

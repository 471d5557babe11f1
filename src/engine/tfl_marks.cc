/*
 * Keeps the mark strings of the "cmps" fields and the NCOL and LAT counts of the "tfl" definitions
 * in step for the current engine file. In a mark string, position n belongs to definition number
 * n, so a change to a definition becomes an edit of one or two characters in each field's row.
 * CMPS_OPER makes that edit through mark_string_op. refresh_definition_counts first gathers the
 * open fields and then has TFL_REFR recount each definition from them. Both reach their rows
 * through each_row_of_file and do nothing when there is no current file code.
 */
#include "engine/tfl_marks.h"

#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_rules.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;
using xb::table::WorkArea;

// The null for other kinds makes CMPS_OPER leave with 0 before it logs anything.
const char* mark_column_of(char kind) {
  switch (kind) {
    case kTflWindow: return "FF";
    case kTflScreen: return "FG";
    case kTflList: return "LL";
    default: return nullptr;
  }
}

// Runs fn over the live rows of the current file in `a` (natural order);
// the area's order and record put back.
template <class Fn>
void each_row_of_file(WorkArea& a, const char* code_column, const std::string& code, Fn&& fn) {
  const int order = a.order();
  const std::uint32_t at = a.recno();
  // Record order does not depend on key values, so what fn writes cannot move a row ahead of the
  // walk and have it visited twice.
  a.set_order(0);
  const int c = a.field_index(code_column);
  // A missing code column ends the walk before its first row.
  for (a.go_top(); c >= 0 && !a.eof(); a.skip(1)) {
    // The code is compared as a prefix, so an empty one would match every live row; both callers
    // refuse it beforehand.
    if (a.deleted() || a.raw(c).substr(0, code.size()) != code) continue;
    fn(a);
  }
  a.set_order(order);
  a.go_to(at);
}

std::string marks_row_text(WorkArea& a, const char* column) {
  const int i = a.field_index(column);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

}  // namespace

std::string mark_string_op(std::string_view marks, char op, int from, int to) {
  std::string s(marks);
  // Positions count from 1, as definition numbers do, so a number read as 0 is outside and changes
  // nothing.
  const auto inside = [&](int n) { return n >= 1 && n <= static_cast<int>(s.size()); };
  const auto at = [](int n) { return static_cast<std::size_t>(n - 1); };
  switch (op) {
    case 'M':
      if (!inside(from) || !inside(to)) return s;
      s[at(to)] = s[at(from)];
      // Moving 2 to 4 turns "XX  " into "X  X". With equal positions the blank is skipped, as it
      // would erase the mark just written.
      if (from != to) s[at(from)] = ' ';
      return s;
    case 'C':
      // A blank is copied like a mark: 3 to 1 on "XX  " gives " X  ", so a definition not marked
      // at the source loses its mark at the destination.
      if (inside(from) && inside(to)) s[at(to)] = s[at(from)];
      return s;
    case 'G':
      if (inside(from)) s[at(from)] = ' ';
      return s;
    default:
      return s;
  }
}

int CMPS_OPER(char op, char kind, int from, int to) {
  const char* column = mark_column_of(kind);
  WorkArea* cmps = xb::table::work_areas().find(kCmpsAlias);
  const std::string code = current_code();
  if (column == nullptr || cmps == nullptr || code.empty()) return 0;
  const int i = cmps->field_index(column);
  if (i < 0) return 0;
  const services::LogEntryGuard entry;
  services::H_LOG("<", Value(false), "", Value(std::string(kCmpsAlias)));
  int changed = 0;
  each_row_of_file(*cmps, "COMP", code, [&](WorkArea& a) {
    const std::string before(a.raw(i));
    const std::string after = mark_string_op(before, op, from, to);
    // Rows whose string stays the same are neither written nor counted, so the answer is the
    // number of rows rewritten.
    if (after == before) return;
    a.put(i, Value(after));
    a.commit();
    ++changed;
  });
  // The reset happens even when no row changed; it is passed over only when find_file answers 0.
  if (const int n = find_file(code)) file_entry(n).set_descriptors(Value());
  services::H_LOG(">", Value(false), "", Value(std::string(kCmpsAlias)));
  return changed;
}

bool refresh_definition_counts() {
  xb::table::WorkAreas& w = xb::table::work_areas();
  WorkArea* tfl = w.find(kTflAlias);
  WorkArea* cmps = w.find(kCmpsAlias);
  const std::string code = current_code();
  if (tfl == nullptr || cmps == nullptr || code.empty()) return false;
  const int was = w.current_number();
  w.select(w.number_of(kTflAlias));
  const bool locked = services::H_FILLOCK();
  // The file lock acts on the selected area, so "tfl" is selected just for the request, and the
  // earlier area is back before a refusal returns.
  w.select(was);
  if (!locked) return false;
  std::vector<CountedField> fields;
  each_row_of_file(*cmps, "COMP", code, [&](WorkArea& a) {
    const int open = a.field_index("DESCH");
    // Only an explicit false in DESCH leaves a field out; a missing column or a value that is not
    // logical counts as open.
    if (open >= 0 && !a.get(open).logical_or(true)) return;
    CountedField f;
    const std::string type = marks_row_text(a, "TIP");
    f.type = type.empty() ? 'C' : type[0];
    f.width = static_cast<int>(a.get(a.field_index("LGE")).num_or(0));
    f.window_title = marks_row_text(a, "TF");
    f.window_marks = marks_row_text(a, "FF");
    f.screen_marks = marks_row_text(a, "FG");
    f.list_marks = marks_row_text(a, "LL");
    for (const char* t : {"TL1", "TL2", "TL3", "TL4"}) f.list_titles.push_back(marks_row_text(a, t));
    fields.push_back(std::move(f));
  });
  const int ncol = tfl->field_index("NCOL"), lat = tfl->field_index("LAT");
  // This second walk needs the complete field list, since each definition is counted over all the
  // open fields.
  each_row_of_file(*tfl, "FIS", code, [&](WorkArea& a) {
    if (ncol < 0 || lat < 0) return;
    const std::string ord = marks_row_text(a, "ORD"), nr = marks_row_text(a, "NR"), tipl = marks_row_text(a, "TIPL");
    const DefinitionCounts now{static_cast<int>(a.get(ncol).num_or(0)), static_cast<int>(a.get(lat).num_or(0))};
    const DefinitionCounts c =
        TFL_REFR(ord.empty() ? ' ' : ord[0], nr, tipl.empty() ? ' ' : tipl[0], fields, now);
    // Definitions whose counts already agree are not written.
    if (c.ncol == now.ncol && c.lat == now.lat) return;
    a.put(ncol, Value(c.ncol));
    a.put(lat, Value(c.lat));
    a.commit();
  });
  tfl->unlock();
  return true;
}

}  // namespace engine

/*
 * Finds the places where a field id is used and rewrites them. Search and rename share one walk
 * and one set of column lists, so a column added to a list is covered by both. They differ on the
 * field's own CMPS row: the search passes over it, while the rename also rewrites its condition
 * and formulas. A catalog that is not open is passed over without a message.
 */
#include "engine/field_references.h"

#include <functional>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/field_ids.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using xb::table::WorkArea;

// The columns of a catalog that name a field: compared whole, or searched
// as whole tokens inside expression texts.
struct ReferenceColumns {
  std::vector<std::string> equal;
  std::vector<std::string> texts;
};

// Made anew at each call because the export columns follow from export_codes(). A name the table
// does not have does no harm: the users of the lists test the column's index first.
ReferenceColumns cmps_reference_columns() {
  ReferenceColumns c{{"COND"}, {"FINI", "FVAL"}};
  for (const std::string& code : export_codes()) c.equal.push_back(export_condition_column(code));
  return c;
}

const ReferenceColumns& cmpf_reference_columns() {
  static const ReferenceColumns c{{"COMP"}, {"FCALC"}};
  return c;
}

const ReferenceColumns& tfl_reference_columns() {
  static const ReferenceColumns c{{"FILC", "GR1", "GR2", "GR3"},
                                  {"OPER1", "OPER2", "OPER3", "OPER4", "OPER5", "OPER6", "FILV", "FILT"}};
  return c;
}

std::string references_text(WorkArea& a, const std::string& column) {
  const int i = a.field_index(column);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

// Every live row of a catalog in natural order; `visit` answers false to
// stop. The table's order and record are put back.
void references_walk(std::string_view alias, const std::function<bool(WorkArea&)>& visit) {
  // A catalog that is not open has no rows to visit, so for the search it counts as holding no
  // reference.
  WorkArea* found = xb::table::work_areas().find(std::string(alias));
  if (!found) return;
  WorkArea& a = *found;
  const int order = a.order();
  const std::uint32_t recno = a.recno();
  // The rename writes to columns during this walk. In an index order a changed key could move the
  // row, which would then be met twice or make others be missed; the natural order does not
  // change.
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (!a.deleted() && !visit(a)) break;
  }
  // The order goes back first, then the record is set by its number.
  a.set_order(order);
  a.go_to(recno);
}

// Whether the row names the id through the columns.
bool references_row_names(WorkArea& a, const ReferenceColumns& c, const std::string& id) {
  // The id must come trimmed, as it is compared with trimmed cells. For "AB01" a condition "AB01"
  // with trailing blanks is a hit, and so is a formula "AB01>0", but "AB012>0" is not.
  for (const std::string& column : c.equal) {
    if (a.field_index(column) >= 0 && xb::trim(references_text(a, column)) == id) return true;
  }
  for (const std::string& column : c.texts) {
    if (a.field_index(column) >= 0 && contains_field_id(references_text(a, column), id)) return true;
  }
  return false;
}

// The row's columns as the rename leaves them: {column index, new text}.
std::vector<std::pair<int, std::string>> references_renamed(WorkArea& a, const ReferenceColumns& c,
                                                            const std::string& from, const std::string& to) {
  // Only works out the changes and writes nothing. The length check and the writing pass both call
  // it, so what was checked is what gets written.
  std::vector<std::pair<int, std::string>> changes;
  for (const std::string& column : c.equal) {
    const int i = a.field_index(column);
    if (i >= 0 && xb::trim(a.raw(i)) == from) changes.push_back({i, to});
  }
  for (const std::string& column : c.texts) {
    const int i = a.field_index(column);
    if (i < 0) continue;
    // Without the trailing blanks the length of the new text is its real length, and a column
    // filled up with blanks is not taken for full.
    const std::string before = xb::rtrim(a.raw(i));
    const std::string after = replace_field_id(before, from, to);
    if (after != before) changes.push_back({i, after});
  }
  return changes;
}

}  // namespace

std::string CMPS_REFERIT(std::string_view id_text) {
  const std::string id = xb::trim(id_text);
  // An empty id would equal every empty condition column.
  if (id.empty()) return "";
  std::string hit;
  const ReferenceColumns cmps = cmps_reference_columns();
  references_walk(kCmpsAlias, [&](WorkArea& a) {
    const std::string row_id = xb::trim(references_text(a, "COMP"));
    // A field that uses itself in its own formulas is not counted as referred to. Returning true
    // goes on with the next row, false ends the walk at the first hit.
    if (row_id == id || !references_row_names(a, cmps, id)) return true;
    hit = id + " referit din descrierea cimpului " + row_id;
    return false;
  });
  if (!hit.empty()) return hit;
  references_walk(kCmpfAlias, [&](WorkArea& a) {
    if (!references_row_names(a, cmpf_reference_columns(), id)) return true;
    hit = id + " referit din formulele asociate de cimpul " + xb::trim(references_text(a, "COMP"));
    return false;
  });
  if (!hit.empty()) return hit;
  references_walk(kTflAlias, [&](WorkArea& a) {
    if (!references_row_names(a, tfl_reference_columns(), id)) return true;
    hit = id + " referit din " + xb::trim(references_text(a, "TIP")) + " " + references_text(a, "NR");
    return false;
  });
  return hit;
}

RenameOutcome rename_field_references(std::string_view old_text, std::string_view new_text) {
  const std::string from = xb::trim(old_text);
  const std::string to = xb::trim(new_text);
  RenameOutcome out;
  // Nothing to do answers zero counts and an empty `too_long`, which the caller takes as success.
  if (from.empty() || to.empty() || from == to) return out;
  const ReferenceColumns cmps = cmps_reference_columns();
  // The list keeps pointers to the column lists, so `cmps` has to live as long as it does.
  const std::pair<std::string_view, const ReferenceColumns*> catalogs[] = {
      {kCmpsAlias, &cmps}, {kCmpfAlias, &cmpf_reference_columns()}, {kTflAlias, &tfl_reference_columns()}};
  // First every text is checked to fit its column, so that a refusal
  // writes nothing.
  for (const auto& [alias, columns] : catalogs) {
    references_walk(alias, [&](WorkArea& a) {
      for (const auto& [i, text] : references_renamed(a, *columns, from, to)) {
        // A longer id can make a text outgrow its column: with "AB01" replaced by "AB0123", a text
        // of 49 characters becomes 51 and is refused in a column of 50.
        if (text.size() > static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(i)].length)) {
          // The row is named by COMP, FIS and NR joined; columns the catalog does not have add
          // nothing, so one expression serves all three catalogs.
          out.too_long = std::string(alias) + " " + xb::trim(references_text(a, "COMP")) +
                         xb::trim(references_text(a, "FIS")) + xb::trim(references_text(a, "NR")) + " " +
                         a.fields()[static_cast<std::size_t>(i)].name;
          return false;
        }
      }
      return true;
    });
    if (!out.too_long.empty()) return out;
  }
  // In the same order as `catalogs`, since both are read with the same index.
  int* counts[] = {&out.cmps, &out.cmpf, &out.tfl};
  for (std::size_t n = 0; n < 3; ++n) {
    references_walk(catalogs[n].first, [&](WorkArea& a) {
      const auto changes = references_renamed(a, *catalogs[n].second, from, to);
      for (const auto& [i, text] : changes) a.put(i, xb::Value(text));
      // Counts rows, not columns: a row with two changed formulas adds one.
      if (!changes.empty()) ++*counts[n];
      return true;
    });
  }
  return out;
}

}  // namespace engine

/*
 * Brings an engine file's data table into line with a changed list of catalog fields, or blanks
 * one of its columns. Field shapes are read from the open catalog, put in the table's own column
 * order, turned into a structure and handed to the table rewriter with a callback that copies the
 * records. Both operations that change the table open it exclusively through the same helper and
 * answer with a message text, empty for success. Values are checked before the rewrite starts, and
 * the file's entry is updated only after the rewritten table has been closed.
 */
#include "engine/field_restructure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "xbase/blanks.h"
#include "xbase/date.h"
#include "xbase/table/areas.h"
#include "xbase/table/bulk_fill.h"
#include "xbase/table/table_rewrite.h"

namespace engine {

namespace {

using xb::table::WorkArea;

// Folds only A to Z, whatever the locale; the result serves both as the slot lookup key and as the
// work area alias.
std::string restructure_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The plural name of the file for the messages: its entry's, else the
// catalog's user name.
std::string restructure_plural(std::string_view code, int slot) {
  // A zero from find_file means there is no entry; that case and a blank plural both fall back to
  // the slot's user name.
  const int n = find_file(code);
  std::string name = n ? file_entry(n).plural() : std::string();
  if (xb::trim(name).empty()) name = services::slot_user_name(slot);
  return xb::trim(name);
}

std::string cannot_open(std::string_view code, int slot) {
  std::string m = "Fisierul ";
  m.append(restructure_plural(code, slot)).append(" nu poate fi deschis !");
  return m;
}

// The entry's period field position (slot 5) written back.
class PeriodSlot : public FileEntry {
 public:
  using FileEntry::FileEntry;
  // The position counts from 1, as CMPS_SALSTR computes it; 0 records that the table has no period
  // column.
  void set_period(int column) { set(5, xb::Value(column)); }
};

// Opens the file's data table exclusively with its indexes; the area, or
// nothing.
WorkArea* restructure_open(services::TableUse& use, std::string_view code) {
  if (!use.open(xb::Value(restructure_lower(code)), "E")) return nullptr;
  WorkArea* area = xb::table::work_areas().find(restructure_lower(code));
  // Already open in this run (shared): not ours to rewrite.
  return area && area->exclusive() ? area : nullptr;
}

// Whether every stored value of a numeric column still fits `width` with
// `decimals`.
bool numbers_fit(WorkArea& a, int column, int width, int decimals) {
  // Goes by record number and includes deleted records, because the rewrite copies those as well.
  for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
    a.go_to(r);
    const double v = a.get(column).num_or(0);
    char text[64];
    // The printed length decides, with sign, point and rounding counted: -123.45 at two decimals
    // takes 7 characters, so a width of 6 refuses it. snprintf returns the full length even when
    // the buffer cuts the text, so the comparison still holds for huge values.
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, v);
    if (n < 0 || n > width) return false;
  }
  return true;
}

// The message of a narrowed numeric column holding a value too large.
std::string narrowing_message(WorkArea& a, const std::vector<FieldShape>& fields, const DataTableChange& change) {
  for (const FieldShape& f : fields) {
    if (f.type != 'N') continue;
    // The table still has its old column names here, so a renamed field must be looked up under
    // its former id.
    std::string column = field_column(xb::rtrim(f.id) == xb::rtrim(change.renamed_to) ? change.renamed_from : f.id);
    const int i = a.field_index(column);
    if (i < 0) continue;
    const xb::dbf::Field& old = a.fields()[static_cast<std::size_t>(i)];
    // A column that was not numeric is not carried over, and one of unchanged shape cannot
    // overflow, so both skip the scan of the records. More decimals at the same width do need it:
    // 12345 in width 5 becomes 12345.00, 8 characters, at two decimals.
    if (old.type != 'N' || (f.width == old.length && f.decimals == old.decimals)) continue;
    if (!numbers_fit(a, i, f.width, f.decimals)) return "Valori existente prea mari pentru latimea noua !";
  }
  return "";
}

// A character column gets blanks over its full length, while a memo gets an empty text.
xb::Value restructure_empty_value(const xb::dbf::Field& f) {
  switch (f.type) {
    case 'N':
      return xb::Value(0);
    case 'D':
      return xb::Value(xb::Date());
    case 'L':
      return xb::Value(false);
    case 'M':
      return xb::Value(std::string());
    default:
      return xb::Value(std::string(static_cast<std::size_t>(f.length), ' '));
  }
}

}  // namespace

// Works in two passes: fields that already have a column are placed in table order, then new ones
// are inserted. With table columns for ids 03, 01 and fields 01, 02, 03, the first pass gives 03,
// 01; field 02 then goes behind 01, its nearest earlier field, giving 03, 01, 02.
std::vector<FieldShape> restructured_order(const std::vector<std::string>& columns, const DataTableChange& change) {
  const std::string from = change.renamed_from.empty() ? std::string() : field_column(xb::rtrim(change.renamed_from));
  const std::string to = change.renamed_to.empty() ? std::string() : field_column(xb::rtrim(change.renamed_to));
  std::vector<std::string> wanted;  // the column each field of the change takes its place from
  for (const FieldShape& f : change.fields) {
    std::string c = xb::trimmed(f.id).empty() ? std::string() : field_column(f.id);
    // A renamed field asks for the old column's name, which is how it inherits that column's
    // place.
    wanted.push_back(!to.empty() && c == to ? from : c);
  }
  std::vector<int> placed;  // indexes into change.fields, in table order
  std::vector<bool> kept(change.fields.size(), false);
  for (const std::string& column : columns) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      // The kept flag stops a field from being placed twice. A column that no field asks for gets
      // no place, and so drops out of the rewritten table.
      if (!kept[i] && !wanted[i].empty() && wanted[i] == column) {
        placed.push_back(static_cast<int>(i));
        kept[i] = true;
        break;
      }
    }
  }
  // A new field goes right after the nearest field before it in catalog
  // order that the table already places (first when there is none).
  for (std::size_t i = 0; i < change.fields.size(); ++i) {
    if (kept[i]) continue;
    auto at = placed.begin();
    // The test comes before the decrement takes effect in the body, so the unsigned index stops at
    // 0 without wrapping; for i = 0 the loop does not run and the field goes first.
    for (std::size_t before = i; before-- > 0;) {
      if (!kept[before]) continue;
      at = std::find(placed.begin(), placed.end(), static_cast<int>(before)) + 1;
      break;
    }
    placed.insert(at, static_cast<int>(i));
    // Marking the inserted field as placed lets the next new field go behind it, so a run of new
    // fields stays in catalog order.
    kept[i] = true;
  }
  std::vector<FieldShape> out;
  out.reserve(placed.size());
  for (int i : placed) out.push_back(change.fields[static_cast<std::size_t>(i)]);
  return out;
}

std::vector<FieldShape> catalog_field_shapes(std::string_view code) {
  std::vector<FieldShape> shapes;
  WorkArea* found = xb::table::work_areas().find(kCmpsAlias);
  // An empty code would match every row as a prefix, so it yields no shapes, just as a catalog
  // that is not open does.
  if (!found || code.empty()) return shapes;
  WorkArea& a = *found;
  // The caller may be standing on the row it is about to save, so order and record are remembered
  // and put back after the scan.
  const int order = a.order();
  const std::uint32_t recno = a.recno();
  a.set_order(0);
  const int comp = a.field_index("COMP"), tip = a.field_index("TIP"), lge = a.field_index("LGE"),
            lgz = a.field_index("LGZ");
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted() || comp < 0) continue;
    const std::string id(a.raw(comp));
    if (id.compare(0, code.size(), code) != 0) continue;
    FieldShape s;
    s.id = id;
    s.type = tip < 0 ? 'C' : a.raw(tip).empty() ? ' ' : a.raw(tip)[0];
    s.width = lge < 0 ? 0 : static_cast<int>(a.get(lge).num_or(0));
    s.decimals = lgz < 0 ? 0 : static_cast<int>(a.get(lgz).num_or(0));
    shapes.push_back(s);
  }
  a.set_order(order);
  a.go_to(recno);
  // The scan ran in physical order, so the id order is made here; rows with equal ids keep their
  // physical sequence.
  std::stable_sort(shapes.begin(), shapes.end(), [](const FieldShape& x, const FieldShape& y) { return x.id < y.id; });
  return shapes;
}

// The columns follow catalog order here, not the table's present order that CMPS_SALSTR keeps.
std::vector<xb::dbf::Field> CMPS_BLDSTR(std::string_view code, const std::optional<FieldShape>& extra) {
  std::vector<FieldShape> shapes = catalog_field_shapes(code);
  if (extra) shapes.push_back(*extra);
  return data_file_structure(shapes);
}

// The order of steps matters: open exclusively, check the numbers, collect the structure and index
// keys from the open table, rewrite, close, and only then update the file's entry. Each early
// return comes before the entry is touched.
std::string CMPS_SALSTR(std::string_view code, const DataTableChange& change) {
  const int slot = services::slot_of(restructure_lower(code));
  if (!slot) return cannot_open(code, slot);
  services::TableUse use;
  WorkArea* area = restructure_open(use, code);
  if (!area) return cannot_open(code, slot);
  if (std::string refused = narrowing_message(*area, change.fields, change); !refused.empty()) return refused;

  std::vector<std::string> present;
  for (const xb::dbf::Field& f : area->fields()) present.push_back(f.name);
  const std::vector<FieldShape> ordered = restructured_order(present, change);
  xb::table::RewritePlan plan;
  plan.structure = data_file_structure(ordered);
  const std::vector<std::string> indexes = services::slot_indexes(slot);
  // The list ends at the first empty name. Orders count from 1, so indexes[0] takes its key from
  // order 1; the keys are read from the open area while it still has its indexes.
  for (std::size_t i = 0; i < indexes.size() && !indexes[i].empty(); ++i) {
    plan.indexes.push_back({indexes[i], area->order_key(static_cast<int>(i) + 1), "", false});
  }
  // Records copied by name; a rename's old column carried into the new one
  // and a new numeric column given 0 in every record, in the same pass.
  const std::string from = change.renamed_from.empty() ? std::string() : field_column(xb::rtrim(change.renamed_from));
  const std::string to = change.renamed_to.empty() ? std::string() : field_column(xb::rtrim(change.renamed_to));
  plan.fill = [from, to](WorkArea& old, WorkArea& fresh) {
    // One pass: each record appended once with its columns by name (the
    // types agreeing), the renamed column and the new numeric zeros put in
    // before it is written, its deletion flag kept.
    const std::vector<xb::dbf::Field>& target = fresh.fields();
    std::vector<std::pair<int, int>> pairs;  // target index, source index
    std::vector<std::pair<int, int>> same;   // the same shape: the stored bytes copied
    std::vector<int> zeroed;
    for (std::size_t i = 0; i < target.size(); ++i) {
      const int t = static_cast<int>(i);
      int source = old.field_index(target[i].name);
      // The new name does not exist in the old table, so the renamed column's source is found
      // under the old one.
      if (!to.empty() && target[i].name == to) source = old.field_index(from);
      const xb::dbf::Field* was = source >= 0 ? &old.fields()[static_cast<std::size_t>(source)] : nullptr;
      // Raw bytes can be copied only when type, length and decimals all agree. A memo is excluded
      // because its field bytes merely refer to a block in the memo file, so its content must
      // travel by value.
      if (was != nullptr && was->type == target[i].type && was->type != 'M' && was->length == target[i].length &&
          was->decimals == target[i].decimals) {
        same.emplace_back(t, source);
      } else if (was != nullptr && was->type == target[i].type) {
        // Same type but another length or decimals: the value is read and stored again in the new
        // shape.
        pairs.emplace_back(t, source);
      } else if (target[i].type == 'N') {
        // Reached by a new numeric column and by one whose old column had another type; other
        // types without a matching source are given no value here.
        zeroed.push_back(t);
      }
    }
    const xb::Value zero(0);
    xb::table::BulkFill fill(fresh);
    const std::uint32_t count = old.lastrec();
    for (std::uint32_t r = 1; r <= count; ++r) {
      old.go_to(r);
      for (const auto& [t, source] : same) fill.put_raw(t, old.raw(source));
      for (const auto& [t, source] : pairs) fill.put(t, old.get(source));
      for (int t : zeroed) fill.put(t, zero);
      if (old.deleted()) fill.remove();
      fill.append();
    }
    fill.finish();
    return true;
  };
  const xb::table::RewriteOutcome out = xb::table::rewrite_table(*area, plan);
  // A rewrite that fails without a text of its own still has to return a message, since an empty
  // string would read as success.
  if (!out.done) return out.problem.empty() ? cannot_open(code, slot) : out.problem;
  use.close();

  if (const int n = find_file(code)) {
    PeriodSlot entry(file_entry(n).array());
    // The period field is the one whose id is the code followed by 00; code AB gives AB00. Its
    // place may have shifted with the columns, so it is searched for in the new structure.
    std::string period_id(code);
    period_id.append("00");
    int column = 0;
    for (std::size_t i = 0; i < plan.structure.size(); ++i) {
      if (plan.structure[i].name == field_column(period_id)) column = static_cast<int>(i) + 1;
    }
    entry.set_period(column);
    entry.set_descriptors(xb::Value());
  }
  return "";
}

std::string blank_field_column(std::string_view code, std::string_view id) {
  const int slot = services::slot_of(restructure_lower(code));
  if (!slot) return cannot_open(code, slot);
  services::TableUse use;
  WorkArea* area = restructure_open(use, code);
  if (!area) return cannot_open(code, slot);
  const int column = area->field_index(field_column(xb::rtrim(id)));
  // With no such column there is nothing to blank, which counts as success.
  if (column < 0) return "";
  const xb::Value empty = restructure_empty_value(area->fields()[static_cast<std::size_t>(column)]);
  area->set_order(0);
  // Deleted records are blanked too, so one recalled later does not bring the old value back.
  for (std::uint32_t r = 1; r <= area->lastrec(); ++r) {
    area->go_to(r);
    area->put(column, empty);
  }
  area->commit();
  use.close();
  return "";
}

}  // namespace engine

/*
 * Turns the drdb rows of one statement into nested arrays kept in the PUBLIC variable B_SITSTR,
 * which holds one statement at a time. ensure_layout compares the wanted code with the cached one
 * and on a mismatch calls READ_DRDBSTR, which walks the table in key order, passes the undeleted
 * records to layout_row and stores the result through set_cache. Cells go to title_column or
 * data_cell depending on TIP. forget_layout stores an empty array, which layout_holds takes as
 * holding nothing, so the next ensure_layout loads again.
 */
#include "statement_tables/layout_cache.h"

#include "framework/services/end.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace statements {
namespace {

constexpr std::string_view kCacheVariable = "B_SITSTR";

// Kept per runtime; data_cell raises the count for every bracketed cell it tries to compile, also
// when the compile fails.
struct LayoutState {
  long compilations = 0;
};

using xb::trimmed;

void set_cache(xb::Value value) {
  xb::VariableStore& vars = xb::rt().vars;
  if (!vars.exists(kCacheVariable)) vars.declare_public(kCacheVariable, xb::Value(xb::make_array()));
  vars.assign(kCacheVariable, std::move(value));
}

xb::Value title_column(std::string_view cell) {
  const ColumnDefinition d = decode_column_definition(cell);
  return xb::Value(xb::make_array({xb::Value(d.heading), xb::Value(std::string(1, d.type)), xb::Value(d.width),
                                   xb::Value(d.decimals), xb::Value(d.period)}));
}

xb::Value data_cell(std::string_view cell, char result_type, char derived) {
  xb::Value value;
  xb::Value source;
  switch (classify_formula_cell(cell)) {
    case FormulaCell::empty:
      break;
    case FormulaCell::expression: {
      const std::string text(trimmed(cell));
      ++xb::rt().state<LayoutState>().compilations;
      // A failed compile leaves value NIL while source still gets the text;
      // LayoutCell::failed_expression() tests for that pair, whereas an empty cell has both NIL.
      if (xb::BlockPtr block = xb::try_compile(text)) value = xb::Value(std::move(block));
      source = xb::Value(text);
      break;
    }
    case FormulaCell::formula:
      value = xb::Value(trimmed(cell));
      break;
  }
  return xb::Value(xb::make_array({std::move(value), xb::Value(std::string(1, result_type)),
                                   xb::Value(std::string(1, derived)), std::move(source)}));
}

// The cache row of the current row description.
xb::Value layout_row(xb::table::WorkArea& area) {
  // A field the table lacks reads as empty text, so an absent TIP makes a title row, and an absent
  // column cell there decodes as an unused column.
  auto raw = [&area](std::string_view field) {
    const int i = area.field_index(field);
    return i < 0 ? std::string_view{} : area.raw(i);
  };
  const std::string_view type = raw("TIP");
  const bool title = type.empty() || type[0] == kTitleRow;
  const std::string_view letters = raw("TR");
  const std::string_view flags = raw("PRIM");
  std::vector<xb::Value> items;
  // The push order fixes the slots: CODR and TIP, 15 columns and CODA make 18, so column 7 lands
  // in slot 9, where LayoutRow::column() looks for it.
  items.reserve(kLayoutRowCoda);
  items.emplace_back(raw("CODR"));
  items.emplace_back(type);
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::string_view cell = raw(numbered_field("C", n));
    items.push_back(title ? title_column(cell) : data_cell(cell, column_letter(letters, n), column_letter(flags, n)));
  }
  items.emplace_back(raw("CODA"));
  return xb::Value(xb::make_array(std::move(items)));
}

// The small window " Incarcare descrieri " with "Asteptati !" on the help
// row while a layout loads, once the program's screen is up.
class LoadingNotice {
 public:
  LoadingNotice() {
    if (!services::framework_started()) return;
    window_ = ui::H_NEWMESSAGE("m", {}, {}, {}, {}, {}, {}, xb::Value(xb::make_array({xb::Value(" Incarcare descrieri ")})));
    ui::H_CREATEWINDOW(window_);
    ui::H_MESHLP("Asteptati !");
  }
  // Covers a load that ends in an exception. An exception leaving a destructor during unwinding
  // would end the program, so the runtime's two kinds are swallowed here.
  ~LoadingNotice() {
    try {
      close();
    } catch (const xb::ErrorException&) {
    } catch (const xb::Break&) {
    }
  }
  LoadingNotice(const LoadingNotice&) = delete;
  LoadingNotice& operator=(const LoadingNotice&) = delete;

  void close() {
    if (!window_.is_array()) return;
    // The member is emptied before the window is destroyed, so a second call, such as the
    // destructor's after an explicit close, finds nothing to do.
    const xb::Value w = std::move(window_);
    window_ = xb::Value();
    ui::H_DESTROYWINDOW(w);
  }

 private:
  xb::Value window_;
};

}  // namespace

char LayoutRow::type() const {
  const std::string t = text(kLayoutRowType);
  return t.empty() ? ' ' : t[0];
}

void READ_DRDBSTR(std::string_view statement) {
  xb::table::WorkArea* area = xb::table::work_areas().find("drdb");
  if (!area) {
    VF_DRDB(statement);  // raises the "alias does not exist" error
    return;
  }
  LoadingNotice notice;
  const std::uint32_t saved_record = area->recno();
  auto rows = xb::make_array();
  const std::string statement_key = key_part(statement);
  // The loop starts from the record this lookup leaves current, and ends at the first row whose
  // CODS differs from the padded code.
  if (VF_DRDB(statement_key).found) {
    const int cods = area->field_index("CODS");
    const int saved_order = area->order();
    area->set_order(1);
    for (; !area->eof() && area->raw(cods) == statement_key; area->skip(1)) {
      if (!area->deleted()) rows->items.push_back(layout_row(*area));  // also with deleted records visible
    }
    area->set_order(saved_order);
  }
  area->go_to(saved_record);
  notice.close();
  // Stored also when no row was found: the statement then counts as held, with an empty list, and
  // is not read again until the cache is emptied or replaced.
  set_cache(xb::Value(xb::make_array({xb::Value(statement), xb::Value(rows)})));
}

xb::Value layout_cache() { return xb::rt().vars.get(kCacheVariable); }

bool layout_holds(std::string_view statement) {
  const xb::Value cache = layout_cache();
  if (!cache.is_array() || cache.arr().size() < 2) return false;
  return key_part(cache.arr().at1(1).str_or()) == key_part(statement);
}

xb::ArrayPtr layout_rows() {
  const xb::Value cache = layout_cache();
  if (cache.is_array() && cache.arr().at1(2).is_array()) return cache.arr().at1(2).array();
  return xb::make_array();
}

xb::ArrayPtr ensure_layout(std::string_view statement) {
  if (!layout_holds(statement)) READ_DRDBSTR(statement);
  return layout_rows();
}

void forget_layout(std::string_view statement) {
  if (layout_holds(statement)) forget_layout();
}

void forget_layout() {
  if (xb::rt().vars.exists(kCacheVariable)) set_cache(xb::Value(xb::make_array()));
}

// Needs rows in ascending code order, since the first greater code ends the scan. With titles 0010
// and 0030 around data row 0020, code 0020 gives 1, 0030 gives 3 and 0005 gives 0.
int governing_title_row(const xb::Array& rows, std::string_view row) {
  const std::string key = key_part(row);
  int governing = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LayoutRow r(rows.items[i]);
    if (key_part(r.code()) > key) break;
    if (r.is_title()) governing = static_cast<int>(i + 1);
  }
  return governing;
}

long layout_compilations() {
  const LayoutState* state = xb::rt().find_state<LayoutState>();
  return state ? state->compilations : 0;
}

}  // namespace statements

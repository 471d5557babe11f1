// The record forms' common pattern, for every floor that shows a table's
// records in forms (statement tables, reference tables, engine files):
//
//   1. Forms take their title from `title_prefix(operation)` + the table's
//      form title, and the state of each field from `field_status`.
//   2. `FormItems` builds a form's labels and fields: each field over a
//      variable (or an element of an array variable), with its status, its
//      rule (a function giving the error text, "" when the value is
//      acceptable) and its F1 block.
//   3. `view_pages` is the paging viewer: it shows a form until a key; from
//      the table's own browse, PgUp and PgDn (or the viewer's "u" and "d"
//      zones) move the browse through its filters and show the record
//      reached, the browse's highlight following within its lines.
//   4. `run_entry` is the dispatch of an OP_ entry over its operations;
//      `confirm_delete` asks "Stergeti ? [D/N] : ".
//   5. `BrowsedAdd` frames an add opened from a browse: the table's own
//      filter lifted meanwhile, and afterwards the browse on the record
//      added, on its last line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/services/table_access.h"
#include "xbase/term/get.h"
#include "xbase/value.h"

namespace ui::form {

// "VIZUALIZARE ", "MODIFICARE ", "ADAUGARE ", "STERGERE ", "INITIALIZARE "
// for "V", "E", "A", "D", "INIT"; "" otherwise.
std::string title_prefix(std::string_view operation);

// The form status of a field (ui::form::Status) for an operation: view and
// delete skip every field; edit skips the key fields and has the others
// valid; add asks for every field (not filled), a copy has the non-key
// fields valid already.
int field_status(std::string_view operation, bool key_field, bool copying = false);

// The labels and fields of a form.
class FormItems {
 public:
  void say(int row, int col, std::string text);
  // A field over `block` (a variable's or an element's, below).
  xb::GetPtr field(int row, int col, xb::Value block, std::string name, std::string picture, int status,
                   std::function<std::string()> rule = {}, xb::Value f1 = {}, std::string help = {});
  const xb::Value& items() const { return items_; }
  // A form window of these items.
  xb::Value window(const std::string& title, int top, int left, int bottom, int right) const;

 private:
  xb::Value items_{xb::make_array()};
};
// The get/set block of a variable, and of element n (from 1) of an array
// variable.
xb::Value variable_block(std::string name);
xb::Value element_block(std::string name, int n);

// After a view or an add from an OP_ entry: the record reached becomes the
// one the table is left on when `use` closes it (when it was open before).
void keep_position(services::TableUse& use, std::string_view alias);

// The dispatch of an OP_ entry: opens the tables (the first is the
// table's own, selected), runs the login test, then "V" view, "A" add with
// the sub-operation, "E" edit, "D" delete, anything else the table's
// window in that mode; after a view or an add the record reached stays
// current in the caller's table. Puts back what was open; true.
struct EntryOperations {
  std::function<void()> view, edit, remove;
  std::function<void(const std::string& sub_operation)> add;
  std::function<void(const std::string& mode)> window;
};
bool run_entry(const std::vector<std::string>& tables, const xb::Value& operation, const xb::Value& sub_operation,
               const EntryOperations& ops);

// "Stergeti ? [D/N] : " with the letters D and N, D offered: true on "D".
bool confirm_delete();

// The paging viewer. `show` builds and shows the form of the current record
// and gives the window (destroyed by the viewer after each key); `reread`
// reads the record the browse reached into the buffer. With `browse` NIL
// the help row shows the continue text and any key ends. Without
// `mouse_zones` only PgUp and PgDn page (no "u"/"d" zones). With `passes`,
// paging goes on past the records it refuses; none left: the view ends.
void view_pages(const std::function<xb::Value()>& show, const xb::Value& browse,
                const std::function<void()>& reread, bool mouse_zones = true,
                const std::function<bool()>& passes = {});

// Moves a browse window through its filters by n records (HF_SKIP); gives
// the number moved. The browse's highlight follows within its lines.
int browse_skip(const xb::Value& browse, int n);

// An add opened from a browse, for its life: the added-to table's own
// filter is lifted (the key checks and the save see every record) and put
// back at its end, whatever way the add ends. After `added()` (the table
// stands on the record the save wrote) the browse, when there is one,
// stands on that record with its highlight on its last line, under the
// filter put back: rebuilt at once with `now` (an add run from the
// browse's own function key, so that the next key works on the record),
// else at the browse's next repaint.
class BrowsedAdd {
 public:
  BrowsedAdd(std::string_view alias, xb::Value browse, bool now = false);
  BrowsedAdd(const BrowsedAdd&) = delete;
  BrowsedAdd& operator=(const BrowsedAdd&) = delete;
  ~BrowsedAdd() noexcept(false);
  void added();

 private:
  std::string alias_;
  xb::Value browse_;
  xb::BlockPtr filter_;
  std::string filter_text_;
  bool now_;
  std::uint32_t added_ = 0;
};

}  // namespace ui::form

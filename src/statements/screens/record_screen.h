// The record screens of the statement tables (groups, initialisations,
// statements, row descriptions, values, correlations) all follow one
// pattern, kept here so that none of them builds its own:
//
//   1. `RecordScreen` declares the PRIVATE edit buffer of one table, one
//      variable per field named <TABLE>_<FIELD> (a numbered field family
//      CP01..CP15 becomes one array variable <TABLE>_CP), plus X_OPER set
//      to the operation letter, and runs the access test of that operation
//      (X_ACCESTEST); `allowed()` tells whether the screen may go on.
//   2. `blank()` fills the buffer with the empty value of each field (blanks
//      of the field's width, empty dates, 0, false) and counter 0; `read()`
//      copies the table's current record into it with the stable read of
//      the update-counter rule (services::read_stable) and keeps the counter
//      in <TABLE>_NB_UPD.
//   3. Forms take their title from `title_prefix(operation)` + the table's
//      form title, and the state of each field from `field_status`.
//   4. `view_pages` is the paging viewer: it shows a form until a key; from
//      the table's own browse, PgUp and PgDn (or the viewer's "u" and "d"
//      zones) move the browse through its filters and show the record
//      reached, the browse's highlight following within its lines.
//   5. Every save goes through statements::save_record / add_record /
//      delete_record (tables/saving.h): `save`, `add` and `remove` write the
//      buffer with `write()` and, after a success, set the buffer's counter
//      to the value written (next_counter of the one read; 0 after an add),
//      so saving twice in one screen never meets a false conflict.
//      `confirm_delete` asks "Stergeti ? [D/N] : ".
//   6. `FormItems` builds a form's labels and fields: each field over a
//      variable (or an element of an array variable), with its status, its
//      rule (a function giving the error text, "" when the value is
//      acceptable) and its F1 block.
//   7. `BrowsedAdd` frames an add opened from a browse: the table's own
//      filter lifted meanwhile, and afterwards the browse on the record
//      added, on its last line.
//
// The buffer lives as long as the RecordScreen; it is meant to be the
// screen routine's local object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/services/table_access.h"
#include "framework/services/update_counter.h"
#include "statement_tables/saving.h"
#include "xbase/term/get.h"
#include "xbase/value.h"
#include "xbase/variables.h"

namespace statements::screens {

// "VIZUALIZARE ", "MODIFICARE ", "ADAUGARE ", "STERGERE ", "INITIALIZARE "
// for "V", "E", "A", "D", "INIT"; "" otherwise.
std::string title_prefix(std::string_view operation);

// The form status of a field (ui::form::Status) for an operation: view and
// delete skip every field; edit skips the key fields and has the others
// valid; add asks for every field (not filled), a copy has the non-key
// fields valid already.
int field_status(std::string_view operation, bool key_field, bool copying = false);

class RecordScreen {
 public:
  // The buffer of the table `alias` (open), declared PRIVATE; X_OPER set.
  RecordScreen(std::string_view alias, std::string_view operation);

  // X_ACCESTEST of the operation, run once by the constructor.
  bool allowed() const { return allowed_; }
  const std::string& operation() const { return operation_; }
  void set_operation(std::string_view operation);

  // The variable of a field (or field family): "GRSD_" + "DENUMIRE".
  std::string variable(std::string_view field) const;
  xb::Value get(std::string_view field) const;
  void set(std::string_view field, xb::Value value);
  int counter() const;

  void blank();
  // The stable read of the table's current record into the buffer.
  int read();
  // Puts the buffer into the table's current record (the save's write).
  void write() const;

  // The saves of tables/saving.h with the buffer; `before_write` fields may
  // be changed by `more`.
  services::SaveResult save(const Parent& parent = {}, const services::SaveSteps& more = {});
  services::SaveResult add(std::string_view key, const Parent& parent = {}, bool copying = false,
                           const services::SaveSteps& more = {});
  services::SaveResult remove(const Parent& parent = {}, const services::SaveSteps& more = {});

 private:
  struct Field {
    std::string name;    // the DBF field, or the family prefix
    std::string var;
    int count = 0;       // a family of fields name01..nameNN
    int width = 0;
    char type = 'C';
  };
  const Field* find(std::string_view field) const;

  std::string alias_;
  std::string table_;  // upper case
  std::string operation_;
  std::vector<Field> fields_;
  xb::PrivateFrame frame_;
  bool allowed_ = false;
};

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
// `mouse_zones` only PgUp and PgDn page (no "u"/"d" zones).
void view_pages(const std::function<xb::Value()>& show, const xb::Value& browse,
                const std::function<void()>& reread, bool mouse_zones = true);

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

}  // namespace statements::screens

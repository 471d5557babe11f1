/*
 * Prints one list of the current engine file. SAL_PRINT prepares the work area with a combined
 * filter and, if needed, a temporary index, then hands over to a code block or the printer for the
 * list's kind. ListAreaState must exist before the area is changed, because its destructor is what
 * undoes those changes. The "<" log entry comes before printing and can stop it, while the ">"
 * entry follows it. The registered functions for single kinds call their printer directly, without
 * this preparation.
 */
#include "engine/lists/list_print.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/descriptor_picture.h"
#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "engine/list_totals.h"
#include "engine/lists/card_list.h"
#include "engine/lists/columnar_list.h"
#include "engine/lists/handed_lists.h"
#include "framework/services/access.h"
#include "framework/services/catalog.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/services/station.h"
#include "framework/ui/table_window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Value;

// The engine file's area as the list found it, put back on every way out:
// the temporary order closed alone (the file's own indexes opened again)
// and erased, then its filter, order and record.
class ListAreaState {
 public:
  // Takes its copies at construction, so it has to be created before set_filter, create_index or
  // go_top touch the area.
  explicit ListAreaState(xb::table::WorkArea& a)
      : area_(a),
        recno_(a.recno()),
        order_(a.order()),
        filter_(a.has_filter() ? a.filter_block() : nullptr),
        filter_text_(a.filter_text()) {}
  // The order of steps matters. The indexes are closed before the temporary file is erased, and
  // the file's own are open again before set_order, whose number counts among them. The record
  // comes last, so that no earlier step can move away from it.
  ~ListAreaState() {
    try {
      if (!temporary_.empty()) {
        area_.clear_indexes();
        for (const std::string& index : services::slot_indexes(current_slot())) {
          // The first empty name ends the slot's index list: with "A", "B", "" only A and B are
          // opened.
          if (index.empty()) break;
          area_.add_index(index);
        }
        services::H_SAFEERASE(temporary_, Value(0));
      }
      if (filter_) area_.set_filter(filter_, filter_text_);
      else area_.clear_filter();
      area_.set_order(order_);
      area_.go_to(recno_);
    } catch (...) {
      // Already on the way out of an error: what could not be put back stays.
    }
  }
  ListAreaState(const ListAreaState&) = delete;
  ListAreaState& operator=(const ListAreaState&) = delete;

  const std::string& filter_text() const { return filter_text_; }
  // Called only after the index was really created; while the path is empty the destructor leaves
  // the area's indexes alone.
  void made(std::string path) { temporary_ = std::move(path); }

 private:
  xb::table::WorkArea& area_;
  std::uint32_t recno_;
  int order_;
  xb::BlockPtr filter_;
  std::string filter_text_;
  std::string temporary_;
};

// Builds the text of one logical expression. Each part brings its own trailing .AND., which works
// because !DELETED() always closes the text. The parentheses keep an .OR. inside a part from
// binding to its neighbours. With the old filter "A>1", no list filter and a browse, the result is
// "(A>1).AND.hf_Filter(My_wFile) .AND.!DELETED()".
std::string list_print_filter(const std::string& old_filter, const std::string& list_filter, bool browse) {
  std::string text;
  if (!xb::trim(old_filter).empty()) {
    text += "(";
    text += old_filter;
    text += ").AND.";
  }
  const std::string translated = translate_ids(
      list_filter, declared_codes(), [](std::string_view id) { return field_column(id); });
  if (!xb::trim(translated).empty()) {
    text += "(";
    text += translated;
    text += ").AND.";
  }
  if (browse) text += "hf_Filter(My_wFile) .AND.";
  text += "!DELETED()";
  return text;
}

// Group keys come first, so that records of one group stand together, and the key of order 2 sorts
// within them: groups giving K1 and K2 with an order key K make "K1+K2+K". Empty group entries,
// and fields whose index text is just a pair of quotes, are left out. An empty result means no
// temporary index is made.
std::string list_sort_key(const ListDefinition& def, xb::table::WorkArea& area) {
  std::string key;
  const auto join = [&key](const std::string& part) {
    if (part.empty()) return;
    if (!key.empty()) key += "+";
    key += part;
  };
  for (const std::string& g : def.groups) {
    if (!g.empty()) join(index_field_text(g) == "\"\"" ? std::string() : index_field_text(g));
  }
  if (area.order_count() >= 2) join(xb::trim(area.order_key(2)));
  return key;
}

// The name depends only on the station, so every list of one station uses the same file: station
// "07" gives MAN07.NTX. The "lst" directory serves when "tmp" has no path.
std::string list_temporary_index() {
  std::string dir = services::alias_path("tmp");
  if (dir.empty()) dir = services::alias_path("lst");
  return dir + "MAN" + xb::trim(services::H_STATID()) + ".NTX";
}

// Returns true when logging is off, so the caller goes on printing. With logging on, false means
// that the lock or the entry failed.
bool list_log(const std::string& kind, const std::string& title) {
  if (!services::H_LOGVPSTATE()) return true;
  if (!services::H_LOGLOCK(kind == ">" ? "R" : "")) {
    services::H_LOGUNLOCK();
    return false;
  }
  const bool written = services::H_LOG(kind, Value(), title);
  services::H_LOGUNLOCK();
  return written;
}

}  // namespace

Value SAL_PRINT(const Value& number_value, const Value& record, const Value& block) {
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  const std::optional<std::string> number = list_number_text(number_value);
  if (!area || !number) return Value(true);
  xb::table::work_areas().make_current(area->number());
  const Value browse = ui::tables::window_browse();
  // These private variables live until the function returns. MY_WFILE is the name that the filter
  // text passes to hf_Filter, so it must be declared before that filter is evaluated.
  xb::PrivateFrame frame;
  frame.declare("X_OPER", Value("P"));
  frame.declare("MY_WFILE", browse);
  frame.declare("X_FILTRU", Value(area->filter_text()));
  if (!services::X_ACCESTEST("P")) return Value(true);
  // A record that is not a number, or is below 1, becomes 0, leaving the list number to find the
  // definition.
  const std::uint32_t recno =
      record.is_number() && record.num() >= 1 ? static_cast<std::uint32_t>(record.num()) : 0;
  const std::optional<ListDefinition> def = read_list_definition(current_code(), *number, recno);
  if (!def) return Value(true);
  // Declared after the frame and so destroyed before it: the area gets its old filter back while
  // the private variables still exist.
  ListAreaState state(*area);
  const std::string filter = list_print_filter(state.filter_text(), def->filter, browse.is_array());
  xb::rt().vars.assign("X_FILTRU", Value(filter));
  if (const std::string key = list_sort_key(*def, *area); !key.empty()) {
    xb::table::IndexSpec spec;
    spec.path = list_temporary_index();
    spec.key = key;
    spec.additive = true;
    // If the index cannot be created the list is still printed, in the order the area already has.
    if (area->create_index(spec)) state.made(spec.path);
  }
  area->set_filter(xb::eval_text("{|| " + filter + "}").block(), filter);
  // Moves to the first record that the new filter and order give, where the printers and the block
  // start. A failed log entry on the next step still leaves through the destructor of state.
  area->go_top();
  if (!list_log("<", def->title)) return Value(true);
  Value result(true);
  if (block.is_block()) {
    xb::eval(block, {});
  } else if (def->kind == 'E') {
    print_card_list(*def);
  } else if (def->kind == 'D') {
    print_document_list(*def);
  } else if (def->kind == 'P') {
    result = Value(print_command_list(*def));
  } else {
    print_columnar_list(*def, browse);
  }
  // The result of the closing entry is not used, as the list has been printed by then.
  list_log(">", def->title);
  return result;
}

void register_list_functions(xb::Registry& r) {
  r.add("SAL_PRINT", [](xb::Args& a) { return SAL_PRINT(a[0], a[1], a[2]); });
  // Shared by the four single-kind functions: an unusable list number or a missing definition
  // gives true without calling the printer.
  const auto with_list = [](xb::Args& a, auto print) {
    const std::optional<std::string> number = list_number_text(a[0]);
    const std::optional<ListDefinition> def = number ? read_list_definition(current_code(), *number) : std::nullopt;
    return def ? print(*def) : Value(true);
  };
  r.add("SAL_PRINTLC", [with_list](xb::Args& a) {
    return with_list(a, [](const ListDefinition& d) { return Value(print_columnar_list(d, ui::tables::window_browse())); });
  });
  r.add("SAL_PRINTF", [with_list](xb::Args& a) {
    return with_list(a, [](const ListDefinition& d) { return Value(print_card_list(d)); });
  });
  r.add("SAL_PRINTD", [with_list](xb::Args& a) {
    return with_list(a, [](const ListDefinition& d) { return Value(print_document_list(d)); });
  });
  r.add("SAL_PRINTP", [with_list](xb::Args& a) {
    return with_list(a, [](const ListDefinition& d) { return Value(print_command_list(d)); });
  });
  r.add("SAL_CODJRN", [](xb::Args& a) {
    std::string code;
    const bool ok = SAL_CODJRN(code);
    // The code is written back into the caller's first argument only on success; otherwise that
    // argument keeps its value.
    if (ok) a.set(0, Value(code));
    return Value(ok);
  });
}

}  // namespace engine

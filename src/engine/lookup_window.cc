/*
 * Opens lookup windows over engine files and checks values that refer to another file.
 * reference_lookup turns a field's reference into a block that opens the right window when called,
 * and reference_check gives the message for a value that is not found, or "" when it is accepted.
 * Both first try the engine files and then a table of host functions called by name.
 * lookup_engine_file does the main work: it reads the caller, switches to the looked-up file,
 * builds the columns, runs the pick list and selects the former work area again.
 */
#include "engine/lookup_window.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/entry.h"
#include "engine/field_ids.h"
#include "engine/lookup_columns.h"
#include "engine/n8_lookup.h"
#include "engine/operation_menus.h"
#include "engine/record_fields.h"
#include "framework/services/end.h"
#include "framework/services/params.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filtered_set.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/form/state.h"
#include "framework/ui/messages.h"
#include "framework/ui/keys.h"
#include "framework/ui/operations.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

constexpr int kLookupF10 = -9;
// Starting line of every lookup except a "T_" one that has already remembered another.
constexpr int kLookupFirstLine = 4;

// An engine code in lower case is also its table's alias: "T_" gives "t_". The cast to unsigned
// char is needed because tolower is undefined for negative char values.
std::string lookup_alias(std::string code) {
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

// The line the last "T_" lookup ended on, for the next one.
struct TransactionLookupLine {
  // Kept in the runtime's state, so it outlasts the single lookup. Only a positive line replaces
  // it.
  int line = kLookupFirstLine;
};

// The file that called a lookup: its code, its work area and the input
// being edited (a form's), read before the looked-up file becomes current.
struct LookupCaller {
  std::string code;
  int area = 0;
  bool from_form = false;
  std::string input;  // the active input's name (a field id)

  // The caller's value of its field code + suffix: the field variable of a
  // record operation, else the column on its current record.
  std::string value(const std::string& suffix) const {
    if (code.empty()) return {};
    const std::string id = code + suffix;
    // An existing variable decides alone: even when it is blank, the column is not read.
    if (xb::rt().vars.exists(id)) return xb::trim(xb::rt().vars.get(id).str_or());
    xb::table::WorkArea* a = xb::table::work_areas().find(area);
    const int i = a ? a->field_index(field_column(id)) : -1;
    return i >= 0 ? xb::trim(a->get(i).str_or()) : std::string();
  }
  std::string input_suffix() const {
    // With code "N_" the input "N_E4" gives "E4". An input that does not start with the caller's
    // code gives "", for which transaction_return has no expression.
    return !code.empty() && input.rfind(code, 0) == 0 ? input.substr(code.size()) : std::string();
  }
};

LookupCaller lookup_caller() {
  LookupCaller c;
  c.code = current_code();
  c.area = xb::table::work_areas().current_number();
  const ui::Window w(ui::active_window());
  // Only a window of kind 'g' counts as a form; otherwise input stays empty even if some other
  // window is active.
  c.from_form = w.valid() && w.kind() == 'g';
  if (c.from_form) {
    if (const xb::Get* g = ui::form::active_get()) c.input = xb::trim(g->name);
  }
  // Upper-cased to compare with the file code and the suffixes, which are written in upper case.
  for (char& ch : c.input) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return c;
}

// The codes whose lookups start on their second column.
bool second_column_first(const std::string& code) {
  xb::Array pairs;
  // The pair goes in holding "P_,N_," and its second element is read back after the call, so a
  // value placed there by the parameter service takes effect.
  pairs.items.push_back(Value(xb::make_array({Value("HLP_2COL"), Value("P_,N_,")})));
  if (!services::XPARAM_SCT("S_PARAM", "ZOVA2", pairs)) services::H_END(1, "Citire din Parametri nereusita !");
  const std::string list = pairs.items[0].arr().at1(2).str_or();
  // A plain substring search: "P_,N_," contains "P_" and "N_" but not "N1".
  return list.find(code) != std::string::npos;
}

// Whether `value` is a key of engine file `code` (its table opened for the
// look-up when it is not open).
bool engine_key_exists(const std::string& code, const Value& value) {
  services::TableUse use;
  const std::string alias = lookup_alias(code);
  // A table already open under the alias is used as it is. One that cannot be opened gives false,
  // the same answer as a key that is not found.
  if (!xb::table::work_areas().find(alias) && !use.open(Value(alias), "R")) return false;
  const bool found = record_exists(code, value).found;
  use.close();
  return found;
}

// The engine file a FISN target names, "" for other targets.
std::string engine_target(const std::string& target) {
  // The targets are compared in lower case, as reference_target delivers them, and the code comes
  // back in upper case, as find_file and the comparisons below use it.
  for (const char* t : {"l_", "p_", "n_", "n1", "g_", "t_", "n2", "n8"}) {
    if (target == t) {
      std::string code = target;
      for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return code;
    }
  }
  return {};
}

// A row ties a reference target to two functions, named as text and looked up in the registry at
// run time, and to the message shown when the check does not return true.
struct HostReference {
  const char* target;
  const char* help;
  const char* check;
  const char* message;
};
// The "firm" row has a second form outside the table: for fields of width 15 both users of the
// table replace its function names.
constexpr HostReference kHostReferences[] = {
    {"firm", "HLP_FIRM", "VF_FIRM", "Firma inexistenta !"},
    {"sect", "HLP_SECT", "VF_SECT", "Sectie inexistenta !"},
    {"gest", "HLP_GEST", "VF_GEST", "Gestiune inexistenta !"},
    {"loc", "HLP_LOC", "VF_LOC", "Localitate inexistenta !"},
    {"jud", "HLP_JUD", "VF_JUD", "Judet inexistent !"},
    {"tari", "HLP_TARI", "VF_TARI", "Tara inexistenta !"},
    {"clas", "HLP_CLAS", "VF_CLAS", "Cod clasificare inexistent !"},
    {"cor", "HLP_COR", "VF_COR", "Cod ocupatie inexistenta !"},
    {"cont", "HLP_CONT", "VF_CONT", "Cont inexistent !"},
    {"nomm", "HLP_NOMM", "VF_NOMM", "Articol inexistent !"},
    {"grm", "HLP_GRM", "VF_GRM", "Grupa de articol inexistenta !"},
    {"icm", "HLP_ICM", "VF_ICM", "Cota T.V.A. inexistenta !"},
    {"per", "HLP_PER", "VF_PER", "Persoana inexistenta !"},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown
// target.
const HostReference* host_reference(const std::string& target) {
  for (const HostReference& h : kHostReferences)
    if (target == h.target) return &h;
  return nullptr;
}

std::string reference_target(const FieldDescriptor& d) { return lookup_alias(xb::trim(d.reference())); }

}  // namespace

// Returns true only when a record was chosen and there was an expression to type. An unknown code,
// descriptors that do not load, a table that does not open and a code without a column set all
// give false before any window appears.
bool lookup_engine_file(const std::string& code, const Value& top, const Value& left, const Value& bottom,
                        const Value& enter, const Value& columns) {
  const int n = find_file(code);
  if (n == 0) return false;
  CurrentFileGuard keep;
  // Must be read before set_current_file, because it takes the current code, work area and active
  // input, and the first of these changes with the switch.
  const LookupCaller caller = lookup_caller();
  const int was = xb::table::work_areas().current_number();
  set_current_file(n);
  if (!load_descriptors()) return false;
  const std::string alias = lookup_alias(code);
  services::TableUse use;
  if (!xb::table::work_areas().find(alias) && !use.open(Value(alias), "R")) return false;
  xb::table::WorkArea& area = xb::table::aliased_table(alias);
  LookupBuilder b(current_fields());
  // An empty array counts as no columns at all, so the file's own set is used.
  const bool given = columns.is_array() && !columns.arr().items.empty();
  const bool transactions = !given && code == "T_";
  bool beep_instead = false;
  if (given) {
    caller_columns(b, columns);
  } else if (transactions) {
    // The caller's values are fetched through its saved area number, as the current file is
    // already the looked-up one. A table without orders passes an empty key, so the columns that
    // depend on the key are left out.
    transaction_columns(b, [&caller](const std::string& suffix) { return caller.value(suffix); },
                        area.order_count() > 0 ? area.order_key(1) : std::string());
    // Only a form's input receives a choice, by the input it is.
    if (caller.from_form) {
      b.out.returned = transaction_return(b, caller.input_suffix());
      // A form input that no field answers to still gets the window, but a choice there only
      // beeps.
      beep_instead = b.out.returned.empty();
    }
  } else if (!built_in_columns(b, code)) {
    return false;
  }
  const bool second = second_column_first(code);
  xb::table::work_areas().select(area.number());
  TransactionLookupLine& remembered = xb::rt().state<TransactionLookupLine>();
  ui::browse::PickList p;
  p.alias = alias;
  p.user_name = current_entry().plural();
  p.columns = b.out.columns;
  p.types = !b.out.returned.empty();
  // The expression is compiled into a block, for instance "{|| ST_14}". With nothing to return it
  // yields an empty text, and p.types is false.
  p.code = xb::eval_text("{|| " + (b.out.returned.empty() ? std::string("''") : b.out.returned) + "}");
  p.line = transactions ? remembered.line : kLookupFirstLine;
  // The starting value is searched in order 1, then the order in use is put back. A search that
  // ends at end of file moves to the last record, so the window does not open past the data. "T_"
  // lookups and tables without orders keep their present record.
  p.position = [code, &area](const std::string& value) {
    if (code == "T_" || area.order_count() == 0) return;
    const int order = area.order();
    area.set_order(1);
    area.seek(Value(value), true);
    if (area.eof()) area.go_bottom();
    area.set_order(order);
  };
  Value shown;
  // The window is copied to shown so that its last line can be read after the pick list has ended.
  // The reference is valid because shown lives in the calling function until then.
  p.keys = [second, transactions, &shown](const Value& window) {
    shown = window;
    ui::Window w(window);
    if (transactions) {
      // "T_" lookups start on the third column, whatever the parameter read by second_column_first
      // says.
      w.set_state_at(2, Value(3));
      // A record the caller's filters leave out: the first one they let through.
      bool moved = false;
      ui::browse::with_browse_set(window, [&moved](ui::browse::FilteredSet& set) {
        if (set.member()) return;
        set.go_top();
        moved = true;
      });
      if (moved) {
        // After the jump to the first member of the set the cursor line is put back to 1,
        // replacing the remembered one, and the window is then positioned on that record.
        w.set_state_at(3, Value(1));
        ui::browse::HF_REFRPOS(window, ui::browse::browse_area(window).recno());
      }
    } else if (second) {
      w.set_state_at(2, Value(2));
    }
    // The key handler holds the window weakly, so it does not keep the window alive by itself;
    // once the window is gone, F10 does nothing.
    std::weak_ptr<xb::Array> weak = window.array();
    ui::H_SETFUNCKEY(window, ui::H_NEWKEY(Value(kLookupF10), "F10        - Meniu de operatii",
                                          ui::native([weak](std::span<const Value>) {
                                            if (const xb::ArrayPtr w = weak.lock()) screens_menu(Value(w));
                                            return Value();
                                          })));
  };
  const bool chosen = ui::browse::run_pick_list(p, top.is_nil() ? Value(5) : top, left,
                                                bottom.is_nil() ? Value(xb::screen().max_row() - 5) : bottom, enter);
  if (transactions && shown.is_array()) {
    // Saved even when nothing was chosen, so leaving the window also keeps the place for the next
    // "T_" lookup.
    const int line = static_cast<int>(ui::Window(shown).state_at(3).int_or(0));
    if (line > 0) remembered.line = line;
  }
  if (chosen && beep_instead) ui::H_BEEPKEY();
  use.close();
  // The caller's area is selected last, after the lookup's table has been closed.
  xb::table::work_areas().select(was);
  return chosen && p.types;
}

// Returns NIL when the field has no usable reference, otherwise a block. No table is opened here;
// that happens when the block is called. The blocks capture their data by value, because they
// outlive this call and the descriptor passed to it.
Value reference_lookup(const FieldDescriptor& d, bool typing) {
  if (d.reference_kind() != 'N') return Value();
  const std::string target = reference_target(d);
  const std::string code = engine_target(target);
  if (!code.empty()) {
    if (find_file(code) == 0) return Value();
    if (code == "N8") {
      return ui::native([typing](std::span<const Value>) {
        return Value(lookup_n8(Value(), Value(), Value(), Value(typing)));
      });
    }
    Value columns;
    // "N2" has no set in built_in_columns, so its columns are handed over: N205 on order 1, whose
    // value is returned, and N2051 beside it.
    if (code == "N2") {
      const xb::HashPtr key = xb::make_hash();
      key->set(Value("CAMP"), Value("N205"));
      key->set(Value("NINDEX"), Value(1));
      key->set(Value("CHEIE"), Value(true));
      columns = Value(xb::make_array({Value(key), Value("N2051")}));
    }
    return ui::native([code, columns, typing](std::span<const Value>) {
      return Value(lookup_engine_file(code, Value(), Value(), Value(), Value(typing), columns));
    });
  }
  const HostReference* h = host_reference(target);
  if (h == nullptr) return Value();
  std::string help = h->help;
  if (target == "firm" && d.width() == 15) help = "HLP_FIRC";
  // A host function that is not registered gives NIL, so the field simply has no lookup.
  if (!xb::rt().registry->find(help)) return Value();
  return ui::native([help](std::span<const Value>) { return xb::call(help, {}); });
}

// An empty result means the value is accepted. That holds for blank values, for fields without an
// "N" reference and for targets with no check: "g_", "t_" and "n2" are engine files, but they
// match neither branch below nor a row of the host table.
std::string reference_check(const FieldDescriptor& d, const Value& value) {
  if (d.reference_kind() != 'N' || xb::trim(value.str_or()).empty()) return {};
  const std::string target = reference_target(d);
  const std::string code = engine_target(target);
  if (code == "L_" || code == "P_" || code == "N_" || code == "N1") {
    const int n = find_file(code);
    // A reference to an engine file that is not in the catalog accepts any value, as there is
    // nothing to compare with.
    if (n == 0 || engine_key_exists(code, value)) return {};
    const std::string singular = file_entry(n).singular();
    // The Romanian adjective agrees with the noun, judged by its last letter: "Perioada" gives
    // "Perioada inexistenta !", while "Produs" gives "Produs inexistent !".
    const bool feminine = !singular.empty() && (singular.back() == 'a' || singular.back() == 'e');
    return singular + " inexistent" + (feminine ? "a" : "") + " !";
  }
  if (code == "N8") return n8_check(value);
  const HostReference* h = host_reference(target);
  if (h == nullptr) return {};
  std::string check = h->check;
  if (target == "firm" && d.width() == 15) check = "VF_FIRC";
  // An unregistered check accepts the value. A registered one must return logical true, since any
  // result that is not logical counts as false and gives the message.
  if (!xb::rt().registry->find(check)) return {};
  return xb::call(check, {value}).logical_or(false) ? std::string() : std::string(h->message);
}

}  // namespace engine

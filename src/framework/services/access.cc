/*
 * Decides whether an operation may run, from the run's regime, the mode of the current table and
 * two passwords. X_ACCESTEST is the entry point: its first call fills one state object kept in the
 * runtime, and later calls reuse both the decoded passwords and what was typed at the prompts.
 * Refusals that depend on no password come first, so no prompt appears for an operation that is
 * barred anyway. NOOPERATION builds the refusal window and is also registered to be called by
 * itself.
 */
#include "framework/services/access.h"

#include <algorithm>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/login.h"
#include "framework/services/netuse.h"
#include "framework/services/table_access.h"
#include "framework/services/text_tools.h"
#include "framework/ui/drivers.h"
#include "framework/ui/message_window.h"
#include "platform/workstation.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

// A missing password field yields this same value, so an absent column and ten decoded blanks both
// mean that no prompt is shown.
const std::string kNoPassword(10, ' ');

struct AccessTestState {
  bool read = false;
  bool failed = false;
  std::string pw1, pw2;  // decoded
  PasswordPrompt general, special;
};

AccessTestState& access_state() { return xb::rt().state<AccessTestState>(); }

bool utility_edition() { return xb::rt().state<platform::Edition>().linux_utility; }

// Step 1: the two passwords of the application's record.
void read_passwords(AccessTestState& st) {
  // Both flags are set before any work, so an early exit leaves the failure in place and the table
  // is not tried again; only a matching record clears it.
  st.read = true;
  st.failed = true;
  const std::string code = trim(xb::rt().vars.get("H_APPLCODE").str_or());
  TableUse apl;
  if (!apl.open(xb::Value("apl"), "R")) return;
  xb::table::WorkArea* a = xb::table::work_areas().find(slot_of("apl"));
  if (a) {
    const int code_field = a->field_index("CODE");
    // The area may already be in use by a caller, so its record and order are put back after the
    // scan.
    const std::uint32_t record = a->recno();
    const int order = a->order();
    a->set_order(0);
    for (a->go_top(); !a->eof() && code_field >= 0; a->skip(1)) {
      // Only the leading characters are compared, so padding does not matter: code "AB" matches
      // "AB   " and also "ABC", and the first match in natural order wins.
      if (a->get(code_field).str_or().compare(0, code.size(), code) != 0) continue;
      auto decoded = [&](const char* name) {
        const int i = a->field_index(name);
        return i < 0 ? kNoPassword : H_DECODE(a->get(i).str_or());
      };
      st.pw1 = decoded("PW1");
      st.pw2 = decoded("PW2");
      st.failed = false;
      break;
    }
    a->go_to(record);
    a->set_order(order);
  }
  apl.close();
}

bool one_of(std::string_view op, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), op) != list.end();
}

// Step 3: the current work area holds a catalog table opened for this run
// read-only.
bool current_table_read_only() {
  xb::table::WorkAreas& w = xb::table::work_areas();
  if (!w.current()) return false;
  const int slot = slot_of_area(w.current_number());
  // Slot 0 means the area is not a catalog table, which does not count as read-only.
  return slot && slot_mode(slot) == "R";
}

bool is_parameter_edit(std::string_view op, std::string_view sub_object) {
  const xb::table::WorkArea* a = xb::table::work_areas().current();
  return a && xb::iequals(a->alias(), "stat") && op == "E" && sub_object == "S_PARAM";
}

bool is_set(const std::string& password) { return password != kNoPassword; }

}  // namespace

std::string operation_word(std::string_view op) {
  struct Word {
    std::string_view code, word;
  };
  static constexpr Word kWords[] = {{"", "Toate"},          {"V", "Vizualizare"}, {"E", "Modificare"},
                                    {"A", "Adaugare"},      {"D", "Stergere"},    {"EXTRAG", "Extragere"},
                                    {"CALCUL", "Calcul"},   {"GOLIRE", "Golire"}, {"INIT", "Initializare"},
                                    {"O", "Comanda"},       {"P", "Imprimare"},   {"IEDESCR", "Import/export descriere"}};
  for (const Word& w : kWords) {
    if (w.code == op) return std::string(w.word);
  }
  // An unlisted code is shown as it stands: "E" gives "Modificare", but "X" gives "X".
  return std::string(op);
}

void NOOPERATION(std::string_view op) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  std::string file = "Toate";
  if (w.current()) {
    if (const int slot = slot_of_area(w.current_number())) file = slot_user_name(slot);
  }
  const xb::Value lines(xb::make_array({xb::Value(""), xb::Value(" Fisierul: " + file + " "),
                                        xb::Value(" Operatia: " + operation_word(op) + " "), xb::Value("")}));
  ui::H_POPUPWINDOW(ui::H_NEWMESSAGE("", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value("ACCES INTERZIS"),
                                     xb::Value("ERROR"), lines));
}

bool X_ACCESTEST(std::string_view op_in, std::string_view sub_object) {
  xb::CallFrame frame("X_ACCESTEST");
  AccessTestState& st = access_state();
  if (!st.read) read_passwords(st);
  if (st.failed) return false;
  // The tests below compare whole codes, so padding must go first: "E  " would match nothing in
  // the lists.
  const std::string op = trim(op_in);
  const bool utility = utility_edition();

  if (!utility && access_regime() == 'R' && one_of(op, {"E", "A", "D", "EXTRAG", "CALCUL", "GOLIRE", "INIT"})) {
    NOOPERATION(op);
    return false;
  }
  if (!utility && one_of(op, {"E", "A", "D", "O"}) && current_table_read_only()) {
    NOOPERATION(op);
    return false;
  }
  // Searching backwards from position 0 is a prefix test, so "IEDESCR1" qualifies too in the
  // utility edition.
  if (is_parameter_edit(op, sub_object) || (utility && op.rfind("IEDESCR", 0) == 0)) {
    // Zero tries means the question has not been put yet; afterwards the remembered answer is
    // compared without a new prompt.
    if (is_set(st.pw2) && st.special.tries == 0) return ask_password(" Parola speciala : ", st.pw2, st.special);
    if (st.special.typed == st.pw2) return true;
    NOOPERATION(op);
    return false;
  }
  // The empty login operation matches none of the tests above, so it comes straight here.
  if (is_set(st.pw1) && st.general.tries == 0) return ask_password("Introduceti parola:", st.pw1, st.general);
  return st.general.typed == st.pw1;
}

void register_access_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("X_ACCESTEST", [](Args& a) { return Value(X_ACCESTEST(a.str(0), a.str(1))); });
  r.add("NOOPERATION", [](Args& a) {
    NOOPERATION(a.str(0));
    return Value();
  });
}

}  // namespace services

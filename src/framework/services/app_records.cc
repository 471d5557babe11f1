/*
 * Loads the company, state and application records for a run and checks that the database version
 * fits the program. X_CITESTE drives this: under error protection it has read_records select each
 * table in turn, find the application through VF_APL and let X_VERDB refresh the company cache.
 * These functions share the runtime's current work area, so X_CITESTE, X_VERDB and VF_APL select
 * the entry area again before they return. VF_APL leaves the apl table on the record it finds, and
 * both X_VERDB and the pick list depend on that.
 */
#include "framework/services/app_records.h"

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/end.h"
#include "framework/services/event_log.h"
#include "framework/services/params.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/pick_list.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

std::string identity_item(std::size_t n) {
  const xb::Value id = xb::rt().vars.get("H_APPLIDNT");
  return id.is_array() ? id.arr().at1(n).str_or() : std::string();
}

std::string application_code() { return trim(xb::rt().vars.get("H_APPLCODE").str_or()); }

// A field the table does not have reads as NIL.
xb::Value field(xb::table::WorkArea& a, const char* name) {
  const int i = a.field_index(name);
  return i < 0 ? xb::Value() : a.get(i);
}

// Selects a catalog table's work area; nullptr when it is not open.
xb::table::WorkArea* select_open(std::string_view alias) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int slot = slot_of(alias);
  if (!slot || !w.find(slot)) return nullptr;
  w.select(slot);
  return w.current();
}

// With program "V 3.30" the compared head is "V 3.3", so a stored "V 3.35" passes and "V 3.20"
// does not. A stored text shorter than the head fails.
bool version_matches(const std::string& stored, const std::string& program) {
  const std::string head = program.substr(0, std::min<std::size_t>(5, program.size()));
  return stored.compare(0, head.size(), head) == 0;
}

// Steps 1-6 of X_CITESTE; the tables it opens are noted in `use`.
bool read_records(TableUse& use, StateRecord* out, bool probe) {
  if (probe) {
    const int stat = slot_of("stat");
    if (!xb::rt().vars.exists(slot_variable("stat")) || !stat) H_END(1, "Fisierul Stare absent !");
    H_GETACCESMODE({stat});
    H_SETACCESMODE(slot_mode(stat) == "R" ? "R" : "W");
  }
  if (!use.open(xb::Value(xb::make_array({xb::Value("comp"), xb::Value("apl"), xb::Value("stat")})), "R")) {
    return false;
  }

  xb::table::WorkArea* comp = select_open("comp");
  if (!comp) return false;
  comp->set_order(0);
  comp->go_top();
  // The owner must be read before the skip leaves the first record. With two companies the table
  // ends on the second; with one, the skip reaches the end and go_top returns to the first.
  const std::string owner = trim(field(*comp, "SH_NAME").str_or());
  comp->skip(1);
  if (comp->eof()) comp->go_top();
  BLD_XSOCOBJ();
  X_WRITE_XS("xSocProg", xb::Value(owner));

  xb::table::WorkArea* stat = select_open("stat");
  if (!stat) return false;
  stat->go_top();
  // The state is handed out before the application and version checks, so a caller can have it
  // even when the result is false.
  if (out) {
    out->data = field(*stat, "DATA");
    out->archive_date = field(*stat, "ARHDATA");
    out->state = field(*stat, "STARE");
    out->config = field(*stat, "CONFIG");
  }

  if (!select_open("apl") || !VF_APL(application_code())) return false;
  std::optional<std::string> failure;
  const xb::Value version = X_VERDB(true, &failure);
  if (failure) {
    ui::H_MESERR(*failure, 0.0);
    return false;
  }
  const std::string stored = trim(version.str_or());
  const std::string program = program_version();
  if (!version_matches(stored, program)) {
    ui::H_MESERR("Programul: " + program + ", iar baza de date: " + stored, 0.0);
    return false;
  }
  // Reached only after the checks above pass, so a failed start does not change the setting here.
  xb::rt().settings.exclusive = false;
  return true;
}

}  // namespace

std::string program_version() { return identity_item(3); }
std::string program_name() { return identity_item(2); }

bool X_CITESTE(StateRecord* out, bool probe) {
  xb::CallFrame frame("X_CITESTE");
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  bool ok = false;
  {
    TableUse use;
    // An error raised inside becomes false here, so closing the tables, returning to the entry
    // area and switching on the log still follow.
    xb::protect([&] { ok = read_records(use, out, probe); }, [&](const xb::Value&) { ok = false; });
    use.close();
  }
  w.select(entry_area);
  const bool views = XPARAM_GDANU("JURNAL_OPERATII", "JRN_VIEWPRINT", xb::Value("NU"));
  H_LOGSTATE(xb::Value(true), xb::Value(views));
  return ok;
}

xb::Value X_VERDB(bool read, std::optional<std::string>* failure) {
  CompanyCache& cache = company_cache();
  if (!read) return cache.version;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  std::optional<std::string> text;
  {
    TableUse use;
    if (!use.open(xb::Value("apl"), "R")) {
      // On either failure the cache keeps its earlier values, and the earlier version is what is
      // returned.
      text = "Fisierul Aplicatii nu poate fi deschis!";
    } else {
      xb::table::WorkArea* apl = select_open("apl");
      if (!apl || !VF_APL(application_code())) {
        text = application_code() + " -aplicatie nedefinita in Aplicatii!";
      } else {
        cache.options = field(*apl, "OPT");
        cache.version = field(*apl, "V");
      }
      use.close();
    }
  }
  w.select(entry_area);
  // On success an empty optional is written, which clears a text left by an earlier call.
  if (failure) *failure = text;
  return cache.version;
}

bool VF_APL(const std::string& code, xb::Value* exe_file, xb::Value* nb_upd) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  xb::table::WorkArea* a = select_open("apl");
  // With apl not open the out values are left untouched, unlike after a search that finds nothing.
  if (!a) {
    w.select(entry_area);
    return false;
  }
  const std::uint32_t record = a->recno();
  const int order = a->order();
  a->set_order(0);
  const int code_field = a->field_index("CODE");
  bool found = false;
  // A table without a CODE field skips the loop and counts as not found.
  for (a->go_top(); !a->eof() && code_field >= 0; a->skip(1)) {
    if (a->deleted()) continue;
    if (a->get(code_field).str_or().compare(0, code.size(), code) == 0) {
      found = true;
      break;
    }
  }
  if (found) {
    if (exe_file) *exe_file = field(*a, "EXE_FILE");
    if (nb_upd) *nb_upd = field(*a, "NB_UPD");
  } else {
    // The scan has moved the table, so the old record is put back; after a hit the table stays on
    // the found record for callers to read.
    a->go_to(record);
    // The blank result is as wide as the field, or "" when the field does not exist.
    const int exe = a->field_index("EXE_FILE");
    if (exe_file) {
      *exe_file = xb::Value(std::string(exe < 0 ? 0 : static_cast<std::size_t>(a->fields()[static_cast<std::size_t>(exe)].length), ' '));
    }
    if (nb_upd) *nb_upd = xb::Value(0);
  }
  a->set_order(order);
  w.select(entry_area);
  return found;
}

bool HLP_APL(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& enter,
             bool colours) {
  ui::browse::PickList p;
  p.alias = "apl";
  p.user_name = "Aplicatii";
  if (colours) {
    p.title = "Alegere fisier culori";
    // Pushed before the common columns so that it comes first in the list.
    p.columns.push_back(xb::eval_text("H_NEWFCOLUMN(' Fisier culori ', {|| COLOR})"));
    p.types = false;
  }
  p.columns.push_back(xb::eval_text("H_NEWFCOLUMN(' Cod ', {|| CODE})"));
  p.columns.push_back(xb::eval_text("H_NEWFCOLUMN('  Nume DOS     ', {|| EXE_FILE})"));
  p.code = xb::eval_text("{|| CODE}");
  // VF_APL serves as the positioning step because it moves the record pointer; an unknown code
  // leaves the pointer where it was.
  p.position = [](const std::string& v) { VF_APL(v); };
  return ui::browse::run_pick_list(p, top, left, bottom, enter);
}

void register_app_record_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("X_CITESTE", [](Args& a) {
    StateRecord st;
    const bool ok = X_CITESTE(&st, a.logical(6, true));
    // These are written back even after a failure, with whatever had been read by then.
    a.set(1, st.data);
    a.set(2, st.archive_date);
    a.set(3, st.state);
    a.set(4, st.config);
    return Value(ok);
  });
  r.add("X_VERDB", [](Args& a) {
    std::optional<std::string> failure;
    const Value v = X_VERDB(a.logical(0), &failure);
    a.set(1, failure ? Value(*failure) : Value());
    return v;
  });
  r.add("VF_APL", [](Args& a) {
    Value exe, nb;
    const bool found = VF_APL(a.str(0), &exe, &nb);
    a.set(1, exe);
    a.set(2, nb);
    return Value(found);
  });
  r.add("HLP_APL", [](Args& a) { return Value(HLP_APL(a[0], a[1], a[2], a[3], a.logical(4, false))); });
}

}  // namespace services

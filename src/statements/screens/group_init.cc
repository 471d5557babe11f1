// The initialisation of a group (INI_GRUP): its period label and, for each
// named period, the start and end dates and the directory of the accounting
// database; the screens GRSI_VIEW / GRSI_EDIT / GRSI_ADD and the directory
// choice GET_PATHDB. Saving an initialisation deletes the group's extracted
// values, as the dialog warns.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/begin.h"
#include "framework/services/blanks.h"
#include "framework/services/paths.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/options.h"
#include "framework/ui/question.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "statements/screens/entries.h"
#include "statements/screens/group_rules.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/register.h"
#include "statements/screens/table_window.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::screens {
namespace {

using services::SaveResult;
using xb::Value;

// The window title is this text after the prefix from title_prefix, both when viewing and when
// editing.
constexpr const char* kGroupInitForm = "GRUPA DE SITUATII";
constexpr unsigned char kGroupInitLine = 0xC4;
// The size that the period arrays GRSD_CP, GRSI_DI, GRSI_DS and GRSI_P are walked to; it must
// agree with the numbered CP fields that GroupPart reads from grsd.
constexpr int kPeriods = 15;

// Returns a copy of the raw field text with its padding blanks, so callers trim it themselves and
// may move the table afterwards.
std::string field_of(const char* alias, const char* field) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  return std::string(a.raw(a.field_index(field)));
}

// Elements count from 1, as in the forms. A variable that is no array, or is shorter than n, gives
// an empty Value, which the callers turn into an empty string or an empty date. Only the upper
// bound is tested, so n must be at least 1.
Value group_element(const std::string& var, int n) {
  const Value a = xb::rt().vars.get(var);
  return a.is_array() && static_cast<int>(a.arr().size()) >= n ? a.arr().at1(static_cast<std::size_t>(n)) : Value();
}
// The Value fetched is a local, but the array behind it is shared with the variable, so writing
// the element changes the buffer itself. An n beyond the array is ignored.
void set_element(const std::string& var, int n, Value v) {
  const Value a = xb::rt().vars.get(var);
  if (a.is_array() && static_cast<int>(a.arr().size()) >= n) a.arr().items[static_cast<std::size_t>(n - 1)] = v;
}
xb::Date date_of(const Value& v) { return v.is_date() ? v.date() : xb::Date{}; }

// A blank name means the period is not in use. The form, the checks and the clearing before a save
// all decide by this one test.
bool named(int n) { return !services::trim(group_element("GRSD_CP", n).str_or()).empty(); }

// Gives the highest named number and not the count of names: names at 1, 2 and 5 give 5. The form
// places period n on row 6 + n, so gaps still take up rows.
int last_named() {
  int last = 0;
  for (int n = 1; n <= kPeriods; ++n) {
    if (named(n)) last = n;
  }
  return last;
}

// The group's part of the buffer, from the highlighted group.
struct GroupPart {
  // The private frame must exist before the assignments below, so that they land in this object's
  // own variables. The object has to outlive the form work: named() reads GRSD_CP by name while
  // the form is built, checked and cleared for saving.
  GroupPart() : frame{"GRSD_CP", "GRSD_DENUMIRE", "GRSD_NB_UPD"} {
    xb::table::WorkArea& grsd = xb::table::aliased_table("grsd");
    std::vector<Value> names;
    for (int n = 1; n <= kPeriods; ++n) names.push_back(grsd.get(grsd.field_index(numbered_field("CP", n))));
    xb::rt().vars.assign("GRSD_CP", Value(xb::make_array(std::move(names))));
    xb::rt().vars.assign("GRSD_DENUMIRE", grsd.get(grsd.field_index("DENUMIRE")));
    code = services::trim(field_of("grsd", "COD"));
    // The group's update counter is taken here, when the group is read, and later goes with the
    // code into the Parent handed to the save.
    counter = static_cast<int>(grsd.get(grsd.field_index("NB_UPD")).num_or(0));
    xb::rt().vars.assign("GRSD_NB_UPD", Value(counter));
  }
  xb::PrivateFrame frame;
  std::string code;
  int counter = 0;
};

// The buffer prepared from the group, then the initialisation read when the
// group has one; true when it has.
bool prepare(RecordScreen& screen, const GroupPart& group) {
  // The buffer is emptied and given its code before the lookup, so that when no initialisation is
  // found it is already fit for an add.
  screen.blank();
  screen.set("COD", Value(group.code));
  if (!VF_GRSI(group.code).found) return false;
  screen.read();
  return true;
}

// An empty directory is accepted. Otherwise the text must both convert to a system path without
// error and pass H_PATHVALID. It serves as the field's own rule and again in dates_error.
std::string directory_rule(int n) {
  const std::string dir = services::trim(group_element("GRSI_P", n).str_or());
  if (dir.empty()) return "";
  std::string error;
  const std::string os = services::H_OSPATH(dir, true, &error);
  if (!error.empty() || !services::H_PATHVALID(os)) return "Cale de acces incorecta !";
  return "";
}

// The fields of period n, for the status rules of the dates (held weakly:
// the fields' own rules hold this list).
struct PeriodFields {
  std::weak_ptr<xb::Get> start, end, dir;
};

void group_set_status(const std::weak_ptr<xb::Get>& field, int status) {
  // A field that no longer exists, or was never put on the form because its period has no row, is
  // silently passed over.
  if (xb::GetPtr g = field.lock()) {
    ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(g)), Value(status), false, true);
  }
}

// Besides checking the start date, this governs the other two fields of the row. had_start
// remembers between calls whether the date was filled last time, so that statuses change when it
// goes from empty to filled and a mere correction leaves them alone.
std::string start_rule(int n, std::vector<PeriodFields>& fields, bool& had_start) {
  const xb::Date start = date_of(group_element("GRSI_DI", n));
  if (std::string e = period_start_error(start); !e.empty()) return e;
  PeriodFields& f = fields[static_cast<std::size_t>(n - 1)];
  if (start.empty()) {
    // Without a start date the period has no end and no directory, so both are wiped and their
    // fields skipped; otherwise old values would be saved behind fields the user cannot reach.
    set_element("GRSI_DS", n, Value(xb::Date{}));
    set_element("GRSI_P", n, Value(std::string(kDirectoryWidth, ' ')));
    group_set_status(f.end, ui::form::kSkipped);
    group_set_status(f.dir, ui::form::kSkipped);
  } else if (!had_start) {
    group_set_status(f.end, ui::form::kNotFilled);
    group_set_status(f.dir, ui::form::kNotFilled);
  }
  had_start = !start.empty();
  // The two dates together, unless the cursor goes on to the end date.
  const xb::Date end = date_of(group_element("GRSI_DS", n));
  // Leaving the pair to end_rule when the cursor is going to the end date lets both dates be
  // changed. With 01.01.2023 - 31.12.2023 stored, typing 01.01.2024 as the start would otherwise
  // be refused for the differing years before the end could be corrected.
  if (start.empty() || end.empty() || ui::form::is_next_get(f.end.lock())) return "";
  return period_sequence_error(start, end);
}

std::string end_rule(int n, const std::vector<PeriodFields>& fields) {
  const xb::Date start = date_of(group_element("GRSI_DI", n));
  // An empty start accepts the row whatever the end holds, the same choice period_dates_error
  // makes.
  if (start.empty()) return "";
  const xb::Date end = date_of(group_element("GRSI_DS", n));
  // Once there is a start date, an empty end is an error too: period_end_error refuses it.
  if (std::string e = period_end_error(end); !e.empty()) return e;
  // The two dates together, unless the cursor goes back to the start date.
  if (ui::form::is_next_get(fields[static_cast<std::size_t>(n - 1)].start.lock())) return "";
  return period_sequence_error(start, end);
}

// Builds the form for viewing, editing and adding alike; only the field statuses depend on the
// operation. The buffer must be prepared first, since the initial statuses come from the stored
// dates. The field rules own what they share through shared_ptr, so they stay valid after this
// function returns.
Value initialisation_form(RecordScreen& screen, const GroupPart& group, const std::string& title) {
  xb::Screen& s = xb::screen();
  const std::string op = screen.operation();
  const bool view = op == "V";
  FormItems f;
  f.say(1, 1, "Cod grupa:");
  f.say(1, 13, group.code);
  f.say(1, 18, " --> " + services::rtrim(xb::rt().vars.get("GRSD_DENUMIRE").str_or()));
  f.say(2, 1, "Perioada situatiilor:");
  f.field(2, 23, variable_block("GRSI_CP_S"), "GRSI_CP_S", "@S20", view ? ui::form::kSkipped : ui::form::kValid);
  f.say(4, 24, " Data  ");
  f.say(4, 35, " Data  ");
  f.say(4, 45, "Cale baza de date, relativa la");
  f.say(5, 1, "Perioada coloanelor");
  f.say(5, 24, "inceput");
  f.say(5, 35, "sfirsit");
  // The columns left for the directory, never below 8. With max_col 79 this is 33, so the 30
  // characters fit and no picture is needed; with max_col 70 it is 24 and the field scrolls under
  // "@S24".
  const int room = std::max(8, s.max_col() - 46);
  // The data directory is shown without closing separators, but a root of one character is kept by
  // the size test.
  std::string data = services::data_directory();
  while (data.size() > 1 && (data.back() == '/' || data.back() == '\\')) data.pop_back();
  f.say(5, 45, services::X_FILERIGHT(data, room));
  f.say(6, 1, std::string(static_cast<std::size_t>(std::max(0, s.max_col() + 1 - 4)), static_cast<char>(kGroupInitLine)));
  // Sized for every period, so that n - 1 is a valid index even when some rows are not built;
  // entries of such rows stay empty.
  auto fields = std::make_shared<std::vector<PeriodFields>>(kPeriods);
  const std::string dir_picture = room < static_cast<int>(kDirectoryWidth) ? "@S" + std::to_string(room) : "";
  // Rows stop 6 short of the bottom: with max_row 24 the last period shown is 12. The size test in
  // edit_initialisation uses the same arithmetic, so an edit has all its named periods on the
  // form, while a view just leaves out those that do not fit.
  for (int n = 1; n <= kPeriods && 6 + n <= s.max_row() - 6; ++n) {
    if (!named(n)) continue;
    const int row = 6 + n;
    const xb::Date start = date_of(group_element("GRSI_DI", n));
    const xb::Date end = date_of(group_element("GRSI_DS", n));
    int start_status = view ? ui::form::kSkipped : ui::form::kValid;
    int end_status = start_status;
    int dir_status = start_status;
    if (!view) {
      // Stored dates that today's rules would refuse do not start as kValid. Here the start and
      // end lie in different years.
      if (op == "E" && !start.empty() && !end.empty() && start.year() != end.year()) start_status = ui::form::kNotFilled;
      // This picks an end that is acceptable alone but not with its start: for 01.01.2024 -
      // 01.03.2024 the end is a first day, so period_end_error passes it, yet it is not the last
      // day of March and differs from the start.
      if (end != start && !end.empty() && period_end_error(end).empty() &&
          end.day_of_month() != xb::days_in_month(end.year(), end.month())) {
        end_status = ui::form::kNotFilled;
      }
      if (start.empty() && end.empty()) end_status = dir_status = ui::form::kValid;
    }
    f.say(row, 1, services::rtrim(group_element("GRSD_CP", n).str_or()));
    // One flag per row, held by the rule's closure, so its value carries over from one call of
    // start_rule to the next.
    auto had_start = std::make_shared<bool>(!start.empty());
    const Value help_calendar = ui::native([](std::span<const Value>) {
      return ui::run_operation("H_CALENDAR");
    });
    PeriodFields& pf = (*fields)[static_cast<std::size_t>(n - 1)];
    pf.start = f.field(row, 23, element_block("GRSI_DI", n), "GRSI_DI", "", start_status,
                       [n, fields, had_start] { return start_rule(n, *fields, *had_start); }, help_calendar,
                       std::string(ui::kMesCalendar));
    pf.end = f.field(row, 34, element_block("GRSI_DS", n), "GRSI_DS", "", end_status, [n, fields] { return end_rule(n, *fields); },
                     help_calendar, std::string(ui::kMesCalendar));
    // The help of this field is the directory choice for the same period n, captured by value
    // because the loop variable is gone when the key is pressed.
    pf.dir = f.field(row, 45, element_block("GRSI_P", n), "GRSI_P", dir_picture, dir_status,
                     [n] { return directory_rule(n); },
                     ui::native([n](std::span<const Value>) { return Value(GET_PATHDB(n)); }),
                     "Shift F1-ajutor, F1-fereastra de subdirectoare, Esc-abandon");
  }
  return f.window(title + kGroupInitForm, 1, 0, s.max_row() - 1, s.max_col());
}

// The first period whose dates do not go together, with its message.
std::string dates_error() {
  // Repeats the field rules for each named period after the form is accepted. It is needed because
  // start_rule and end_rule leave the comparison of the two dates to each other when the cursor
  // moves between them.
  for (int n = 1; n <= kPeriods; ++n) {
    if (!named(n)) continue;
    if (std::string e = period_dates_error(date_of(group_element("GRSI_DI", n)), date_of(group_element("GRSI_DS", n)));
        !e.empty()) {
      return e;
    }
    // The directory is checked after the dates of its own period, so messages come in the order of
    // the rows.
    if (std::string e = directory_rule(n); !e.empty()) return e;
  }
  return "";
}

// Unnamed periods are written with empty dates and a blank directory.
void clear_unnamed() {
  // A period whose name was blanked in the group has no row on the form, so dates read from an
  // earlier initialisation would otherwise be written back unseen.
  for (int n = 1; n <= kPeriods; ++n) {
    if (named(n)) continue;
    set_element("GRSI_DI", n, Value(xb::Date{}));
    set_element("GRSI_DS", n, Value(xb::Date{}));
    set_element("GRSI_P", n, Value(std::string(kDirectoryWidth, ' ')));
  }
}

// The edit or add of an initialisation (operation "E" or "A").
bool edit_initialisation(const char* operation) {
  GroupPart group;
  RecordScreen screen("grsi", operation);
  if (!screen.allowed()) return true;
  const bool exists = prepare(screen, group);
  screen.set_operation(exists ? "E" : "A");
  // Refuses before the form is built if the last named period would have no row: 15 periods need
  // max_row of at least 27.
  if (12 + last_named() > xb::screen().max_row()) {
    ui::H_MESERR("Marimea ferestrei nu este suficient de mare !", 0.0);
    return true;
  }
  const Value form = initialisation_form(screen, group, title_prefix("INIT"));
  // The same form is shown again after an error, with the buffer still holding what was typed. The
  // loop ends with acceptable data or with the user abandoning the form.
  for (;;) {
    if (!ui::H_POPUPWINDOW(form).logical_or(false)) return true;
    const std::string error = dates_error();
    if (error.empty()) break;
    ui::H_MESERR(error, 0.0);
  }
  std::string answer = "D";
  // Both an abandoned question and an answer other than "D" leave without saving.
  if (!ui::H_MESQRY("Salvati ? [D/N] :", "DN", answer) || answer != "D") return true;
  clear_unnamed();
  services::SaveSteps more;
  const std::string code = group.code;
  // The deletion of the extracted values is handed to the save as a step instead of being run
  // here, so abandoning the form or the question cannot trigger it. It does nothing when VF_RNDB
  // finds no values for the group.
  more.before_write = [code] {
    if (!VF_RNDB(code).found) return;
    ui::H_MESHLP(std::string(ui::kMesWait));
    delete_group_values(code);
  };
  const Parent parent{code, group.counter};
  const services::SaveResult saved = exists ? screen.save(parent, more) : screen.add(code, parent, false, more);
  // The groups browse shows the period label just saved.
  if (saved == services::SaveResult::Saved && xb::rt().vars.exists("X_WFILE")) {
    const Value browse = xb::rt().vars.get("X_WFILE");
    if (ui::browse::is_browse(browse)) ui::browse::settle_browse(browse);
  }
  // Drops keys still waiting, so that they do not act on the groups window once this returns.
  xb::keyboard().clear();
  return true;
}

}  // namespace

bool GRSI_EDIT() { return edit_initialisation("E"); }
bool GRSI_ADD() { return edit_initialisation("A"); }

bool GRSI_VIEW() {
  RecordScreen screen("grsi", "V");
  if (!screen.allowed()) return true;
  const Value browse = xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value();
  view_pages(
      [&] {
        // Built anew for each page, so the names and the group's label follow the record now
        // highlighted.
        GroupPart group;
        prepare(screen, group);
        const Value form = initialisation_form(screen, group, title_prefix("V"));
        ui::H_BEGWINDOW(form);
        return form;
      },
      browse, [] {});
  return true;
}

// Access is tested with X_OPER set to "INIT", then the warning must be answered with yes before
// rndb, the table of extracted values, is opened and the edit or add begins.
bool INI_GRUP() {
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("INIT"));
  if (!services::X_ACCESTEST("INIT")) return true;
  const std::string code = services::trim(field_of("grsd", "COD"));
  const std::string name = services::rtrim(field_of("grsd", "DENUMIRE"));
  const Value lines = Value(xb::make_array(
      {Value(""), Value("Grupa: " + code + "-" + name), Value(""),
       Value("Specificati perioada situatiilor si perioadele coloanelor,"),
       Value("          precum si bazele de date din care se vor efectua"), Value("          extragerile."),
       Value("ATENTIE ! Datele situatiilor din aceasta grupa vor fi sterse."), Value(""), Value("Executati ?")}));
  // The choice starts on 2, " Nu ", so confirming without moving does not start the
  // initialisation.
  const Value dialog =
      ui::H_NEWOPTIONS("", Value(), Value(), Value(), Value(), Value("INITIALIZARE GRUPA DE SITUATII"),
                       Value("HWP_NEXT"), Value(xb::make_array({lines, Value(xb::make_array({Value(" Da "), Value(" Nu ")}))})),
                       ui::make_record({Value(2)}));
  const bool accepted = ui::H_POPUPWINDOW(dialog).logical_or(false);
  // Only option 1, " Da ", goes on; a state that is not a number counts as 2 and stops here.
  if (!accepted || ui::Window(dialog).state_at(1).num_or(2) != 1) return true;
  services::TableUse use;
  if (!use.open(Value("rndb"))) {
    use.close();
    return true;
  }
  // Makes grsd the current area again, whichever one the opening of rndb left selected.
  xb::table::work_areas().select(xb::table::aliased_table("grsd").number());
  if (VF_GRSI(code).found) {
    GRSI_EDIT();
  } else {
    GRSI_ADD();
  }
  use.close();
  return true;
}

// The help of a directory field: finds a starting directory from the present value, lets the user
// choose, and passes the result to the field as keystrokes.
bool GET_PATHDB(int n) {
  const std::string data = services::data_directory();
  const std::string stored = services::trim(group_element("GRSI_P", n).str_or());
  std::string start;
  if (!stored.empty()) {
    std::string error;
    const std::string os = services::H_OSPATH(stored, true, &error);
    int depth = 0;
    if (error.empty() && services::H_PATHVALID(os, &depth)) {
      // A relative value is joined to the data directory. A stored "FIRMA1" under "/srv/data"
      // becomes "/srv/data/FIRMA1/", and if FILES.DBF is there the choice starts in its parent,
      // "/srv/data/". In the other cases start stays empty.
      std::string dir = os.starts_with('/') ? os : data + (data.ends_with('/') ? "" : "/") + os;
      if (!dir.ends_with('/')) dir += '/';
      if (depth >= 1 && std::filesystem::exists(dir + "FILES.DBF")) {
        std::string parent = dir.substr(0, dir.size() - 1);
        parent = parent.substr(0, parent.rfind('/') + 1);
        start = parent;
      }
    }
  }
  // H_FILEMAN(top, left, bottom, start directory): the window placed by default.
  const Value chosen = ui::run_operation("H_FILEMAN", {Value(), Value(), Value(), Value(start)}, Value(""));
  const std::string dir = chosen.str_or();
  // An empty result means nothing was chosen, and the field keeps its value.
  if (dir.empty()) return true;
  const DirectoryValue v = chosen_directory_value(data, dir);
  if (!v.error.empty()) {
    ui::H_MESERR(v.error, 0.0);
    return true;
  }
  // The value is queued as typing instead of being stored in GRSI_P, so it passes through the
  // field's editing and directory_rule. Ctrl-Y must come first, to remove old text before the new
  // is typed.
  xb::keyboard().put(xb::key::kCtrlY);
  xb::keyboard().put_text(v.value);
  return true;
}

void register_group_init_functions(xb::Registry& r) {
  r.add("INI_GRUP", [](xb::Args&) { return Value(INI_GRUP()); });
  r.add("GRSI_VIEW", [](xb::Args&) { return Value(GRSI_VIEW()); });
  r.add("GRSI_EDIT", [](xb::Args&) { return Value(GRSI_EDIT()); });
  r.add("GRSI_ADD", [](xb::Args&) { return Value(GRSI_ADD()); });
  r.add("GET_PATHDB", [](xb::Args& a) { return Value(GET_PATHDB(static_cast<int>(a.integer(0, 1)))); });
}

}  // namespace statements::screens

/*
 * Runs the two dialogs that take bank rates into the rates table, one for daily operations and one
 * for month-end revaluation. Both follow the same path: access test, form, loading of the year
 * while the form is being checked, confirmation, then a logged run under locks that handles the
 * currencies one by one and ends in the log viewer. Period and currency list travel through
 * private variables that the form edits and the run reads afterwards. The table's filter, order
 * and record are put back at the end.
 */
#include "reference/rates/bnr_frames.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "framework/services/access.h"
#include "framework/services/begin.h"
#include "framework/services/catalog.h"
#include "framework/services/date_tools.h"
#include "framework/services/event_log.h"
#include "framework/services/journal.h"
#include "framework/services/journal_recovery.h"
#include "framework/services/locking.h"
#include "framework/services/script/message_window.h"
#include "framework/services/station.h"
#include "framework/services/text_channels.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/list_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/question.h"
#include "framework/ui/window.h"
#include "print/viewer/text_window.h"
#include "reference/dictionary_lookup.h"
#include "reference/rates/bnr_cache.h"
#include "reference/rates/bnr_runs.h"
#include "reference/rates/rates_forms.h"
#include "reference/rates/rates_table.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr int kSlots = 10;
// Counted back from the newest row of the table, not from today; a row exactly 60 days older still
// counts.
constexpr int kRecentDays = 60;
constexpr const char* kOperationsTitle = "Preluare cursuri pentru operatii de la BNR";
constexpr const char* kRevaluationTitle = "Preluare cursuri pentru reevaluare de la BNR";

WorkArea& run_rates() { return xb::table::aliased_table(kRatesAlias); }

std::string upper_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool month_valid(const std::string& m) {
  // The first day of the month is tried as a date, so "2024.13" fails. The fixed length also keeps
  // later comparisons of months as text correct.
  return m.size() == 7 && m[4] == '.' && !services::H_CTOD(m + ".01", "aaaa.ll.zz").empty();
}

// The table's filter lifted and its order and record kept, for a run.
class RunTableState {
 public:
  RunTableState() : area_(run_rates()), record_(area_.recno()), order_(area_.order()),
                    filter_(area_.filter_block()), text_(area_.filter_text()) {
    // Runs after the members have been read, so filter_ and text_ hold the filter as it was before
    // the run.
    area_.clear_filter();
  }
  ~RunTableState() {
    // The record is restored last, so that putting back the filter or the order cannot move the
    // table off it afterwards.
    if (filter_) area_.set_filter(filter_, text_);
    area_.set_order(order_);
    area_.go_to(record_);
  }
  RunTableState(const RunTableState&) = delete;
  RunTableState& operator=(const RunTableState&) = delete;

 private:
  WorkArea& area_;
  std::uint32_t record_;
  int order_;
  xb::BlockPtr filter_;
  std::string text_;
};

// The file lock of "csch" and the event-log lock, both released on every
// way out.
class RunLocks {
 public:
  RunLocks() {
    xb::table::WorkAreas& areas = xb::table::work_areas();
    const int was = areas.current_number();
    // H_FILLOCK and H_UNLOCK take no table argument, so the rates table is selected around them
    // and the caller's area is selected again afterwards.
    areas.select(run_rates().number());
    file_ = services::H_FILLOCK();
    // The event-log lock is tried only once the file lock is held. If it fails, held() answers
    // false and the destructor still releases the file lock.
    log_ = file_ && services::H_LOGLOCK();
    areas.select(was);
  }
  ~RunLocks() {
    if (log_) services::H_LOGUNLOCK();
    if (file_) {
      xb::table::WorkAreas& areas = xb::table::work_areas();
      const int was = areas.current_number();
      areas.select(run_rates().number());
      services::H_UNLOCK();
      areas.select(was);
    }
  }
  RunLocks(const RunLocks&) = delete;
  RunLocks& operator=(const RunLocks&) = delete;
  bool held() const { return file_ && log_; }

 private:
  bool file_ = false;
  bool log_ = false;
};

// One row written in its own journalled transaction, with its event-log
// entry.
bool journalled_write(const RateWrite& w) {
  WorkArea& a = run_rates();
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int was = areas.current_number();
  areas.select(a.number());
  xb::rt().vars.assign("X_OPER", Value(w.add ? "A" : "E"));
  // The application code may not be defined, in which case the journal name is just "JUR_".
  const Value code = xb::rt().vars.exists("H_APPLCODE") ? xb::rt().vars.get("H_APPLCODE") : Value("");
  // The before-images go to the journal when the catalog has one.
  const std::optional<bool> begun =
      services::slot_of("jrn") != 0 ? services::begin_journalled_save("JUR_" + code.str_or()) : std::nullopt;
  // Three outcomes: an empty value means the row is written without a transaction, false means the
  // transaction could not begin and nothing is written, true means it is open and must be ended
  // below.
  if (begun && !*begun) {
    areas.select(was);
    return false;
  }
  // An added row has no number yet, so the next one is announced: with 120 records in the table it
  // is 121. This has to be computed before the write, which would change lastrec().
  if (begun) services::H_WRITETRANSACTION(std::string(kRatesAlias), w.add ? a.lastrec() + 1 : w.record, w.add ? "A" : "E");
  if (!w.add) a.go_to(w.record);
  bool written = false;
  {
    // The block closes the guard before the transaction is ended, so the log entry lies wholly
    // inside it.
    services::LogEntryGuard entries;
    services::H_LOG("<", Value(), w.journal_text);
    written = write_rate_row(w);
    services::H_LOG(">");
  }
  // Reached whether or not the row was written, so a write that answers false does not leave the
  // transaction open.
  if (begun) services::H_ENDTRANSACTION();
  areas.select(was);
  return written;
}

std::string log_file(const char* stem) {
  std::string dir = services::alias_path("tmp");
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + stem + services::H_STATID() + ".TXT";
}

struct RunFrame {
  const char* title;
  const char* stem;
  std::string period;                  // start + "-" + end as the log shows it
  std::vector<std::string> range;      // the admitted range lines
};

// The log, the locks, the body per currency in the progress window, the
// trailer and the viewer.
void run_with_log(const RunFrame& f, const std::vector<std::string>& currencies,
                  const std::function<void(const std::vector<std::string>&, RunLog&)>& body) {
  // The log is opened before any lock is taken; if it cannot be opened, the run stops here with no
  // row written.
  const std::string file = log_file(f.stem);
  if (!services::H_OPENOUT(file)) {
    ui::H_MESERR("Nu pot deschide " + file, 0.0);
    return;
  }
  const std::string line(90, '-');
  services::H_PUTLINE(f.title);
  services::H_PUTLINE(line);
  const xb::Date today = xb::rt().clock().today();
  services::H_PUTLINE("        Data:" + bank_day_text(today) + " " + xb::time_text(xb::rt().clock().seconds()));
  services::H_PUTLINE("      Statia:" + services::H_STATID());
  services::H_PUTLINE("Baza de date:" + upper_ascii(services::data_directory()));
  services::H_PUTLINE("");
  services::H_PUTLINE("    Perioada:" + f.period);
  services::H_PUTLINE("      Monede:" + currency_list_text(currencies));
  services::H_PUTLINE("");
  for (const std::string& r : f.range) services::H_PUTLINE(r);
  services::H_PUTLINE(line);
  // Messages are gathered in memory during the run and go to the file once the locks are released.
  RunLog log;
  {
    // The locks cover all the currencies of the run and end with this block, so other stations are
    // not kept waiting while the user reads the log.
    RunLocks locks;
    if (!locks.held()) {
      // A failed lock is recorded as an error of the run, so the user still gets the log and sees
      // the reason in the viewer.
      log.error("Erorare blocare fisiere");
    } else {
      services::script::INITMSG(f.title);
      services::script::NEWMSG();
      // Closes the progress window on every way out of the block, an exception included. Being
      // declared after the locks, it is destroyed before they are released.
      struct End {
        ~End() { services::script::ENDMSG(); }
      } end;
      for (const std::string& c : currencies) {
        services::script::PUTMSG(c);
        // The body gets a list of one currency, so that the progress line names the one being
        // worked on.
        body({c}, log);
      }
    }
  }
  for (const std::string& l : log.lines) services::H_PUTLINE(l);
  services::H_PUTLINE(line);
  if (log.errors > 0 || log.warnings > 0) {
    services::H_PUTLINE("Numar erori:" + xb::str_number({static_cast<double>(log.errors), 0, 0}, 5, 0) +
                        ", numar atentionari:" + xb::str_number({static_cast<double>(log.warnings), 0, 0}, 5, 0));
  }
  services::H_CLOSEOUT();
  // The file must be closed first, so that the viewer finds the trailer in it as well.
  print::viewer::H_VIEWFILE(file, Value(f.title), Value(100), Value(60), "");
}

constexpr int kOfferedMonths = 24;

// F1 on a month of the revaluation run: the 24 months before the current
// one, newest first; the one chosen replaces the field's text (then Enter
// when SET CONFIRM is on).
Value offered_months_block() {
  return Value(xb::make_block([](std::span<const Value>) {
    // Shared ownership, because the column's block below keeps using the list each time the window
    // draws a row.
    auto months = std::make_shared<std::vector<std::string>>();
    const std::string current = bank_month_text(xb::rt().clock().today());
    // For a current month of 2024.01 the list runs from 2023.12 down to 2022.01.
    for (int i = 1; i <= kOfferedMonths; ++i) months->push_back(services::H_ADDPERIOADA(current, -i));
    const Value column = ui::H_NEWLCOLUMN(Value("   Perioada   "), ui::native([months](std::span<const Value> a) {
                                            // Rows are numbered from 1 and the vector from 0; a
                                            // row outside the list, or a call without a row, shows
                                            // an empty text.
                                            const std::size_t i = a.empty() ? 0 : static_cast<std::size_t>(a[0].num_or(0));
                                            return Value(i >= 1 && i <= months->size() ? "   " + (*months)[i - 1] : "");
                                          }));
    const Value state(xb::make_array({Value(1), Value(1), Value(kOfferedMonths)}));
    const Value list = ui::H_NEWLISTWINDOW("", Value(), Value(), Value(), Value(""), Value("HELP"),
                                           Value(xb::make_array({column})), state);
    if (!ui::H_POPUPWINDOW(list).logical_or(false)) return Value(false);
    // The window leaves the chosen row in the first element of the state array it was given, which
    // is why the array is kept in a variable here.
    const int chosen = static_cast<int>(state.arr().at1(1).num_or(0));
    if (chosen < 1 || chosen > kOfferedMonths) return Value(false);
    xb::Keyboard& k = xb::keyboard();
    // The choice is queued as keystrokes, so it enters the field the same way as typed text.
    k.put(xb::key::kCtrlY);
    k.put_text((*months)[static_cast<std::size_t>(chosen - 1)]);
    if (xb::rt().settings.confirm) k.put(xb::key::kEnter);
    return Value(true);
  }));
}

// The form of a run: two period fields and the currency list; false on Esc.
bool run_form(const char* title, int rows, bool months, const std::function<std::string()>& check) {
  xb::Screen& s = xb::screen();
  ui::form::FormItems f;
  const int status = ui::form::kNotFilled;
  auto period_rule = [months](const char* var) {
    // The inner function copies months and var, since the form calls it long after period_rule has
    // returned.
    return [months, var]() -> std::string {
      const Value v = xb::rt().vars.get(var);
      if (months) return month_valid(v.str_or()) ? "" : "Perioada incorecta !";
      return v.is_date() && !v.date().empty() ? "" : "Data incorecta !";
    };
  };
  const Value calendar = months ? offered_months_block()
                                : Value(xb::make_block([](std::span<const Value>) {
                                    return ui::run_operation("H_CALENDAR");
                                  }));
  f.say(2, 3, "Perioada:");
  // The fields edit the private variables by name, so the caller has to create and fill them
  // before it opens the form.
  f.field(2, 13, ui::form::variable_block("CSCH_P1"), "CSCH_P1", months ? "9999.99" : "", status, period_rule("CSCH_P1"),
          calendar);
  f.say(2, 24, "-");
  f.field(2, 26, ui::form::variable_block("CSCH_P2"), "CSCH_P2", months ? "9999.99" : "", status, period_rule("CSCH_P2"),
          calendar);
  if (months) f.say(2, 37, "(format aaaa.ll)");
  f.say(4, 3, "  Monede:");
  f.field(4, 13, ui::form::variable_block("CSCH_MONEDE"), "CSCH_MONEDE", "@!", status,
          [] { return currency_list_error(xb::rt().vars.get("CSCH_MONEDE").str_or()); },
          Value(xb::make_block([](std::span<const Value>) {
            return ui::run_operation("OP_DICT", {Value("H"), Value("Moneda"), Value(false)});
          })));
  const std::vector<std::string> notes =
      months ? std::vector<std::string>{"Pentru reevaluare cursurile vor fi cele publicate in", "ultima zi bancara din luna.",
                                        "Cursurile vor fi inscrise pentru data publicarii."}
             : std::vector<std::string>{"Pentru operatii cursurile vor fi cele publicate in",
                                        "ultima zi bancara anterioara operatiei.",
                                        "Cursurile vor fi inscrise pentru ziua urmatoare datei", "publicarii."};
  for (std::size_t i = 0; i < notes.size(); ++i) f.say(6 + static_cast<int>(i), 3, notes[i]);
  // Centres the window, never above row 0 or left of column 0. With a last row of 24 and 13 rows,
  // it covers rows 5 to 17.
  const int top = std::max(0, (s.max_row() - rows) / 2);
  const int left = std::max(0, (s.max_col() - 59) / 2);
  // A failed check shows its message and opens the form again. What was typed is still there,
  // because it lives in the private variables and not in the window.
  for (;;) {
    if (!ui::H_POPUPWINDOW(f.window(title, top, left, top + rows - 1, left + 59)).logical_or(false)) return false;
    const std::string error = check();
    if (error.empty()) return true;
    ui::H_MESHLP("");
    ui::H_MESERR(error, 0.0);
  }
}

// The year of the start loaded into the cache; "" or the error.
std::string load_year(int year, BankLoad& load) {
  ui::H_MESHLP("Asteptati, se acceseaza site-ul BNR...");
  // Each accepted form loads the year afresh, so a second try after an error also replaces what
  // the cache held.
  load = H_INITBNRCURS(Value(year));
  ui::H_MESHLP("");
  return load.loaded ? "" : load.error;
}

bool confirmed() {
  // The proposed answer is N, so the run needs an explicit D; Esc and any other outcome leave the
  // table unchanged.
  std::string answer = "N";
  return ui::H_MESQRY("Preluati ? [D/N] : ", "DN", answer) && answer == "D";
}

}  // namespace

std::string default_currency_list() {
  WorkArea& a = run_rates();
  const std::uint32_t was = a.recno();
  const int order = a.order();
  // Leaving the loop at the first older row relies on this order running by DATAC, with the newest
  // rows at the bottom.
  a.set_order(2);
  std::vector<std::string> codes;
  a.go_bottom();
  // On an empty table the date stays empty and the loop below does not start, which gives a list
  // of blanks.
  const xb::Date newest = a.eof() ? xb::Date{} : a.get(a.field_index("DATAC")).date();
  for (; !a.bof() && !a.eof() && codes.size() < kSlots; a.skip(-1)) {
    if (xb::rt().settings.deleted && a.deleted()) continue;
    const xb::Date d = a.get(a.field_index("DATAC")).date();
    if (d.day < newest.day - kRecentDays) break;
    const std::string code = xb::trim(a.raw(a.field_index("MONEDA")));
    // Codes keep the order in which they are met, so the currency of the newest row comes first
    // and later rows of the same one are ignored.
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  a.set_order(order);
  a.go_to(was);
  return currency_list_text(codes);
}

std::vector<std::string> listed_currencies(const std::string& list) {
  std::vector<std::string> codes;
  // A slot is three characters of code and one separator. "EUR,USD,EUR," gives EUR and USD, so a
  // currency typed twice runs once.
  for (std::size_t at = 0; at < list.size(); at += 4) {
    const std::string code = upper_ascii(xb::trim(list.substr(at, 3)));
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

std::string currency_list_text(const std::vector<std::string>& codes) {
  std::string text;
  // The text has a fixed length of ten slots, because the form's field takes its width from the
  // value: two codes are followed by 32 blanks. Codes past the tenth are dropped.
  for (std::size_t i = 0; i < kSlots; ++i) {
    text += i < codes.size() ? xb::padded(codes[i], kCurrencyWidth) + "," : std::string(4, ' ');
  }
  return text;
}

std::string currency_list_error(const std::string& list) {
  bool any = false;
  for (std::size_t at = 0; at < list.size(); at += 4) {
    const std::string code = xb::trim(list.substr(at, 3));
    // Blank slots may stand anywhere between the codes, but a list with nothing except blanks is
    // refused at the end.
    if (code.empty()) continue;
    any = true;
    // The code is put in capitals and padded just as listed_currencies and the dictionary key need
    // it, so a list accepted here names the same currencies in the run.
    if (!VF_DICT(currency_rubric() + xb::padded(upper_ascii(code), kCurrencyWidth)).found) {
      return "Lista monede incorecta !";
    }
  }
  return any ? "" : "Lista monede incorecta !";
}

std::string operations_period_error(xb::Date start, xb::Date end) {
  if (start.empty() || end.empty()) return "Data incorecta !";
  if (start > end) return "Data inceput > Data sfarsit!";
  // The cache is loaded for a single year, so a period that crosses into another year could not be
  // answered from it.
  if (start.year() != end.year()) return "Date din ani diferiti !";
  return "";
}

std::string revaluation_period_error(const std::string& start, const std::string& end) {
  if (!month_valid(start) || !month_valid(end)) return "Perioada incorecta !";
  // Comparing the texts is enough, as both months have passed month_valid and have the year first.
  if (start > end) return "Perioada inceput > Perioada sfarsit!";
  if (start.substr(0, 4) != end.substr(0, 4)) return "Perioade din ani diferiti !";
  return "";
}

bool CSCH_BNROPE() {
  xb::PrivateFrame frame{"X_OPER", "CSCH_P1", "CSCH_P2", "CSCH_MONEDE"};
  xb::rt().vars.assign("X_OPER", Value("A"));
  if (!services::X_ACCESTEST("A")) return true;
  // Declared after the access test and before the default list is built, so a refused user leaves
  // the table untouched and the defaults are drawn from the unfiltered table.
  RunTableState kept;
  const xb::Date today = xb::rt().clock().today();
  xb::rt().vars.assign("CSCH_P1", Value(today));
  xb::rt().vars.assign("CSCH_P2", Value(today));
  xb::rt().vars.assign("CSCH_MONEDE", Value(default_currency_list()));
  BankLoad load;
  xb::Date start, end;
  // The check runs the cheap tests first: an impossible period is refused before anything is
  // fetched. It also fills start, end and load, which the log and the run use below.
  const bool accepted = run_form(kOperationsTitle, 13, false, [&] {
    start = xb::rt().vars.get("CSCH_P1").date();
    end = xb::rt().vars.get("CSCH_P2").date();
    std::string e = operations_period_error(start, end);
    if (e.empty()) e = load_year(start.year(), load);
    if (!e.empty()) return e;
    // The same upper limit as in H_GETBNRCURS: after a last publication on 12.01.2024 the period
    // may end on the 13th.
    const xb::Date last_day{load.last_publication.day + 1};
    if (start < load.first_date) return bank_day_text(start) + " < prima zi admisa:" + bank_day_text(load.first_date);
    if (end > last_day) {
      return bank_day_text(end) + " > ultima zi admisa:" + bank_day_text(last_day) + " ultima zi bancara (" +
             bank_day_text(load.last_publication) + ")";
    }
    return std::string();
  });
  if (!accepted || !confirmed()) return true;
  // Read again after the form, since the user may have changed the proposed list.
  const std::vector<std::string> currencies = listed_currencies(xb::rt().vars.get("CSCH_MONEDE").str_or());
  RunFrame f{kOperationsTitle, "BNROPE", bank_day_text(start) + "-" + bank_day_text(end), {}};
  f.range = {" Prima zi admisa:" + bank_day_text(load.first_date),
             "Ultima zi admisa:" + bank_day_text(xb::Date{load.last_publication.day + 1}) + " ultima zi bancara (" +
                 bank_day_text(load.last_publication) + ")"};
  // The body receives journalled_write as its way to store a row, so each row of the run gets its
  // own transaction and log entry.
  run_with_log(f, currencies, [&](const std::vector<std::string>& one, RunLog& log) {
    operations_run_body(one, start, end, kOperationsTitle, log, journalled_write);
  });
  return true;
}

bool CSCH_BNRREV() {
  xb::PrivateFrame frame{"X_OPER", "CSCH_P1", "CSCH_P2", "CSCH_MONEDE"};
  xb::rt().vars.assign("X_OPER", Value("A"));
  if (!services::X_ACCESTEST("A")) return true;
  RunTableState kept;
  // Both ends start at the month before the current one; in 2024.01 that is 2023.12.
  const std::string before = services::H_ADDPERIOADA(bank_month_text(xb::rt().clock().today()), -1);
  xb::rt().vars.assign("CSCH_P1", Value(before));
  xb::rt().vars.assign("CSCH_P2", Value(before));
  xb::rt().vars.assign("CSCH_MONEDE", Value(default_currency_list()));
  BankLoad load;
  std::string start, end, last_month;
  const bool accepted = run_form(kRevaluationTitle, 12, true, [&] {
    start = xb::rt().vars.get("CSCH_P1").str_or();
    end = xb::rt().vars.get("CSCH_P2").str_or();
    std::string e = revaluation_period_error(start, end);
    // The year is cut out and converted only after both months have been found valid.
    if (e.empty()) e = load_year(std::stoi(start.substr(0, 4)), load);
    if (!e.empty()) return e;
    const std::string first_month = bank_month_text(load.first_date);
    // The month before that of the last publication, matching H_GETBNRREEV, which refuses the
    // publication's own month. It is kept outside the check because the log's range line shows it
    // again.
    last_month = services::H_ADDPERIOADA(bank_month_text(load.last_publication), -1);
    if (start < first_month) return start + " < prima luna admisa:" + first_month;
    if (end > last_month) {
      return end + " > ultima luna admisa:" + last_month + " ultima zi bancara (" +
             bank_day_text(load.last_publication) + ")";
    }
    return std::string();
  });
  if (!accepted || !confirmed()) return true;
  const std::vector<std::string> currencies = listed_currencies(xb::rt().vars.get("CSCH_MONEDE").str_or());
  RunFrame f{kRevaluationTitle, "BNRREV", start + "-" + end, {}};
  f.range = {" Prima luna admisa:" + bank_month_text(load.first_date),
             "Ultima luna admisa:" + last_month + " ultima zi bancara (" + bank_day_text(load.last_publication) + ")"};
  run_with_log(f, currencies, [&](const std::vector<std::string>& one, RunLog& log) {
    revaluation_run_body(one, start, end, kRevaluationTitle, log, journalled_write);
  });
  return true;
}

}  // namespace reference

/*
 * Typed adding, editing and deleting of exchange-rate rows in "csch", plus the checks on a typed
 * rate. A RateBuffer holds one row in PRIVATE variables; the form edits those variables by name,
 * its validators read them back, and a save copies them into the record. Add blanks the buffer,
 * while edit and single delete read it from the current row together with the row's update
 * counter, which must be taken before the window opens and is handed to the save. The selective
 * delete uses no row buffer: it collects record numbers, then deletes them under a file lock and a
 * log lock.
 */
#include "reference/rates/rates_forms.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/services/update_counter.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filtered_set.h"
#include "framework/ui/decimal6.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/question.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_lookup.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

constexpr const char* kRatesForm = "CURS DE SCHIMB";
constexpr const char* kTooWide = "Curs prea mare pentru cimpul din fisier !";
constexpr const char* kWarning = "Curs actual difera semnificativ de cursul precedent";

WorkArea& rates_of_forms() { return xb::table::aliased_table(kRatesAlias); }

const char* rate_field(RateKind kind) { return kind == RateKind::Operations ? "CURS" : "CURSREV"; }
const char* rate_variable(RateKind kind) { return kind == RateKind::Operations ? "CSCH_CURS" : "CSCH_CURSREV"; }

// X_WFILE holds the browse when the caller set one; otherwise the empty Value tells callers there
// is none.
xb::Value browse_of_caller() { return xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value(); }

// The PRIVATE edit buffer of one row and the operation letter.
class RateBuffer {
 public:
  // The frame makes the names private first, so the assignment of X_OPER touches this buffer's
  // copy and not a caller's variable of the same name.
  explicit RateBuffer(const char* operation)
      : frame_{"X_OPER", "CSCH_MONEDA", "CSCH_DATAC", "CSCH_CURS", "CSCH_CURSREV", "CSCH_NB_UPD"} {
    xb::rt().vars.assign("X_OPER", Value(operation));
  }
  void blank(xb::Date day) {
    set("CSCH_MONEDA", Value(std::string(kCurrencyWidth, ' ')));
    set("CSCH_DATAC", Value(day));
    set("CSCH_CURS", Value::number(0, kRateDecimals));
    set("CSCH_CURSREV", Value::number(0, kRateDecimals));
    set("CSCH_NB_UPD", Value(0));
  }
  // Rates pass through rate6 on the way in, so the form and the later comparisons see values at
  // the same precision. The counter is kept in CSCH_NB_UPD for save_edit and delete_record.
  int read() {
    WorkArea& a = rates_of_forms();
    const int counter = services::read_stable([&] {
      set("CSCH_MONEDA", a.get(a.field_index("MONEDA")));
      set("CSCH_DATAC", a.get(a.field_index("DATAC")));
      set("CSCH_CURS", Value::number(rate6(a.get(a.field_index("CURS")).num_or(0)), kRateDecimals));
      set("CSCH_CURSREV", Value::number(rate6(a.get(a.field_index("CURSREV")).num_or(0)), kRateDecimals));
    });
    set("CSCH_NB_UPD", Value(counter));
    return counter;
  }
  // The buffer into the current record, ORD from the dictionary.
  void write() const {
    // Both rates are written although the add and edit forms show only one: an edit puts the other
    // back as read, and an add stores it as 0.
    WorkArea& a = rates_of_forms();
    a.put(a.field_index("MONEDA"), Value(currency()));
    a.put(a.field_index("DATAC"), Value(day()));
    a.put(a.field_index("CURS"), Value::number(rate(RateKind::Operations), kRateDecimals));
    a.put(a.field_index("CURSREV"), Value::number(rate(RateKind::Revaluation), kRateDecimals));
    // ORD is optional in the table; a negative index means the field is absent and the row is
    // written without it.
    const int ord = a.field_index("ORD");
    if (ord >= 0) a.put(ord, Value(term_order(currency())));
  }

  // Trimming and then padding gives the code the fixed width that the lookup keys are built on,
  // however it was typed.
  std::string currency() const { return xb::padded(xb::trim(get("CSCH_MONEDA").str_or()), kCurrencyWidth); }
  xb::Date day() const {
    const Value v = get("CSCH_DATAC");
    return v.is_date() ? v.date() : xb::Date{};
  }
  double rate(RateKind kind) const { return rate6(get(rate_variable(kind)).num_or(0)); }
  int counter() const { return static_cast<int>(get("CSCH_NB_UPD").num_or(0)); }

  static Value get(const char* name) { return xb::rt().vars.get(name); }
  static void set(const char* name, Value v) { xb::rt().vars.assign(name, std::move(v)); }

 private:
  static std::string term_order(const std::string& currency) {
    // VF_DICT is called for its effect too: the ORD read below comes from the record "dict" is on
    // after the lookup. A missing term, a closed "dict" or a missing field gives three blanks.
    const DictLookup term = VF_DICT(currency_rubric() + currency);
    WorkArea* dict = xb::table::work_areas().find("dict");
    if (!term.found || dict == nullptr || dict->eof()) return std::string(3, ' ');
    const int ord = dict->field_index("ORD");
    return ord < 0 ? std::string(3, ' ') : std::string(dict->raw(ord));
  }

  xb::PrivateFrame frame_;
};

// The warning's state: armed when the rate field is entered.
struct RateWarning {
  bool armed = true;
};

// An empty text means the value is accepted. The pair is tested only once a day is filled in;
// date_error makes the same test from its side, so the duplicate is caught whichever field is
// completed last.
std::string currency_error(const RateBuffer& b, bool check_pair) {
  const std::string code = xb::trim(b.currency());
  if (code.empty()) return "Moneda vida !";
  if (!VF_DICT(currency_rubric() + b.currency()).found) return "Moneda INEXISTENTA in DICTIONAR !";
  if (check_pair && !b.day().empty() && rate_row_exists(b.currency(), b.day())) return "Curs de schimb EXISTENT !";
  return "";
}

std::string date_error(const RateBuffer& b) {
  if (b.day().empty()) return "Data incorecta !";
  if (!xb::trim(b.currency()).empty() && rate_row_exists(b.currency(), b.day())) return "Curs de schimb EXISTENT !";
  return "";
}

// Sign and width are tested on each call, but the warning comes at most once per arming: the flag
// drops before the comparison, so a second check of the same unusual rate returns no message and
// lets it through.
std::string rate_error(const RateBuffer& b, RateKind kind, RateWarning& warning) {
  const Value typed = RateBuffer::get(rate_variable(kind));
  const double n = rate6(typed.num_or(0));
  if (n < 0) return "Curs negativ !";
  if (!rate_fits(rates_of_forms(), rate_field(kind), n)) return kTooWide;
  if (!warning.armed) return "";
  warning.armed = false;
  WorkArea& a = rates_of_forms();
  // The search for the earlier rate works on the same "csch" area, so the record number is kept
  // and restored; an edit must still save into the row it was opened on.
  const std::uint32_t record = a.recno();
  // The search starts one day before the row's own date, so the rate being edited is not compared
  // with itself.
  const RateInForce p = rate_in_force(xb::trim(b.currency()), xb::Date{b.day().day - 1}, kind);
  a.go_to(record);
  return rate_differs_much(p.rate, n) ? kWarning : "";
}

Value date_help() {
  return Value(xb::make_block([](std::span<const Value>) { return ui::run_operation("H_CALENDAR"); }));
}

Value currency_help() {
  return Value(xb::make_block(
      [](std::span<const Value>) { return ui::run_operation("OP_DICT", {Value("H"), Value("Moneda"), Value(true)}); }));
}

// The form of a typed add or an edit ("A" or "E") of one kind of rate.
Value rate_form(RateBuffer& b, const std::string& op, RateKind kind, const std::shared_ptr<RateWarning>& warning) {
  xb::Screen& s = xb::screen();
  // The key fields get validators only when adding. In an edit the pair check would find the row
  // being edited and report it as a duplicate.
  const bool adding = op == "A";
  ui::form::FormItems f;
  const int key_status = ui::form::field_status(op, true);
  f.say(2, 3, "Data:");
  f.field(2, 9, ui::form::variable_block("CSCH_DATAC"), "CSCH_DATAC", "", key_status,
          adding ? std::function<std::string()>([&b] { return date_error(b); }) : std::function<std::string()>(),
          date_help());
  f.say(2, 21, "1");
  f.field(2, 23, ui::form::variable_block("CSCH_MONEDA"), "CSCH_MONEDA", "@!", key_status,
          adding ? std::function<std::string()>([&b] { return currency_error(b, true); })
                 : std::function<std::string()>(),
          currency_help());
  f.say(2, 27, "=");
  // The validators capture the buffer by reference, so the form must not outlive b; the warning
  // state is shared and stays alive with the validator.
  xb::GetPtr rate = f.field(2, 29, ui::form::variable_block(rate_variable(kind)), rate_variable(kind),
                            rate_picture(rates_of_forms(), rate_field(kind)), ui::form::field_status(op, false),
                            [&b, kind, warning] { return rate_error(b, kind, *warning); });
  std::weak_ptr<RateWarning> weak = warning;
  // Entering the rate field arms the warning again, so a rate changed on a later visit is compared
  // afresh.
  rate->pre_block = Value(xb::make_block([weak](std::span<const Value>) {
    if (auto w = weak.lock()) w->armed = true;
    return Value(true);
  }));
  // The label follows the picture's length: with a picture of 10 characters the field covers
  // columns 29 to 38 and "LEI" starts at 41.
  f.say(2, 31 + static_cast<int>(rate_picture(rates_of_forms(), rate_field(kind)).size()), "LEI");
  f.say(4, 3, kind == RateKind::Operations ? "Se inscrie cursul de schimb din ziua bancara precedenta"
                                           : "Se inscrie cursul de schimb din ziua bancara respectiva");
  const std::string title = ui::form::title_prefix(op) + kRatesForm +
                            (kind == RateKind::Operations ? " OPERATIE" : " REEVALUARE");
  // Centres the window, and the lower bound of 0 keeps it on a small screen. With a max_row of 24
  // it runs from row 8 to row 16.
  const int top = std::max(0, (s.max_row() - 8) / 2);
  const int left = std::max(0, (s.max_col() - 64) / 2);
  return f.window(title, top, left, top + 8, left + 64);
}

// The delete form: both rates on one line.
Value delete_form() {
  xb::Screen& s = xb::screen();
  ui::form::FormItems f;
  const int skip = ui::form::field_status("D", true);
  f.say(2, 3, "Data:");
  f.field(2, 9, ui::form::variable_block("CSCH_DATAC"), "CSCH_DATAC", "", skip);
  f.say(2, 21, "1");
  f.field(2, 23, ui::form::variable_block("CSCH_MONEDA"), "CSCH_MONEDA", "", skip);
  f.say(2, 27, "=");
  const std::string op_picture = rate_picture(rates_of_forms(), "CURS");
  const std::string rev_picture = rate_picture(rates_of_forms(), "CURSREV");
  f.field(2, 29, ui::form::variable_block("CSCH_CURS"), "CSCH_CURS", op_picture, skip);
  // The second rate is placed from the width of the first: a 10-character picture puts the slash
  // at column 40 and the second field at 42.
  const int slash = 30 + static_cast<int>(op_picture.size());
  f.say(2, slash, "/");
  f.field(2, slash + 2, ui::form::variable_block("CSCH_CURSREV"), "CSCH_CURSREV", rev_picture, skip);
  f.say(2, slash + 3 + static_cast<int>(rev_picture.size()), "LEI");
  const int top = std::max(0, (s.max_row() - 6) / 2);
  const int left = std::max(0, (s.max_col() - 64) / 2);
  return f.window(ui::form::title_prefix("D") + kRatesForm, top, left, top + 6, left + 64);
}

// The saves take no related lock (CSCH_RELLOCK answers true).
services::SaveSteps rate_save_steps() { return {}; }

// The current record of "csch" can be worked on.
bool on_rate_row() {
  WorkArea& a = rates_of_forms();
  // A deleted row is refused only while SET DELETED is on; with it off such a row can still be
  // opened.
  return !a.eof() && a.lastrec() > 0 && !(xb::rt().settings.deleted && a.deleted());
}

}  // namespace

std::string currency_rubric() { return xb::padded("Moneda", kRubricWidth); }

bool rate_differs_much(double previous, double typed) {
  const ui::Decimal6 p = ui::Decimal6::from_double(rate6(previous));
  const ui::Decimal6 n = ui::Decimal6::from_double(rate6(typed));
  if (p.zero() || n.zero()) return false;
  ui::Decimal6::Millionths gap = p.millionths() - n.millionths();
  if (gap < 0) gap = -gap;
  ui::Decimal6::Millionths base = n.millionths();
  if (base < 0) base = -base;
  return gap * 100 >= base * 10;
}

std::string rate_picture(WorkArea& area, const char* field, bool blank_zero) {
  const int i = area.field_index(field);
  int width = kRateWidth, decimals = kRateDecimals;
  if (i >= 0) {
    width = area.fields().at(static_cast<std::size_t>(i)).length;
    decimals = area.fields().at(static_cast<std::size_t>(i)).decimals;
  }
  // The decimal point takes one place of the field's width: width 10 with 4 decimals leaves 5
  // integer digits and gives "99999.9999". At least one integer digit is kept.
  const int integers = std::max(1, width - (decimals > 0 ? decimals + 1 : 0));
  std::string picture = blank_zero ? "@Z " : "";
  picture.append(static_cast<std::size_t>(integers), '9');
  if (decimals > 0) picture.append(".").append(static_cast<std::size_t>(decimals), '9');
  return picture;
}

// Compares the size of the rate with the first value that needs one integer digit too many. With
// width 10 and 4 decimals the limit is 100000, so 99999.9999 fits and 100000 does not. An unknown
// field accepts any rate, and a field with no room for an integer digit accepts none.
bool rate_fits(WorkArea& area, const char* field, double rate) {
  const int i = area.field_index(field);
  if (i < 0) return true;
  const int width = area.fields().at(static_cast<std::size_t>(i)).length;
  const int decimals = area.fields().at(static_cast<std::size_t>(i)).decimals;
  const int integers = width - (decimals > 0 ? decimals + 1 : 0);
  if (integers <= 0) return false;
  const ui::Decimal6 r = ui::Decimal6::from_double(rate6(rate));
  ui::Decimal6::Millionths limit = 1000000;
  for (int k = 0; k < integers; ++k) limit *= 10;
  return (r.millionths() < 0 ? -r.millionths() : r.millionths()) < limit;
}

bool rate_row_exists(const std::string& currency, xb::Date day) {
  WorkArea& a = rates_of_forms();
  const xb::table::ExactLookup lookup(a, Value(currency_date_key(currency, day)));
  // A deleted row does not block its currency and day from being entered again.
  return lookup.found() && !a.deleted();
}

// Repeats the form until it is left without confirming. The result is true even when access is
// refused or nothing was added.
bool CSCH_ADD(RateKind kind) {
  RateBuffer b("A");
  if (!services::X_ACCESTEST("A")) return true;
  ui::form::BrowsedAdd around(kRatesAlias, browse_of_caller());
  xb::Date day = xb::rt().clock().today();
  for (;;) {
    b.blank(day);
    auto warning = std::make_shared<RateWarning>();
    if (!ui::H_POPUPWINDOW(rate_form(b, "A", kind, warning)).logical_or(false)) break;
    // The day typed last is offered in the next blank form, even if this save failed, so several
    // currencies can be entered for one date.
    day = b.day();
    const std::string key = currency_date_key(b.currency(), b.day());
    const services::SaveResult saved = services::add_record(
        [&b] {
          // The pair is tested again at the save, as another user may have added it while the form
          // was open. SOFTSEEK is off for this test because with it on, a seek for a missing key
          // stops on the next higher one.
          xb::SettingGuard exact(xb::rt().settings.softseek, false);
          return rate_row_exists(b.currency(), b.day());
        },
        [&b] { b.write(); }, rate_save_steps(), services::UniqueKey{1, Value(key)});
    // Only a row really saved is reported to the browse wrapper; a refused or failed save just
    // brings the form back.
    if (saved == services::SaveResult::Saved) around.added();
  }
  return true;
}

bool CSCH_EDIT(RateKind kind) {
  if (!on_rate_row()) return true;
  RateBuffer b("E");
  if (!services::X_ACCESTEST("E")) return true;
  // The row is read before the form opens, so the counter belongs to the values the user sees;
  // leaving the form unconfirmed writes nothing.
  b.read();
  auto warning = std::make_shared<RateWarning>();
  if (!ui::H_POPUPWINDOW(rate_form(b, "E", kind, warning)).logical_or(false)) return true;
  services::save_edit(b.counter(), [&b] { b.write(); }, rate_save_steps());
  return true;
}

bool CSCH_DELETE() {
  if (!on_rate_row()) return true;
  RateBuffer b("D");
  if (!services::X_ACCESTEST("D")) return true;
  b.read();
  const Value form = delete_form();
  ui::H_BEGWINDOW(form);
  // The window is only a display here, and confirm_delete asks the question. The window is closed
  // after either answer.
  if (ui::form::confirm_delete()) services::delete_record(b.counter(), rate_save_steps());
  ui::H_ENDWINDOW(form);
  return true;
}

bool CSCH_DELSEL() {
  std::string answer = "N";
  // Anything but an explicit "D" leaves the rows alone; the preset answer is "N".
  if (!ui::H_MESQRY("Stergeti cursurile selectate ? [D,N] : ", "DN", answer) || answer != "D") return true;
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("D"));
  if (!services::X_ACCESTEST("D")) return true;
  ui::H_MESHLP("Asteptati !");
  // The rows of the selection, as the browse shows them.
  std::vector<std::uint32_t> chosen;
  // Record numbers are gathered before anything is deleted, so the walk is not disturbed by rows
  // dropping out of the set under it.
  const Value browse = browse_of_caller();
  WorkArea& a = rates_of_forms();
  const std::uint32_t was = a.recno();
  if (ui::browse::is_browse(browse)) {
    ui::browse::with_browse_set(browse, [&chosen](ui::browse::FilteredSet& set) {
      set.go_top();
      // An empty set fails this test at once, and a skip that moves 0 rows marks the last one.
      while (set.member()) {
        chosen.push_back(set.area().recno());
        if (set.skip(1) == 0) break;
      }
    });
  } else {
    // Without a browse the selection is every row this walk over "csch" reaches, less the deleted
    // ones when SET DELETED is on.
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (!(xb::rt().settings.deleted && a.deleted())) chosen.push_back(a.recno());
    }
  }
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int area_was = areas.current_number();
  // H_FILLOCK takes no table argument, so "csch" is made the current area first; the caller's area
  // is selected again on both ways out.
  areas.select(a.number());
  struct Unlock {
    bool file = false, log = false;
    // Runs on the early return as well as at the end, and releases only the locks obtained, the
    // log before the file.
    ~Unlock() {
      if (log) services::H_LOGUNLOCK();
      if (file) services::H_UNLOCK();
    }
  } unlock;
  unlock.file = services::H_FILLOCK();
  // The log lock is tried only after the file lock succeeds, so testing log alone below proves
  // that both are held.
  unlock.log = unlock.file && services::H_LOGLOCK();
  if (!unlock.log) {
    ui::H_MESHLP("");
    ui::H_MESERR("Stergere NEREUSITA !", 1.0);
    a.go_to(was);
    areas.select(area_was);
    return true;
  }
  {
    services::LogEntryGuard entries;
    // The "<" and ">" entries bracket the whole group of deletions in the log; the commit comes
    // before the closing one.
    services::H_LOG("<", Value(false));
    for (std::uint32_t r : chosen) {
      a.go_to(r);
      // The list was made before the lock, so a row may have been deleted by someone else since;
      // it is passed over.
      if (!a.deleted()) a.remove();
    }
    a.commit();
    services::H_LOG(">");
  }
  ui::H_MESHLP("");
  // Returns to the starting record by number, which may itself be one of the rows just deleted.
  a.go_to(was);
  areas.select(area_was);
  return true;
}

}  // namespace reference

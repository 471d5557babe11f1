// The runs of the correlation check: COREL_VERIF on one statement and
// SCOREL_VERIF on a selection, in the window "VERIFICARE CORELATII".
//
// A run sets X_OPER "V", LSTERR 0 and XB_COL "1" (a reference without
// "col" means column 1), opens the tables it needs that are not open
// (closing them at the end), passes the access test with the values table
// selected, and walks the correlations of each statement in key order.
// Before each correlation XB_SIT is its statement; a "st" reference changes
// it for the rest of that correlation only (the right side after the left,
// the relation after its condition). The values are read as they stand: no
// lock is taken.
#include <algorithm>

#include "formula/error_list.h"
#include "formula/error_list_view.h"
#include "formula/extraction/run_tables.h"
#include "formula/extraction/run_window.h"
#include "formula/extraction/runs.h"
#include "formula/verification.h"
#include "framework/ui/guards.h"
#include "framework/ui/messages.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/term.h"

namespace formula {
namespace {

using extraction::RunWindow;
using xb::table::WorkArea;
using xb::table::work_areas;

constexpr extraction::RunRect kCheckWindow{4, 3, 18, 76};

// Puts an area back on the record and order it stood on.
class PositionKeeper {
 public:
  explicit PositionKeeper(const char* alias) : number_(area_number(alias)) {
    if (WorkArea* a = work_areas().find(number_)) {
      record_ = a->recno();
      order_ = a->order();
    }
  }
  ~PositionKeeper() {
    if (WorkArea* a = number_ ? work_areas().find(number_) : nullptr) {
      a->set_order(order_);
      a->go_to(record_);
    }
  }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;

 private:
  static int area_number(const char* alias) {
    WorkArea* a = work_areas().find(alias);
    return a ? a->number() : 0;
  }
  int number_;
  std::uint32_t record_ = 0;
  int order_ = 0;
};

std::string field(WorkArea& a, const char* name) { return a.get(a.field_index(name)).str_or(); }

// The live correlations of a statement, in key order.
std::vector<CorrelationRecord> correlations_of(const std::string& statement) {
  WorkArea& corb = *work_areas().find("corb");
  PositionKeeper keep("corb");
  xb::SettingGuard deleted(xb::rt().settings.deleted, true);
  corb.set_order(1);
  const std::string key = statements::key_part(statement);
  std::vector<CorrelationRecord> out;
  for (corb.seek(xb::Value(key)); !corb.eof() && corb.raw(corb.field_index("CODS")) == key; corb.skip(1)) {
    out.push_back({xb::trim(field(corb, "CODS")), xb::trim(field(corb, "CODC")), field(corb, "ST"),
                   field(corb, "REL"), field(corb, "DR"), field(corb, "CST"), field(corb, "CREL"),
                   field(corb, "CDR")});
  }
  return out;
}

std::string statement_name(const std::string& statement) {
  PositionKeeper keep("sitb");
  return statements::VF_SITB(statements::key_part(statement)).name;
}

bool escape_pressed() { return xb::keyboard().inkey() == 27; }

// One run: its window, the list being built and its count.
struct Check {
  RunWindow window{"VERIFICARE CORELATII", kCheckWindow};
  std::string text;
  int count = 0;
  bool met = false;  // a correlation was met

  void show(const CorrelationRecord& c, const std::string& name) {
    window.line(1, "Cod situatie:  " + c.statement + " --> " + name.substr(0, 46));
    window.line(3, "Cod corelatie: " + c.code);
    window.line(5, c.left.substr(0, 70));
    window.line(6, c.relation);
    window.line(7, c.right.substr(0, 70));
    show_count();
  }
  void show_count() { window.line(9, "Nr. corelatii neverificate: " + std::to_string(count)); }

  // Checks one correlation: its condition first, when it has one.
  void verify(const CorrelationRecord& c) {
    xb::rt().vars.assign("XB_SIT", xb::Value(c.statement));
    if (c.has_condition()) {
      const CorrelationResult condition = VERIFCOREL(c.statement, c.condition_left, c.condition_right,
                                                     c.condition_relation);
      FCORERRLIST(text, c, condition, true, count);
      if (!condition.held) {
        show_count();
        return;
      }
    }
    const CorrelationResult relation = VERIFCOREL(c.statement, c.left, c.right, c.relation);
    if (!relation.held) FCORERRLIST(text, c, relation, false, count);
    show_count();
  }

  // Every correlation of a statement; false on Esc.
  bool statement(const std::string& code) {
    const std::string name = statement_name(code);
    for (const CorrelationRecord& c : correlations_of(code)) {
      met = true;
      show(c, name);
      if (escape_pressed()) {
        ui::H_MESWAR("Verificare abandonata!", 0.0);
        return false;
      }
      verify(c);
    }
    return true;
  }
};

// The variables of a run; LSTERR is public.
struct CheckFrame {
  CheckFrame() : frame{"X_OPER", "XB_SIT", "XB_COL"} {
    xb::VariableStore& v = xb::rt().vars;
    v.assign("X_OPER", xb::Value("V"));
    v.assign("XB_COL", xb::Value("1"));
    v.declare_public("LSTERR", xb::Value(0));
    v.assign("LSTERR", xb::Value(0));
  }
  xb::PrivateFrame frame;
};

bool access_on_values() {
  ui::AreaKeeper keep;
  work_areas().select(work_areas().find("rndb")->number());
  return extraction::access_allowed("");
}

// The end of a run once its window is closed: the list written, then what
// it found told or shown; after Esc nothing more (also when Esc came before
// any correlation).
void finish(std::string text, int count, bool met, bool interrupted, bool one_statement,
            const std::string& selection) {
  text += correlation_list_closing(count, interrupted, one_statement);
  CERRLHEAD(text, selection);
  if (!extraction::write_error_list(text) || interrupted) return;
  if (!met) {
    ui::H_MESHLP("Nu sint corelatii definite", 0.0);
  } else if (count == 0) {
    ui::H_MESHLP("Toate corelatiile se verifica", 0.0);
  } else {
    COREXTR_VIZ(ErrorListKind::correlation);
  }
}

}  // namespace

bool COREL_VERIF(std::string_view statement_code) {
  xb::CallFrame call("COREL_VERIF");
  CheckFrame variables;
  const std::string code = xb::trim(statement_code);
  xb::rt().vars.assign("XB_SIT", xb::Value(code));
  extraction::RunTables tables;
  if (!tables.open({"rndb", "sitb", "corb"}) || !access_on_values()) return true;
  std::string text;
  int count = 0;
  bool met = false, interrupted = false;
  {
    Check check;
    interrupted = !check.statement(code);
    text = std::move(check.text);
    count = check.count;
    met = check.met;
  }
  finish(std::move(text), count, met, interrupted, true, code + " --> " + xb::trim(statement_name(code)));
  xb::keyboard().clear();
  return true;
}

bool SCOREL_VERIF(const std::vector<std::string>& codes, const std::string& selection) {
  xb::CallFrame call("SCOREL_VERIF");
  CheckFrame variables;
  extraction::RunTables tables;
  if (!tables.open({"sitb", "corb", "drdb", "rndb"}) || !access_on_values()) return true;
  std::string text;
  int count = 0;
  bool met = false, interrupted = false;
  {
    Check check;
    for (const std::string& raw : codes) {
      const std::string code = xb::trim(raw);
      if (escape_pressed()) {
        ui::H_MESWAR("Verificare abandonata !", 0.0);
        interrupted = true;
        break;
      }
      if (!check.statement(code)) {
        interrupted = true;
        break;
      }
    }
    text = std::move(check.text);
    count = check.count;
    met = check.met;
  }
  finish(std::move(text), count, met, interrupted, false, selection);
  xb::keyboard().clear();
  return true;
}

}  // namespace formula

/*
 * Evaluates constants and functions from cf, their intervals from funi and their terms from the
 * dictionary. COFCT finds the constant and either returns a stored field or hands the code to
 * FUNI_DIRCALC; CODICT takes the stored term to the dictionary. Both function calculations first
 * read all the intervals into memory, then leave the arithmetic to the interval routines. The
 * look-ups position the tables, so fields must be read after a successful look-up and before
 * anything else moves the record.
 */
#include "reference/constants.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "reference/cf_layouts.h"
#include "reference/cf_lookups.h"
#include "reference/dictionary_lookup.h"
#include "reference/intervals_math.h"
#include "xbase/blanks.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using xb::Value;
using xb::table::WorkArea;

// "Cimp <field>: " while a field of the data-driven engine is calculated.
std::string constants_error_prefix() {
  // The registry is asked first, so programs that do not register CALC_FLD get an empty prefix.
  // With the field SALAR being calculated, a message starts "Cimp SALAR: ".
  if (!xb::rt().registry->find("CALC_FLD")) return {};
  const std::string field = xb::rtrim(xb::call("CALC_FLD", {}).str_or());
  return field.empty() ? std::string() : "Cimp " + field + ": ";
}

WorkArea* open_constants_table(const Table& table) { return xb::table::work_areas().find(table.alias); }

// A missing field reads as empty text, and a present one keeps its stored blanks. COFCT therefore
// sees a table without TIP as having an empty type.
std::string constants_field_text(WorkArea& area, std::string_view field) {
  const int i = area.field_index(field);
  return i < 0 ? std::string() : std::string(area.raw(i));
}

double constants_field_number(WorkArea& area, std::string_view field) {
  const int i = area.field_index(field);
  return i < 0 ? 0 : area.get(i).num_or(0);
}

// The intervals of a function in key order, with their record numbers; the
// table is left on the first. Empty when the function has none.
struct FunctionIntervals {
  std::vector<Interval> intervals;
  // Runs parallel to intervals: records[i] is the record that intervals[i] was read from, so both
  // must be filled together.
  std::vector<std::uint32_t> records;
};

FunctionIntervals read_function_intervals(WorkArea& funi, std::string_view code) {
  FunctionIntervals out;
  // Padding to the full width makes the prefix look-up exact on the code: "AB" followed by ten
  // blanks cannot match a record of "ABC".
  const std::string code12 = xb::padded(code, kCfCodeWidth);
  // The look-up leaves funi on the function's first interval, which is where the walk below
  // starts.
  if (!VF_FUNI(code12).found) return out;
  const int saved_order = funi.order();
  // VF_FUNI has put the caller's order back, so order 1 is set again to walk the intervals by
  // ascending key.
  if (funi.order_count() > 0) funi.set_order(1);
  const std::uint32_t first = funi.recno();
  const int cod = funi.field_index("COD");
  for (; !funi.eof() && cod >= 0 && funi.raw(cod) == code12; funi.skip(1)) {
    // A deleted interval is passed over without ending the walk, so the live ones after it still
    // count.
    if (funi.deleted()) continue;
    out.intervals.push_back({constants_field_number(funi, "ARGI"), constants_field_number(funi, "ARGS"),
                             constants_field_number(funi, "CFIX"), constants_field_number(funi, "CPRO")});
    out.records.push_back(funi.recno());
  }
  funi.go_to(first);
  funi.set_order(saved_order);
  return out;
}

}  // namespace

bool FUNI_DIRCALC(std::string_view code, char type, const Value& x, double& value, std::string& message) {
  message.clear();
  value = 0;
  // The argument is checked before the table, so a wrong type is reported even when funi is not
  // open.
  if (!x.deref().is_number()) {
    message = "apel eronat !";
    return false;
  }
  WorkArea* funi = open_constants_table(funi_table());
  const FunctionIntervals f = funi ? read_function_intervals(*funi, code) : FunctionIntervals{};
  // A closed table, an unknown code and a function with only deleted intervals all end here with
  // the same message. Past this point funi cannot be null, because intervals were read from it.
  if (f.intervals.empty()) {
    message = "cod functie eronat !";
    return false;
  }
  const DirectAnswer a = direct_value(type, f.intervals, x.deref().num());
  if (!a.found) {
    message = "argument in afara limitelor !";
    return false;
  }
  // The reading left funi on the first interval; the answer's index leads through records to the
  // one that was used.
  funi->go_to(f.records[static_cast<std::size_t>(a.index)]);
  value = a.value;
  return true;
}

// Works like FUNI_DIRCALC but takes no type and does not move to the answering interval: funi
// stays on the function's first one.
bool FUNI_INVCALC(const Value& code, const Value& y, double& tax, double& gross, std::string& message) {
  message.clear();
  tax = 0;
  gross = 0;
  if (!code.deref().is_string() || !y.deref().is_number()) {
    message = "apel eronat !";
    return false;
  }
  WorkArea* funi = open_constants_table(funi_table());
  const FunctionIntervals f = funi ? read_function_intervals(*funi, code.deref().str()) : FunctionIntervals{};
  if (f.intervals.empty()) {
    message = "cod functie eronat !";
    return false;
  }
  const InverseAnswer a = inverse_value(f.intervals, y.deref().num());
  if (!a.found) {
    message = "argument in afara limitelor !";
    return false;
  }
  gross = a.gross;
  tax = a.tax;
  return true;
}

// Errors are collected in one text and handled at the end, so each failing path needs only to set
// it. The prefix is then added and the result forced to 0.
Value COFCT(const Value& code, const Value& x, const Value& decimals, std::string& error) {
  error.clear();
  Value result(0);
  if (!code.deref().is_string()) {
    error = "COFCT() - argument eronat !";
  } else {
    const std::string code12 = xb::padded(code.deref().str(), kCfCodeWidth);
    const std::string shown = xb::trim(code12);
    WorkArea* cf = open_constants_table(cf_table());
    if (!cf || !VF_CF(code12).found) {
      error = "COFCT(), " + shown + " - constanta/functie inexistenta !";
    } else {
      const std::string type = constants_field_text(*cf, "TIP");
      if (type == "C") {
        const int i = cf->field_index("VALOARE");
        result = i < 0 ? Value(0) : cf->get(i);
      } else if (type == "O" || type == "D") {
        result = Value(constants_field_text(*cf, "VALCOD"));
      } else {
        // Every type other than C, O and D is treated as a function, including an empty one, which
        // is passed on as a blank. An unknown type thus fails only if the interval routines refuse
        // it or no intervals exist.
        double value = 0;
        std::string message;
        if (FUNI_DIRCALC(code12, type.empty() ? ' ' : type[0], x, value, message)) {
          result = Value(value);
        } else {
          error = "COFCT(), " + shown + " - " + message;
        }
      }
    }
  }
  if (!error.empty()) {
    error = constants_error_prefix() + error;
    result = Value(0);
  }
  // Rounding comes last, so it covers constants and functions alike, while a VALCOD text passes
  // untouched. The number of decimals is truncated to an integer, so 2.9 rounds to 2 places; a
  // negative or non-numeric one leaves the result as it is.
  const Value& d = decimals.deref();
  if (result.is_number() && d.is_number() && d.num() >= 0) {
    result = xb::round_number(result.num(), static_cast<int>(d.num()));
  }
  return result;
}

// The optional name is not reset here, so the caller must pass it empty to tell "not a dictionary
// constant" from a name that was set.
Value CODICT(const Value& code, std::optional<std::string>& name, std::string& error) {
  error.clear();
  Value result;
  if (!code.deref().is_string()) {
    error = "CoDict() - argument eronat !";
  } else {
    const std::string code12 = xb::padded(code.deref().str(), kCfCodeWidth);
    const std::string shown = xb::trim(code12);
    WorkArea* cf = open_constants_table(cf_table());
    if (!cf || !VF_CF(code12).found) {
      error = "CoDict(), " + shown + " - constanta/functie inexistenta !";
    } else if (constants_field_text(*cf, "TIP") == "D") {
      // From here the name counts as given, even if it stays empty because the rubric is missing.
      name = std::string();
      const std::string valcod = constants_field_text(*cf, "VALCOD");
      const RubricTerm t = dict_rubric_term(code12, valcod);
      if (!t.rubric) {
        result = Value(valcod);
        error = "CoDict(), " + shown + " - Rubrica inexistenta !";
      } else {
        // The term is returned even when the dictionary lacks it; only the error text tells the
        // two cases apart.
        result = Value(t.term);
        name = t.lookup.name;
        if (!t.lookup.found) error = "CoDict(), " + t.term + " - Termen inexistent !";
      }
    }
  }
  if (!error.empty()) error = constants_error_prefix() + error;
  return result;
}

std::string CF_NUME(std::string_view type) {
  if (type == "C") return "Constanta";
  if (type == "D") return "Cod pe baza de dictionar";
  if (type == "O") return "Cod";
  if (type == "F") return "Functie cu cota fixa pe intervale zecimale";
  if (type == "I") return "Functie cu cota fixa pe intervale intregi";
  if (type == "P") return "Functie cu cota progresiva";
  return "";
}

std::string CF_FUNI_PICT(WorkArea& area, std::string_view field, std::string_view type) {
  const int i = area.field_index(field);
  if (i < 0) return "";
  const xb::dbf::Field& f = area.fields()[static_cast<std::size_t>(i)];
  if (f.decimals <= 0) return std::string(static_cast<std::size_t>(std::max(f.length, 1)), '9');
  std::string picture(static_cast<std::size_t>(std::max(f.length - f.decimals - 1, 1)), '9');
  if (type != "I") {
    picture += '.';
    picture.append(static_cast<std::size_t>(f.decimals), '9');
  }
  return picture;
}

}  // namespace reference

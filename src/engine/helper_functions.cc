/*
 * Makes engine routines callable by name from stored formulas. The registration at the end ties
 * names to small adapters that read xb::Args, replace a missing or mistyped argument by a default
 * or stop through H_END, and wrap the engine's answer in a Value. Two of them lean on state set
 * elsewhere, XTIPTOT on the current file entry and TFLD on the active text line, so their results
 * depend on what is current at the call.
 */
#include "engine/helper_functions.h"

#include <cstdlib>
#include <optional>

#include "engine/date_span.h"
#include "engine/engine_files.h"
#include "engine/export_formula_text.h"
#include "engine/field_descriptor.h"
#include "engine/text_pieces.h"
#include "engine/total_kind.h"
#include "framework/services/end.h"

namespace engine {

namespace {

using xb::Args;
using xb::Value;

char helper_first_char(const Value& v) { return v.is_string() && !v.str().empty() ? v.str()[0] : ' '; }

// XTIPTOT(list kind, mark, field index): the type is the current file's
// descriptor's.
Value helper_total_kind(Args& a) {
  char type = ' ';
  const Value& list = current_entry().descriptors();
  // The index counts from 1; one outside the list leaves the type blank instead of failing.
  const long long index = a.integer(2);
  if (list.is_array() && index >= 1 && static_cast<std::size_t>(index) <= list.arr().size())
    type = FieldDescriptor(list.arr().items[static_cast<std::size_t>(index - 1)]).type();
  return total_kind_value(total_kind(helper_first_char(a[0]), helper_first_char(a[1]), type));
}

Value helper_text_piece(Args& a) {
  TextLineCursor* cursor = active_text_line();
  // H_END ends the program, so the cursor is used below without another check.
  if (!cursor) services::H_END(1, "tFLD() nu este apelat din ext_fisT_adaugare()");
  if (!a[1].is_nil() && !a[1].is_number())
    services::H_END(1, "parametru numar ordine cimp/numar ordine caracter in tFLD()");
  if (!a[0].is_string() && !a[0].is_number())
    services::H_END(1, "parametru caracter separator/lungime cimp in tFLD()");
  std::optional<int> n;
  if (a[1].is_number()) n = static_cast<int>(a.integer(1));
  std::string_view piece = a[0].is_string() ? piece_by_separator(*cursor, a[0].str(), n)
                                            : piece_by_length(*cursor, static_cast<int>(a.integer(0)), n);
  if (a[2].is_string()) piece = without_quote(piece, a[2].str());
  return Value(piece);
}

// The end date comes first, the start second. Validity is the return value, while years and months
// are written back into the third and fourth arguments. An argument that is not a date counts as
// the empty date.
Value helper_date_span(Args& a) {
  const xb::Date end = a[0].is_date() ? a[0].date() : xb::Date{};
  const xb::Date start = a[1].is_date() ? a[1].date() : xb::Date{};
  const DateSpan s = date_span(end, start);
  a.set(2, Value(s.years));
  a.set(3, Value(s.months));
  return Value(s.valid);
}

Value helper_get_operands(Args& a) {
  // Only 2 picks the second list; a missing argument or another number means the first.
  const int list = a.integer(1, 1) == 2 ? 2 : 1;
  const std::optional<ExportOperands> ops = read_export_operands(a.str(0), list);
  if (!ops) services::H_END(1, "de structura in formula de export !");
  std::vector<Value> out;
  for (const std::string& t : *ops) out.emplace_back(t);
  return Value(xb::make_array(std::move(out)));
}

Value helper_put_operands(Args& a) {
  // An element that is not text becomes an empty text instead of being dropped, so later operands
  // keep their positions.
  std::vector<std::string> texts;
  if (a[0].is_array())
    for (const Value& v : a[0].arr().items) texts.push_back(v.is_string() ? v.str() : std::string());
  return Value(write_export_operands(texts));
}

}  // namespace

void register_helper_functions(xb::Registry& r) {
  r.add("XTIPTOT", helper_total_kind);
  r.add("TFLD", helper_text_piece);
  r.add("DIFDATEYM", helper_date_span);
  r.add("X_ISALLDIGIT", [](Args& a) { return Value(is_all_digits(a.str(0))); }, xb::Purity::Pure);
  r.add("UT", [](Args&) {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* s = std::getenv("SECTIA");
    return Value(std::string(s ? s : ""));
  });
  r.add("_", [](Args&) { return Value(true); }, xb::Purity::Pure);
  r.add("CMPE_GETOPER", helper_get_operands);
  r.add("CMPE_PUTOPER", helper_put_operands);
}

}  // namespace engine

/*
 * Makes the correlation check and the error list's viewer callable by name, converting between the
 * runtime's values and the typed structures. Arguments come in through spec_of, spec_list_of and
 * side_of, which read nested arrays and fill gaps with defaults; results go back as nested arrays
 * or plain values. The registered functions keep no state of their own: the current statement
 * comes from the "sitb" record and an omitted list kind from LSTERR.
 */
#include "formula/verification_register.h"

#include "formula/error_list_view.h"
#include "formula/extraction/run_tables.h"
#include "formula/verification.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace formula {
namespace {

// The code of the current statement of "sitb".
std::string current_statement() {
  xb::table::WorkArea* sitb = xb::table::work_areas().find("sitb");
  // With "sitb" closed or at its end the code is "", and COREL_VERIF is still called with it.
  if (!sitb || sitb->eof()) return {};
  return sitb->get(sitb->field_index("COD")).str_or();
}

xb::Value result_value(const CorrelationResult& r) {
  xb::Value data(r.text);
  // For these two codes the failures replace the text, so a comparison in which every element
  // holds gives an empty array as its data.
  if (r.code == error_code::kCompared || r.code == error_code::kRelation) {
    std::vector<xb::Value> failures;
    for (const CorrelationFailure& f : r.failures) {
      const xb::Value text(
          xb::make_array({xb::Value(f.text.left), xb::Value(f.text.right), xb::Value(f.text.relation)}));
      const xb::Value values(xb::make_array({xb::Value(f.left), xb::Value(f.right)}));
      failures.emplace_back(xb::make_array({text, values}));
    }
    data = xb::Value(xb::make_array(std::move(failures)));
  }
  return xb::Value(xb::make_array({xb::Value(r.held), xb::Value(r.code), data}));
}

// A specification as stored expressions hold it: {code}, {"la", a, b},
// {"rep", a, b} or {"si", c1, ...}.
Spec spec_of(const xb::Value& v) {
  Spec spec;
  if (!v.deref().is_array()) return spec;
  const std::vector<xb::Value>& items = v.deref().arr().items;
  const std::string first = items.empty() ? std::string() : items[0].str_or();
  // Items are codes from this position on: {"rep", "1", "5"} skips its tag and keeps "1" and "5",
  // while {"7"} has no tag, so `from` drops to 0 and "7" is kept.
  std::size_t from = 1;
  if (first == "la") {
    spec.form = Spec::Form::la;
  } else if (first == "rep") {
    spec.form = Spec::Form::rep;
  } else if (first == "si") {
    spec.form = Spec::Form::si;
  } else {
    from = 0;
  }
  for (std::size_t i = from; i < items.size(); ++i) spec.codes.push_back(items[i].str_or());
  const std::size_t needed = spec.form == Spec::Form::single ? 1 : 2;
  // Missing codes are filled with "", because spec_text reads them with at(), which throws on a
  // short vector.
  if (spec.codes.size() < needed) spec.codes.resize(needed);
  return spec;
}

SpecList spec_list_of(const xb::Value& v) {
  SpecList list;
  if (!v.deref().is_array()) return list;
  for (const xb::Value& item : v.deref().arr().items) {
    ListItem li;
    if (item.deref().is_string()) {
      // A string item is an operator, of which the first character counts; an empty string has
      // none and is taken as "+".
      li.op = item.str_or().empty() ? '+' : item.str_or()[0];
    } else {
      li.spec = spec_of(item);
    }
    list.push_back(std::move(li));
  }
  return list;
}

// A side: a term list (the form to_value gives) or a text.
Side side_of(const xb::Value& v) {
  // Fills the text or the term list and leaves the matrix and error at their defaults, since
  // REMAKECOR reads neither.
  Side side;
  if (!v.deref().is_array()) {
    side.text = v.deref().str_or();
    return side;
  }
  TermList terms;
  for (const xb::Value& item : v.deref().arr().items) {
    TermItem ti;
    if (item.deref().is_string()) {
      ti.op = item.str_or().empty() ? '+' : item.str_or()[0];
    } else if (item.deref().is_array() && !item.deref().arr().items.empty()) {
      const std::vector<xb::Value>& parts = item.deref().arr().items;
      ti.term.text = parts[0].str_or();
      // A part standing alone is a constant, so {"5"} is rendered as "nr 5". With more parts the
      // first is the statement code and the rest are its lists, rows before columns, the order in
      // which side_text reads them.
      ti.term.constant = parts.size() == 1;
      for (std::size_t i = 1; i < parts.size(); ++i) ti.term.lists.push_back(spec_list_of(parts[i]));
    }
    terms.push_back(std::move(ti));
  }
  side.terms = std::move(terms);
  return side;
}

// A value that is no number becomes 0, which names the whole side or specification; a fraction is
// cut, so 2.7 gives 2.
int index_argument(xb::Args& a, std::size_t n) { return static_cast<int>(a[n].deref().num_or(0)); }

ErrorListKind kind_argument(xb::Args& a) {
  // A check run sets LSTERR to 0, so calling the viewer without a kind after such a run selects
  // the list of kind 0.
  return error_list_kind(a[0].deref().is_nil() ? xb::rt().vars.get("LSTERR") : a[0]);
}

}  // namespace

// The check runs open the tables they need themselves. VERIFCOREL, REMAKECOR and GETRIND do not,
// so "rndb" must already be open whenever they have to read values or the rows of a "rep" range.
void register_verification_functions(xb::Registry& r) {
  r.add("COREL_VERIF", [](xb::Args&) { return xb::Value(COREL_VERIF(current_statement())); });
  r.add("SCOREL_VERIF",
        [](xb::Args& a) { return xb::Value(SCOREL_VERIF(extraction::statement_codes(a[0]), a.str(1))); });
  r.add("VERIFCOREL", [](xb::Args& a) { return result_value(VERIFCOREL(a.str(0), a.str(1), a.str(2), a.str(3))); });
  r.add("REMAKECOR", [](xb::Args& a) {
    const RelationText t =
        REMAKECOR(side_of(a[0]), side_of(a[1]), a.str(2), index_argument(a, 3), index_argument(a, 4), a.str(5));
    return xb::Value(xb::make_array({xb::Value(t.left), xb::Value(t.right), xb::Value(t.relation)}));
  });
  r.add("GETRIND", [](xb::Args& a) { return xb::Value(GETRIND(a.str(0), spec_of(a[1]), index_argument(a, 2))); });
  r.add("GETCOLOANA", [](xb::Args& a) { return xb::Value(GETCOLOANA(spec_of(a[0]), index_argument(a, 1))); });
  r.add("COREXTR_VIZ", [](xb::Args& a) { return xb::Value(COREXTR_VIZ(kind_argument(a))); });
  r.add("COREXTR_LIST", [](xb::Args& a) { return xb::Value(COREXTR_LIST(kind_argument(a))); });
}

}  // namespace formula

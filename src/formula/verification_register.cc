#include "formula/verification_register.h"

#include "formula/error_list_view.h"
#include "formula/verification.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace formula {
namespace {

// The code of the current statement of "sitb".
std::string current_statement() {
  xb::table::WorkArea* sitb = xb::table::work_areas().find("sitb");
  if (!sitb || sitb->eof()) return {};
  return sitb->get(sitb->field_index("COD")).str_or();
}

xb::Value result_value(const CorrelationResult& r) {
  xb::Value data(r.text);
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

ErrorListKind kind_argument(xb::Args& a) {
  return error_list_kind(a[0].deref().is_nil() ? xb::rt().vars.get("LSTERR") : a[0]);
}

}  // namespace

void register_verification_functions(xb::Registry& r) {
  r.add("COREL_VERIF", [](xb::Args&) { return xb::Value(COREL_VERIF(current_statement())); });
  r.add("SCOREL_VERIF", [](xb::Args& a) {
    std::vector<std::string> codes;
    if (a[0].is_array()) {
      for (const xb::Value& v : a[0].arr().items) codes.push_back(v.str_or());
    } else if (a[0].is_string()) {
      codes.push_back(a.str(0));
    }
    return xb::Value(SCOREL_VERIF(codes, a.str(1)));
  });
  r.add("VERIFCOREL", [](xb::Args& a) { return result_value(VERIFCOREL(a.str(0), a.str(1), a.str(2), a.str(3))); });
  r.add("COREXTR_VIZ", [](xb::Args& a) { return xb::Value(COREXTR_VIZ(kind_argument(a))); });
  r.add("COREXTR_LIST", [](xb::Args& a) { return xb::Value(COREXTR_LIST(kind_argument(a))); });
}

}  // namespace formula

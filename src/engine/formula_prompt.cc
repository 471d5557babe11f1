#include "engine/formula_prompt.h"

#include <algorithm>

#include "framework/services/end.h"
#include "framework/ui/get_param.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"

namespace engine {

namespace {

using xb::Value;

bool prompt_formula_ok(const Value& v) {
  if (v.is_nil()) return true;
  if (!v.is_string()) return false;
  const std::string t = xb::trim(v.str());
  return t.empty() || xb::try_compile(t) != nullptr;
}

// The dialog's width: the field title (at most 20) and its ":" with the
// blanks around, or just the frame and a blank each side, plus the input
// (at most 50 shown); never narrower than the window title and its frame.
int prompt_width(const Value& title, const Value& field_title, std::size_t value_length) {
  const std::size_t label = field_title.is_string() ? field_title.str().size() : 0;
  int width = static_cast<int>(std::min<std::size_t>(label, 20) + (label > 0 ? 6 : 4) + std::min<std::size_t>(value_length, 50));
  if (title.is_string() && !title.str().empty()) width = std::max(width, static_cast<int>(title.str().size()) + 4);
  return width;
}

Value prompt_sal_gparam(xb::Args& a) {
  if (!(a[1].is_nil() || a[1].is_string())) services::H_END(1, "parametru titlu, functia: sal_GParam()");
  if (!(a[2].is_nil() || a[2].is_string())) services::H_END(1, "parametru titlu cimp, functia: sal_GParam()");
  if (!prompt_formula_ok(a[3])) services::H_END(1, "parametru formula ajutor, functia: sal_GParam()");
  if (!prompt_formula_ok(a[4])) services::H_END(1, "parametru formula validare, functia: sal_GParam()");
  Value value = a[0].is_string() ? a[0] : Value(std::string(50, ' '));
  const std::string picture = value.str().size() > 50 ? "@S50" : "@X";
  const Value help = a[3].is_string() && !xb::trim(a[3].str()).empty() ? Value(xb::trim(a[3].str())) : Value();
  const Value valid = a[4].is_string() && !xb::trim(a[4].str()).empty() ? Value(xb::trim(a[4].str())) : Value(".T.");
  const bool ok = ui::H_GETPARAM(value, a[1], a[2], help, valid, Value(picture), Value(), Value(),
                                 prompt_width(a[1], a[2], value.str().size()));
  a.set(0, Value(xb::rtrim(value.str_or())));
  return Value(ok);
}

}  // namespace

void register_formula_prompt(xb::Registry& r) { r.add("SAL_GPARAM", prompt_sal_gparam); }

}  // namespace engine

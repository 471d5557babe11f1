/*
 * Tests field values for post-validation blocks and leaves the reason for a refusal in the cargo
 * of the active GET. H_VALDATE and H_VALNAME take their argument when `given` is set and otherwise
 * read the GET, while H_VALRANGE reads only the GET.
 */
#include "framework/ui/form/validators.h"

#include "framework/ui/form/cargo.h"
#include "framework/ui/form/state.h"
#include "framework/ui/kind_support.h"
#include "xbase/stdlib/numbers.h"

namespace ui::form {

namespace {

void set_error(const std::string& text) {
  if (xb::Get* g = active_get()) GetCargo::of(*g).set_error(text);
}

// STR fills a number with blanks on the left; trimmed, the bounds 1 and 31 read "1 - 31" in the
// message.
std::string bound_text(const xb::Value& v) {
  if (v.is_number()) return trim(xb::str_number(v.number()));
  return trim(v.str_or());
}

// The value and both bounds must be of one kind; a mixture, or a kind not listed here, counts as
// outside.
bool within(const xb::Value& v, const xb::Value& min, const xb::Value& max) {
  if (v.is_number() && min.is_number() && max.is_number()) return min.num() <= v.num() && v.num() <= max.num();
  if (v.is_date() && min.is_date() && max.is_date()) return min.date() <= v.date() && v.date() <= max.date();
  if (v.is_string() && min.is_string() && max.is_string()) return min.str() <= v.str() && v.str() <= max.str();
  return false;
}

}  // namespace

bool H_VALDATE(const xb::Value& date, bool given) {
  xb::Get* g = active_get();
  bool ok;
  if (given) {
    ok = date.is_date() && !date.date().empty();
  } else if (g) {
    const xb::Value v = g->var_get();
    ok = !g->bad_date() && v.is_date() && !v.date().empty();
  } else {
    ok = false;
  }
  if (!ok) set_error("Data eronata !  ESC - abandon");
  return ok;
}

bool H_VALRANGE(const xb::Value& min, const xb::Value& max) {
  xb::Get* g = active_get();
  if (!g) return false;
  if (within(g->var_get(), min, max)) return true;
  set_error("Eroare interval: " + bound_text(min) + " - " + bound_text(max) + ",  ESC - abandon");
  return false;
}

bool H_VALNAME(const xb::Value& value, bool given) {
  xb::Get* g = active_get();
  bool ok;
  if (given) {
    ok = !xb::is_empty(value);
  } else {
    ok = g && !xb::is_empty(g->var_get());
  }
  if (!ok) set_error("Lipseste denumirea !  ESC - abandon");
  return ok;
}

// Hands the condition back unchanged, so it can be the last term of a larger expression.
bool H_VALID(bool condition, const std::string& text) {
  if (!condition) set_error(text);
  return condition;
}

}  // namespace ui::form

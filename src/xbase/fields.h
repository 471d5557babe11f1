// How stored expressions reach table fields. The table layer installs one
// FieldResolver in the runtime; the expression evaluator asks it first for
// every unaliased name and for every alias->name.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace xb {

class FieldResolver {
 public:
  virtual ~FieldResolver() = default;

  // Reads field `name` of the work area named by `alias` (empty: the current
  // area). Returns false when there is no such field (or, unaliased, no table
  // in the current area), so the caller can try a variable. An alias that
  // names no open area raises the "alias does not exist" error.
  virtual bool get(std::string_view alias, std::string_view name, Value& out) = 0;
  // Writes a field; false when there is no such field.
  virtual bool put(std::string_view alias, std::string_view name, const Value& v) = 0;
  // The field's type letter (C N D L M), or 0 when there is no such field.
  // TYPE() answers "M" for memo fields through this.
  virtual char type_of(std::string_view alias, std::string_view name) = 0;
  // For (alias)->(expression): makes the area current and gives back the
  // area that was current. `alias` may be a name or an area number in text.
  // Raises the "alias does not exist" error for an unknown alias.
  virtual int select(std::string_view alias) = 0;
  virtual void restore(int previous_area) = 0;
};

}  // namespace xb

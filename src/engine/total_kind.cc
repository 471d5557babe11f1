/*
 * Picks the accumulator of a report column by settling the mark first, then the list kind, then
 * the field type, and supplies the value it starts from.
 */
#include "engine/total_kind.h"

namespace engine {

namespace {

bool total_kind_is_text(char type) { return type == 'C' || type == 'T'; }

}  // namespace

TotalKind total_kind(char list_kind, char mark, char field_type) {
  if (mark == 'U') {
    if (total_kind_is_text(field_type)) return TotalKind::SharedNonEmpty;
    // From here a "U" on a number or date behaves as "T", giving a sum for N and a shared value
    // for D.
    mark = 'T';
  }
  const bool shared_type = total_kind_is_text(field_type) || field_type == 'D';
  if (list_kind == 'C') {
    // The mark is not looked at here: in a "C" list, text and dates are shared even without one.
    if (shared_type) return TotalKind::Shared;
    if (field_type == 'N' && mark == 'X') return TotalKind::Shared;
    if (field_type == 'N' && mark == 'T') return TotalKind::Sum;
    return TotalKind::None;
  }
  if (mark != 'T') return TotalKind::None;
  if (shared_type) return TotalKind::Shared;
  if (field_type == 'N') return TotalKind::Sum;
  return TotalKind::None;
}

xb::Value total_kind_value(TotalKind kind) {
  switch (kind) {
    case TotalKind::Sum: return xb::Value(0);
    case TotalKind::Shared: return xb::Value("");
    case TotalKind::SharedNonEmpty: return xb::Value("U");
    case TotalKind::None: break;
  }
  return xb::Value();
}

}  // namespace engine

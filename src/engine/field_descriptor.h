// A field descriptor: one field of an engine file as the engine keeps it in
// memory, a 43-slot array (stored expressions read it by position, e.g.
// x_fisiere[n,4][i,2]) behind a typed view that names the slots.
//   1 id C6          2 type          3 width        4 decimals
//   5 condition field id             6 reference kind "D" rubric, "N" table, " "
//   7 reference target               8 validation block or NIL
//   9 how 8 combines with the screen's check (".AND.~" ".OR.~" "~.AND." "~.OR." "")
//  10 initial-value block or NIL    11 browse-window marks  12 column title
//  13 record-screen marks           14 screen label         15 list marks
//  16-19 list headings              20 formulas {{condition C30, block}, ...}
//  21 position of its column in the data table (0 = missing)
//  22 index order whose key begins with the field, or NIL
//  23 open flag                     24 description
//  25-43 condition fields of the exports E1-E9, EA-EJ (NIL when CMPS lacks the column)
#pragma once

#include <algorithm>
#include <string>

#include "xbase/record_view.h"

namespace engine {

class FieldDescriptor : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 43;
  static constexpr std::size_t kFirstExport = 25;

  static FieldDescriptor create() { return FieldDescriptor(make(kSlots)); }

  std::string id() const { return text(1); }
  char type() const { return text(2).empty() ? ' ' : text(2)[0]; }
  int width() const { return static_cast<int>(number(3)); }
  int decimals() const { return static_cast<int>(number(4)); }
  std::string condition_field() const { return text(5); }
  char reference_kind() const { return text(6).empty() ? ' ' : text(6)[0]; }
  std::string reference() const { return text(7); }
  const xb::Value& validation() const { return slot(8); }
  std::string validation_op() const { return text(9); }
  const xb::Value& initial_value() const { return slot(10); }
  std::string window_marks() const { return text(11); }
  std::string column_title() const { return text(12); }
  std::string screen_marks() const { return text(13); }
  std::string screen_label() const { return text(14); }
  std::string list_marks() const { return text(15); }
  std::string list_heading(int line) const { return text(15 + static_cast<std::size_t>(line)); }
  const xb::Value& formulas() const { return slot(20); }
  int column() const { return static_cast<int>(number(21)); }
  const xb::Value& index_order() const { return slot(22); }
  bool open() const { return flag(23); }
  std::string description() const { return text(24); }
  // Export n = 0 for E1 ... 18 for EJ.
  const xb::Value& export_condition(std::size_t n) const { return slot(kFirstExport + n); }

  // Mark n (1-based) of a mark string; blank past its end.
  static char mark(const std::string& marks, int n) {
    return n >= 1 && static_cast<std::size_t>(n) <= marks.size() ? marks[static_cast<std::size_t>(n) - 1] : ' ';
  }

  void set_id(std::string s) { set(1, xb::Value(std::move(s))); }
  void set_type(char t) { set(2, xb::Value(std::string(1, t))); }
  void set_width(int n) { set(3, xb::Value(n)); }
  void set_decimals(int n) { set(4, xb::Value(n)); }
  void set_condition_field(std::string s) { set(5, xb::Value(std::move(s))); }
  void set_reference(char kind, std::string target) {
    set(6, xb::Value(std::string(1, kind)));
    set(7, xb::Value(std::move(target)));
  }
  void set_validation(xb::Value block, std::string op) {
    set(8, std::move(block));
    set(9, xb::Value(std::move(op)));
  }
  void set_initial_value(xb::Value block) { set(10, std::move(block)); }
  void set_window_marks(std::string s) { set(11, xb::Value(std::move(s))); }
  void set_column_title(std::string s) { set(12, xb::Value(std::move(s))); }
  void set_screen_marks(std::string s) { set(13, xb::Value(std::move(s))); }
  void set_screen_label(std::string s) { set(14, xb::Value(std::move(s))); }
  void set_list_marks(std::string s) { set(15, xb::Value(std::move(s))); }
  void set_list_heading(int line, std::string s) { set(15 + static_cast<std::size_t>(line), xb::Value(std::move(s))); }
  void set_formulas(xb::Value list) { set(20, std::move(list)); }
  void set_column(int n) { set(21, xb::Value(n)); }
  void set_index_order(xb::Value n) { set(22, std::move(n)); }
  void set_open(bool b) { set(23, xb::Value(b)); }
  void set_description(std::string s) { set(24, xb::Value(std::move(s))); }
  void set_export_condition(std::size_t n, xb::Value v) { set(kFirstExport + n, std::move(v)); }
};

// The empty value of a field's type: blanks of its width for C, T and F,
// 0 with its decimals, the empty date, .F., "" for a memo.
inline xb::Value empty_field_value(const FieldDescriptor& d) {
  switch (d.type()) {
    case 'C':
    case 'T':
    case 'F': return xb::Value(std::string(static_cast<std::size_t>(std::max(d.width(), 0)), ' '));
    case 'N': return xb::Value::number(0, std::max(d.decimals(), 0));
    case 'D': return xb::Value(xb::Date());
    case 'L': return xb::Value(false);
    default: return xb::Value(std::string());
  }
}

}  // namespace engine

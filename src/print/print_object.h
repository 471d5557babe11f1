// The print object (`x_oPrint`, 41 slots) and the print column (8 slots):
// positional arrays shared by reference, because the print dialog and the
// stored expressions read and change them in place. C++ code reads and
// writes them only through PrintObject and PrintColumn, never by index.
//
// Every accessor survives what a stored expression may have left in a slot:
// NIL or a value of the wrong type reads as the construction default, and an
// array shorter than its record is lengthened with NIL on first use.
//
// Slots (1-based): 1 destination ("P" printer or spool file, "D" disk list,
// tested by "contains"), 2 list code, 3 list name, 4 job date, 5 job time
// "hh:mm", 6 page header (text, array of texts, NIL), 7 titles (block or
// array of blocks), 8 monitor block, 9 columns, 10 column being printed,
// 11 lines per record, 12 reserved, 13 page counter, 14 first page (0 or 1:
// from the beginning), 15 last page (0: to the end), 16 list width, 17 page
// length (0: one endless page), 18 top row, 19 bottom margin, 20/21 left
// margin of odd/even pages, 22 report groups, 23 group level, 24 eject
// mode, 25 skip, 26 while, 27 before, 28 after blocks, 29 printer type,
// 30 paper type, 31 initialisation sequence, 32 conversion table for 128-255,
// 33 font {chosen 1-4, sequences of fonts 1-4}, 34 line density {lpi, seq},
// 35 character density {cpi, seq}, 36/37/38 bold/italic/underline {on, on
// sequence, off sequence}, 39/40 right margin of odd/even pages, 41 summary
// flag.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

inline constexpr int kPrintSlots = 41;
inline constexpr int kColumnSlots = 8;

// The file-name filter of list codes: trimmed; every character that is not
// a letter, a digit or one of "$%'_@{}!#()&" becomes "_".
std::string file_name_filter(std::string_view text);
// A list code as the object keeps it: upper-cased, cut to 8, filtered.
std::string list_code(std::string_view text);

// One print column: 1 caption (text or array of lines), 2 data (block or
// array of blocks), 3 picture, 4 width, 5 print column, 6 formatted cell,
// 7 rest of a wrapped text, 8 break characters.
class PrintColumn {
 public:
  explicit PrintColumn(xb::ArrayPtr a);
  const xb::ArrayPtr& array() const { return a_; }

  // The caption lines (a text is one line).
  std::vector<std::string> caption_lines() const;
  bool caption_is_array() const;
  int width() const;
  void set_width(int w);
  int print_column() const;
  void set_print_column(int c);
  // The data (a block, or an array of blocks: one per record line), the
  // picture (a text or an array of texts) and the break characters ("" none).
  xb::Value data() const;
  xb::Value picture() const;
  std::string breaks() const;
  void set_cell(std::string cell);

 private:
  xb::Value& slot(int n) const;
  xb::ArrayPtr a_;
};

// H_NEWPCOLUMN: a column whose width is its longest caption line.
xb::ArrayPtr H_NEWPCOLUMN(const xb::Value& caption, const xb::Value& data, const xb::Value& picture,
                          const xb::Value& breaks);

struct Toggle {
  bool on = false;
  std::string on_sequence;
  std::string off_sequence;
};

class PrintObject {
 public:
  explicit PrintObject(xb::ArrayPtr a);
  // The view of a value that is an array; nothing otherwise.
  static std::optional<PrintObject> of(const xb::Value& v);
  const xb::ArrayPtr& array() const { return a_; }
  xb::Value value() const { return xb::Value(a_); }

  std::string destination() const;
  bool to_disk() const;     // "D" in the destination
  bool to_printer() const;  // "P" in the destination
  std::string code() const;
  void set_code(std::string_view code);
  std::string name() const;
  xb::Value date() const;
  void set_date(const xb::Value& d);
  std::string time() const;
  void set_time(std::string_view t);
  xb::Value header() const;
  xb::Value titles() const;
  xb::Value monitor() const;  // a block or NIL
  std::vector<PrintColumn> columns() const;
  void set_column_index(int i);
  int page() const;
  void set_page(int p);
  int first_page() const;
  void set_first_page(int p);
  int last_page() const;
  void set_last_page(int p);
  int width() const;
  void set_width(int w);
  int page_length() const;
  void set_page_length(int n);
  int top_row() const;
  void set_top_row(int n);
  int bottom_margin() const;
  void set_bottom_margin(int n);
  int left_odd() const;
  int left_even() const;
  void set_level(int l);
  xb::Value eject_mode() const;
  void set_eject_mode(const xb::Value& m);
  std::string printer_type() const;
  std::string paper_type() const;
  std::string init_sequence() const;
  void set_init_sequence(std::string_view s);
  std::string conversion_table() const;
  void set_conversion_table(std::string_view t);
  int font() const;  // chosen font 1-4
  std::string font_sequence(int n) const;
  void set_font(int chosen, const std::array<std::string, 4>& sequences);
  std::string line_density_sequence() const;
  std::string char_density_sequence() const;
  Toggle toggle(int which) const;  // 0 bold, 1 italic, 2 underline
  void set_toggle(int which, const Toggle& t);
  void set_toggle_on(int which, bool on);
  int right_odd() const;
  int right_even() const;

  // What the list driver and the print dialog complete and change.
  void set_destination(std::string_view d);
  void set_name(std::string_view n);
  void set_header(const xb::Value& h);
  void set_titles(const xb::Value& t);
  void set_monitor(const xb::Value& m);
  void set_printer_type(std::string_view code);
  void set_paper_type(std::string_view code);
  int line_density() const;  // lines per inch chosen (6)
  void set_line_density(int lpi, std::string_view sequence);
  int char_density() const;  // characters per inch (10)
  void set_char_density(int cpi, std::string_view sequence);
  void set_margins(int left_odd, int right_odd, int left_even, int right_even);
  xb::Value summary() const;  // NIL, or the summary flag
  void set_summary(const xb::Value& s);
  xb::Value groups() const;
  int level() const;
  int lines_per_record() const;  // at least 1
  xb::Value skip_block() const;
  xb::Value while_block() const;
  xb::Value before_block() const;
  xb::Value after_block() const;

 private:
  xb::Value& slot(int n) const;
  int number(int n, int fallback) const;
  std::string text(int n, std::string_view fallback = {}) const;
  xb::ArrayPtr a_;
};

// The arguments of H_NEWPRINT, in its order.
struct NewPrint {
  xb::Value destination, code, name, header, titles, monitor, columns, groups, page_length, top_row,
      bottom_margin, left_odd, left_even, eject, skip, while_block, before, after;
};

// H_NEWPRINT: a print object with the construction defaults; every column
// gets its width and its print column counted from the even-page margin.
PrintObject H_NEWPRINT(const NewPrint& args = {});

// H_NEWPRINT and H_NEWPCOLUMN for stored expressions.
void register_print_object_functions(xb::Registry& r);

}  // namespace print

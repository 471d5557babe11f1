/*
 * Builds and reads the positional arrays that describe a print job and its columns. PrintColumn
 * and PrintObject hold just a shared pointer, so several views can work on one array and a write
 * through one shows in the others. Reads go through slot() and mostly replace a wrongly typed
 * value by a default, while writes store into the slot directly. H_NEWPCOLUMN has to measure a
 * column before H_NEWPRINT places it, because the layout adds up the stored widths. The
 * registration function at the end offers both constructors to stored expressions.
 */
#include "print/print_object.h"

#include <algorithm>
#include <cstring>

#include "framework/services/blanks.h"
#include "xbase/names.h"

namespace print {

using xb::Value;

namespace {

// 1-based slots of the print object.
enum Slot : int {
  // The numbers run on from kDestination = 1, so inserting or moving a name shifts the slots after
  // it and breaks code that uses the positions. kSummary comes out as 41 and has to stay equal to
  // kPrintSlots.
  kDestination = 1, kCode, kName, kDate, kTime, kHeader, kTitles, kMonitor, kColumns, kColumnIndex,
  kLinesPerRecord, kReserved, kPage, kFirstPage, kLastPage, kWidth, kPageLength, kTopRow, kBottomMargin,
  kLeftOdd, kLeftEven, kGroups, kLevel, kEject, kSkip, kWhile, kBefore, kAfter, kPrinterType, kPaperType,
  kInitSequence, kConversion, kFont, kLineDensity, kCharDensity, kBold, kItalic, kUnderline, kRightOdd,
  kRightEven, kSummary
};

// 1-based slots of a print column.
enum ColumnSlot : int { kCaption = 1, kData, kPicture, kColWidth, kPrintColumn, kCell, kRest, kBreaks };

// Lengthens the array before indexing, so a short array yields NIL instead of an access past its
// end; a longer one is left alone. n must lie in 1..size, which is not checked. The reference
// points into the array's storage, so it must not be kept across something that resizes the array.
xb::Value& slot_of(const xb::ArrayPtr& a, int n, int size) {
  if (static_cast<int>(a->items.size()) < size) a->items.resize(static_cast<std::size_t>(size));
  return a->items[static_cast<std::size_t>(n - 1)];
}

// Item i (1-based) of an array value, NIL when absent.
Value item(const Value& v, std::size_t i) {
  // The size test also covers arrays that a stored expression left too short: item 2 of a one-item
  // array is NIL. Positions start at 1.
  if (!v.is_array() || v.arr().items.size() < i) return Value();
  return v.arr().items[i - 1];
}

std::string text_or(const Value& v, std::string_view fallback = {}) { return v.is_string() ? v.str() : std::string(fallback); }

// The cast drops a fraction, so 2.9 reads as 2. Range checks are left to the callers.
int count_or(const Value& v, int fallback) {
  return v.is_number() ? static_cast<int>(v.num()) : fallback;
}

// Maps the index 0, 1 or 2 of the toggle methods to slots 36, 37 and 38. Those methods do not
// check the index, so callers must stay within the three.
const int kToggleSlots[] = {kBold, kItalic, kUnderline};

}  // namespace

std::string file_name_filter(std::string_view text) {
  static constexpr const char* kKept = "$%'_@{}!#()&";
  std::string out = services::trim(text);
  for (char& c : out) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // Trimming removed just the outer blanks, so a blank inside the text is replaced here as well:
    // " a b.c " becomes "a_b_c". The test works byte by byte and ignores the locale, so a letter
    // stored in several bytes gives several underscores.
    if (!alnum && !std::strchr(kKept, c)) c = '_';
  }
  return out;
}

std::string list_code(std::string_view text) {
  std::string code = xb::upper_name(services::trim(text));
  // Cutting comes after the trim, so leading blanks use up none of the 8 places, and before the
  // filter, which trims again. "abcdefg hij" is cut to "ABCDEFG " and ends as "ABCDEFG", not
  // "ABCDEFG_"; the result can therefore be shorter than 8.
  if (code.size() > 8) code.resize(8);
  return file_name_filter(code);
}

// ---- PrintColumn ------------------------------------------------------------

PrintColumn::PrintColumn(xb::ArrayPtr a) : a_(std::move(a)) {}

// The method is const because the view itself does not change; the shared array may be lengthened
// and the returned slot may be written.
Value& PrintColumn::slot(int n) const { return slot_of(a_, n, kColumnSlots); }

bool PrintColumn::caption_is_array() const { return slot(kCaption).is_array(); }

// An array gives one line per entry, with a non-text entry as an empty line, so line positions
// match the array. An empty array gives no lines, whereas a NIL caption gives a single empty one.
std::vector<std::string> PrintColumn::caption_lines() const {
  const Value& c = slot(kCaption);
  std::vector<std::string> lines;
  if (c.is_array()) {
    for (const Value& line : c.arr().items) lines.push_back(text_or(line));
  } else {
    lines.push_back(text_or(c));
  }
  return lines;
}

// A negative width reads as 0, so that it cannot pull later columns to the left when H_NEWPRINT
// adds up the widths.
int PrintColumn::width() const { return std::max(0, count_or(slot(kColWidth), 0)); }
void PrintColumn::set_width(int w) { slot(kColWidth) = Value(w); }
int PrintColumn::print_column() const { return count_or(slot(kPrintColumn), 0); }
void PrintColumn::set_print_column(int c) { slot(kPrintColumn) = Value(c); }

Value PrintColumn::data() const { return slot(kData); }
Value PrintColumn::picture() const { return slot(kPicture); }
std::string PrintColumn::breaks() const { return text_or(slot(kBreaks)); }
void PrintColumn::set_cell(std::string cell) { slot(kCell) = Value(std::move(cell)); }

xb::ArrayPtr H_NEWPCOLUMN(const Value& caption, const Value& data, const Value& picture, const Value& breaks) {
  xb::ArrayPtr a = xb::make_array(static_cast<std::size_t>(kColumnSlots));
  // The view shares the new array, so the setters below fill the same slots as the direct
  // assignments. The caption has to be stored before caption_lines() is called, since the width is
  // measured from the slot.
  PrintColumn c(a);
  a->items[kCaption - 1] = caption;
  a->items[kData - 1] = data;
  a->items[kPicture - 1] = picture.is_nil() ? Value("") : picture;
  std::size_t width = 0;
  // The longest line counts, in bytes: the captions "Cod" and "Denumire" give a width of 8. The
  // data and the picture have no influence on it.
  for (const std::string& line : c.caption_lines()) width = std::max(width, line.size());
  c.set_width(static_cast<int>(width));
  c.set_print_column(0);
  a->items[kRest - 1] = Value("");
  // Stored as given; a NIL stays in the array and breaks() turns it into an empty text.
  a->items[kBreaks - 1] = breaks;
  return a;
}

// ---- PrintObject ------------------------------------------------------------

PrintObject::PrintObject(xb::ArrayPtr a) : a_(std::move(a)) { slot(kPrintSlots); }

// Tests just that the value is an array, not that it is a print object. The constructor then
// lengthens a shorter array to 41 slots, so an unrelated array passed here would be changed.
std::optional<PrintObject> PrintObject::of(const Value& v) {
  if (!v.is_array()) return std::nullopt;
  return PrintObject(v.array());
}

Value& PrintObject::slot(int n) const { return slot_of(a_, n, kPrintSlots); }
int PrintObject::number(int n, int fallback) const { return count_or(slot(n), fallback); }
std::string PrintObject::text(int n, std::string_view fallback) const { return text_or(slot(n), fallback); }

std::string PrintObject::destination() const { return text(kDestination); }
// Independent of to_printer(): a destination holding both letters answers true to both. The test
// is case-sensitive.
bool PrintObject::to_disk() const { return destination().find('D') != std::string::npos; }
bool PrintObject::to_printer() const { return destination().find('P') != std::string::npos; }
std::string PrintObject::code() const { return text(kCode); }
void PrintObject::set_code(std::string_view code) { slot(kCode) = Value(std::string(code)); }
std::string PrintObject::name() const { return text(kName); }
// Falls back to the same default-constructed date that H_NEWPRINT stores, so callers get a date
// value whatever the slot holds.
Value PrintObject::date() const { return slot(kDate).is_date() ? slot(kDate) : Value(xb::Date{}); }
void PrintObject::set_date(const Value& d) { slot(kDate) = d; }
std::string PrintObject::time() const { return text(kTime, "  :  "); }
void PrintObject::set_time(std::string_view t) { slot(kTime) = Value(std::string(t)); }
Value PrintObject::header() const { return slot(kHeader); }
Value PrintObject::titles() const { return slot(kTitles); }
Value PrintObject::monitor() const { return slot(kMonitor).is_block() ? slot(kMonitor) : Value(); }

// The views share the column arrays, so setting a width or cell through them changes the print
// object's own columns. Entries that are not arrays are skipped, which means a position in this
// vector can differ from the position in the slot.
std::vector<PrintColumn> PrintObject::columns() const {
  std::vector<PrintColumn> out;
  const Value& c = slot(kColumns);
  if (!c.is_array()) return out;
  for (const Value& col : c.arr().items) {
    if (col.is_array()) out.emplace_back(col.array());
  }
  return out;
}

void PrintObject::set_column_index(int i) { slot(kColumnIndex) = Value(i); }
int PrintObject::page() const { return number(kPage, 0); }
void PrintObject::set_page(int p) { slot(kPage) = Value(p); }
int PrintObject::first_page() const { return number(kFirstPage, 0); }
void PrintObject::set_first_page(int p) { slot(kFirstPage) = Value(p); }
int PrintObject::last_page() const { return number(kLastPage, 0); }
void PrintObject::set_last_page(int p) { slot(kLastPage) = Value(p); }
int PrintObject::width() const { return std::max(0, number(kWidth, 0)); }
void PrintObject::set_width(int w) { slot(kWidth) = Value(w); }
int PrintObject::page_length() const { return std::max(0, number(kPageLength, 0)); }
void PrintObject::set_page_length(int n) { slot(kPageLength) = Value(n); }
int PrintObject::top_row() const { return std::max(0, number(kTopRow, 0)); }
// Clamped on writing as well as on reading, because stored expressions can put a negative number
// into the slot without passing through here.
void PrintObject::set_top_row(int n) { slot(kTopRow) = Value(std::max(0, n)); }
// Just a non-number gives 1; a negative number is returned as stored.
int PrintObject::bottom_margin() const { return number(kBottomMargin, 1); }
void PrintObject::set_bottom_margin(int n) { slot(kBottomMargin) = Value(n); }
// The fallback 10 repeats the one H_NEWPRINT uses for the left margins; change them together, or a
// damaged slot will read differently from a new object.
int PrintObject::left_odd() const { return std::max(0, number(kLeftOdd, 10)); }
int PrintObject::left_even() const { return std::max(0, number(kLeftEven, 10)); }
void PrintObject::set_level(int l) { slot(kLevel) = Value(l); }
Value PrintObject::eject_mode() const { return slot(kEject); }
void PrintObject::set_eject_mode(const Value& m) { slot(kEject) = m; }
std::string PrintObject::printer_type() const { return text(kPrinterType, std::string(10, ' ')); }
std::string PrintObject::paper_type() const { return text(kPaperType, std::string(10, ' ')); }
std::string PrintObject::init_sequence() const { return text(kInitSequence); }
void PrintObject::set_init_sequence(std::string_view s) { slot(kInitSequence) = Value(std::string(s)); }
std::string PrintObject::conversion_table() const { return text(kConversion); }
void PrintObject::set_conversion_table(std::string_view t) { slot(kConversion) = Value(std::string(t)); }

// Item 1 of the font array is the choice. A number outside 1..4 reads as font 1, so the result is
// valid for font_sequence().
int PrintObject::font() const {
  const int n = count_or(item(slot(kFont), 1), 1);
  return n >= 1 && n <= 4 ? n : 1;
}

std::string PrintObject::font_sequence(int n) const {
  if (n < 1 || n > 4) return {};
  // The sequences follow the choice, hence the shift by one: font 4 is item 5.
  return text_or(item(slot(kFont), static_cast<std::size_t>(n) + 1));
}

void PrintObject::set_font(int chosen, const std::array<std::string, 4>& sequences) {
  // Replaces the whole array, so sequences of an earlier printer cannot remain. The choice is
  // stored unchecked; font() corrects it on reading, so 7 reads as 1.
  slot(kFont) = Value(xb::make_array({Value(chosen), Value(sequences[0]), Value(sequences[1]), Value(sequences[2]),
                                      Value(sequences[3])}));
}

std::string PrintObject::line_density_sequence() const { return text_or(item(slot(kLineDensity), 2)); }
std::string PrintObject::char_density_sequence() const { return text_or(item(slot(kCharDensity), 2)); }

Toggle PrintObject::toggle(int which) const {
  // A missing or damaged toggle reads as off with empty sequences, since item() yields NIL for
  // what is not there.
  const Value& t = slot(kToggleSlots[which]);
  return Toggle{item(t, 1).logical_or(false), text_or(item(t, 2)), text_or(item(t, 3))};
}

void PrintObject::set_toggle(int which, const Toggle& t) {
  slot(kToggleSlots[which]) =
      Value(xb::make_array({Value(t.on), Value(t.on_sequence), Value(t.off_sequence)}));
}

void PrintObject::set_toggle_on(int which, bool on) {
  Value& t = slot(kToggleSlots[which]);
  if (t.is_array() && !t.arr().items.empty()) {
    // Changes the state in place and so keeps both sequences. Without a usable array there are
    // none to keep, and a new toggle with empty sequences is stored.
    t.arr().items[0] = Value(on);
  } else {
    set_toggle(which, Toggle{on, "", ""});
  }
}

int PrintObject::right_odd() const { return std::max(0, number(kRightOdd, 0)); }
int PrintObject::right_even() const { return std::max(0, number(kRightEven, 0)); }

void PrintObject::set_destination(std::string_view d) { slot(kDestination) = Value(std::string(d)); }
void PrintObject::set_name(std::string_view n) { slot(kName) = Value(std::string(n)); }
void PrintObject::set_header(const Value& h) { slot(kHeader) = h; }
void PrintObject::set_titles(const Value& t) { slot(kTitles) = t; }
void PrintObject::set_monitor(const Value& m) { slot(kMonitor) = m; }
void PrintObject::set_printer_type(std::string_view code) { slot(kPrinterType) = Value(std::string(code)); }
void PrintObject::set_paper_type(std::string_view code) { slot(kPaperType) = Value(std::string(code)); }
int PrintObject::line_density() const { return count_or(item(slot(kLineDensity), 1), 6); }
void PrintObject::set_line_density(int lpi, std::string_view sequence) {
  // The density and its sequence are replaced together, so that the number reported by
  // line_density() belongs to the sequence sent.
  slot(kLineDensity) = Value(xb::make_array({Value(lpi), Value(std::string(sequence))}));
}
int PrintObject::char_density() const { return count_or(item(slot(kCharDensity), 1), 10); }
void PrintObject::set_char_density(int cpi, std::string_view sequence) {
  slot(kCharDensity) = Value(xb::make_array({Value(cpi), Value(std::string(sequence))}));
}
// The arguments go page by page, left then right, unlike the slots, where both left margins come
// first. Negative values are stored as given and read as 0.
void PrintObject::set_margins(int left_odd, int right_odd, int left_even, int right_even) {
  slot(kLeftOdd) = Value(left_odd);
  slot(kRightOdd) = Value(right_odd);
  slot(kLeftEven) = Value(left_even);
  slot(kRightEven) = Value(right_even);
}
// NIL stands for "not set" and stays distinct from false; a value of another type also reads as
// not set.
Value PrintObject::summary() const {
  const Value& v = slot(kSummary);
  return v.is_logical() ? v : Value();
}
void PrintObject::set_summary(const Value& s) { slot(kSummary) = s; }
Value PrintObject::groups() const { return slot(kGroups); }
int PrintObject::level() const { return number(kLevel, 0); }
int PrintObject::lines_per_record() const { return std::max(1, number(kLinesPerRecord, 1)); }
Value PrintObject::skip_block() const { return slot(kSkip); }
Value PrintObject::while_block() const { return slot(kWhile); }
Value PrintObject::before_block() const { return slot(kBefore); }
Value PrintObject::after_block() const { return slot(kAfter); }

PrintObject H_NEWPRINT(const NewPrint& p) {
  xb::ArrayPtr a = xb::make_array(static_cast<std::size_t>(kPrintSlots));
  auto& s = a->items;
  // Unlike slot(), this does not lengthen the array; it relies on the array having been created
  // with all 41 slots.
  auto at = [&s](int n) -> Value& { return s[static_cast<std::size_t>(n - 1)]; };
  // A negative argument takes the fallback, not 0: a left margin of -3 becomes 10 here, whereas
  // the accessor reads a -3 stored later as 0.
  auto non_negative = [](const Value& v, int fallback) {
    return Value(v.is_number() && v.num() >= 0 ? static_cast<int>(v.num()) : fallback);
  };
  // An argument that is not a block is dropped without an error and leaves NIL.
  auto block_or_nil = [](const Value& v) { return v.is_block() ? v : Value(); };
  at(kDestination) = Value(text_or(p.destination));
  at(kCode) = Value(list_code(text_or(p.code)));
  at(kName) = Value(text_or(p.name));
  at(kDate) = Value(xb::Date{});
  at(kTime) = Value("  :  ");
  at(kHeader) = p.header;
  at(kTitles) = p.titles;
  at(kMonitor) = block_or_nil(p.monitor);
  at(kColumns) = p.columns.is_array() ? p.columns : Value(xb::make_array());
  at(kColumnIndex) = Value(0);
  at(kReserved) = Value(0);
  at(kPage) = Value(0);
  at(kFirstPage) = Value(0);
  at(kLastPage) = Value(0);
  at(kPageLength) = non_negative(p.page_length, 0);
  at(kTopRow) = non_negative(p.top_row, 0);
  at(kBottomMargin) = non_negative(p.bottom_margin, 1);
  at(kLeftOdd) = non_negative(p.left_odd, 10);
  at(kLeftEven) = non_negative(p.left_even, 10);
  at(kGroups) = p.groups.is_array() ? p.groups : Value(xb::make_array());
  at(kLevel) = Value(0);
  at(kEject) = p.eject;
  at(kSkip) = block_or_nil(p.skip);
  // The default condition holds until EOF() is true. A result that is not logical counts as the
  // end, so the condition cannot stay true on an answer it does not understand.
  at(kWhile) = p.while_block.is_block()
                   ? p.while_block
                   : Value(xb::make_block([](std::span<const Value>) { return xb::call("EOF", {}).logical_or(true) ? Value(false) : Value(true); }));
  at(kBefore) = block_or_nil(p.before);
  at(kAfter) = block_or_nil(p.after);
  at(kPrinterType) = Value(std::string(10, ' '));
  at(kPaperType) = Value(std::string(10, ' '));
  at(kInitSequence) = Value("");
  at(kConversion) = Value("");
  at(kFont) = Value(xb::make_array({Value(1), Value(""), Value(""), Value(""), Value("")}));
  at(kLineDensity) = Value(xb::make_array({Value(6), Value("")}));
  at(kCharDensity) = Value(xb::make_array({Value(10), Value("")}));
  // A new array is made in each pass, because set_toggle_on() changes it in place and a shared one
  // would switch all three styles together.
  for (int t : kToggleSlots) at(t) = Value(xb::make_array({Value(false), Value(""), Value("")}));
  at(kRightOdd) = Value(0);
  at(kRightEven) = Value(0);
  PrintObject o(a);
  // Columns: width, print column from the even-page margin, lines per record.
  int column = o.left_even();
  int lines = 1;
  // The columns stand side by side with no gap added. With an even-page margin of 10 and widths 8,
  // 12 and 5, they are placed at 10, 18 and 30, and the running position ends at 35.
  for (PrintColumn& c : o.columns()) {
    c.set_print_column(column);
    column += c.width();
    // The direct index is valid because set_print_column() above has already lengthened the column
    // to its 8 slots.
    const Value data = c.array()->items[kData - 1];
    // The column with the most data blocks decides: one with an array of three makes every record
    // three lines high, and a single block counts as one line.
    if (data.is_array()) lines = std::max(lines, static_cast<int>(data.arr().items.size()));
  }
  at(kLinesPerRecord) = Value(lines);
  // Taking the margin off again leaves the width of the columns alone, 35 - 10 = 25 in the example
  // above.
  at(kWidth) = Value(column - o.left_even());
  return o;
}

void register_print_object_functions(xb::Registry& r) {
  r.add("H_NEWPRINT", [](xb::Args& a) {
    // The arguments fill the struct by position, so their order must follow the order in which
    // NewPrint declares its 18 members.
    NewPrint p{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
               a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17]};
    return H_NEWPRINT(p).value();
  });
  r.add("H_NEWPCOLUMN", [](xb::Args& a) { return Value(H_NEWPCOLUMN(a[0], a[1], a[2], a[3])); });
}

}  // namespace print

/*
 * Turns a list definition into report columns, groups and titles, and hands them to the list
 * driver. columnar_list first collects all titles, then builds the columns, and from their widths
 * and total kinds derives the labels of the group bands. Most of what it builds are blocks that
 * run later, during printing, and read the record the area stands on then. They therefore hold
 * copies of the field data, a plain pointer to the area, which must stay open, and a shared row
 * counter that the group headers reset and one column advances.
 */
#include "engine/lists/columnar_list.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/descriptor_picture.h"
#include "engine/field_ids.h"
#include "engine/engine_files.h"
#include "engine/list_header.h"
#include "engine/list_layout.h"
#include "engine/lists/list_fields.h"
#include "engine/total_kind.h"
#include "framework/services/company.h"
#include "print/job.h"
#include "print/list_driver.h"
#include "print/report.h"
#include "xbase/blanks.h"
#include "xbase/date.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using xb::Value;

constexpr const char* kColumnWrap = " .,;-";  // where long texts and memos break

Value columnar_block(std::function<Value()> fn) {
  return Value(xb::make_block([fn = std::move(fn)](std::span<const Value>) { return fn(); }));
}

Value columnar_lines(const std::vector<std::string>& lines) {
  std::vector<Value> out;
  for (const std::string& l : lines) out.emplace_back(l);
  return Value(xb::make_array(std::move(out)));
}

// A memo cut into pieces of `width` characters (broken after the last of
// the wrap characters, and at line ends), each padded to the width.
std::string columnar_memo(const std::string& text, int width) {
  // Each piece ends after the last wrap character that fits, or at the full width when there is
  // none. With width 6, "one two three" gives "one ", "two " and "three", each padded to 6. A
  // width below 1 counts as 1, so every pass takes at least one character from a line that is not
  // empty.
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
  const std::string breaks = kColumnWrap;
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // The body runs once even for an empty line, so a blank line inside the memo keeps a blank
    // piece. An empty memo gives an empty text.
    do {
      std::size_t take = std::min(w, line.size());
      if (take < line.size()) {
        const std::size_t cut = line.find_last_of(breaks, take - 1);
        if (cut != std::string::npos) take = cut + 1;
      }
      out += xb::padded(line.substr(0, take), w);
      line.erase(0, take);
    } while (!line.empty());
    at = end;
    // A carriage return followed by a line feed counts as one line end; either of them alone
    // counts too.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return out;
}

std::string columnar_date(const Value& v) {
  // Anything but a filled date gives ten blanks, the same length as a printed date, so the column
  // keeps its width.
  if (!v.is_date() || v.date().empty()) return std::string(10, ' ');
  int y = 0, m = 0, d = 0;
  v.date().ymd(y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", d, m, y);
  return text;
}

// The state of one list run the column blocks share.
struct ColumnarRun {
  // Group headers set it to 0 and the counter column adds 1 before printing. Without group levels
  // nothing resets it, and the count runs through the whole list.
  int row = 0;  // the row number within the current group
};

struct ColumnarColumn {
  Value column;
  TotalKind total = TotalKind::None;
  int width = 0;  // print positions, junction included
};

}  // namespace

std::optional<PreparedList> columnar_list(const ListDefinition& def) {
  const int n = std::atoi(def.number.c_str());
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area) return std::nullopt;
  xb::table::work_areas().make_current(area->number());  // the report reads the current area
  const std::vector<ListField> fields = list_fields(n);
  const std::string code = current_code();
  const bool summary = def.kind == 'C';
  const std::string counter_id = code + "02";
  const std::string counter_shown_id = code + "Y2";

  // All titles are gathered before any column is made, because every column's caption is built to
  // the common depth.
  std::vector<TitleLines> titles;
  for (const ListField& f : fields) {
    TitleLines t;
    for (int k = 0; k < 4; ++k) t[static_cast<std::size_t>(k)] = xb::trim(f.field.list_heading(k + 1));
    titles.push_back(t);
  }
  const int depth = list_title_depth(titles);
  auto run = std::make_shared<ColumnarRun>();

  std::vector<ColumnarColumn> columns;
  const auto add_column = [&columns](const std::vector<std::string>& caption, Value data, std::string picture,
                                     const char* breaks, TotalKind total) {
    ColumnarColumn c;
    c.column = Value(print::H_NEWPCOLUMN(columnar_lines(caption), data, Value(std::move(picture)), Value(breaks)));
    c.total = total;
    // The widest caption line is taken as the column's print width; the list width and the room
    // before the first total are summed from these.
    for (const std::string& l : caption) c.width = std::max(c.width, static_cast<int>(l.size()));
    columns.push_back(std::move(c));
  };
  const Value nothing = columnar_block([] { return Value(""); });
  // The frame takes index 0, so the first field's column has index 1.
  add_column(list_frame_title(depth), nothing, "", "", TotalKind::None);

  int first_total = -1;     // index into `columns`
  int first_data = -1;
  const ListField* first_field = nullptr;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ListField& f = fields[i];
    const FieldDescriptor& d = f.field;
    const char type = d.type();
    // A "U" mark on a field that is neither type C nor T is handled as "T" here, which sends such
    // a date through columnar_date. total_kind below still gets the mark as it was written.
    const char mark = f.mark == 'U' && type != 'C' && type != 'T' ? 'T' : f.mark;
    const int width = list_column_width(type, d.width(), titles[i]);
    const bool open_ended = list_column_open_ended(type, d.width());
    const std::string id = xb::trim(d.id());
    const TotalKind total = total_kind(def.kind, f.mark, type);
    Value data;
    std::string picture;
    xb::table::WorkArea* a = area;
    // The block outlives `fields`, so it must capture a copy of the field and not the reference
    // `f`.
    const ListField field = f;
    if (id == counter_id || id == counter_shown_id) {
      const bool advance = id == counter_id;
      data = columnar_block([run, advance] {
        // Only the advancing column changes the count; the other one shows it as it stands, so its
        // value depends on which of the two is evaluated first.
        if (advance) ++run->row;
        return Value(xb::str_number(xb::Number{static_cast<double>(run->row), 0, 0}, 4, 0));
      });
      picture = std::string(4, 'X');
    } else if (type == 'N' && summary && mark == 'X') {
      data = columnar_block([a, field] {
        const Value v = list_field_value(*a, field);
        const xb::Number number = v.is_number() ? v.number() : xb::Number{};
        return Value(xb::str_number(number, field.field.width(), field.field.decimals()));
      });
      picture = std::string(static_cast<std::size_t>(std::max(d.width(), 1)), 'X');
    } else if (type == 'D' && (summary || mark == 'T')) {
      data = columnar_block([a, field] { return Value(columnar_date(list_field_value(*a, field))); });
      picture = std::string(10, 'X');
    } else if (type == 'M') {
      // The pieces are padded to the width given to the column title, so that piece and column
      // width agree.
      data = columnar_block([a, field, width] {
        return Value(columnar_memo(list_field_value(*a, field).str_or(), width));
      });
    } else if (open_ended) {
      // The wrapped text without its trailing blanks: they would make a
      // continuation line of nothing.
      data = columnar_block([a, field] {
        const Value v = list_field_value(*a, field);
        return v.is_string() ? Value(xb::rtrim(v.str())) : v;
      });
      picture = descriptor_picture(d, PictureUse::Print, width);
    } else {
      data = columnar_block([a, field] { return list_field_value(*a, field); });
      picture = descriptor_picture(d, PictureUse::Print, width);
    }
    if (first_data < 0) {
      first_data = static_cast<int>(columns.size());
      first_field = &fields[i];
    }
    // The size before add_column is the index the column is about to get. In a summary list the
    // first field always qualifies, even when its total kind is None.
    if (first_total < 0 && (summary || mark == 'T' || mark == 'U')) first_total = static_cast<int>(columns.size());
    add_column(list_column_title(width, depth, titles[i], open_ended), data, picture,
               open_ended || type == 'M' ? kColumnWrap : "", total);
    // An open-ended field takes two columns, so column and field indexes drift apart: if the first
    // field is open-ended, the second one stands at index 3.
    if (open_ended) add_column(list_extension_title(depth), nothing, "", "", TotalKind::None);
  }
  if (columns.size() > 1) {
    // Only now is it known which column is the last, so its caption is read back, closed and put
    // in place again as item 0. With the frame column alone there is nothing to close.
    std::vector<std::string> last = print::PrintColumn(columns.back().column.array()).caption_lines();
    close_last_title(last);
    columns.back().column.arr().items[0] = columnar_lines(last);
  }
  int list_width = 0;
  for (const ColumnarColumn& c : columns) list_width += c.width;
  int before_total = 0;  // positions taken by the columns before the first total column
  // With no total column the sum stays 0. For widths 1, 10 and 12 before a total at index 3 it is
  // 23.
  for (int i = 0; i < (first_total < 0 ? 0 : first_total); ++i) before_total += columns[static_cast<std::size_t>(i)].width;
  const bool has_total = first_total >= 0;

  // One entry per column, frame and extension columns included, so the positions match p.columns.
  // Each call makes a new array, and no two groups share one.
  const auto totals = [&columns] {
    std::vector<Value> out;
    for (const ColumnarColumn& c : columns) out.push_back(total_kind_value(c.total));
    return Value(xb::make_array(std::move(out)));
  };
  const auto label = [](std::string text) { return columnar_block([text] { return Value(text); }); };

  // The whole list.
  std::vector<Value> groups;
  {
    std::vector<Value> labels;
    if (has_total) {
      labels = {label(" TOTAL:"), label("")};
      // The label is 7 characters long. With 8 positions or fewer before the first total another
      // empty line is added; with 9 it is not.
      if (before_total <= 8) labels.push_back(label(""));
    } else {
      labels = {label(""), label("")};
    }
    // The signature lines print without the bold of a total band.
    for (int line : {1, 2}) {
      // The signature text is fetched now, with the list width just summed; only the printer
      // setting waits until the line is printed.
      labels.push_back(columnar_block([text = services::X_SEMNATURA("13I", list_width, line)] {
        if (!text.empty()) print::H_STESCSECV(Value("sfgr"), false);  // the band's end sets it back
        return Value(text);
      }));
    }
    xb::table::WorkArea* a = area;
    // The key is true on every record and changes only at the end of the file, which makes the
    // whole list one group.
    groups.push_back(print::H_NEWGROUP(Value(), Value(xb::make_array(std::move(labels))),
                                       columnar_block([a] { return Value(!a->eof()); }), Value(false), totals(),
                                       Value(1)));
  }
  // The group levels that name a field of the file.
  struct Level {
    ListField field;
    bool page_break = false;
  };
  std::vector<Level> levels;
  const Value descriptors = current_entry().descriptors();
  for (std::size_t g = 0; g < def.groups.size(); ++g) {
    // An empty group, or one whose field is not found, is left out, so a position in `levels` need
    // not match the GR number. If only GR2 is filled it becomes level 0 and still brings its own
    // FF2.
    if (def.groups[g].empty() || !descriptors.is_array()) continue;
    for (const Value& item : descriptors.arr().items) {
      const FieldDescriptor d(item);
      if (xb::trim(d.id()) != def.groups[g]) continue;
      const int column = area->field_index(field_column(d.id()));
      if (column >= 0) levels.push_back({ListField{d, ' ', column}, def.page_breaks[g]});
      break;
    }
  }
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const ListField field = levels[l].field;
    const bool innermost = l + 1 == levels.size();
    const bool on_first_column = first_field && xb::trim(first_field->field.id()) == xb::trim(field.field.id());
    xb::table::WorkArea* a = area;
    const auto key_text = [field](const Value& key) { return list_key_text(field.field, key); };
    // Header lines.
    std::vector<Value> header;
    // In this case the group's value goes on its total line or in the first column, so the header
    // prints nothing. The block is still needed, because it resets the row count before it
    // returns.
    const bool header_left_out = summary && innermost && on_first_column;
    header.push_back(Value(xb::make_block([run, field, key_text, header_left_out](std::span<const Value> args) {
      // A header called with a false first argument leaves the count running and passes true to
      // group_header_label. A missing argument counts as a first header.
      const bool first = !args.empty() && args[0].logical_or(true);
      if (first) run->row = 0;
      if (header_left_out) return Value();
      return Value(group_header_label(field.field.screen_label(), key_text(args.size() > 1 ? args[1] : Value()),
                                      !first));
    })));
    const bool more_below = levels.size() - 1 - l == 1;  // exactly one deeper level
    // Adds an empty line to the level directly above the innermost one: level 0 of two, level 1 of
    // three. A single level gets none.
    if (summary && ((l == 0 && more_below) || (l == 1 && levels.size() == 3))) header.push_back(label(""));
    // Total lines.
    std::vector<Value> labels;
    int longest = 0;
    // The innermost summary group prints its value as the label only when its field is the first
    // column and that column has no total of its own; otherwise the label is empty. Other levels
    // get the group total label, if the list has totals at all.
    if (summary && innermost) {
      if (on_first_column) {
        const bool first_has_total = columns[static_cast<std::size_t>(first_data)].total != TotalKind::None;
        labels.push_back(first_has_total ? label("") : Value(xb::make_block([key_text](std::span<const Value> args) {
          return Value(group_short_label(key_text(args.size() > 1 ? args[1] : Value())));
        })));
        longest = first_has_total ? 0 : field.field.width() + 2;
      } else if (has_total) {
        labels.push_back(label(""));
      }
    } else if (has_total) {
      labels.push_back(Value(xb::make_block([key_text](std::span<const Value> args) {
        return Value(group_total_label(key_text(args.size() > 1 ? args[1] : Value())));
      })));
      // The longest label is reckoned from the field width, not from the actual value: a field of
      // width 10 gives 18, which is then weighed against the positions before the first total.
      longest = field.field.width() + 8;
    }
    if (!labels.empty() && needs_extra_label_line(longest, before_total)) labels.push_back(label(""));
    groups.push_back(print::H_NEWGROUP(Value(xb::make_array(std::move(header))),
                                       labels.empty() ? Value() : Value(xb::make_array(std::move(labels))),
                                       columnar_block([a, field] { return list_field_value(*a, field); }),
                                       Value(levels[l].page_break), totals(), Value(summary && innermost ? 0 : 1)));
  }

  print::NewPrint p;
  p.code = Value(code + def.number);
  p.name = Value(current_entry().plural());
  const std::optional<std::vector<std::string>> header_lines = list_header_lines(def.header);
  if (header_lines) p.header = columnar_lines(*header_lines);
  std::string title = def.title;
  if (const std::string period = list_period_name(); !period.empty()) {
    title += " - ";
    title += period;
  }
  // The empty slot is where the list driver puts the selection line.
  p.titles = Value(xb::make_array({label(title), Value(), label(services::X_SEMNATURA("I", list_width, 0))}));
  std::vector<Value> column_values;
  for (const ColumnarColumn& c : columns) column_values.push_back(c.column);
  p.columns = Value(xb::make_array(std::move(column_values)));
  p.groups = Value(xb::make_array(std::move(groups)));
  p.page_length = Value(0);
  p.top_row = Value(0);
  p.bottom_margin = Value(1);
  p.left_odd = Value(10);
  p.left_even = Value(10);
  PreparedList out{print::H_NEWPRINT(p), Value()};
  if (!summary) out.object.set_summary(Value(false));
  if (def.options.starts_with('8')) out.object.set_line_density(8, "");
  // A list without fields gets a body that prints nothing. A summary list calls H_REPORT itself
  // with true, while a columnar list with fields keeps an empty body and leaves the printing to
  // X_LIST.
  if (first_data < 0) {
    out.body = columnar_block([] { return Value(); });
  } else if (summary) {
    out.body = Value(xb::make_block([](std::span<const Value> args) {
      if (std::optional<print::PrintObject> o = print::PrintObject::of(args.empty() ? Value() : args[0])) {
        print::H_REPORT(*o, Value(true));
      }
      return Value();
    }));
  }
  return out;
}

bool print_columnar_list(const ListDefinition& def, const Value& browse) {
  std::optional<PreparedList> list = columnar_list(def);
  if (!list) return true;
  // The filters must be in the titles before X_LIST starts printing; a browse that is not an array
  // adds none.
  if (browse.is_array()) print::X_PRINTTITLE(list->object, browse);
  print::X_LIST(list->object.value(), Value(), list->body, Value());
  return true;
}

}  // namespace engine

// The supplementary-field routines as stored expressions call them, over the
// current table, the dictionary "dict" (when catalogued) and the lists of
// descriptors in their 10-item script form.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/filters.h"
#include "framework/ui/browse/value_lists.h"
#include "framework/ui/calendar.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/supplementary_fields.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::form {

namespace {

using xb::Value;

// The script form's items (from 1).
enum SuplItem : std::size_t { kName = 1, kType, kLength, kPosition, kPrompt, kValue, kPicture, kRubric, kUpper, kTerm };

// The items must stand in the order of SuplItem, since the readers below fetch them by those
// numbers. The decimals have no item of their own; supl_from_value works them out again from the
// picture.
Value supl_to_value(const SupplementaryField& f) {
  return Value(xb::make_array({Value(f.name), Value(std::string(1, f.type)), Value(f.length), Value(f.position),
                               Value(f.prompt), f.value, Value(f.picture), Value(f.rubric), Value(f.upper),
                               Value(f.term_length)}));
}

// A descriptor read back from its script form (decimals from the value).
SupplementaryField supl_from_value(const Value& v) {
  SupplementaryField f;
  // Anything but an array of at least 10 items gives a default descriptor, which also keeps the
  // reads below inside the array.
  if (!v.is_array() || v.arr().size() < kTerm) return f;
  const xb::Array& a = v.arr();
  f.name = a.at1(kName).str_or();
  // An empty type text counts as 'C'; of a longer one only the first character matters.
  f.type = a.at1(kType).str_or("C").empty() ? 'C' : a.at1(kType).str()[0];
  f.length = static_cast<int>(a.at1(kLength).num_or(0));
  f.position = static_cast<int>(a.at1(kPosition).num_or(0));
  f.prompt = a.at1(kPrompt).str_or();
  f.value = a.at1(kValue);
  // The picture also yields the decimals further down: "99.99" has 5 characters with the point at
  // index 2, so 5 - 2 - 1 gives 2.
  f.picture = a.at1(kPicture).str_or();
  f.rubric = a.at1(kRubric).str_or();
  f.upper = a.at1(kUpper).logical_or(false);
  f.term_length = static_cast<int>(a.at1(kTerm).num_or(0));
  // The script form carries no decimals: a numeric picture "99.99" has them.
  if (const std::size_t point = f.picture.rfind('.'); f.type == 'N' && point != std::string::npos)
    f.decimals = static_cast<int>(f.picture.size() - point - 1);
  return f;
}

// Names are compared through this key, so neither case nor padding keeps two of them apart. The
// cast to unsigned char is needed because toupper is undefined for negative char values.
std::string supl_key(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return services::trim(out);
}

// The position (from 1) of the descriptor named `name`, 0 when none.
std::size_t supl_index(const Value& list, const std::string& name) {
  const Value& l = list.deref();
  if (!l.is_array()) return 0;
  const std::string key = supl_key(name);
  // Items that are not arrays are passed over but still counted, so the result can be used
  // directly as a position in the list. Among duplicate names the first one wins.
  for (std::size_t i = 1; i <= l.arr().size(); ++i) {
    const Value& d = l.arr().at1(i);
    if (d.is_array() && d.arr().size() >= kName && supl_key(d.arr().at1(kName).str_or()) == key) return i;
  }
  return 0;
}

// The dictionary's rubric of a padded name: as written first, then without
// regard to case (field names are upper case, rubrics are kept as typed).
std::optional<Rubric> dictionary_rubric(const std::string& padded_name) {
  if (!services::slot_of("dict")) return std::nullopt;
  xb::table::WorkAreas& w = xb::table::work_areas();
  // Opening and searching the dictionary may change the current area, so the caller's is noted
  // here and selected again on the way out.
  const int entry_area = w.current_number();
  std::optional<Rubric> exact, loose;
  {
    services::TableUse use;
    if (use.open(Value("dict"), "R")) {
      if (xb::table::WorkArea* dict = w.find("dict")) {
        const int rub = dict->field_index("RUB");
        const int lung = dict->field_index("LUNG");
        const int upper = dict->field_index("UPPER");
        // The scan below moves the record pointer of the table found as "dict", so its record is
        // noted and put back before the close.
        const std::uint32_t recno = dict->recno();
        // An exact match ends the scan, while a loose one is only remembered because an exact one
        // may still follow. Without a RUB field the loop body never runs.
        for (dict->go_top(); rub >= 0 && !dict->eof() && !exact; dict->skip(1)) {
          const std::string r = dict->get(rub).str_or();
          const bool same = xb::padded(r, 12) == padded_name;
          // Once a loose match is held, later rows count only when they are exact, so the first
          // loose match is the one kept.
          if (!same && (loose || supl_key(r) != supl_key(padded_name))) continue;
          // The other two fields are optional: without UPPER the flag is false, and without LUNG
          // the length is 0.
          Rubric found{services::trim(r), upper >= 0 && dict->get(upper).logical_or(false),
                       lung >= 0 ? static_cast<int>(dict->get(lung).num_or(0)) : 0};
          (same ? exact : loose) = found;
        }
        dict->go_to(recno);
      }
      use.close();
    }
  }
  w.select(entry_area);
  return exact ? exact : loose;
}

// H_CSUPL([width]) over the current table.
Value h_csupl(xb::Args& a) {
  // With no current table the field list stays empty and is still passed on to
  // describe_supplementary, which calls back dictionary_rubric for the names it wants to look up.
  xb::table::WorkArea* area = xb::table::work_areas().current();
  std::vector<TableField> fields;
  if (area)
    for (const auto& f : area->fields()) fields.push_back({f.name, f.type, f.length, f.decimals});
  const std::optional<int> width = a[0].is_number() ? std::optional<int>(static_cast<int>(a[0].num())) : std::nullopt;
  const auto described = describe_supplementary(fields, dictionary_rubric, width);
  // An empty result means that the structure was not accepted. The program then ends with a
  // message naming the table through its slot.
  if (!described) {
    const int slot = area ? services::slot_of_area(area->number()) : 0;
    services::H_END(1, "structura eronata: " + services::trim(services::slot_user_name(slot)));
  }
  std::vector<Value> out;
  for (const SupplementaryField& f : *described) out.push_back(supl_to_value(f));
  return Value(xb::make_array(std::move(out)));
}

// Guards H_CSVWRITE, so that a stored value keeps the kind its descriptor announces. A type letter
// outside these four accepts nothing.
bool supl_type_fits(char type, const Value& v) {
  switch (type) {
    case 'C':
      return v.is_string();
    case 'N':
      return v.is_number();
    case 'D':
      return v.is_date();
    case 'L':
      return v.is_logical();
    default:
      return false;
  }
}

// The dictionary's pick list of a rubric (HELP_DICT, by name): the chosen
// term typed after Ctrl Y when `clear` (else at the cursor, into a list of
// terms), followed by Enter when `enter`.
Value dictionary_help(const std::string& rubric, bool enter, bool clear) {
  // The block runs later, when F1 is pressed, so it keeps its own copies of the three arguments.
  return Value(xb::make_block([rubric, enter, clear](std::span<const Value>) {
    // Turns the chosen term into the text to be typed. The Enter added at its end leaves the field
    // at once, so the user need not confirm the choice again.
    const Value typed(xb::make_block([enter](std::span<const Value> a) {
      std::string text = a.empty() ? std::string() : a[0].str_or();
      if (enter) text += static_cast<char>(xb::key::kEnter);
      return Value(text);
    }));
    // Positions matter here: the fourth item is the block that makes the typed text, the fifth the
    // rubric padded to 12 and the seventh the clear flag.
    const Value request(xb::make_array(
        {Value(), Value(), Value(), typed, Value(xb::padded(rubric, 12)), Value(""), Value(clear)}));
    return run_operation("HELP_DICT", {request});
  }));
}

// Whether the term is in the dictionary (VF_DICT of the rubric padded to 12
// and the term); true while no dictionary routine is there to ask.
bool term_exists(const std::string& rubric, const Value& term) {
  if (!xb::process_registry()->find("VF_DICT")) return true;
  // Rubric and term travel as one text with the term starting at character 13: "ORAS" and "Cluj"
  // are sent as "ORAS", 8 blanks, "Cluj".
  const Value found = xb::call("VF_DICT", {Value(xb::padded(rubric, 12) + term.str_or()), Value(), Value()});
  // A text answer means found when it is not blank; any other answer counts only if it is a
  // logical true.
  return found.is_string() ? !services::trim(found.str()).empty() : found.logical_or(false);
}

// H_CSGETA(position, row, status, @items, list)
Value h_csgeta(xb::Args& a) {
  // The status is either a number or an array. In an array the first item is the usual status and
  // the second, when it is a number, replaces it for fields bound to the dictionary: with {1, 2} a
  // bound field gets 2 and the others get 1.
  const Value& status_arg = a[2];
  if (!status_arg.is_number() &&
      !(status_arg.is_array() && status_arg.arr().size() >= 1 && status_arg.arr().at1(1).is_number()))
    services::H_END(1, "parametru stare in h_csGetA()");
  const Value& items = a[3].deref();
  const Value list = a[4].deref();
  const auto position = static_cast<std::size_t>(a[0].num_or(0));
  // A position outside the list, or a wrong kind of argument, leaves the items as they were.
  if (!items.is_array() || !list.is_array() || position < 1 || position > list.arr().size()) return items;
  const Value descriptor = list.arr().at1(position);
  const SupplementaryField f = supl_from_value(descriptor);
  const int row = static_cast<int>(a[1].num_or(0));
  int status = static_cast<int>(status_arg.is_number() ? status_arg.num() : status_arg.arr().at1(1).num());
  const std::string label = supplementary_label(f);
  // The label is placed in column 1 as a record of its own, ahead of the GET it belongs to.
  items.arr().items.push_back(
      make_record({Value(row), Value(1), native([label](std::span<const Value>) { return Value(label); }), Value("")}));

  // The GET edits the descriptor's value item through this block: with an argument it stores, and
  // in both cases it answers the current value. SuplItem counts from 1 and `items` from 0, hence
  // the - 1.
  const Value block(xb::make_block([descriptor](std::span<const Value> args) {
    xb::Array& d = descriptor.arr();
    if (!args.empty()) d.items[kValue - 1] = args[0];
    return d.items[kValue - 1];
  }));
  // The GET is named after the script's view of the value: position 3 gives "x_cs[3, 6]", where 6
  // is kValue.
  auto get = xb::make_get(row, kSupplementaryFieldColumn, block, "x_cs[" + std::to_string(position) + ", 6]", f.picture);
  Value f1;
  std::string help = "H_MESESC";
  if (!f.rubric.empty()) {
    // A field exactly as long as the dictionary's term, or marked upper, may hold only dictionary
    // terms. Its pick list therefore replaces the content and adds Enter, and a check is attached
    // below. In other fields the term is inserted at the cursor among free text.
    const bool closed = f.length == f.term_length || f.upper;
    f1 = dictionary_help(f.rubric, closed, closed);
    help = "H_MESF1ESC";
    if (closed) {
      if (status_arg.is_array() && status_arg.arr().size() >= 2 && status_arg.arr().at1(2).is_number())
        status = static_cast<int>(status_arg.arr().at1(2).num());
      const std::string rubric = f.rubric;
      // The check reads the term from the descriptor item that the GET's block writes, not from
      // its arguments. Answering false after the message refuses the value.
      get->post_block = Value(xb::make_block([rubric, descriptor](std::span<const Value>) {
        if (term_exists(rubric, descriptor.arr().at1(kValue))) return Value(true);
        H_MESERR("Termen INEXISTENT in DICTIONAR !", 0.0);
        return Value(false);
      }));
    }
  } else if (f.type == 'D') {
    f1 = Value(xb::make_block([](std::span<const Value>) { return run_operation("H_CALENDAR"); }));
    help = "H_MESF1ESC";
  }
  get->cargo = GetCargo::make(text_of(help), f1, status).value();
  items.arr().items.emplace_back(std::static_pointer_cast<xb::Object>(get));
  return items;
}

// A date as "aaaa.ll.zz" (blanks for an empty one).
std::string supl_date_text(const Value& v) {
  // The ten blanks are as wide as a written date such as "2024.03.05", so the column stays
  // aligned.
  if (!v.is_date() || v.date().empty()) return std::string(10, ' ');
  int y = 0, m = 0, d = 0;
  v.date().ymd(y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", y, m, d);
  return text;
}

// A column's F1 without a rubric: the name help (character), the number
// help, the "Da/Nu ?" choice at row 12, column 50 (logical), the calendar
// over the shown date.
Value column_help(char type, const Value& shown) {
  // `shown` is evaluated only when help is asked for, so the calendar opens on the date of the row
  // then current. That block must answer text in the "aaaa.ll.zz" form named in the call, as the
  // date columns do.
  return Value(xb::make_block([type, shown](std::span<const Value> args) {
    const Value column = args.empty() ? Value() : args[0];
    switch (type) {
      case 'C':
        return xb::call("H_HNAME", {});
      case 'N':
        return xb::call("H_HNUM", {});
      case 'L':
        return Value(browse::H_HLOGIC(Value(12), Value(50), column, Value("Da/Nu ?")));
      case 'D':
        return H_HCALENDAR(Value(), Value(), xb::eval(shown, {}), "aaaa.ll.zz");
      default:
        return Value(false);
    }
  }));
}

// H_CSFCOL(list[, starting width]): a browse column per descriptor over the
// current table's field at the descriptor's position.
Value h_csfcol(xb::Args& a) {
  const Value list = a[0].deref();
  std::vector<Value> columns;
  if (!list.is_array()) return Value(xb::make_array());
  // -1 stands for no starting width, and then the screen's width sets no limit and each descriptor
  // gets its column.
  int used = a[1].is_number() ? static_cast<int>(a[1].num()) : -1;
  const int last_col = xb::screen().max_col();
  for (const Value& d : list.arr().items) {
    const SupplementaryField f = supl_from_value(d);
    const int width = supplementary_width(f);
    if (used >= 0) {
      // A column costs its width plus one for the separator. With a last column of 79 and 60 used,
      // a width of 18 still fits (60 + 18 + 1 = 79) and 19 does not. The first that fails ends the
      // list, even if a narrower one follows.
      if (used + width + 1 > last_col) break;
      used += width + 1;
    }
    const int pos = f.position;
    const char type = f.type;
    // The field is read from whatever table is current when the block runs, so the table described
    // must be current while the browse paints. Positions count from 1 and fields from 0. With no
    // table or a position below 1 the value is NIL, which the text, logical and date branches
    // still turn into text.
    const Value value(xb::make_block([pos, type, width](std::span<const Value>) {
      xb::table::WorkArea* area = xb::table::work_areas().current();
      const Value v = area && pos >= 1 ? area->get(pos - 1) : Value();
      if (type == 'C') return Value(xb::padded(v.str_or(), static_cast<std::size_t>(width)));
      if (type == 'L') return Value(v.logical_or(false) ? "D" : "N");
      if (type == 'D') return Value(supl_date_text(v));
      return v;
    }));
    std::string picture;
    // Text columns repeat one picture character over their width, so a width of 3 gives "XXX", or
    // "!!!" for upper case. Date columns keep an empty picture because their value is already
    // formatted text.
    if (type == 'C') picture.assign(static_cast<std::size_t>(width), f.upper ? '!' : 'X');
    else if (type == 'N') picture = supplementary_picture(f, 200);
    else if (type == 'L') picture = "!";
    const bool upper_rubric = !f.rubric.empty() && f.upper;
    // The filter test receives the row's value and the typed text. Numbers go to H_FNUM, and free
    // text is upper-cased first for H_FNAME; dates, logicals and upper-case dictionary terms go to
    // H_FDOT.
    const Value predicate(xb::make_block([type, upper_rubric](std::span<const Value> args) -> Value {
      const Value v = args.size() > 0 ? args[0] : Value();
      const std::string text = args.size() > 1 ? args[1].str_or() : std::string();
      if (type == 'N') return Value(browse::H_FNUM(v, text));
      if (type == 'C' && !upper_rubric) {
        std::string up = v.str_or();
        for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return Value(browse::H_FNAME(Value(up), text));
      }
      return Value(browse::H_FDOT(v, text));
    }));
    // In a browse the picked term replaces what was typed, but no Enter is added, so the user
    // still confirms it.
    const Value f1 = !f.rubric.empty() ? dictionary_help(f.rubric, false, true) : column_help(type, value);
    columns.push_back(browse::H_NEWFCOLUMN(Value(xb::padded(supplementary_title(f), static_cast<std::size_t>(width))),
                                           value, Value(picture), Value(upper_rubric ? "C" : ""), predicate, Value(""),
                                           Value(), f1));
  }
  return Value(xb::make_array(std::move(columns)));
}

// A browse column's width: its heading's length (the browse pads headings
// to the column's width), or its picture's when longer.
int column_width(const Value& column) {
  if (!column.is_array() || column.arr().size() < 3) return 0;
  return static_cast<int>(std::max(column.arr().at1(1).str_or().size(), column.arr().at1(3).str_or().size()));
}

// H_CSHCOL(list, wanted names, @columns)
Value h_cshcol(xb::Args& a) {
  const Value list = a[0].deref();
  const Value& wanted = a[1].deref();
  const Value& columns = a[2].deref();
  if (!list.is_array() || !wanted.is_array() || !columns.is_array() || list.arr().items.empty() ||
      wanted.arr().items.empty())
    return columns;
  std::vector<std::string> titles, names;
  std::vector<int> widths, used;
  for (const Value& d : list.arr().items) {
    const SupplementaryField f = supl_from_value(d);
    titles.push_back(supplementary_title(f));
    widths.push_back(supplementary_width(f));
  }
  for (const Value& n : wanted.arr().items) names.push_back(n.str_or());
  for (const Value& c : columns.arr().items) used.push_back(column_width(c));
  // Called without a starting width, h_csfcol builds a column for each descriptor. `built` thus
  // has the order and length of `titles` and `widths`, which the indexes from fitting_wanted rely
  // on.
  const Value built = [&] {
    std::vector<Value> args = {list};
    xb::Args call_args(args);
    return h_csfcol(call_args);
  }();
  for (std::size_t i : fitting_wanted(titles, widths, names, used, xb::screen().max_col()))
    columns.arr().items.push_back(built.arr().items[i]);
  return columns;
}

// H_CSDCOL(@columns, priorities[, @other list])
Value h_csdcol(xb::Args& a) {
  const Value& columns = a[0].deref();
  const Value& priorities = a[1].deref();
  if (!columns.is_array() || !priorities.is_array()) return Value(false);
  std::vector<int> widths, order;
  for (const Value& c : columns.arr().items) widths.push_back(column_width(c));
  for (const Value& p : priorities.arr().items) order.push_back(static_cast<int>(p.num_or(0)));
  // The last column counts from 0, so 1 is added to get the number of columns on the screen.
  const std::vector<std::size_t> kept = drop_by_priority(widths, order, xb::screen().max_col() + 1);
  std::vector<Value> cols, prios;
  // The indexes refer to the old lists, so the new ones are built aside and put in place only
  // after the loop. Columns and priorities are filtered together to stay in step, and a priority
  // list that is too short is allowed.
  for (std::size_t i : kept) {
    cols.push_back(columns.arr().items[i]);
    if (i < priorities.arr().items.size()) prios.push_back(priorities.arr().items[i]);
  }
  const bool dropped = kept.size() != widths.size();
  columns.arr().items = std::move(cols);
  priorities.arr().items = std::move(prios);
  return Value(dropped);
}

}  // namespace

void register_supplementary_functions(xb::Registry& r) {
  r.add("H_CSSAYA", [](xb::Args& a) {
    return H_CSSAYA(static_cast<int>(a.integer(0)), static_cast<int>(a.integer(1)), a[2]);
  });
  r.add("H_CSUPL", h_csupl);
  // An unknown name reads as NIL, which looks the same as a value that is NIL; H_CSINDEX tells the
  // two apart.
  r.add("H_CSVREAD", [](xb::Args& a) {
    const std::size_t i = supl_index(a[0], a[1].str_or());
    return i ? a[0].deref().arr().at1(i).arr().at1(kValue) : Value();
  });
  // Answers false and keeps the old value when the name is unknown or the new value is of another
  // kind than the descriptor's type.
  r.add("H_CSVWRITE", [](xb::Args& a) {
    const std::size_t i = supl_index(a[0], a[1].str_or());
    if (!i) return Value(false);
    xb::Array& d = a[0].deref().arr().at1(i).arr();
    const std::string type = d.at1(kType).str_or("C");
    if (type.empty() || !supl_type_fits(type[0], a[2])) return Value(false);
    d.items[kValue - 1] = a[2];
    return Value(true);
  });
  r.add("H_CSINDEX", [](xb::Args& a) { return Value(static_cast<double>(supl_index(a[0], a[1].str_or()))); });
  r.add("H_CSGETA", h_csgeta);
  r.add("H_CSFCOL", h_csfcol);
  r.add("H_CSHCOL", h_cshcol);
  r.add("H_CSDCOL", h_csdcol);
  r.add("CS_COMPRESS", [](xb::Args& a) { return Value(CS_COMPRESS(a[0], a[1])); });
}

}  // namespace ui::form

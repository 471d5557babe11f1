/*
 * Prints a report in one pass over the records, with one level of recursion for each nested group.
 * H_REPORT saves the groups' totals, has them shaped to the columns and then runs the report;
 * group() prints a title, works through its records or inner groups and closes with the total
 * band. Each record is added to the totals of all levels at once, so nothing is carried from inner
 * to outer groups. The group arrays are shared with the print object, so keys and totals written
 * here show there too. A break out of the device layer ends the run, and the saved totals are put
 * back.
 */
#include "print/report.h"

#include <algorithm>
#include <cmath>

#include "framework/services/number_tools.h"
#include "print/job.h"
#include "framework/ui/strline.h"
#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/io/printer.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/areas.h"
#include "xbase/table/workarea.h"
#include "xbase/variables.h"

namespace print {

namespace {

using xb::Value;

// Slots count from 1; group_slot turns them into indexes, so kTotals is items[4]. The seventh slot
// is filled during the run with the key of the group being printed.
enum GroupSlot : std::size_t { kTitle = 1, kLabel, kKey, kNewPage, kTotals, kSpacing, kCurrentKey, kGroupSlots = 7 };

constexpr int kKeptWhole = 10;  // lines of a record never split across pages

// Grows a short group array to seven slots first, so the reference is valid for every slot. The
// reference points into that array and would dangle if the array were resized while it is held.
Value& group_slot(const Value& g, std::size_t n) {
  auto& items = g.arr().items;
  if (items.size() < kGroupSlots) items.resize(kGroupSlots);
  return items[n - 1];
}

// Anything but a block gives NIL. A group without a key block therefore has the key NIL, which
// matches on every record, and so ends only with an outer group or the while condition.
Value eval_or_nil(const Value& b, std::initializer_list<Value> args) {
  return b.is_block() ? xb::eval(b, std::span<const Value>(args.begin(), args.size())) : Value();
}

// The picture for line n (1-based) of a column: an array gives its n-th
// (the last beyond the end), a text applies on line 1 and on continued
// wrapped lines.
std::string picture_at(const Value& picture, int n, bool continued) {
  if (picture.is_array()) {
    const auto& items = picture.arr().items;
    if (items.empty()) return {};
    const Value& p = items[std::min<std::size_t>(static_cast<std::size_t>(n), items.size()) - 1];
    return p.is_string() ? p.str() : std::string();
  }
  if (!picture.is_string()) return {};
  return n == 1 || continued ? picture.str() : std::string();
}

// The normalised entry of a totals specification.
Value normalised(const Value& v) {
  // A number asks for a sum, "U" or any other text for a common value, and anything else becomes
  // NIL, which means no total for that line.
  if (v.is_number()) return Value(0);
  if (v.is_string()) return v.str() == "U" ? Value("U") : Value("");
  return {};
}

// Totals back to their start: numbers 0, "A "/"B " states, arrays by element.
Value reset(const Value& v) {
  // Takes both the shaped entries and the states of a finished group: "" and "A 12" give "A ", "U"
  // and "B1" give "B ". The letter survives, so the kind of total is kept from group to group.
  if (v.is_number()) return Value(0);
  if (v.is_string()) {
    const std::string& s = v.str();
    if (s.empty() || s[0] == 'A') return Value("A ");
    if (s == "U" || s[0] == 'B') return Value("B ");
    return {};
  }
  if (v.is_array()) {
    auto out = xb::make_array();
    for (const Value& e : v.arr().items) out->items.push_back(reset(e));
    return Value(out);
  }
  return {};
}

// The order of the arguments matters for texts: value "ABC" matches key "AB", but value "AB" does
// not match key "ABC". A key of a type not tested here matches nothing, itself included, so group
// keys have to be text, number, logical, date or NIL.
bool key_matches(const Value& value, const Value& key) {
  if (key.is_string()) {
    if (!value.is_string()) return false;
    return value.str().compare(0, key.str().size(), key.str()) == 0 && value.str().size() >= key.str().size();
  }
  if (key.is_number()) return value.is_number() && value.num() == key.num();
  if (key.is_logical()) return value.is_logical() && value.logical() == key.logical();
  if (key.is_date()) return value.is_date() && value.date() == key.date();
  return key.is_nil() && value.is_nil();
}

// One run of the report. It keeps a reference to the print object, which must outlive it, and
// shape_totals has to be called before run, because the totals are later indexed by column.
class Report {
 public:
  Report(PrintObject& o, bool summary) : o_(o), summary_(summary) {
    columns_ = o.columns();
    const Value groups = o.groups();
    // Entries that are not arrays are dropped, so levels count only the groups kept here.
    if (groups.is_array())
      for (const Value& g : groups.arr().items)
        if (g.is_array()) groups_.push_back(g);
    rests_.resize(columns_.size());
    lines_per_record_ = o.lines_per_record();
  }

  // Makes each group's totals run parallel to the columns, with an inner array where the column
  // has several lines. For three plain columns, totals {NIL, 0} become {NIL, 0, NIL}.
  void shape_totals() {
    for (const Value& g : groups_) {
      Value& totals = group_slot(g, kTotals);
      auto shaped = xb::make_array(columns_.size());
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Value entry = totals.is_array() && i < totals.arr().items.size() ? totals.arr().items[i] : Value();
        const Value data = columns_[i].data();
        if (data.is_array()) {
          const std::size_t n = data.arr().items.size();
          auto lines = xb::make_array(n);
          if (entry.is_array()) {
            for (std::size_t k = 0; k < n && k < entry.arr().items.size(); ++k) lines->items[k] = normalised(entry.arr().items[k]);
          } else if (n > 0) {
            // A single entry for a column of several lines applies to its first line; the other
            // lines stay NIL.
            lines->items[0] = normalised(entry);
          }
          shaped->items[i] = Value(lines);
        } else {
          shaped->items[i] = normalised(entry);
        }
      }
      // The shaped totals are a new array. Changing the given one in place would also change the
      // copy H_REPORT keeps for restoring, since both refer to the same array.
      totals = Value(shaped);
    }
  }

  // Without a group nothing is printed and neither the before nor the after block runs. belongs(0)
  // tests only the while condition, so a new outer key starts the next group(1) instead of ending
  // the report.
  void run() {
    if (groups_.empty()) return;
    eval_or_nil(o_.before_block(), {o_.value()});
    H_NEWPG(o_, Value(), true);
    while (belongs(0)) group(1);
    eval_or_nil(o_.after_block(), {o_.value()});
  }

 private:
  // A wrapped text of the current record and the position up to which it has been printed;
  // next_line moves the position on.
  struct Rest {
    std::string text;
    std::size_t pos = 0;
    bool pending() const { return pos < text.size(); }
  };

  // The last group is the detail level, the only one that reads records.
  int detail() const { return static_cast<int>(groups_.size()); }
  const Value& g(int level) const { return groups_[static_cast<std::size_t>(level - 1)]; }
  // A spacing that is not a number counts as 1 row, a negative one as 0.
  int spacing(int level) const {
    const Value& s = group_slot(g(level), kSpacing);
    return s.is_number() ? std::max(0, static_cast<int>(s.num())) : 1;
  }
  // True when a level gets no escape sections: only the detail level, and only while the object's
  // summary flag is NIL or true.
  bool plain(int level) const {
    const Value flag = o_.summary();
    return level == detail() && (flag.is_nil() || flag.logical());
  }
  // Calls come in pairs around the text; "grtitl" gives the section names "grtitl_inc" before it
  // and "grtitl_sf" after it.
  void mark(const char* section, int level, bool start) {
    if (!plain(level)) H_ESCSECV(o_, std::string(section) + (start ? "_inc" : "_sf"));
  }
  int margin() const { return H_PGOFFSET(o_); }
  void down(int rows) { xb::io::printer().pos(xb::io::printer().prow() + rows, margin()); }

  // NFFGRL holds the level whose end asked for a new page, 0 when none did. H_REPORT declares it
  // before the run.
  int pending_break() const { return static_cast<int>(xb::rt().vars.get("NFFGRL").num_or(0)); }
  void set_pending_break(int level) { xb::rt().vars.assign("NFFGRL", Value(level)); }

  // Compares the keys of all levels from the outermost down. When the level 1 key changes, level 2
  // ends as well, even if its own key is the same in the next record. The while condition comes
  // first, so no key is evaluated once it fails.
  bool belongs(int level) {
    if (!xb::eval(o_.while_block(), {o_.value()}).logical_or(false)) return false;
    for (int l = 1; l <= level; ++l)
      if (!key_matches(eval_or_nil(group_slot(g(l), kKey), {}), group_slot(g(l), kCurrentKey))) return false;
    return true;
  }

  void advance() {
    if (o_.skip_block().is_block()) xb::eval(o_.skip_block(), {o_.value()});
    else xb::table::current_table().skip(1);
  }

  // Prints one group of the given level and leaves the record position on the first record beyond
  // it. The key is stored before anything else, as title, band and belongs all read it from the
  // slot.
  void group(int level) {
    o_.set_level(level);
    group_slot(g(level), kCurrentKey) = eval_or_nil(group_slot(g(level), kKey), {});
    // A break left by level 2 is honoured by the next group of level 2 or level 1, whichever opens
    // first. As the page changes only when another group opens, the last group leaves no empty
    // page behind.
    if (pending_break() >= level && pending_break() > 0) {
      H_NEWPG(o_, Value(), true);
      set_pending_break(0);
    }
    const bool titled = title(level, true);
    Value& totals = group_slot(g(level), kTotals);
    // Has to happen before the first record, because add_total adds to this level from the deepest
    // one.
    totals = reset(totals);
    if (level == detail()) {
      if (titled && spacing(level) > 0 && !summary_) {
        H_NEWPG(o_, Value(spacing(level)), true);
        down(spacing(level));
      }
      while (belongs(level)) {
        record();
        advance();
      }
    } else {
      while (belongs(level)) group(level + 1);
    }
    // By now the current record already belongs to the next group, so the band works from the
    // stored key and totals and not from the record.
    band(level);
    if (group_slot(g(level), kNewPage).logical_or(false)) set_pending_break(level);
    o_.set_level(level - 1);
  }

  // Prints one title line; true when a line was printed.
  bool title_line(int level, const Value& block, bool first, bool first_line) {
    // NIL drops the line altogether, while an empty text still uses up a row. The block learns
    // through its first argument whether the title is new or repeated on a continued page.
    const Value text = eval_or_nil(block, {Value(first), group_slot(g(level), kCurrentKey)});
    if (text.is_nil()) return false;
    down(1 + (first_line ? spacing(level) : 0));
    const std::string s = text.is_string() ? text.str() : std::string();
    if (!s.empty()) {
      mark("grtitl", level, true);
      H_PDEVOUT(Value(s));
      mark("grtitl", level, false);
    }
    return true;
  }

  // The result tells whether the level has a title to print, not whether a line came out. In
  // summary mode the detail level has none.
  bool title(int level, bool first) {
    if (summary_ && level == detail()) return false;
    const Value& t = group_slot(g(level), kTitle);
    if (!t.is_array() && !t.is_block()) return false;
    const int count = t.is_array() ? static_cast<int>(t.arr().items.size()) : 1;
    // Asks for room for the first record too, so a title is not left alone at the foot of a page:
    // 3 title lines, spacing 1 and 2 lines per record need 6 rows.
    const int need = t.is_array() ? count + spacing(level) + lines_per_record_ : 2 + lines_per_record_;
    // On a new page the next outer title is repeated above this one. That inner call passes first
    // as false and so goes no further out.
    if (H_NEWPG(o_, Value(need), true) && level > 1 && first) title(level - 1, false);
    bool printed_any = false;
    if (t.is_array()) {
      // The spacing belongs to the first line that really prints, so a leading NIL line does not
      // use it up.
      for (const Value& b : t.arr().items) printed_any |= title_line(level, b, first, !printed_any);
    } else {
      title_line(level, t, first, true);
    }
    return true;
  }

  // Adds a value to every group's running total of column i (line n).
  void add_total(std::size_t i, int n, const Value& value, const std::string& picture) {
    for (const Value& grp : groups_) {
      Value& totals = group_slot(grp, kTotals);
      if (!totals.is_array() || i >= totals.arr().items.size()) continue;
      Value* total = &totals.arr().items[i];
      if (total->is_array()) {
        auto& lines = total->arr().items;
        if (n < 1 || static_cast<std::size_t>(n) > lines.size()) continue;
        total = &lines[static_cast<std::size_t>(n - 1)];
      } else if (n != 1) {
        continue;
      }
      if (total->is_number()) {
        if (value.is_number()) {
          // Each sum is rounded to the decimals of the picture, which keeps binary fractions from
          // piling up: "999.99" gives f = 100. A picture without decimals rounds to whole numbers
          // at every step.
          const double f = std::pow(10.0, DECPOS(picture));
          *total = Value(std::round((total->num() + value.num()) * f) / f);
        }
      } else if (total->is_string() && total->str().size() >= 2) {
        // The state is a letter, a mark and the common text. "A " becomes "A 12" with the first
        // value "12", stays so while the values agree, and turns into "A1" at the first "13"; the
        // mark 1 then holds until reset.
        const std::string state = total->str();
        if (state[1] == '1') continue;
        const std::string v = value.is_string() ? value.str() : X_TRANSFORM(value, picture);
        // State B passes over blank values, so they do not spoil a common value.
        if (state[0] == 'B' && xb::trim(v).empty()) continue;
        if (state.size() == 2) *total = Value(state + v);
        else if (state.substr(2) != v) *total = Value(std::string(1, state[0]) + "1");
      }
    }
  }

  // Works out the cells line by line and adds to the totals. It runs in full in summary mode too,
  // where only the printing is left out. A record with one line and a text wrapped onto three goes
  // through n = 1 to 3.
  void record() {
    std::vector<std::string> cells(columns_.size());
    int wrap = 1;
    for (int n = 1;; ++n) {
      bool any_rest = false;
      for (const Rest& r : rests_) any_rest |= r.pending();
      if (n > lines_per_record_ && !any_rest) break;
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        o_.set_column_index(static_cast<int>(i) + 1);
        PrintColumn& c = columns_[i];
        Rest& rest = rests_[i];
        const Value data = c.data();
        // Must be taken before next_line moves the position, or the last piece of a text would
        // lose its picture.
        const bool continued = n > 1 && rest.pending();
        const std::string picture = picture_at(c.picture(), n, continued);
        Value value;
        if (data.is_array()) {
          const auto& blocks = data.arr().items;
          value = static_cast<std::size_t>(n) <= blocks.size() ? eval_or_nil(blocks[static_cast<std::size_t>(n) - 1], {})
                                                               : Value("");
          add_total(i, n, value, picture);
        } else if (n == 1) {
          value = eval_or_nil(data, {});
          if (value.is_string() && c.width() > 0 && !c.breaks().empty()) {
            rest.text = value.str();
            rest.pos = 0;
            wrap = std::max(wrap, line_count(rest.text, c.width(), c.breaks()));
            value = Value(std::string(ui::next_line(rest.text, rest.pos, c.width(), c.breaks())));
          }
          add_total(i, 1, value, picture);
        } else if (rest.pending()) {
          value = Value(std::string(ui::next_line(rest.text, rest.pos, c.width(), c.breaks())));
        } else {
          value = Value("");
        }
        if (!rest.pending()) {
          rest.text.clear();
          rest.pos = 0;
        }
        cells[i] = X_TRANSFORM(value, picture);
      }
      if (!summary_) print_line(n, wrap, cells);
    }
    o_.set_column_index(1);
  }

  // A trial run with its own position, so the text itself stays unread. It stops at 11, since
  // print_line asks for 10 rows at most, and gives 1 for an empty text.
  static int line_count(const std::string& text, int width, const std::string& breaks) {
    int count = 0;
    for (std::size_t pos = 0; pos < text.size() && count <= kKeptWhole; ++count) ui::next_line(text, pos, width, breaks);
    return std::max(count, 1);
  }

  void print_line(int n, int wrap, const std::vector<std::string>& cells) {
    if (n == 1) {
      // A record wrapped onto 4 lines with 2 lines per record asks for 4 rows at once and so stays
      // together. One of 11 or more asks for 10, and each later line asks for its own row.
      const int need = std::max(std::min(wrap, kKeptWhole), lines_per_record_);
      if (H_NEWPG(o_, Value(need), true) && title(detail(), false)) down(spacing(detail()) + 1);
      else down(1);
    } else {
      if (H_NEWPG(o_, Value(1), true)) title(detail(), false);
      down(1);
    }
    xb::io::PrinterDevice& p = xb::io::printer();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (cells[i].empty()) continue;
      p.pos(p.prow(), columns_[i].print_column());
      H_PDEVOUT(Value(cells[i]));
      columns_[i].set_cell("");
    }
  }

  // The total of column i for index t, or NIL.
  Value total_at(int level, std::size_t i, int t) const {
    const Value& totals = group_slot(g(level), kTotals);
    if (!totals.is_array() || i >= totals.arr().items.size()) return {};
    const Value& total = totals.arr().items[i];
    if (total.is_array()) {
      return t >= 1 && static_cast<std::size_t>(t) <= total.arr().items.size()
                 ? total.arr().items[static_cast<std::size_t>(t) - 1]
                 : Value();
    }
    return t == 1 ? total : Value();
  }

  // Gives -1 when no column has a total on line t; band relies on this to print the label alone.
  int first_total_column(int level, int t) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (!total_at(level, i, t).is_nil()) return static_cast<int>(i);
    return -1;
  }

  void print_totals(int level, int from, int t) {
    xb::io::PrinterDevice& p = xb::io::printer();
    mark("grval", level, true);
    for (std::size_t i = static_cast<std::size_t>(from); i < columns_.size(); ++i) {
      const Value total = total_at(level, i, t);
      if (total.is_nil()) continue;
      // Cuts off the two state characters: "A 12" prints 12, while "A1", whose values differed,
      // leaves nothing and is skipped.
      const std::string text = total.is_string() ? (total.str().size() > 2 ? total.str().substr(2) : std::string())
                                                 : X_TRANSFORM(total, picture_at(columns_[i].picture(), t, false));
      if (xb::trim(text).empty()) continue;
      const int col = columns_[i].print_column();
      // If the text before it already reaches past this column, the total moves down a row instead
      // of printing over it.
      if (p.pcol() > col) p.pos(p.prow() + 1, col);
      else p.pos(p.prow(), col);
      H_PDEVOUT(Value(text));
    }
    mark("grval", level, false);
  }

  // i counts the label lines and t the total lines. t moves on only when its totals were printed
  // or when a NIL label skips them.
  void band(int level) {
    const Value& labels = group_slot(g(level), kLabel);
    if (!labels.is_array() && !labels.is_block()) return;
    const int count = labels.is_array() ? static_cast<int>(labels.arr().items.size()) : 1;
    int t = 1;
    bool room = false;
    bool overlapped = false;
    for (int i = 1; i <= count; ++i) {
      const Value block = labels.is_array() ? labels.arr().items[static_cast<std::size_t>(i) - 1] : labels;
      const Value text = block.is_block() ? xb::eval(block, {Value(), group_slot(g(level), kCurrentKey)}) : Value("");
      if (text.is_nil()) {
        ++t;
        continue;
      }
      // Room is asked for once, at the first label that is not NIL, so a band whose labels are all
      // NIL takes no rows.
      if (!room) {
        room = true;
        if (H_NEWPG(o_, Value(count + spacing(level)), true)) title(level, false);
        if (spacing(level) > 0) down(spacing(level));
      }
      down(1);
      const std::string label = text.is_string() ? text.str() : std::string();
      if (!label.empty()) {
        mark("sfgr", level, true);
        H_PDEVOUT(Value(label));
        mark("sfgr", level, false);
      }
      const int first = first_total_column(level, t);
      // With a label ending at column 35 and the first total at column 30, the totals wait: t
      // stays, and the next label line tries them again.
      overlapped = first >= 0 && xb::io::printer().pcol() > columns_[static_cast<std::size_t>(first)].print_column();
      if (first < 0 || overlapped) continue;
      print_totals(level, first, t);
      ++t;
    }
    // Totals that a long last label kept waiting get a line of their own.
    if (overlapped) {
      down(1);
      print_totals(level, first_total_column(level, t), t);
    }
    o_.set_column_index(1);
  }

  PrintObject& o_;
  bool summary_;
  std::vector<PrintColumn> columns_;
  // These values refer to the print object's own group arrays, not to copies.
  std::vector<Value> groups_;
  std::vector<Rest> rests_;
  int lines_per_record_ = 1;
};

}  // namespace

// The seventh slot starts as NIL and receives the current key while a report runs.
Value H_NEWGROUP(const Value& title, const Value& label, const Value& key, const Value& new_page, const Value& totals,
                 const Value& spacing) {
  return Value(xb::make_array({title, label, key, Value(new_page.logical_or(false)), totals, spacing, Value()}));
}

void H_REPORT(PrintObject& o, const Value& summary) {
  xb::PrivateFrame frame;
  frame.declare("NFFGRL", Value(0));
  // Each print starts from the totals as the groups give them: the running
  // state of this one is dropped at its end, even when it is broken off, so
  // the print object may be printed again.
  struct TotalsBack {
    std::vector<std::pair<Value, Value>> kept;  // group, its totals as given
    ~TotalsBack() {
      for (auto& [group, totals] : kept) group_slot(group, kTotals) = totals;
    }
  } totals_back;
  if (const Value groups = o.groups(); groups.is_array()) {
    for (const Value& g : groups.arr().items) {
      // Has to come before shape_totals, which replaces the totals in the slot.
      if (g.is_array()) totals_back.kept.emplace_back(g, group_slot(g, kTotals));
    }
  }
  Report r(o, summary.logical_or(false));
  r.shape_totals();
  H_STESCSECV();
  try {
    r.run();
  } catch (const xb::Break&) {
    // Esc, the end of the page range, an abandoned printer: the caller ends the job.
  }
}

// Counts digit places after the first point: "@E 999,999.99" gives 2. A function part without a
// blank after it has no mask and gives 0.
int DECPOS(const std::string& picture_in) {
  std::string_view p = picture_in;
  if (!p.empty() && p[0] == '@') {
    const std::size_t blank = p.find(' ');
    p = blank == std::string_view::npos ? std::string_view() : p.substr(blank + 1);
  }
  const std::size_t dot = p.find('.');
  if (dot == std::string_view::npos) return 0;
  int n = 0;
  for (char c : p.substr(dot + 1))
    if (c == '9' || c == '#' || c == '*' || c == '$') ++n;
  return n;
}

std::string X_TRANSFORM(const Value& value, const std::string& picture) {
  if (!picture.empty() && picture[0] == '@') {
    const std::size_t blank = picture.find(' ');
    std::string function = picture.substr(0, blank);
    if (function.find(',') != std::string::npos && value.is_number()) {
      // The comma is only a marker for this routine and is taken out before the call: "@, 999.99"
      // becomes "999.99" and "@E, 999.99" becomes "@E 999.99". Values that are not numbers keep
      // the picture as given.
      function.erase(std::remove(function.begin(), function.end(), ','), function.end());
      std::string rest = blank == std::string::npos ? std::string() : picture.substr(blank);
      const std::string plain = function == "@" ? xb::trim(rest) : function + rest;
      return services::H_TRANSFORM(value, plain);
    }
  }
  return xb::transform(value, picture);
}

void register_report_functions(xb::Registry& r) {
  r.add("H_NEWGROUP", [](xb::Args& a) { return H_NEWGROUP(a[0], a[1], a[2], a[3], a[4], a[5]); });
  r.add("H_REPORT", [](xb::Args& a) {
    if (std::optional<PrintObject> o = PrintObject::of(a[0])) H_REPORT(*o, a[1]);
    return Value();
  });
  r.add("X_TRANSFORM", [](xb::Args& a) { return Value(X_TRANSFORM(a[0], a.str(1))); });
  // Marked pure because the result depends on the picture alone; the other entries are registered
  // without that mark.
  r.add("DECPOS", [](xb::Args& a) { return Value(DECPOS(a.str(0))); }, xb::Purity::Pure);
}

}  // namespace print

// The filtered record set of a table browse, over one work area: the records
// that pass every column's filter text, bounded through the order column's
// text when that column's order is active. Serves the repaint, the moves,
// the sums and the HF_ routines.
//
// Membership: not past the end; when deleted records are hidden, not
// deleted; inside the bounds; every test passes (a column's predicate asked
// with its value and its filter text, in column order, stopping at the
// first that fails).
//
// Bounds apply only while the bounding text is not empty and the order
// column's value is text: below the lower bound when the value, compared
// over the length of the text, is less than it; above the upper bound when
// greater. A non-text order column is filtered by its predicate alone, so
// ordered columns need predicates that pass only values beginning with the
// text (prefix predicates) for the bounds to show every passing record.
//
// A bound with a seek block compares and seeks in the order's own terms:
// the text sought is seek(text), and a record is placed by seek(value), so
// a column shown otherwise than its key holds it (a date "aaaa.ll.zz" over
// DTOS) is sought exactly.
//
// go_top soft-seeks the text in the active order (soft seek for that seek
// only), go_bottom soft-seeks H_NEXTSTR of it (or goes to the physical end
// when there is none) and steps back; when no record of the set lies
// below that seek but the set is not empty (a text not sought exactly in the
// order's keys, such as a date typed "aaaa.ll" over a DTOS key, lands before
// its records), the set is walked from its top instead. skip(n) moves |n| records of the set
// and returns the count moved (negative backwards); at the end of the set
// it stays on the last record that counted, so a caller re-checks
// membership only when the set is empty.
//
// go_top and go_bottom show "Asteptati !" on the help row from the 10th
// record they skip on, and give the row back when they end.
//
// Every record tested first calls the poll hook, when there is one (the
// browse polls the keyboard there and may break off the scan by throwing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace ui::browse {

class WaitNotice;

// One column's filter: predicate(value block(), text).
struct FilterTest {
  xb::Value value;      // block without arguments
  xb::Value predicate;  // block {|value, text| ...}
  std::string text;     // not empty
};

// The bounding order column: its value block and its filter text; `seek`
// ({|text| ...} or NIL) turns a text as the column shows it into the text
// as the order's keys hold it.
struct FilterBound {
  xb::Value value;
  std::string text;
  xb::Value seek{};
};

class FilteredSet {
 public:
  FilteredSet(xb::table::WorkArea& area, std::vector<FilterTest> tests, FilterBound bound = {});

  void set_poll(std::function<void()> poll) { poll_ = std::move(poll); }

  xb::table::WorkArea& area() { return area_; }

  // The current record belongs to the set.
  bool member();
  // HF_EOF / HF_BOF: past the physical end or the upper bound; at the
  // physical beginning or below the lower bound.
  bool at_end();
  bool at_begin();
  // The current record passes every filter test (HF_FILTER).
  bool passes();

  // HF_GOTOP / HF_GOBOTTOM: on the first or last record of the set; when the
  // set is empty, member() is false afterwards.
  void go_top();
  void go_bottom();
  // HF_SKIP.
  long skip(long n);

 private:
  bool bounded() const { return !bound_.text.empty(); }
  // The bound's text as sought in the order.
  std::string sought() const;
  // -1 below, 0 inside, 1 above the bounds.
  int bound_side();
  bool hidden_deleted();
  void poll();
  // One physical step; false when the table has no record that way.
  bool step(bool forward);
  // From the current record on in the direction, to the first member while
  // the bound is not passed; false when none.
  bool settle(bool forward, WaitNotice* notice = nullptr);

  xb::table::WorkArea& area_;
  std::vector<FilterTest> tests_;
  FilterBound bound_;
  std::function<void()> poll_;
};

}  // namespace ui::browse

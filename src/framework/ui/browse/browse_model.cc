/*
 * Keeps a screenful of filtered records in step with the work area. Moves and filter keys change
 * the remembered record, line or texts, then go through the rebuild, which makes a fresh filtered
 * set from the columns, reads the screen's records and leaves the area on the remembered one. The
 * order column decides which index order the area uses and which text bounds the set. The
 * constructor builds no lines, so a refresh must come first.
 */
#include "framework/ui/browse/browse_model.h"

#include <algorithm>

#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/transform.h"

namespace ui::browse {

using xb::Value;

namespace {

// False both for a column without an order and for order 0, the natural one; callers that must
// tell these apart test the optional themselves.
bool positive(const std::optional<int>& order) { return order && *order > 0; }

}  // namespace

BrowseModel::BrowseModel(xb::table::WorkArea& area, std::vector<Column> columns, int visible_lines,
                         int current_column)
    : area_(area), columns_(std::move(columns)), visible_(std::max(1, visible_lines)), recno_(area.recno()) {
  bool hidden_filters = false;
  for (Column& c : columns_) {
    if (!c.hidden() && c.has_filter()) filter_row_ = true;
    if (c.hidden() && c.has_filter() && !c.text.empty()) hidden_filters = true;
    // A visible column without a predicate cannot filter, so its text is dropped; otherwise the
    // searches for an ordered column with text could pick it.
    if (!c.hidden() && !c.has_filter()) c.text.clear();
  }
  const int count = static_cast<int>(columns_.size());
  const int from = std::clamp(current_column, 1, std::max(1, count));
  for (int i = 0; i < count && column_ == 0; ++i) {
    // Tries each column once from the wanted one, wrapping round: with 3 columns and from = 3, k
    // runs 2, 0, 1, that is columns 3, 1, 2.
    const int k = (from - 1 + i) % count;
    if (columns_[static_cast<std::size_t>(k)].selectable()) column_ = k + 1;
  }
  if (filter_row_ || hidden_filters) choose_order_column_at_start();
}

// A column whose text can be sought in the area's present order wins, or in its own order when the
// area stands in natural order. Failing that, the first indexed column is only a fallback: the
// current column's own order, 0 included, goes before it.
void BrowseModel::choose_order_column_at_start() {
  int candidate = 0;
  for (int i = 1; i <= static_cast<int>(columns_.size()) && candidate == 0; ++i) {
    const Column& c = columns_[static_cast<std::size_t>(i - 1)];
    if (positive(c.order) && !c.text.empty() && (area_.order() == 0 || *c.order == area_.order())) candidate = i;
  }
  for (int i = 1; i <= static_cast<int>(columns_.size()) && candidate == 0; ++i) {
    if (positive(columns_[static_cast<std::size_t>(i - 1)].order)) candidate = i;
  }
  if (column_ == 0) {
    order_column_ = candidate ? candidate : -1;
  } else {
    const std::optional<int>& own = columns_[static_cast<std::size_t>(column_ - 1)].order;
    if (candidate == 0) {
      order_column_ = own ? (*own == 0 ? 0 : -1) : -1;
    } else if (columns_[static_cast<std::size_t>(candidate - 1)].text.empty()) {
      order_column_ = own && *own == 0 ? 0 : (positive(own) ? column_ : candidate);
    } else {
      order_column_ = candidate;
    }
  }
  apply_order();
}

// With -1 the area keeps whatever order it already has.
void BrowseModel::apply_order() {
  if (order_column_ == 0) {
    area_.set_order(0);
  } else if (order_column_ > 0) {
    area_.set_order(*columns_[static_cast<std::size_t>(order_column_ - 1)].order);
  }
}

int BrowseModel::first_ordered_with_text() const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (positive(columns_[i].order) && !columns_[i].text.empty()) return static_cast<int>(i + 1);
  }
  return 0;
}

// The order column stays while it has text, since that text bounds the set. Needs column_ above 0,
// which both callers ensure.
void BrowseModel::rechoose_order_column() {
  const int was = order_column_;
  const auto by_current = [this] {
    const std::optional<int>& own = columns_[static_cast<std::size_t>(column_ - 1)].order;
    if (positive(own)) {
      order_column_ = column_;
    } else if (own && *own == 0) {
      order_column_ = 0;
    }
  };
  if (order_column_ <= 0) {
    by_current();
  } else if (columns_[static_cast<std::size_t>(order_column_ - 1)].text.empty()) {
    const int f = first_ordered_with_text();
    if (f) {
      order_column_ = f;
    } else {
      by_current();
    }
  }
  if (order_column_ != was) {
    apply_order();
    refresh();
  }
}

FilteredSet BrowseModel::filtered_set() {
  std::vector<FilterTest> tests;
  for (const Column& c : columns_) {
    if (c.has_filter() && !c.text.empty()) tests.push_back({c.value, c.predicate, c.text});
  }
  FilterBound bound;
  if (order_column_ > 0) {
    const Column& c = columns_[static_cast<std::size_t>(order_column_ - 1)];
    // The bound is only valid while the area really stands in this column's order; otherwise the
    // set works from its tests alone.
    if (area_.order() == *c.order) bound = {c.value, c.text, c.seek};
  }
  FilteredSet set(area_, std::move(tests), std::move(bound));
  if (poll_) set.set_poll(poll_);
  return set;
}

void BrowseModel::refresh(int jump) {
  if (jump == 0) jump = pending_jump_;
  // Noted before any record is read, so a poll that throws leaves the jump to be taken up by the
  // next refresh(0).
  pending_jump_ = jump;
  FilteredSet set = filtered_set();
  lines_.clear();
  shown_.clear();
  if (jump < 0) {
    set.go_top();
    line_ = 1;
  } else if (jump > 0) {
    set.go_bottom();
    line_ = std::max(1, visible_ - 1);
  } else {
    area_.go_to(recno_);
    // If the remembered record no longer passes the filters, the next member takes its place, or
    // the previous one when none follows.
    if (!set.member() && set.skip(1) != 1 && !set.member()) set.skip(-1);
    line_ = std::clamp(line_, 1, visible_);
  }
  if (!set.member()) {
    line_ = 0;
    recno_ = area_.recno();
    pending_jump_ = 0;
    return;
  }
  const std::uint32_t current = area_.recno();
  set.skip(-(line_ - 1));
  add_line();
  while (static_cast<int>(lines_.size()) < visible_ && set.skip(1) == 1) add_line();
  const auto at = std::find(lines_.begin(), lines_.end(), current);
  if (at != lines_.end()) {
    line_ = static_cast<int>(at - lines_.begin()) + 1;
    recno_ = current;
  } else {
    line_ = static_cast<int>(lines_.size());
    recno_ = lines_.back();
  }
  pending_jump_ = 0;
  // Filling the screen left the area on the last record read.
  if (area_.recno() != recno_) area_.go_to(recno_);
}

void BrowseModel::settle() {
  if (pending_jump_ == 0) return;
  struct PollAside {
    std::function<void()>& poll;
    std::function<void()> kept = std::move(poll);
    // The destructor puts the hook back even when the rebuild throws.
    ~PollAside() { poll = std::move(kept); }
  } aside{poll_};
  // A moved-from std::function has an unspecified state, so it is emptied outright; filtered_set()
  // then sets no hook.
  poll_ = {};
  refresh(0);
}

void BrowseModel::add_line() {
  lines_.push_back(area_.recno());
  Shown line;
  line.deleted = area_.deleted();
  // Hidden columns give an empty string, unevaluated, so that texts keeps the same indexes as
  // columns_.
  for (const Column& c : columns_) line.texts.push_back(c.hidden() ? std::string() : xb::transform(xb::eval(c.value), c.picture));
  shown_.push_back(std::move(line));
}

bool BrowseModel::up() {
  complete_jump();
  if (line_ == 0) return false;
  FilteredSet set = filtered_set();
  set.set_poll({});  // the step is the key's own: only the lines' rebuild may be broken off
  area_.go_to(recno_);
  if (set.skip(-1) != -1) return false;
  recno_ = area_.recno();
  line_ = std::max(1, line_ - 1);
  refresh();
  return true;
}

// At the last record standing on the last line, the lines move up one row
// and a blank line shows the end.
bool BrowseModel::down() {
  complete_jump();
  if (line_ == 0) return false;
  FilteredSet set = filtered_set();
  set.set_poll({});  // the step is the key's own: only the lines' rebuild may be broken off
  area_.go_to(recno_);
  if (set.skip(1) == 1) {
    recno_ = area_.recno();
    line_ = std::min(visible_, line_ + 1);
  } else if (line_ == visible_ && visible_ > 1) {
    area_.go_to(recno_);
    line_ = visible_ - 1;
  } else {
    area_.go_to(recno_);
    return false;
  }
  refresh();
  return true;
}

bool BrowseModel::page_down() {
  complete_jump();
  if (line_ == 0) return false;
  // Unlike Up and Down, these steps poll; recno_ and line_ are assigned only after them, so a
  // break leaves both as they were.
  FilteredSet set = filtered_set();
  area_.go_to(recno_);
  const long need = visible_ - line_ + 1;
  const long moved = set.skip(need);
  if (moved == need) {
    set.skip(-1);
    recno_ = area_.recno();
    line_ = 1;
  } else if (moved > 0) {
    recno_ = area_.recno();
    line_ += static_cast<int>(moved);
  } else if (line_ == visible_ && visible_ > 1) {
    line_ = visible_ - 1;
  } else {
    return false;
  }
  refresh();
  return true;
}

bool BrowseModel::page_up() {
  complete_jump();
  if (line_ == 0) return false;
  FilteredSet set = filtered_set();
  // From the first line's record (known), not by stepping up to it.
  const bool known = !lines_.empty() && line_ >= 1 && line_ <= static_cast<int>(lines_.size());
  area_.go_to(known ? lines_.front() : recno_);
  const long to_top = known ? line_ - 1 : -set.skip(-(line_ - 1));
  const long above = -set.skip(-(visible_ - 1));
  if (to_top == 0 && above == 0) {
    area_.go_to(recno_);
    return false;
  }
  recno_ = area_.recno();
  line_ = 1;
  refresh();
  return true;
}

// For an indexed column the limit is the length of its string value in the current record,
// otherwise the heading's length. It moves the area to recno_ and remembers the result for
// filter_full().
std::size_t BrowseModel::text_limit() {
  const Column& c = columns_[static_cast<std::size_t>(column_ - 1)];
  if (positive(c.order)) {
    area_.go_to(recno_);
    const Value v = xb::eval(c.value);
    if (v.is_string()) return last_limit_ = v.str().size();
  }
  return last_limit_ = c.heading.size();
}

bool BrowseModel::filter_full() const {
  if (column_ == 0) return true;
  return last_limit_ != 0 && columns_[static_cast<std::size_t>(column_ - 1)].text.size() >= last_limit_;
}

bool BrowseModel::type(int key, bool rebuild) {
  if (column_ == 0) return false;
  Column& c = columns_[static_cast<std::size_t>(column_ - 1)];
  const int largest = c.picture.find("@x") != std::string::npos ? 255 : 127;
  // text_limit() comes last because it may move the area; a key refused by the earlier tests never
  // reaches it.
  if (!c.has_filter() || key < 32 || key > largest || c.text.size() >= text_limit()) {
    complete_jump();
    return false;
  }
  const auto byte = static_cast<unsigned char>(key);
  if (c.keeps_case()) {
    c.text += static_cast<char>(byte);
    if (!c.picture.empty()) {
      const std::size_t typed = c.text.size();
      c.text = xb::transform(Value(c.text), c.picture);
      // The picture may change the text's length; cutting or padding it back makes each key add
      // exactly one character.
      c.text.resize(typed, ' ');
    }
  } else {
    c.text += static_cast<char>(xb::upper852(byte));
  }
  if (rebuild) refresh(-1);
  return true;
}

bool BrowseModel::backspace() {
  if (column_ == 0) return false;
  Column& c = columns_[static_cast<std::size_t>(column_ - 1)];
  if (c.text.empty()) return false;
  c.text.pop_back();
  // Once an ordered column's text is gone, another ordered column that still has text takes over
  // the order; if there is none, the order stays.
  if (c.text.empty() && positive(c.order)) {
    const int f = first_ordered_with_text();
    if (f && f != order_column_) {
      order_column_ = f;
      apply_order();
    }
  }
  refresh(-1);
  return true;
}

bool BrowseModel::clear_filter() {
  if (column_ == 0) return false;
  Column& c = columns_[static_cast<std::size_t>(column_ - 1)];
  if (c.text.empty()) return false;
  c.text.clear();
  refresh(-1);
  return true;
}

// Stops after one full cycle, so a list without a selectable column cannot
// turn for ever.
bool BrowseModel::next_column(int n) {
  if (column_ == 0 || n == 0) return false;
  const int count = static_cast<int>(columns_.size());
  int k = column_;
  for (int i = 0; i < count; ++i) {
    // The added count keeps the remainder from going negative: with 5 columns, k = 1 and n = -1,
    // the result is column 5.
    k = ((k - 1 + n) % count + count) % count + 1;
    if (columns_[static_cast<std::size_t>(k - 1)].selectable()) break;
  }
  if (!columns_[static_cast<std::size_t>(k - 1)].selectable()) return false;
  column_ = k;
  // The measured limit belonged to the column just left; 0 marks it unknown until the next key is
  // typed.
  last_limit_ = 0;
  rechoose_order_column();
  return true;
}

bool BrowseModel::select_column(int k) {
  if (k < 1 || k > static_cast<int>(columns_.size()) || !columns_[static_cast<std::size_t>(k - 1)].selectable()) {
    return false;
  }
  // Choosing the current column again succeeds but keeps its measured limit and the order.
  if (k == column_) return true;
  column_ = k;
  last_limit_ = 0;
  rechoose_order_column();
  return true;
}

}  // namespace ui::browse

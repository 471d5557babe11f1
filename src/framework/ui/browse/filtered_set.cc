#include "framework/ui/browse/filtered_set.h"

#include <optional>

#include "framework/ui/browse/filters.h"
#include "framework/ui/messages.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace ui::browse {

using xb::Value;

// "Asteptati !" on the help row from the 10th record skipped on; the row
// given back at the end when it was shown.
class WaitNotice {
 public:
  WaitNotice() = default;
  WaitNotice(const WaitNotice&) = delete;
  WaitNotice& operator=(const WaitNotice&) = delete;
  ~WaitNotice() {
    if (!saved_) return;
    xb::Screen& s = xb::screen();
    s.restore(s.max_row(), 0, *saved_);
  }
  void skipped() {
    if (++count_ != 10) return;
    const xb::Screen& s = xb::screen();
    saved_ = s.save(s.max_row(), 0, s.max_row(), s.max_col());
    H_MESHLP("Asteptati !");
  }

 private:
  int count_ = 0;
  std::optional<xb::ScreenImage> saved_;
};

FilteredSet::FilteredSet(xb::table::WorkArea& area, std::vector<FilterTest> tests, FilterBound bound)
    : area_(area), tests_(std::move(tests)), bound_(std::move(bound)) {
  // The phantom record reads as blank values of the fields' own types, so
  // the value's type is known wherever the area stands.
  if (bounded() && !xb::eval(bound_.value).is_string()) bound_.text.clear();
}

std::string FilteredSet::sought() const {
  if (!bound_.seek.is_block()) return bound_.text;
  return xb::eval(bound_.seek, {Value(bound_.text)}).str_or();
}

int FilteredSet::bound_side() {
  if (!bounded()) return 0;
  Value v = xb::eval(bound_.value);
  if (!v.is_string()) return 0;
  if (bound_.seek.is_block()) v = xb::eval(bound_.seek, {v});
  const std::string text = sought();
  const std::string value = v.str_or();  // held: str_or gives a copy
  const std::string_view head = std::string_view(value).substr(0, text.size());
  const int c = head.compare(text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool FilteredSet::hidden_deleted() { return xb::rt().settings.deleted && area_.deleted(); }

void FilteredSet::poll() {
  if (poll_) poll_();
}

bool FilteredSet::passes() {
  poll();
  for (const FilterTest& t : tests_) {
    const Value verdict = xb::eval(t.predicate, {xb::eval(t.value), Value(t.text)});
    if (!verdict.logical_or(false)) return false;
  }
  return true;
}

bool FilteredSet::member() { return !area_.eof() && !hidden_deleted() && bound_side() == 0 && passes(); }

bool FilteredSet::at_end() { return area_.eof() || bound_side() > 0; }

bool FilteredSet::at_begin() { return area_.bof() || bound_side() < 0; }

bool FilteredSet::step(bool forward) {
  area_.skip(forward ? 1 : -1);
  return forward ? !area_.eof() : !area_.bof();
}

bool FilteredSet::settle(bool forward, WaitNotice* notice) {
  for (;;) {
    if (area_.eof()) return false;
    const int side = bound_side();
    if (side == (forward ? 1 : -1)) return false;
    if (side == 0 && !hidden_deleted() && passes()) return true;
    if (!step(forward)) return false;
    if (notice) notice->skipped();
  }
}

void FilteredSet::go_top() {
  if (bounded()) {
    area_.seek(Value(sought()), true);
  } else {
    area_.go_top();
  }
  WaitNotice notice;
  settle(true, &notice);
}

void FilteredSet::go_bottom() {
  const std::optional<std::string> above = bounded() ? H_NEXTSTR(sought()) : std::nullopt;
  WaitNotice notice;
  if (!above) {
    area_.go_bottom();
    settle(false, &notice);
    return;
  }
  const auto from_above = [&] {
    area_.seek(Value(*above), true);
    const std::uint32_t landed = area_.recno();
    if (!step(false)) return true;
    if (settle(false, &notice)) return true;
    if (!area_.bof()) area_.go_to(landed);
    return false;
  };
  if (from_above()) return;
  // Nothing of the set below the seek: either the set is empty, or the text
  // is not sought exactly in the order's keys (a date typed "aaaa.ll" over a
  // DTOS key lands before its records); then the set is walked from its top.
  go_top();
  if (!member()) {
    from_above();
    return;
  }
  for (std::uint32_t last = area_.recno();; last = area_.recno()) {
    if (!step(true) || !settle(true, &notice)) {
      area_.go_to(last);
      return;
    }
  }
}

long FilteredSet::skip(long n) {
  const bool forward = n > 0;
  long moved = 0;
  for (long i = 0; i < (forward ? n : -n); ++i) {
    const std::uint32_t from = area_.recno();
    if (!step(forward) || !settle(forward)) {
      area_.go_to(from);
      break;
    }
    ++moved;
  }
  return forward ? moved : -moved;
}

}  // namespace ui::browse

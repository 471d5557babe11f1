// The browse column record (FColumn), nine slots shared with stored
// expressions: heading, value block, picture, flags, filter predicate,
// filter text, index order, F1 block, offset from the client column; a
// tenth, set only by set_seek, holds the seek block of its order (the
// column's text as the order's keys hold it; see filtered_set.h).
//
// H_NEWFCOLUMN checks every argument's type; a wrong one ends the program
// with H_END(2, "Parametrii obiectului FColumn incorecti").
#pragma once

#include "framework/ui/browse/browse_model.h"
#include "xbase/record_view.h"
#include "xbase/value.h"

namespace ui::browse {

class FColumn : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 9;
  enum Slot : std::size_t { kHeading = 1, kValue, kPicture, kFlags, kPredicate, kText, kOrder, kF1, kOffset, kSeek };

  std::string heading() const { return text(kHeading); }
  std::string filter_text() const { return text(kText); }
  std::string picture() const { return text(kPicture); }
  int offset() const { return static_cast<int>(number(kOffset)); }
  void set_filter_text(std::string t) { set(kText, xb::Value(std::move(t))); }
  void set_offset(int offset) { set(kOffset, xb::Value(offset)); }
  void set_seek(xb::Value block) { set(kSeek, std::move(block)); }

  // The model's column with this record's contents.
  Column column() const;
};

xb::Value H_NEWFCOLUMN(const xb::Value& heading, const xb::Value& value, const xb::Value& picture,
                       const xb::Value& flags, const xb::Value& predicate, const xb::Value& text,
                       const xb::Value& order, const xb::Value& f1);

}  // namespace ui::browse

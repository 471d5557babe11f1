// The progress lines of an operation's pass over the records: one line per
// progress field, "<screen label padded to 20>: <value through its input
// picture>", cut to 50 columns, the first on row 3 of the operation window
// (the window last active; rows counted from its first line under the
// frame and title, so rows 0-2 keep the window's own lines), column 1. A line is written only when its text
// changed. "Asteptati !" stays on the help row meanwhile.
#pragma once

#include <string>
#include <vector>

#include "engine/field_descriptor.h"
#include "xbase/table/workarea.h"

namespace engine {

constexpr int kProgressFirstRow = 3;
constexpr int kProgressWidth = 50;

// The text of one line.
std::string progress_line(const std::string& label, const std::string& value);

class ProgressLines {
 public:
  // `fields`: the progress fields' descriptors; the window's area under
  // them is cleared.
  explicit ProgressLines(std::vector<FieldDescriptor> fields);
  // Shows the current record's values.
  void show(xb::table::WorkArea& area);
  // The number of lines actually written so far (a line whose text did not
  // change is not written again).
  int writes() const { return writes_; }

 private:
  std::vector<FieldDescriptor> fields_;
  std::vector<std::string> shown_;
  int top_ = 0, left_ = 0, bottom_ = 0;
  int writes_ = 0;
};

}  // namespace engine

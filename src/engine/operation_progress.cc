/*
 * Keeps one screen line per progress field up to date while records are worked through. The
 * constructor takes the origin from the remembered window and clears the rows. Each show then
 * rebuilds the texts and writes only those that differ from shown_, the text last written for each
 * field.
 */
#include "engine/operation_progress.h"

#include "engine/descriptor_picture.h"
#include "engine/field_ids.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/output.h"

namespace engine {

// The label and ": " take 22 columns, leaving 28 for the value; padding to the full width wipes
// out a longer earlier value.
std::string progress_line(const std::string& label, const std::string& value) {
  std::string line = xb::padded(label.substr(0, std::min<std::size_t>(label.size(), 20)), 20);
  line.append(": ").append(value);
  return xb::padded(line.substr(0, std::min<std::size_t>(line.size(), kProgressWidth)), kProgressWidth);
}

// shown_ can use fields_.size() because fields_ is declared before it. Its empty texts match no
// padded line, so the first show writes them all.
ProgressLines::ProgressLines(std::vector<FieldDescriptor> fields) : fields_(std::move(fields)), shown_(fields_.size()) {
  ui::H_MESHLP("Asteptati !");
  const xb::Value w = ui::remembered_window();
  if (w.is_array()) {
    // Rows and columns count inside the frame and under the title, where
    // the window's own lines are; column 1 is their first column.
    const ui::Window win(w);
    top_ = win.at(ui::Window::kOriginRow).is_number() ? win.num(ui::Window::kOriginRow) : win.top();
    left_ = win.at(ui::Window::kOriginCol).is_number() ? win.num(ui::Window::kOriginCol) : win.left();
    bottom_ = win.bottom();
  }
  if (fields_.empty()) return;
  const std::string blank(kProgressWidth, ' ');
  // Row bottom_ itself is left alone; with no window the bounds stay 0 and nothing is cleared.
  for (int row = top_ + kProgressFirstRow; row < bottom_; ++row) xb::say(row, left_ + 1, xb::Value(blank));
}

void ProgressLines::show(xb::table::WorkArea& area) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const FieldDescriptor& d = fields_[i];
    const int column = area.field_index(field_column(d.id()));
    // A missing column gives an empty value, but its label is still shown.
    const std::string value = column < 0 ? std::string() : xb::transform(area.get(column), descriptor_picture(d, PictureUse::Input));
    std::string line = progress_line(xb::trim(d.screen_label()), value);
    if (line == shown_[i]) continue;
    xb::say(top_ + kProgressFirstRow + static_cast<int>(i), left_ + 1, xb::Value(line));
    shown_[i] = std::move(line);
    ++writes_;
  }
}

}  // namespace engine

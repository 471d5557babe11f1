/*
 * Builds the update's dialogs on one helper, update_options, which shows lines and buttons in a
 * popup and gives back the number of the chosen button. The public functions lay out the text and
 * turn that number into a SourceChoice or a yes or no, with 0 for a dialog that was left without a
 * choice.
 */
#include "linux/update_dialogs.h"

#include <algorithm>

#include "xbase/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/options.h"
#include "linux/update_fetch.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace updates {

namespace {

// The options dialog; the chosen button (from 1), 0 after Esc.
int update_options(const std::vector<std::string>& lines, const std::vector<std::string>& buttons, bool warning) {
  std::vector<xb::Value> texts(lines.begin(), lines.end());
  std::vector<xb::Value> labels(buttons.begin(), buttons.end());
  // The popup leaves the chosen button in this array, which is shared with the window, so it must
  // stay reachable here to be read after the popup closes.
  const xb::Value state(xb::make_array({xb::Value(1)}));
  const xb::Value items(xb::make_array({xb::Value(xb::make_array(std::move(texts))), xb::Value(xb::make_array(std::move(labels)))}));
  const xb::Value w = ui::H_NEWOPTIONS("", {}, {}, {}, {}, {}, warning ? xb::Value("WARNING") : xb::Value(), items, state);
  const xb::Value result = ui::H_POPUPWINDOW(w);
  if (!result.logical_or(false)) return 0;
  return static_cast<int>(state.arr().at1(1).num_or(0));
}

}  // namespace

SourceChoice ask_update_source(const std::string& alternative) {
  // With max_col() at 79 there are 80 columns and the width is 72; it never falls below 8. Cutting
  // from the left keeps the end of a long path visible.
  const std::size_t width = static_cast<std::size_t>(std::max(8, xb::screen().max_col() + 1 - 8));
  std::string shown(1, ' ');
  shown.append(cut_left(alternative, width));
  const int chosen = update_options({"", "Alegeti sursa de unde se descarca update-ul:",
                                     "-pagina KEMRO Soft (presupune legatura la internet)", "-sursa alternativa:",
                                     shown, ""},
                                    {" Pagina KEMRO Soft ", " Sursa alternativa "}, true);
  if (chosen == 1) return SourceChoice::MakerPage;
  if (chosen == 2) return SourceChoice::Alternative;
  return SourceChoice::Cancelled;
}

void show_update_refusal(const std::string& title, const std::vector<std::string>& lines) {
  std::vector<std::string> all = {title, ""};
  all.insert(all.end(), lines.begin(), lines.end());
  all.emplace_back("");
  update_options(all, {" Abandon "}, true);
}

bool show_update_messages(const std::string& title, const std::vector<std::string>& messages, bool ask) {
  std::size_t w = title.size();
  for (const std::string& m : messages) w = std::max(w, m.size());
  w = std::min<std::size_t>(w, 60);
  // A title of 20 with a longest message of 40 gets 10 spaces in front; a title as wide as w or
  // wider gets none.
  const std::size_t left = title.size() < w ? (w - title.size()) / 2 : 0;
  std::string centred(left, ' ');
  centred.append(title);
  std::vector<std::string> lines = {xb::padded(centred, w)};
  for (const std::string& m : messages) lines.push_back(xb::padded(m, w));
  lines.emplace_back("");
  if (!ask) {
    update_options(lines, {" Abandon "}, true);
    return false;
  }
  lines.emplace_back(" Executati ?");
  // Leaving the dialog gives 0 and " NU " gives 2, so both count as a refusal.
  return update_options(lines, {" DA ", " NU "}, false) == 1;
}

}  // namespace updates

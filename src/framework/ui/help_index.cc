/*
 * Builds the help index as a pull-down whose rows come from two sources, the documentation
 * commands and the help pages, and turns the chosen row back into an action. The menu and options
 * entry points collect up to three pages (exit keys, navigation, function keys) and hand them to
 * show_help_index, which looks up the remembered row by window kind in the shared UI state.
 * H_PMESSAGES then runs the pull-down, reads the row from the state record it shared with it, and
 * either runs a general command or opens the message windows. The row it returns is written back,
 * so the next opening starts there.
 */
#include "framework/ui/help_index.h"

#include <algorithm>

#include "framework/services/gcmd.h"
#include "framework/services/gcmd_table.h"
#include "framework/ui/coords.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/state.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/file.h"
#include "xbase/term/keys.h"

namespace ui {

namespace {

constexpr int kShiftF1 = -10;

// One row of the index. Its position in the vector plus 1 is the row number in the pull-down, so
// the vector and the command list must be filled in the same order.
struct Entry {
  enum Kind { Command, Separator, Page } kind;
  std::string text;
  std::string code;  // the general command a documentation entry runs
  int page = 0;      // the page an entry shows
};

// The documentation entries: the general commands DOCUTI and DOCOPE when
// they exist, then every command whose code begins with DOCUM. Nothing when
// the catalog has no general-command table or its file is missing.
std::vector<Entry> documentation_entries() {
  std::vector<Entry> entries;
  if (!services::command_table_exists()) return entries;
  if (!services::list_commands("DOCUTI").empty()) {
    entries.push_back({Entry::Command, "Documentatie utilizare", "DOCUTI", 0});
  }
  if (!services::list_commands("DOCOPE").empty()) {
    entries.push_back({Entry::Command, "Documentatie operare", "DOCOPE", 0});
  }
  // Neither DOCUTI nor DOCOPE begins with DOCUM, so this loop cannot list those two rows again.
  // The label is the command's own name, and the code is trimmed of blanks before it is kept for
  // GCMD_EXEC.
  for (const services::GeneralCommand& c : services::list_commands("DOCUM")) {
    entries.push_back({Entry::Command, c.name, trim(c.code), 0});
  }
  return entries;
}

}  // namespace

Value key_lines_page(const std::string& title, const std::vector<std::string>& lines) {
  auto list = xb::make_array();
  for (const std::string& l : lines) list->items.emplace_back(l);
  Window page(H_NEWMESSAGE("O", Value(), Value(), Value(), Value(), Value(title), Value("HELP"), Value(list)));
  // Without this a help page could open a further help index on top of the one that is showing it.
  remove_key(page.func_keys(), kShiftF1);
  return page.value();
}

int H_PMESSAGES(const Value& pages, int remembered) {
  xb::CallFrame frame("H_PMESSAGES");
  std::vector<Entry> entries = documentation_entries();
  std::vector<Entry> page_entries;
  for (std::size_t i = 1; i <= length(pages); ++i) {
    // A page can be NIL, since H_HLPEXITKEYS and H_HLPFUNCKEYS give NIL when they have nothing to
    // list. Such a page gets no row, but the others keep their number in `pages`: with page 1
    // missing, the first page row carries page 2, which is what H_MESSAGES needs.
    const Window page(element(pages, i));
    if (page.valid()) page_entries.push_back({Entry::Page, page.title(), "", static_cast<int>(i)});
  }
  std::size_t longest = 0;
  for (const auto* list : {&entries, &page_entries}) {
    for (const Entry& e : *list) longest = std::max(longest, e.text.size());
  }
  // The separator goes in only when documentation rows stand above it, and its dashes match the
  // longest text of both lists, which is why that length is worked out first. Pushing it earlier
  // would leave the loop above measuring the dashes too.
  if (!entries.empty()) entries.push_back({Entry::Separator, std::string(longest, '-'), "", 0});
  entries.insert(entries.end(), page_entries.begin(), page_entries.end());

  auto commands = xb::make_array();
  for (const Entry& e : entries) commands->items.push_back(H_NEWPCMD(Value(e.text)));
  // The size follows from the content: two commands, a separator and three pages make 6 rows and a
  // height of 10, and a longest text of 22 characters makes a width of 24.
  const int height = static_cast<int>(entries.size()) + 4;
  const int width = static_cast<int>(longest) + 2;
  // The pull-down keeps its current row in element 1 of this record, and the same record is read
  // after it closes. A remembered 0 becomes row 1.
  const Value state = make_record({Value(std::max(remembered, 1))});
  Window index(H_NEWPULLDOWN("OHF", Value(H_WTOP(height)), Value(H_WLEFT(width)), Value(H_WBOTTOM(height)),
                             Value(H_WRIGHT(width)), Value("Ajutor"), Value("HELP"), Value(commands), state));
  // Enter must end the pull-down with true, because any result but a logical true is taken below
  // as no choice.
  index.exit_keys().arr().items.push_back(
      Key::make(Value(xb::key::kEnter), "Enter      - Afisare ferestra ajutor", returning(Value(true))).value());
  remove_key(index.func_keys(), kShiftF1);
  if (!H_POPUPWINDOW(index.value()).logical_or(false)) return remembered;

  const int chosen = static_cast<int>(element(state, 1).num_or(0));
  // The row counts from 1 and indexes the vector after subtracting 1, so a value outside 1 to the
  // number of rows must be stopped here.
  if (chosen < 1 || chosen > static_cast<int>(entries.size())) return remembered;
  const Entry& e = entries[static_cast<std::size_t>(chosen - 1)];
  switch (e.kind) {
    // The separator is an ordinary row to the pull-down and can be chosen; it answers with the
    // signal and leaves the remembered row alone.
    case Entry::Separator:
      H_BEEPKEY(false);
      return remembered;
    case Entry::Command: {
      std::string status;
      services::GCMD_EXEC(e.code, "", status);
      return chosen;
    }
    case Entry::Page: {
      // H_MESSAGES leaves the last page shown in `start`, and the loop turns that page number into
      // its row. With two commands and a separator above them, pages 1 to 3 are rows 4 to 6, so
      // leaving from page 3 returns 6. A page without a row falls back to the row first chosen.
      int start = e.page;
      H_MESSAGES(pages, start);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == Entry::Page && entries[i].page == start) return static_cast<int>(i) + 1;
      }
      return chosen;
    }
  }
  return remembered;
}

void show_help_index(const Value& pages, const std::string& kind) {
  // The first use of a kind creates its entry as 0, which the next line raises to row 1. Closing
  // the index without a choice returns the number passed in, so the stored place stays.
  int& remembered = ui_state().help_pages[kind];
  remembered = H_PMESSAGES(pages, std::max(remembered, 1));
}

Value menu_navigation_page(const Window& w) {
  const char* side = "\x1a , \x1b      - comanda dreapta, stinga";
  Value navigation;
  if (w.kind() == 'b') {
    // The page depends on the command current at this moment: whether it drops a menu decides what
    // the text says about Enter. The state's index is clamped first, so a number beyond the last
    // command reads the last one.
    const bool attached = bar_is_attached(w);
    const bool drops = BCmd(element(w.items(), static_cast<std::size_t>(clamp_index(w.state_at(1), length(w.items())))))
                           .drops();
    const std::string title = std::string("Taste de navigare si selectare") + (attached ? " in meniu" : "");
    if (attached) {
      navigation = key_lines_page(title, {side, drops ? "Enter      - meniu" : "Enter      - acceptare comanda"});
    } else if (drops && bar_has_highlight_blocks(w)) {
      navigation = key_lines_page(title, {side, "Home, End  - prima, ultima comanda", "Enter      - meniu"});
    } else if (drops) {
      navigation = key_lines_page(title, {side, "\x18 , \x19      - optiune sus, jos", "Home, End  - prima, ultima optiune",
                                          "Enter      - acceptare comanda+optiune"});
    } else {
      navigation = key_lines_page(title, {side, "Home, End  - prima, ultima comanda", "Enter      - acceptare comanda"});
    }
  } else {
    navigation = key_lines_page("Taste de navigare si selectare",
                                {"\x18 , \x19      - optiune sus, jos", "Home, End  - prima, ultima optiune",
                                 "Enter      - acceptare optiune"});
  }
  return navigation;
}

void H_HLPMENU(const Value& value) {
  const Window w(value.deref().is_array() ? value.deref() : active_window());
  // The order of this record is the order of the page rows in the index. A NIL page among the
  // three is skipped by H_PMESSAGES.
  show_help_index(make_record({H_HLPEXITKEYS(w.value()), menu_navigation_page(w), H_HLPFUNCKEYS(w.value())}), "menu");
}

Value menu_help_action() {
  // The active window is looked up when the key is pressed and not when the action is made, so one
  // action value fits whichever menu is open. The arguments the key reader passes are ignored.
  return native([](std::span<const Value>) {
    H_HLPMENU(active_window());
    return Value();
  });
}

void options_help(const Value& value) {
  const Window w(value.deref().is_array() ? value.deref() : active_window());
  // This page is fixed, unlike the menu page, and its lines with a single blank are spacing. The
  // kind "options" keeps its remembered row apart from that of the menus.
  const Value navigation =
      key_lines_page("Taste de navigare", {" ", "\x1b          - Cu o optiune la stinga", "\x1a          - Cu o optiune la dreapta",
                                           "Home       - Prima optiune", "End        - Ultima optiune", " ",
                                           "Enter      - Acceptare optiune", " "});
  show_help_index(make_record({H_HLPEXITKEYS(w.value()), navigation, H_HLPFUNCKEYS(w.value())}), "options");
}

Value options_help_action() {
  return native([](std::span<const Value>) {
    options_help(active_window());
    return Value();
  });
}

}  // namespace ui

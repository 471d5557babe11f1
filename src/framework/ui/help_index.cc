#include "framework/ui/help_index.h"

#include <algorithm>

#include "framework/services/netuse.h"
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

struct Entry {
  enum Kind { Command, Separator, Page } kind;
  std::string text;
  std::string code;  // the general command a documentation entry runs
  int page = 0;      // the page an entry shows
};

struct DocCommand {
  std::string code;
  std::string name;
};

// The enabled commands of the general-command table whose code begins with
// the prefix and that this application may see, by code.
std::vector<DocCommand> commands_with_prefix(xb::table::WorkArea& area, const std::string& prefix) {
  const std::string application = trim(xb::rt().vars.get("H_APPLCODE").str_or());
  const int code = area.field_index("COD"), name = area.field_index("NUME");
  const int enabled = area.field_index("DESCH"), allowed = area.field_index("APLIC");
  std::vector<DocCommand> out;
  if (code < 0) return out;
  for (area.go_top(); !area.eof(); area.skip(1)) {
    const std::string c = trim(area.get(code).str_or());
    if (c.compare(0, prefix.size(), prefix) != 0) continue;
    if (enabled >= 0 && !area.get(enabled).logical_or(false)) continue;
    if (allowed >= 0 && !application.empty()) {
      const std::string apps = trim(area.get(allowed).str_or());
      if (!apps.empty() && apps.find(application) == std::string::npos) continue;
    }
    out.push_back({c, name >= 0 ? trim(area.get(name).str_or()) : std::string()});
  }
  std::sort(out.begin(), out.end(), [](const DocCommand& a, const DocCommand& b) { return a.code < b.code; });
  return out;
}

// The documentation entries, from the general-command table of the catalog
// (slot FIL_GCMD) when it opens. The table is left as it was found.
std::vector<Entry> documentation_entries() {
  std::vector<Entry> entries;
  xb::Runtime& r = xb::rt();
  const Value slot = r.vars.get("FIL_GCMD");
  if (!slot.is_number()) return entries;
  const std::size_t n = static_cast<std::size_t>(slot.num());
  const std::string file = element(r.vars.get("H_FILENAMES"), n).str_or();
  if (file.empty() || xb::table::find_file(r.fs(), file + ".DBF").empty()) return entries;
  AreaKeeper area_keeper;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  areas.select(static_cast<int>(n));
  xb::table::WorkArea* area = areas.current();
  const bool opened_here = area == nullptr;
  std::uint32_t record = 0;
  int order = 0;
  if (opened_here) {
    const std::string user = element(r.vars.get("H_USERNAMES"), n).str_or();
    if (!services::H_NETUSE(file, "RS", Value(), user, "gcmd")) return entries;
    area = areas.current();
  } else {
    record = area->recno();
    order = area->order();
    area->set_order(0);
  }
  if (!commands_with_prefix(*area, "DOCUTI").empty()) {
    entries.push_back({Entry::Command, "Documentatie utilizare", "DOCUTI", 0});
  }
  if (!commands_with_prefix(*area, "DOCOPE").empty()) {
    entries.push_back({Entry::Command, "Documentatie operare", "DOCOPE", 0});
  }
  for (const DocCommand& c : commands_with_prefix(*area, "DOCUM")) entries.push_back({Entry::Command, c.name, c.code, 0});
  if (opened_here) {
    areas.close(area->number());
  } else {
    area->set_order(order);
    area->go_to(record);
  }
  return entries;
}

}  // namespace

Value key_lines_page(const std::string& title, const std::vector<std::string>& lines) {
  auto list = xb::make_array();
  for (const std::string& l : lines) list->items.emplace_back(l);
  Window page(H_NEWMESSAGE("O", Value(), Value(), Value(), Value(), Value(title), Value("HELP"), Value(list)));
  remove_key(page.func_keys(), kShiftF1);
  return page.value();
}

int H_PMESSAGES(const Value& pages, int remembered) {
  xb::CallFrame frame("H_PMESSAGES");
  std::vector<Entry> entries = documentation_entries();
  std::vector<Entry> page_entries;
  for (std::size_t i = 1; i <= length(pages); ++i) {
    const Window page(element(pages, i));
    if (page.valid()) page_entries.push_back({Entry::Page, page.title(), "", static_cast<int>(i)});
  }
  std::size_t longest = 0;
  for (const auto* list : {&entries, &page_entries}) {
    for (const Entry& e : *list) longest = std::max(longest, e.text.size());
  }
  if (!entries.empty()) entries.push_back({Entry::Separator, std::string(longest, '-'), "", 0});
  entries.insert(entries.end(), page_entries.begin(), page_entries.end());

  auto commands = xb::make_array();
  for (const Entry& e : entries) commands->items.push_back(H_NEWPCMD(Value(e.text)));
  const int height = static_cast<int>(entries.size()) + 4;
  const int width = static_cast<int>(longest) + 2;
  const Value state = make_record({Value(std::max(remembered, 1))});
  Window index(H_NEWPULLDOWN("OHF", Value(H_WTOP(height)), Value(H_WLEFT(width)), Value(H_WBOTTOM(height)),
                             Value(H_WRIGHT(width)), Value("Ajutor"), Value("HELP"), Value(commands), state));
  index.exit_keys().arr().items.push_back(
      Key::make(Value(xb::key::kEnter), "Enter      - Afisare ferestra ajutor", returning(Value(true))).value());
  remove_key(index.func_keys(), kShiftF1);
  if (!H_POPUPWINDOW(index.value()).logical_or(false)) return remembered;

  const int chosen = static_cast<int>(element(state, 1).num_or(0));
  if (chosen < 1 || chosen > static_cast<int>(entries.size())) return remembered;
  const Entry& e = entries[static_cast<std::size_t>(chosen - 1)];
  switch (e.kind) {
    case Entry::Separator:
      H_BEEPKEY(false);
      return remembered;
    case Entry::Command:
      xb::call("GCMD_EXEC", {Value(e.code)});
      return chosen;
    case Entry::Page: {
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
  int& remembered = ui_state().help_pages[kind];
  remembered = H_PMESSAGES(pages, std::max(remembered, 1));
}

void H_HLPMENU(const Value& value) {
  const Window w(value.deref().is_array() ? value.deref() : active_window());
  const char* side = "\x1a , \x1b      - comanda dreapta, stinga";
  Value navigation;
  if (w.kind() == 'b') {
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
  show_help_index(make_record({H_HLPEXITKEYS(w.value()), navigation, H_HLPFUNCKEYS(w.value())}), "menu");
}

Value menu_help_action() {
  return native([](std::span<const Value>) {
    H_HLPMENU(active_window());
    return Value();
  });
}

void options_help(const Value& value) {
  const Window w(value.deref().is_array() ? value.deref() : active_window());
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

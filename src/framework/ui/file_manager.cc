/*
 * Turns a list window into a directory browser. H_NEWFILEMAN builds the list, wraps its two
 * creation steps and installs its own run loop: the first step settles directory and mask, the
 * second reads the entries before the list is painted. The window, the column blocks and the
 * exit-key blocks share one data array, so entries replaced by read_directory show up in the
 * columns without rebuilding them. In the loop, choose either enters a directory and rereads it,
 * or stores the full path in the window state and ends the run; H_FILEMAN then takes the path from
 * that state.
 */
#include "framework/ui/file_manager.h"

#include <algorithm>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/paths.h"
#include "framework/ui/drivers.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/list_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "xbase/io/directories.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr double kChoicePause = 0.3;
// From this size a byte count needs nine digits and would overflow the 8-column field. 99999999 is
// still shown in bytes, while 100000000 becomes "95M".
constexpr std::int64_t kMegabyteFrom = 100000000;

// Kind data: {visible rows, entries, directory, mask, key left to the loop}.
enum Data : std::size_t { kRows = 1, kEntries, kDirectory, kMask, kDecide };

// An entry is laid out as entry_value builds it: name, size, date, time, attributes.
std::string entry_name(const Value& entry) { return element(entry, 1).str_or(); }
bool entry_is_dir(const Value& entry) { return element(entry, 5).str_or().find('D') != std::string::npos; }

std::string directory_of(Window w) { return w.data_at(kDirectory).str_or(); }
std::string mask_of(Window w) { return w.data_at(kMask).str_or(); }

bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t from = i;
    const char32_t c = xb::read_utf8(s, i);
    // The reader gives U+FFFD for bad bytes, but the text may also hold that character itself. Its
    // three real bytes tell the two cases apart.
    if (c == 0xFFFD && s.compare(from, 3, "\xEF\xBF\xBD") != 0) return false;
  }
  return true;
}

// Columns reading the entries kept in the kind data (captured by value: the
// kind data does not hold the window, so nothing refers back to it).
Value name_column(const Value& data, int width) {
  return H_NEWLCOLUMN(Value(H_PADC(Value("Nume"), width)), native([data, width](std::span<const Value> a) {
                        const std::string name = shown_name(entry_name(element(element(data, kEntries),
                                                                                  static_cast<std::size_t>(a[0].int_or(0)))));
                        // At least 3, because w - 3 is unsigned and would wrap round below that.
                        const std::size_t w = static_cast<std::size_t>(std::max(width, 3));
                        if (name.size() <= w) return Value(name);
                        // Keeps the end of a long name: at width 10, a 14-character name is shown
                        // as "..." and its last 7 characters.
                        return Value("..." + name.substr(name.size() - (w - 3)));
                      }));
}

std::string size_text(const Value& entry) {
  if (entry_is_dir(entry)) return H_PADL(Value("dir"), 8);
  // The size is held as a runtime number and cast back to an integer so that it prints without
  // decimals.
  const auto size = static_cast<std::int64_t>(element(entry, 2).num_or(0));
  if (size >= kMegabyteFrom) return H_PADL(Value(std::to_string(size / (1024 * 1024)) + "M"), 8);
  return H_PADL(Value(std::to_string(size)), 8);
}

// The block receives a row number and looks the entry up at each call, so it follows the current
// entries array.
Value entry_column(const Value& data, const char* heading, std::function<Value(const Value&)> show,
                   const char* picture = "") {
  return H_NEWLCOLUMN(Value(heading), native([data, show](std::span<const Value> a) {
                        return show(element(element(data, kEntries), static_cast<std::size_t>(a[0].int_or(0))));
                      }),
                      Value(picture));
}

// The starting text split into a true directory (with its trailing
// separator) and a lower-cased mask.
void set_up_path(Window w) {
  // The text is split at the last slash only when its last part has wildcards: "/data/x*.txt"
  // gives "/data/" and "x*.txt". Without wildcards, "/data/x" is taken whole as a directory and
  // the mask stays at its default.
  const std::string text = services::trim(FileManagerState(w.state()).asked());
  std::string dir;
  std::string mask = services::H_ALLF();
  std::string here = xb::io::current_dir();
  here.insert(here.begin(), '/');
  if (!text.empty()) {
    const std::size_t slash = text.rfind('/');
    const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (xb::io::has_wildcards(last)) {
      mask = xb::lower852(last);
      dir = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    } else {
      dir = text;
    }
    std::string plain = mask;
    // Wildcards would not pass as part of a file name, so the check sees them as "_": "x*.txt" is
    // tested as "x_.txt".
    std::replace(plain.begin(), plain.end(), '*', '_');
    std::replace(plain.begin(), plain.end(), '?', '_');
    const bool usable = services::H_VALFNAME(plain) && (dir.empty() || services::H_PATHVALID(dir));
    // One bad half discards both, so a valid mask is not applied to a directory the user did not
    // ask for.
    if (!usable) {
      mask = services::H_ALLF();
      dir.clear();
    }
  }
  // With no directory given, the current one is used. The stored form ends in a separator, which
  // entered and the listing calls rely on when they append a name.
  dir = dir.empty() ? here : services::H_TRUEPATH(services::H_ABSPATH(dir));
  w.set_data_at(kDirectory, Value(services::H_ADDSL(dir)));
  w.set_data_at(kMask, Value(mask));
}

// The title: directory and mask, or "..." and the directory's tail cut at
// a separator so that it fits.
std::string title_text(Window w) {
  const std::string dir = shown_name(directory_of(w));
  const std::string mask = shown_name(mask_of(w));
  // The width between the two side borders.
  const int room = w.right() - w.left() - 1;
  if (static_cast<int>(dir.size() + mask.size()) <= room) return dir + mask;
  // The mask is kept whole and only the directory is shortened to the room that is left.
  return services::X_FILERIGHT(dir, room - static_cast<int>(mask.size())) + mask;
}

bool at_root(const std::string& dir) {
  int depth = 0;
  if (!services::H_PATHVALID(dir, &depth, "G")) {
    // When the path check fails, the depth is worked out from the separators: "/" gives 0 and
    // "/data/" gives 1.
    depth = static_cast<int>(std::count_if(dir.begin(), dir.end(), [](char c) { return c == '/'; })) - 1;
  }
  return depth < 1;
}

Value entry_value(const xb::io::DirRow& row, bool extra) {
  auto e = xb::make_array({Value(row.name), Value(static_cast<long long>(row.size)), Value(row.date), Value(row.time),
                           Value(row.attributes)});
  // An empty sixth element is added only when the window state asks for one.
  if (extra) e->items.emplace_back("");
  return Value(e);
}

std::string sort_key(const xb::io::DirRow& row) {
  // The leading letter puts ".." first, then directories, then files, whatever their names.
  const char group = row.name == ".." ? 'A' : row.attributes.find('D') != std::string::npos ? 'B' : 'C';
  return group + services::H_ALIGNEXT(xb::upper852(row.name));
}

void read_directory(Window w) {
  H_MESHLP(text_of("H_MESWAIT"));
  const std::string dir = directory_of(w);
  // Decided once, since it rules both the filtering of ".." here and its insertion below.
  const bool root = at_root(dir);
  std::vector<xb::io::DirRow> rows;
  // Directories are listed without the mask, so a mask such as "*.txt" does not hide the way into
  // them.
  for (xb::io::DirRow& r : xb::io::list_directory(dir, "D")) {
    // This pass keeps directories only, drops ".", and drops ".." at the root, where there is no
    // parent.
    if (r.attributes.find('D') == std::string::npos || r.name == "." || (root && r.name == "..")) continue;
    rows.push_back(std::move(r));
  }
  // The second pass applies the mask and brings in the files.
  for (xb::io::DirRow& r : xb::io::list_directory(dir + mask_of(w), "")) rows.push_back(std::move(r));
  // Each key is built once and paired with its row's index, so the sort moves small pairs and does
  // not rebuild keys at every comparison.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(sort_key(rows[i]), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    // Rows with equal keys are ordered by upper-cased name and then by exact name, so "A.TXT" and
    // "a.txt" come out in the same order at each reading.
    if (a.first != b.first) return a.first < b.first;
    const std::string& x = rows[a.second].name;
    const std::string& y = rows[b.second].name;
    const std::string ux = xb::upper852(x), uy = xb::upper852(y);
    return ux != uy ? ux < uy : x < y;
  });
  const bool extra = FileManagerState(w.state()).extra_element();
  auto entries = xb::make_array();
  entries->items.reserve(rows.size() + 1);
  // Below the root there must be a way up even if the listing returned no "..". Checking the first
  // row is enough, because the sort puts ".." there.
  if (!root && (keys.empty() || rows[keys.front().second].name != "..")) {
    entries->items.push_back(entry_value(xb::io::DirRow{"..", 0, xb::Date(), "", "D"}, extra));
  }
  for (const auto& k : keys) entries->items.push_back(entry_value(rows[k.second], extra));
  // The shared data array gets a new entries array; the columns look it up by position and need no
  // notice.
  w.set_data_at(kEntries, Value(entries));
  ListState st(w.state());
  st.set_count(static_cast<int>(entries->items.size()));
  // A reread starts again at the first entry; an empty list has position 0.
  st.set_position(entries->items.empty() ? 0 : 1, entries->items.empty() ? 0 : 1);
  w.put(Window::kTitle, Value(title_text(w)));
}

void write_title(Window w, int slot) {
  xb::Screen& s = xb::screen();
  // The previous colour is kept and set back, so the caller's colour survives the title.
  const int previous = H_SETCOLOR(slot);
  s.put(w.top() + 1, w.left() + 1, H_PADC(Value(w.title()), w.right() - w.left() - 1), s.attr());
  H_SETCOLOR(previous);
}

// The directory an entry leads to: the parent for "..", else the entry
// under the directory. The directory is already in its true form, so the
// parent is the directory without its last component.
std::string entered(const std::string& dir, const std::string& name) {
  if (name != "..") return dir + name + "/";
  // The trailing separator goes first, so the next one found precedes the last component: "/a/b/"
  // becomes "/a/b" and then "/a/". From "/" nothing is left to find, and the root is returned
  // again.
  std::string d = dir.substr(0, dir.size() - 1);
  const std::size_t slash = d.rfind('/');
  return slash == std::string::npos ? "/" : d.substr(0, slash + 1);
}

Value decide_later(const Value& data) {
  return native([data](std::span<const Value>) {
    // Items count from 0 here while kDecide counts from 1. The mark tells the run loop that this
    // exit key is not to end the run by itself.
    data.arr().items.at(kDecide - 1) = Value(true);
    return Value(true);
  });
}

bool left_to_loop(Window w) {
  const bool marked = w.data_at(kDecide).logical_or(false);
  // The mark is cleared as it is read; otherwise the next exit key, such as Esc, would be taken as
  // left to the loop too.
  w.set_data_at(kDecide, Value(false));
  return marked;
}

void use_file_manager_bar(Window w) {
  const int bottom = xb::screen().max_row();
  // The bar zones already in the window are removed first, so the buttons added next do not share
  // the row with them. Zones elsewhere in the window stay.
  std::erase_if(w.zones().arr().items, [bottom](const Value& z) { return MouseZone(z).on_bottom_bar(bottom); });
  add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"A", "|<"}, {"U", "<<"}, {"u", "<"}, {"d", ">"}, {"D", ">>"},
                      {"Z", ">|"}, {"S", "Enter"}, {"s", "Alege"}, {"x", "Esc"}});
  if (!H_MPRESENT()) {
    // Alt Enter in both editions: a terminal cannot send Ctrl Enter.
    w.put(Window::kHelpRow, Value("Shift F1-ajutor, Alt Enter sau Enter-acceptare, ESC-revenire"));
  }
}

// Enter on a directory enters it; anything else that chooses ends the run.
std::optional<Value> choose(Window w, bool enter_dirs) {
  // An empty result means the loop goes on; a value ends the run with it.
  const ListState st(w.state());
  // An empty list has position 0 and no entry to choose, so the key only beeps.
  if (st.count() == 0) {
    H_BEEPKEY(false);
    return std::nullopt;
  }
  xb::rt().clock().sleep(kChoicePause);
  const Value entry = element(w.data_at(kEntries), static_cast<std::size_t>(st.current()));
  const std::string name = entry_name(entry);
  // With enter_dirs false a directory is chosen like a file, and its own path is returned.
  if (entry_is_dir(entry) && enter_dirs) {
    // The order counts: read_directory lists whatever directory is stored, and also sets the title
    // and entries that the next two calls paint.
    w.set_data_at(kDirectory, Value(entered(directory_of(w), name)));
    read_directory(w);
    write_title(w, kTitleColor);
    HL_REFRALL(w.value());
    // "Asteptati !" held only while the directory was read.
    if (H_MPRESENT()) {
      H_PMESSMZONE(w.zones());
    } else if (w.at(Window::kHelpRow).is_string()) {
      H_MESHLP(w.at(Window::kHelpRow).str());
    }
    return std::nullopt;
  }
  // The stored directory already ends in a separator, so the name is simply appended. It is the
  // name as read from disk, not its display form.
  FileManagerState(w.state()).set_chosen(directory_of(w) + name);
  return Value(true);
}

Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, "wmenubar");
  Hover hover;
  bool dragging = false;
  for (;;) {
    // The loop gives each key first to the window's exit keys, then to the buttons and mouse, then
    // to list movement, and last to choosing.
    const int key = next_list_key(w, dragging);
    if (const Key exit = find_key(w.exit_keys(), key); exit.valid()) {
      const Value result = xb::eval(exit.action(), {});
      // A marked key falls through to the branches below, where choose decides; any other exit key
      // ends the run with its action's result.
      if (!left_to_loop(w)) return result;
    }
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();
    // 0 stands for a key that is not from the mouse as well as for a pointer outside the data
    // rows.
    const int mouse_row = xb::key::is_mouse(key) ? data_row_at_mouse(w) : 0;
    // Closing with the mouse gives false, which H_FILEMAN turns into an empty path.
    if ((is_click(key) && on_close_mark(w)) || button == "x") return Value(false);
    if (button == "?") {
      H_LWINHELP(w.value());
    } else if (button == "f") {
      H_FX(w.value());
    } else if (dragging && (key == xb::key::kNone || key == xb::key::kMouseMove) && mouse_row == 0) {
      const int mouse_y = xb::keyboard().mouse_row();
      if (mouse_y < first_data_row(w)) {
        navigate(w, xb::key::kUp, "");
      } else if (mouse_y > w.bottom()) {
        navigate(w, xb::key::kDown, "");
      }
    } else if ((key == xb::key::kLeftDown || (dragging && key == xb::key::kMouseMove)) && mouse_row != 0) {
      move_to_row(w, mouse_row);
      // Read again after each move, so a drag ends as soon as the button is found released.
      dragging = H_MLEFTDOWN();
    } else if (navigate(w, key, button)) {
    } else if (key == xb::key::kEnter || key == xb::key::kCtrlEnter || key == xb::key::kAltEnter ||
               (key == xb::key::kLeftDouble && mouse_row != 0) || button == "S" || button == "s") {
      const bool double_click = key == xb::key::kLeftDouble;
      // choose works on the current entry, so the row under the mouse must become current first.
      if (double_click && ListState(w.state()).count() > 0) move_to_row(w, mouse_row);
      // Enter, a double click and button "S" open a directory; Ctrl Enter, Alt Enter and button
      // "s" choose it instead.
      if (auto result = choose(w, key == xb::key::kEnter || double_click || button == "S")) return *result;
    } else if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else if (key != xb::key::kNone) {
      H_BEEPKEY(false);
    }
  }
}

}  // namespace

// A name that is not valid UTF-8 is shown byte for byte. The result is for display only: paths are
// built from the unconverted name.
std::string shown_name(const std::string& name) { return valid_utf8(name) ? xb::utf8_to_cp852(name) : name; }

Value H_NEWFILEMAN(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                   const Value& right, const Value& title, const Value& palette, const Value& state) {
  (void)title;  // the title is always the directory and the mask
  const xb::Screen& s = xb::screen();
  // The name column gets the width that the other columns leave: left 10 and right 69 give 59 - 32
  // = 27.
  const int name_width = right.is_number() && left.is_number() ? static_cast<int>(right.num() - left.num()) - 32
                                                                : s.max_col() - 31;
  // The caller's own array is used when there is one, so the chosen path can be read from it after
  // the run. It is extended in place to the six elements used here.
  Value st = state.deref().is_array() ? state.deref() : Value(xb::make_array());
  while (length(st) < 6) st.arr().items.push_back(Value());
  // Cleared at the start, so a path chosen in an earlier run with the same state cannot be taken
  // for a new one.
  st.arr().items[4] = Value("");  // the choice
  // Created before the window because the columns capture it; its elements stay empty until the
  // creation steps fill them.
  const Value data(xb::make_array(5));
  auto columns = xb::make_array({
      name_column(data, std::max(name_width, 4)),
      entry_column(data, " Dimens.", [](const Value& e) { return Value(size_text(e)); }),
      entry_column(data, "   Data   ", [](const Value& e) { return element(e, 3); }, "@D"),
      entry_column(data, " Ora ", [](const Value& e) { return Value(element(e, 4).str_or().substr(0, 5)); }),
  });
  std::string kind_type = type.find('d') == std::string::npos ? type + "d" : type;
  Window w(H_NEWLISTWINDOW(kind_type, top, left, bottom, Value(" "), palette, Value(columns), st));
  w.put(Window::kKindData, data);
  // The list's own steps are kept so that the blocks replacing them can still call them.
  const Value list_geometry = w.at(Window::kCreate1);
  const Value list_paint = w.at(Window::kCreate2);
  w.put(Window::kCreate1, native([list_geometry](std::span<const Value> a) {
          Window fm(a[0]);
          // The path comes before the geometry, which then finds a title to work with. The final
          // title is set afterwards, because title_text cuts it to the window's width.
          set_up_path(fm);
          fm.put(Window::kTitle, Value(directory_of(fm) + mask_of(fm)));
          xb::eval(list_geometry, {a[0]});
          fm.put(Window::kTitle, Value(title_text(fm)));
          return Value();
        }));
  w.put(Window::kCreate2, native([list_paint](std::span<const Value> a) {
          Window fm(a[0]);
          // The entries and their count must be in place before the list step paints them. The bar
          // comes last, so its buttons replace the bar zones present by then.
          read_directory(fm);
          write_title(fm, kTitleColor);
          xb::eval(list_paint, {a[0]});
          use_file_manager_bar(fm);
          return Value();
        }));
  w.put(Window::kRun, native(run));
  // Relabels the first exit key; the code relies on the list window having put Esc there.
  Key(element(w.exit_keys(), 1)).set_help("Esc        Revenire fara selectie");
  // Ctrl Enter still chooses where a keyboard sends it; the help names the
  // key every terminal sends.
  H_SETEXITKEY(w.value(), H_NEWKEY(Value(xb::key::kCtrlEnter), "", decide_later(data)));
  H_SETEXITKEY(w.value(), H_NEWKEY(Value(xb::key::kAltEnter), "Alt Enter  Revenire cu selectie", decide_later(data)));
  H_SETEXITKEY(w.value(),
               H_NEWKEY(Value(xb::key::kEnter), "Enter      -pe fisier: revenire cu select.; -pe catalog: vizualiz.catalog",
                        decide_later(data)));
  return w.value();
}

std::string H_FILEMAN(const Value& top, const Value& left, const Value& bottom, const std::string& path) {
  // The fourth element is the starting path and the fifth receives the choice. The array is kept
  // here so that the choice outlives the window, which the pop-up destroys.
  const Value state(xb::make_array({Value(1), Value(1), Value(0), Value(path), Value(""), Value(false)}));
  const Value w = H_NEWFILEMAN("", top, left, bottom, Value(), Value(), Value("*"), state);
  const Value result = H_POPUPWINDOW(w);
  // Anything but a logical true, such as leaving with the close mark, counts as no choice.
  if (!result.is_logical() || !result.logical()) return {};
  return FileManagerState(state).chosen();
}

void H_RESCANFMAN(const Value& value) {
  Window w(value);
  // Rereading also moves the selection back to the first entry. The title and rows must be painted
  // afterwards, since read_directory changes only the data.
  read_directory(w);
  write_title(w, kBright);
  HL_REFRALL(w.value());
}

}  // namespace ui

namespace ui {

void register_file_manager_functions(xb::Registry& r) {
  using xb::Args;
  // The eighth argument, a[7], is not passed on; the state is the ninth.
  r.add("H_NEWFILEMAN", [](Args& a) { return H_NEWFILEMAN(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[8]); });
  r.add("H_FILEMAN", [](Args& a) { return Value(H_FILEMAN(a[0], a[1], a[2], a.str(3))); });
  r.add("H_RESCANFMAN", [](Args& a) {
    H_RESCANFMAN(a[0]);
    return Value();
  });
}

}  // namespace ui

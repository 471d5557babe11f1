// The correlations the browse shows, taken together: the selective delete
// (CORB_SDELETE) and the correlation list (CORB_PRINT).
#include <string>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/blanks.h"
#include "framework/services/locking.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/options.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "print/print_object.h"
#include "statements/print/box.h"
#include "statements/screens/correlations.h"
#include "statements/screens/selection.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::screens {
namespace {

using xb::Value;
namespace box = ::statements::print;

constexpr int kTop = 8, kLeft = 23, kBottom = 15, kRight = 54;

// The window of the selective delete, with its two labels.
class DeleteWindow {
 public:
  DeleteWindow()
      : window_(ui::H_NEWWINDOW("", Value(kTop), Value(kLeft), Value(kBottom), Value(kRight),
                                Value(" Stergere corelatii selectate "), Value(), Value(), Value(), Value())) {
    ui::H_CREATEWINDOW(window_);
    put(1, 1, "Cod situatie: ");
    put(2, 1, "Cod corelatie:");
  }
  ~DeleteWindow() {
    try {
      ui::H_DESTROYWINDOW(window_);
    } catch (const xb::ErrorException&) {
      // The screen stays as it is.
    }
  }
  DeleteWindow(const DeleteWindow&) = delete;
  DeleteWindow& operator=(const DeleteWindow&) = delete;

  // At a line and column of the window's inside (below its title), as a
  // form places its texts.
  void put(int line, int col, const std::string& text) {
    const ui::Window w(window_);
    xb::Screen& s = xb::screen();
    s.put(w.num(ui::Window::kOriginRow) + line, w.num(ui::Window::kOriginCol) + col, text, s.attr());
  }

 private:
  Value window_;
};

// Whether the next key waiting is Esc; it is then taken, the keys behind
// it stay.
bool escape_waiting() {
  xb::Keyboard& k = xb::keyboard();
  if (k.next_key() != xb::key::kEsc) return false;
  k.inkey();
  return true;
}

// The browse stands on its first record (past the end when it shows none).
void repaint_from_top(const Value& browse, xb::table::WorkArea& corb) {
  if (!browse.is_array()) return;
  const std::vector<std::uint32_t> shown = browse_records(browse);
  ui::browse::HF_REFRPOS(browse, shown.empty() ? corb.lastrec() + 1 : shown.front());
}

void delete_shown(const Value& browse, xb::table::WorkArea& corb) {
  DeleteWindow w;
  const int cods = corb.field_index("CODS");
  const int codc = corb.field_index("CODC");
  for (const std::uint32_t recno : browse_records(browse)) {
    if (escape_waiting()) {
      ui::H_MESERR("Stergere intrerupta !", 0.0);
      break;
    }
    corb.go_to(recno);
    w.put(1, 16, std::string(corb.raw(cods)));
    w.put(2, 16, std::string(corb.raw(codc)));
    corb.remove();
    corb.commit();
  }
}

// A heading of the list over one or more columns (their widths). Over one
// it stands at the left; over several it is centred, with no lines between
// them in the box, so their widths stay as they are. Every other column
// begins with its box line.
struct Heading {
  std::string text;
  std::vector<int> widths;
};

// The three caption lines of every column: the top rule, the heading
// between the box lines, the bottom rule (code page 852 single lines).
std::vector<std::vector<std::string>> boxed_headings(const std::vector<Heading>& headings) {
  std::vector<std::vector<std::string>> out;
  for (std::size_t g = 0; g < headings.size(); ++g) {
    const Heading& h = headings[g];
    int span = 0;
    for (int w : h.widths) span += w;
    const std::string text = h.widths.size() == 1 ? ui::H_PADR(Value(h.text), span) : ui::H_PADC(Value(h.text), span);
    std::size_t at = 0;
    for (std::size_t i = 0; i < h.widths.size(); ++i) {
      const std::size_t w = static_cast<std::size_t>(h.widths[i]);
      std::vector<std::string> lines(3);
      if (i == 0) {
        lines = {std::string(1, g == 0 ? box::kTopLeft : box::kTopTee), std::string(1, box::kVertical),
                 std::string(1, g == 0 ? box::kBottomLeft : box::kBottomTee)};
      }
      lines[0].append(w, box::kHorizontal);
      lines[1].append(text.substr(at, w));
      lines[2].append(w, box::kHorizontal);
      at += w;
      out.push_back(std::move(lines));
    }
  }
  std::vector<std::string>& last = out.back();
  last[0] += box::kTopRight;
  last[1] += box::kVertical;
  last[2] += box::kBottomRight;
  return out;
}

Value print_column(const std::vector<std::string>& caption, const std::string& expression,
                   const std::string& breaks = "") {
  std::vector<Value> lines(caption.begin(), caption.end());
  return Value(::print::H_NEWPCOLUMN(Value(xb::make_array(std::move(lines))), xb::eval_text("{|| " + expression + "}"),
                                   Value(""), breaks.empty() ? Value() : Value(breaks)));
}

}  // namespace

bool CORB_SDELETE(const Value& browse) {
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("D"));
  if (!services::X_ACCESTEST("D")) return true;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  xb::table::WorkArea& corb = xb::table::aliased_table("corb");
  const int was_area = areas.current_number();
  areas.select(corb.number());
  struct Back {
    xb::table::WorkAreas& areas;
    int area;
    ~Back() { areas.select(area); }
  } back{areas, was_area};
  if (!services::H_FILLOCK()) return true;
  struct Unlock {
    xb::table::WorkArea& corb;
    ~Unlock() {
      try {
        corb.unlock();
      } catch (const xb::ErrorException&) {
        // The lock goes with the table when it closes.
      }
    }
  } unlock{corb};
  if (ui::ask_options("Stergere selectiva", {"", "Stergeti corelatiile selectate ?"}, {" Da ", " Abandon "}, 2) != 1) {
    return true;
  }
  delete_shown(browse, corb);
  repaint_from_top(browse, corb);
  return true;
}

::print::PrintObject correlation_list_object() {
  const std::string term_breaks = " +-*/";
  const std::vector<std::vector<std::string>> captions =
      boxed_headings({{"Sit.", {4}}, {"Cor.", {4}}, {"Corelatii", {37, 3, 36}}, {"", {4}},
                      {"Conditie (Daca)", {26, 3, 25}}});
  // A column that begins with its box line has its value after a blank.
  std::vector<Value> columns = {
      print_column(captions[0], "' ' + CODS"),
      print_column(captions[1], "' ' + CODC"),
      print_column(captions[2], "' ' + TRIM(ST)", term_breaks),
      print_column(captions[3], "REL"),
      print_column(captions[4], "TRIM(DR)", term_breaks),
      print_column(captions[5], "''"),
      print_column(captions[6], "' ' + TRIM(CST)"),
      print_column(captions[7], "CREL"),
      print_column(captions[8], "TRIM(CDR)"),
  };
  // The records listed are counted as the report moves past them.
  auto count = std::make_shared<long>(0);
  ::print::NewPrint args;
  args.code = Value("CORB");
  args.name = Value("Corelatii");
  args.columns = Value(xb::make_array(std::move(columns)));
  args.skip = Value(xb::make_block([count](std::span<const Value>) {
    xb::table::current_table().skip(1);
    ++*count;
    return Value();
  }));
  const Value total_label(xb::make_block([count](std::span<const Value>) {
    return Value(std::string(" Total corelatii: ").append(std::to_string(*count)));
  }));
  const Value key(xb::make_block([](std::span<const Value>) { return Value(""); }));
  // A report group: title, total label, key, new page, totals, spacing, current key.
  const Value group(xb::make_array({Value(), total_label, key, Value(false), Value(), Value(), Value()}));
  args.groups = Value(xb::make_array({group}));
  args.page_length = Value(0);
  return ::print::H_NEWPRINT(args);
}

bool CORB_PRINT(const Value& browse) {
  xb::PrivateFrame frame{"X_OPER", "X_OPRINT"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  if (!services::X_ACCESTEST("P")) return true;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int was_area = areas.current_number();
  areas.select(xb::table::aliased_table("corb").number());
  const ::print::PrintObject o = correlation_list_object();
  xb::rt().vars.assign("X_OPRINT", o.value());
  ui::run_operation("X_LIST", {o.value(), Value(), Value(), browse});
  areas.select(was_area);
  return true;
}

}  // namespace statements::screens

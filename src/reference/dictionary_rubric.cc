/*
 * Runs the form that starts a new rubric with its first term, or takes a rubric known only to
 * other applications into this one. The fields work on a record buffer, and the table is written
 * only after a confirming question. The check of the rubric field picks the path: an unknown
 * rubric goes on as the addition of one record, while one used elsewhere fills the form, ends it
 * and sets a flag in the form state. On that flag the application's code is added to the rubric's
 * terms that lack it, under a file lock and a log lock.
 */
#include "reference/dictionary_rubric.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/app_records.h"
#include "framework/services/event_log.h"
#include "framework/services/locking.h"
#include "framework/services/text_tools.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/guards.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/table_window.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_place.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace reference {
namespace {

using services::SaveResult;
using ui::form::FormItems;
using ui::form::RecordBuffer;
using xb::Value;
using xb::table::WorkArea;

constexpr int kTipCodes = 10;                         // TIP holds ten application codes
constexpr const char* kRubricKind = "DICT_TIPRUB";    // the "Tip [C,T]" letter

std::string rubric_product() { return xb::trim(services::program_name()); }

int rubric_buffer_width(const RecordBuffer& b) {
  const int lung = static_cast<int>(b.get("LUNG").num_or(0));
  return lung >= 1 && lung <= kTermWidth ? lung : kTermWidth;
}

// The buffer's term cut to the rubric's width, the rest of the 30 blank.
void rubric_cut_term(RecordBuffer& b) {
  const std::size_t width = static_cast<std::size_t>(rubric_buffer_width(b));
  // Padding comes before the cut so that a short term can be cut too: with LUNG 4, "ABCDEF"
  // becomes "ABCD" and 26 blanks.
  const std::string term = xb::padded(b.get("TERM").str_or(), kTermWidth).substr(0, width);
  b.set("TERM", Value(xb::padded(term, kTermWidth)));
}

// The form's fields, kept to be marked valid when the form switches to
// inclusion, and whether it did.
struct RubricFormState {
  std::vector<xb::GetPtr> gets;
  xb::GetPtr term;
  bool inclusion = false;
};

// The rubric typed: its check, and the switch to inclusion.
std::string rubric_check(RecordBuffer& b, RubricFormState& state) {
  const std::string rubric = xb::padded(b.get("RUB").str_or(), kRubricWidth);
  if (xb::trim(rubric).empty()) return "Rubrica vida !";
  WorkArea& dict = dict_area();
  const std::uint32_t noted = dict.recno();
  {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    if (!VF_DICT(rubric).found) {
      dict.go_to(noted);
      return std::string();
    }
  }
  if (rubric_used_here(dict_column("TIP"))) {
    dict.go_to(noted);
    return "Rubrica existenta !";
  }
  // Used by other applications only: its first term fills the form, which
  // ends at once.
  b.read();
  b.set_operation("A");
  xb::rt().vars.assign(kRubricKind, Value(b.get("UPPER").logical_or(false) ? "C" : "T"));
  for (const xb::GetPtr& g : state.gets) {
    // The term now in the form exists, so its own check would refuse it; the fields are marked
    // valid so that the Ctrl W below can end the form.
    ui::form::GetCargo::of(*g).set_status(ui::form::kValid);
    g->display();
  }
  state.inclusion = true;
  xb::keyboard().put(xb::key::kCtrlW);
  return std::string();
}

Value rubric_form(RecordBuffer& b, const std::shared_ptr<RubricFormState>& state) {
  const bool den2 = DICT_NDEN();
  const int width = DICT_LDEN();
  const xb::Screen& s = xb::screen();
  const int cols = std::min(16 + width, s.max_col() + 1 - 4);
  const int name_room = cols - 17;
  // A name longer than its room scrolls: with DEN 70 wide on 80 columns, cols is min(86, 76) = 76
  // and the picture is "@S59".
  const std::string name_picture = width > name_room ? "@S" + std::to_string(std::max(1, name_room)) : std::string();
  const int status = ui::form::kNotFilled;
  FormItems f;
  // The checks hold the buffer and this state by reference, so the caller must keep both alive
  // until the window has closed.
  RubricFormState& st = *state;
  f.say(0, 2, "Rubrica   :");
  // The help lists just the rubrics with a term whose TIP lacks this application's code, the
  // candidates for an inclusion.
  st.gets.push_back(f.field(0, 14, ui::form::variable_block(b.variable("RUB")), b.variable("RUB"), "", status,
                            [&b, &st] { return rubric_check(b, st); },
                            xb::eval_text("{|| HLP_DICTR(NIL, NIL, NIL, .T., {|| !(H_APPLCODE $ TIP)})}")));
  f.say(1, 2, "Tip [C,T] :");
  st.gets.push_back(f.field(1, 14, ui::form::variable_block(kRubricKind), kRubricKind, "@!", status,
                            [&b, &st] {
                              const std::string kind = xb::rt().vars.get(kRubricKind).str_or();
                              if (kind != "C" && kind != "T") return std::string("Tastati: C-cod, T-text !");
                              // Kind C makes the term upper case, both what is typed from now on
                              // and what is already there; going back to T does not restore the
                              // former letters.
                              st.term->picture = kind == "C" ? "@!" : "";
                              if (kind == "C") {
                                b.set("TERM", Value(xb::upper852(services::H_CVCHAR(b.get("TERM")))));
                              }
                              st.term->display();
                              return std::string();
                            },
                            Value(), "C-cod, T-text"));
  f.say(2, 2, "Latime    :");
  st.gets.push_back(f.field(2, 14, ui::form::variable_block(b.variable("LUNG")), b.variable("LUNG"), "99", status,
                            [&b, &st] {
                              const double lung = b.get("LUNG").num_or(0);
                              if (lung < 1 || lung > kTermWidth) {
                                return std::string("Eroare interval: 1 - 30,  ESC - abandon");
                              }
                              // Narrowing cuts the term at once, and widening again does not bring
                              // the lost characters back.
                              rubric_cut_term(b);
                              st.term->display();
                              return std::string();
                            }));
  f.say(3, 0, std::string(static_cast<std::size_t>(cols - 2), static_cast<char>(0xC4)));
  f.say(4, 2, "Termen    :");
  st.term = f.field(4, 14, ui::form::variable_block(b.variable("TERM")), b.variable("TERM"), "", status, [&b] {
    // The term must fill LUNG in the key, or the look-up would take it as a prefix: with LUNG 4,
    // "AB" is sought as "AB" and two blanks, so "ABCD" does not match.
    rubric_cut_term(b);
    const std::string key = xb::padded(b.get("RUB").str_or(), kRubricWidth) +
                            b.get("TERM").str_or().substr(0, static_cast<std::size_t>(rubric_buffer_width(b)));
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    return VF_DICT(key).found ? std::string("Termen existent !") : std::string();
  });
  st.gets.push_back(st.term);
  f.say(5, 2, den2 ? "Denumire 1:" : "Denumire  :");
  st.gets.push_back(
      f.field(5, 14, ui::form::variable_block(b.variable("DEN")), b.variable("DEN"), name_picture, status));
  int row = 6;
  if (den2) {
    f.say(6, 2, "         2:");
    st.gets.push_back(
        f.field(6, 14, ui::form::variable_block(b.variable("DEN2")), b.variable("DEN2"), name_picture, status));
    row = 7;
  }
  f.say(row, 2, "Nr.ordine :");
  st.gets.push_back(
      f.field(row, 14, ui::form::variable_block(b.variable("ORD")), b.variable("ORD"), "@!", status));
  const int rows = den2 ? 17 : 16;
  const int top = std::max(0, (s.max_row() + 1 - rows) / 2);
  const int left = dict_form_left(cols, s.max_col());
  return f.window(ui::form::title_prefix("A") + "RUBRICA", top, left, top + rows - 1, left + cols - 1);
}

bool rubric_question(const std::string& text) {
  std::string answer = "D";
  return ui::H_MESQRY(text, "DN", answer) && answer == "D";
}

// Releases the file lock and the log's lock however the inclusion ends.
struct InclusionLocks {
  bool file = false, log = false;
  InclusionLocks() = default;
  InclusionLocks(const InclusionLocks&) = delete;
  InclusionLocks& operator=(const InclusionLocks&) = delete;
  // The log is released before the file, the reverse of the order in which include_rubric takes
  // them, and each only if it was obtained.
  ~InclusionLocks() {
    if (log) services::H_LOGUNLOCK();
    if (file) services::H_UNLOCK();
  }
};

}  // namespace

bool include_rubric(const std::string& rubric) {
  WorkArea& dict = dict_area();
  const std::string code = dict_application();
  InclusionLocks locks;
  // Declared after locks, so it is destroyed first, while the locks obtained are still held.
  const services::LogEntryGuard entry;
  if (!(locks.file = services::H_FILLOCK())) return false;
  if (!(locks.log = services::H_LOGLOCK())) return false;
  const std::string key = xb::padded(rubric, kRubricWidth);
  {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    // Looked up again under the lock, since another user may have deleted the rubric while the
    // form and the question were open.
    if (!VF_DICT(key).found) {
      std::string text = "Modificari de alt utilizator. Rubrica nu poate fi inclusa in ";
      text += rubric_product();
      ui::H_MESERR(text, 0.0);
      return false;
    }
  }
  // The terms of the rubric, from its first; none changed while one cannot
  // take the code.
  const std::uint32_t first = dict.recno();
  const int rub = dict.field_index("RUB");
  const int tip = dict.field_index("TIP");
  std::vector<std::uint32_t> terms;
  for (; !dict.eof() && std::string(dict.raw(rub)) == key; dict.skip(1)) {
    const std::string t = xb::trim(dict.raw(tip));
    // Terms that have the code already are passed over, so a repeated inclusion adds nothing.
    if (t.find(code) != std::string::npos) continue;
    // The trimmed length of TIP is taken as the number of codes. One full term stops the inclusion
    // before any record is written, because the writes wait for the second loop.
    if (static_cast<int>(t.size()) >= kTipCodes) {
      dict.go_to(first);
      ui::H_MESERR("Rubrica folosita de 10 aplicatii. Includere imposibila !", 0.0);
      return false;
    }
    terms.push_back(dict.recno());
  }
  dict.go_to(first);
  services::H_LOG("<");
  for (const std::uint32_t r : terms) {
    dict.go_to(r);
    dict.put(tip, Value(xb::trim(dict.raw(tip)) + code));
  }
  // Committed before the closing log call and before the locks are released on return.
  dict.commit();
  dict.go_to(first);
  services::H_LOG(">");
  return true;
}

bool DICT_ADDRUB() {
  const ui::AreaSelection dict_current("dict");
  RecordBuffer b("dict", "A");
  if (!b.allowed()) return true;
  ui::form::BrowsedAdd around("dict", ui::tables::window_browse());
  b.set("LUNG", Value(kTermWidth));
  b.set("TIP", Value(dict_application()));
  b.set("UPPER", Value(false));
  b.set("REZ", Value(false));
  xb::PrivateFrame frame;
  // The kind letter is not a field of the buffer; it lives in this private variable, which the
  // form reaches by name, and becomes UPPER when saving.
  frame.declare(kRubricKind, Value("T"));
  const auto state = std::make_shared<RubricFormState>();
  if (!ui::H_POPUPWINDOW(rubric_form(b, state)).logical_or(false)) return true;
  const std::string rubric = xb::padded(b.get("RUB").str_or(), kRubricWidth);
  // This branch must come before the save: the buffer now holds the values of an existing record,
  // which must not be added a second time.
  if (state->inclusion) {
    std::string question = "Includeti rubrica in ";
    question += rubric_product();
    question += "? [D/N] : ";
    if (rubric_question(question)) include_rubric(rubric);
    return true;
  }
  if (!rubric_question("Salvati ? [D/N] : ")) return true;
  b.set("UPPER", Value(xb::rt().vars.get(kRubricKind).str_or() == "C"));
  b.set("NB_UPD", Value(0));
  rubric_cut_term(b);
  const std::string term =
      b.get("TERM").str_or().substr(0, static_cast<std::size_t>(rubric_buffer_width(b)));
  const auto exists = [rubric, term] {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    return VF_DICT(rubric + term).found;
  };
  // The key for order 1 is 42 characters, 12 of rubric and 30 of blank-padded term, while exists
  // looks up only LUNG characters of the term. The surrounding browse is told of a new record only
  // on Saved.
  if (b.add(exists, services::UniqueKey{1, Value(rubric + xb::padded(term, kTermWidth))}) == SaveResult::Saved) {
    around.added();
  }
  return true;
}

}  // namespace reference

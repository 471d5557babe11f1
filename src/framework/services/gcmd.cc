/*
 * Keeps the general command being run and executes its script, whole or one section at a time.
 * GCMD_BEGIN loads a command, GCMD_RUN may be called repeatedly on it, and GCMD_END drops it;
 * GCMD_EXEC does the three in one call. A script may itself begin another command, so the current
 * one is put on a stack and comes back when the inner one ends. The current command, the stack and
 * the escape flag live in the runtime state shared by these functions.
 */
#include "framework/services/gcmd.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/error_site.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/script/message_window.h"
#include "framework/services/script/run_state.h"
#include "framework/ui/drivers.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "framework/ui/texts.h"
#include "xbase/runtime.h"

namespace services {

namespace {

// `section` and `section_text` remember the last section run, so repeating it needs no new search
// of the script.
struct Command {
  std::string code;
  std::string name;
  std::array<std::string, 4> explanation;
  std::string script;
  std::string section;
  std::string section_text;
  xb::Value confirm;
  xb::Value wait;
};

struct GcmdState {
  std::optional<Command> current;
  std::vector<Command> interrupted;
  bool esc_abort = true;
};

GcmdState& gcmd_state() { return xb::rt().state<GcmdState>(); }

bool gcmd_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement containing the searched text
  // cannot loop.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Where the text of the section with that header starts, or npos.
std::size_t section_start(const std::string& text, const std::string& header) {
  for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header, at + 1)) {
    // A header counts at the start of the text or right after CR LF, and must not run on into a
    // longer name: "#PAC" does not match inside "#PAC_RIND".
    const bool line_start = at == 0 || (at >= 2 && text.compare(at - 2, 2, "\r\n") == 0);
    const std::size_t after = at + header.size();
    if (line_start && (after == text.size() || !gcmd_name_char(text[after]))) return after;
  }
  return std::string::npos;
}

std::array<std::string, 4> explanation_of(const xb::Value& lines) {
  std::array<std::string, 4> out;
  const xb::Value& v = lines.deref();
  if (!v.is_array()) return out;
  // At most four lines are taken; missing ones stay empty and are left out of the question.
  for (std::size_t i = 0; i < 4 && i < v.arr().size(); ++i) out[i] = trim(v.arr().at1(i + 1).str_or());
  return out;
}

bool asks_confirmation(const xb::Value& option) {
  if (option.is_logical()) return option.logical_or(false);
  return option.is_string() && (trim(option.str()) == "D" || trim(option.str()) == "E");
}

// The question before a run: the explanation lines, "" and "Executati ?",
// " Nu " highlighted. With option "E" and no explanation there is none.
bool confirmed(const Command& c) {
  if (!asks_confirmation(c.confirm)) return true;
  xb::ArrayPtr lines = xb::make_array();
  for (const std::string& l : c.explanation) {
    if (!l.empty()) lines->items.emplace_back(l);
  }
  if (lines->items.empty() && c.confirm.is_string() && trim(c.confirm.str()) == "E") return true;
  lines->items.emplace_back("");
  lines->items.emplace_back("Executati ?");
  const xb::Value buttons(xb::make_array({xb::Value(" Da "), xb::Value(" Nu ")}));
  // The array is shared with the window: it goes in as 2, the button " Nu ", and is read
  // afterwards, where 1 stands for " Da ".
  const xb::Value choice(xb::make_array({xb::Value(2)}));
  const xb::Value w = ui::H_NEWOPTIONS("", {}, {}, {}, {}, xb::Value(c.name), {},
                                       xb::Value(xb::make_array({xb::Value(lines), buttons})), choice);
  return ui::H_POPUPWINDOW(w).logical_or(false) && choice.arr().at1(1).num_or(0) == 1;
}

// Runs the command's script through the script runner (PRG_EXEC, by name),
// status by reference. The message window takes the command's name as its
// title, and the run's messages name the command and the section.
bool run_script(const Command& c, const std::string& script, std::string& status) {
  script::INITMSG(trim(c.name));
  // Code "RUND" with section "A" gives "RUND/A"; without a section it is the code alone.
  const std::string run_name = trim(c.code) + (c.section.empty() ? std::string() : "/" + c.section);
  script::name_next_run(run_name);
  const ErrorSite site("Comanda generala " + run_name);
  // The script runner changes the status through this shared cell, which is read back once the
  // call returns.
  auto cell = std::make_shared<xb::Value>(xb::Value(status));
  const xb::Value result = xb::call("PRG_EXEC", {xb::Value(script), xb::make_ref(cell)});
  status = cell->str_or();
  return result.logical_or(false);
}

// Ends the command begun, on every way out of GCMD_EXEC.
struct EndGuard {
  ~EndGuard() { GCMD_END(); }
};

}  // namespace

bool GCMD_BEGIN(const std::string& code, const CommandArgs& args) {
  GcmdState& s = gcmd_state();
  // The running command is moved onto the stack, so each successful GCMD_BEGIN needs its own
  // GCMD_END to bring it back.
  if (s.current) s.interrupted.push_back(std::move(*s.current));
  s.current.reset();
  s.esc_abort = false;
  Command c;
  c.code = command_code(code);
  bool found = true;
  // Without a command table the command is described entirely by the arguments; with one, the
  // name, explanation and script come from the table and just `confirm` and `wait` from the
  // arguments.
  if (!has_command_table()) {
    c.name = args.name.str_or();
    c.explanation = explanation_of(args.explanation);
    c.script = args.script.str_or();
  } else if (std::optional<GeneralCommand> g = find_command(code)) {
    c.name = g->name;
    c.explanation = g->explanation;
    c.script = g->script;
  } else {
    found = false;
  }
  c.confirm = args.confirm.is_nil() ? xb::Value(false) : args.confirm;
  c.wait = args.wait.is_nil() ? xb::Value(false) : args.wait;
  s.current = std::move(c);
  // Takes the unknown command off again and restores the interrupted one, so a failed GCMD_BEGIN
  // must not be followed by GCMD_END.
  if (!found) GCMD_END();
  return found;
}

bool GCMD_RUN(const std::string& section, std::string& status) {
  // The script starts with status "R". If no command is begun or the user declines, the status
  // comes back empty.
  status.assign(1, 'R');
  GcmdState& s = gcmd_state();
  if (!s.current || !confirmed(*s.current)) {
    status.clear();
    return false;
  }
  Command& c = *s.current;
  if (c.wait.logical_or(false)) ui::H_MESHLP(ui::text_of("H_MESWAIT"));
  // The cached text is reused while the section name stays the same, as when one section is run
  // for many rows.
  if (section != c.section) {
    c.section = section;
    c.section_text = command_section(c.script, section);
  }
  // A copy, because a script that begins another command moves the current one away during the
  // run. A section that does not exist gives empty text, which still goes to the runner;
  // GCMD_EXSECT tells beforehand.
  const std::string script = section.empty() ? c.script : c.section_text;
  ui::H_WATCHKEY("+");
  const bool result = run_script(c, script, status);
  ui::H_WATCHKEY("|");
  return result;
}

void GCMD_END() {
  GcmdState& s = gcmd_state();
  s.current.reset();
  if (!s.interrupted.empty()) {
    s.current = std::move(s.interrupted.back());
    s.interrupted.pop_back();
  }
}

bool GCMD_EXEC(const std::string& code, const std::string& section, std::string& status) {
  if (!GCMD_BEGIN(code)) {
    ui::H_MESERR(code + " - comanda generala inexistenta sau inchisa !", 0);
    // A blank marks an unknown command, as distinct from the empty status of a declined one.
    status.assign(1, ' ');
    return false;
  }
  // Placed after the failure branch on purpose: GCMD_BEGIN has already cleaned up there, and a
  // second end would drop the interrupted command.
  EndGuard end;
  return GCMD_RUN(section, status);
}

std::string command_section(const std::string& text_in, const std::string& name) {
  std::string text = text_in;
  std::string header = "#" + name;
  // For these two kinds the DOC_ and PAC_ spellings are the same section, and whatever follows the
  // kind in the name is ignored: "DOC_RIND2" looks for "#PAC_RIND" after each "#DOC_RIND" in the
  // text has been renamed.
  for (const char* kind : {"RIND", "URM"}) {
    const std::string pac = std::string("PAC_") + kind;
    const std::string doc = std::string("DOC_") + kind;
    if (name.compare(0, pac.size(), pac) == 0 || name.compare(0, doc.size(), doc) == 0) {
      replace_all(text, "#" + doc, "#" + pac);
      header = "#" + pac;
    }
  }
  const std::size_t start = section_start(text, header);
  if (start == std::string::npos) return "";
  if (text.compare(start, 9, "#SFIRSIT_") == 0) return "";
  // The text starts right behind the header, line end included: "#A\r\nx\r\n#SFIRSIT_A" gives
  // "\r\nx". The first end mark closes the section whatever name it carries; without one the
  // section runs to the end of the script.
  const std::size_t end = text.find("\r\n#SFIRSIT_", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string GCMD_GETSECTION(const std::string& name) {
  const GcmdState& s = gcmd_state();
  return s.current ? command_section(s.current->script, name) : std::string();
}

// An empty name means the whole script and therefore exists; a section with no text counts as
// missing.
bool GCMD_EXSECT(const std::string& name) { return name.empty() || !GCMD_GETSECTION(name).empty(); }

xb::Value GCMD_DESCR() {
  const GcmdState& s = gcmd_state();
  if (!s.current) return xb::Value(xb::make_array({xb::Value(""), xb::Value(""), xb::Value("")}));
  return xb::Value(xb::make_array({xb::Value(s.current->code), xb::Value(s.current->name), xb::Value(s.current->section)}));
}

bool GCMD_ESC(const xb::Value& flag) {
  bool& esc = gcmd_state().esc_abort;
  const bool was = esc;
  // The old value is returned even when the flag changes, so a caller can set it and later restore
  // it; a non-logical argument just reads it.
  if (flag.is_logical()) esc = flag.logical_or(was);
  return was;
}

void register_gcmd_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  register_gcmd_table_functions(r);
  r.add("GCMD_BEGIN", [](Args& a) {
    return Value(GCMD_BEGIN(a.str(0), CommandArgs{a[1], a[2], a[3], a[4], a[5]}));
  });
  r.add("GCMD_RUN", [](Args& a) {
    std::string status = a[1].str_or();
    const bool result = GCMD_RUN(a.str(0), status);
    a.set(1, Value(status));
    return Value(result);
  });
  r.add("GCMD_END", [](Args&) {
    GCMD_END();
    return Value();
  });
  r.add("GCMD_EXEC", [](Args& a) {
    std::string status = a[2].str_or();
    const bool result = GCMD_EXEC(a.str(0), a.str(1), status);
    a.set(2, Value(status));
    return Value(result);
  });
  r.add("GCMD_GETSECTION", [](Args& a) { return Value(GCMD_GETSECTION(a.str(0))); });
  r.add("GCMD_EXSECT", [](Args& a) { return Value(GCMD_EXSECT(a.str(0))); });
  r.add("GCMD_DESCR", [](Args&) { return GCMD_DESCR(); });
  r.add("GCMD_ESC", [](Args& a) { return Value(GCMD_ESC(a[0])); });
  r.add("GCMD_LIST", [](Args& a) {
    const std::string prefix = a.str(0);
    xb::ArrayPtr out = xb::make_array();
    // Without a table the one candidate is the command described by the arguments: prefix "RU"
    // with code "RUND" gives one row, prefix "X" an empty list.
    if (!has_command_table()) {
      if (a[1].is_string() && a.str(1).compare(0, prefix.size(), prefix) == 0) {
        out->items.push_back(Value(xb::make_array({Value(command_code(a.str(1))), Value(a.str(2)),
                                                    a.has(3) ? a[3] : Value("")})));
      }
      return Value(out);
    }
    for (const GeneralCommand& c : list_commands(prefix)) {
      xb::ArrayPtr lines = xb::make_array();
      for (const std::string& l : c.explanation) lines->items.emplace_back(l);
      out->items.push_back(Value(xb::make_array({Value(c.code), Value(c.name), Value(lines)})));
    }
    return Value(out);
  });
}

}  // namespace services

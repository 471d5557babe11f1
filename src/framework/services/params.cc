/*
 * Turns parameter text into {name, value} pairs and answers lookups over them. Text comes from a
 * sub-memo of the state table or from a file, and XPARAM_SSCT is the reader that the section
 * lookups go through: it splits the text into lines, finds the section, parses each line and
 * evaluates its expression as code. Callers seed the pairs with defaults first, since a name found
 * overwrites its pair and a name not found leaves it alone. The table is closed again before an
 * expression runs, so evaluation happens in the caller's own work area.
 */
#include "framework/services/params.h"

#include <vector>

#include "framework/services/end.h"
#include "framework/services/error_handler.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "framework/services/submemo.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/expr/lexer.h"
#include "xbase/io/files.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

// Bounds an expression too: what runs past this width is cut off and parsed as a separate line.
constexpr std::size_t kParamLineWidth = 254;
constexpr const char* kParamSubmemo = "S_PARAM";

// The text's lines, each at most kParamLineWidth characters (a longer line goes
// on in the next one).
std::vector<std::string> lines_of(std::string_view text) {
  // An empty text gives one empty line, and a text ending in a line break gives a final empty one.
  // XPARAM_SSCT relies on this when it counts the lines before a header.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The body runs at least once so that an empty line still counts as a line. A line of 300
    // characters gives pieces of 254 and 46; one of exactly 254 gives no empty extra piece.
    do {
      out.emplace_back(line.substr(0, kParamLineWidth));
      line.remove_prefix(std::min(line.size(), kParamLineWidth));
    } while (!line.empty());
    if (end == text.size()) break;
    // CR LF is one break, while a lone CR or LF is also one. Stepping over the pair as two would
    // add empty lines.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

// Cuts a comment off: the first "//" that lies outside a string literal, by
// the expression lexer's rules ("...", '...', and [...] where "[" starts a
// string). Past a fault the lexer cannot read (an unclosed string, a stray
// character) the first "//" from that point on starts the comment.
std::string without_comment(const std::string& line) {
  // For A = "x//y" // z the lexer passes the literal as one token, so the first slash token
  // followed by another slash is the one before z.
  std::size_t from = 0;
  try {
    xb::expr::Lexer lexer(line);
    for (xb::expr::Token t = lexer.next(); t.kind != xb::expr::Tok::End; t = lexer.next()) {
      if (t.kind == xb::expr::Tok::Slash && t.pos + 1 < line.size() && line[t.pos + 1] == '/') {
        return line.substr(0, t.pos);
      }
    }
    return line;
  } catch (const xb::CompileError& e) {
    // Everything before the fault was already lexed without meeting a comment, so the plain search
    // can start here.
    from = std::min(e.position, line.size());
  }
  const std::size_t at = line.find("//", from);
  return at == std::string::npos ? line : line.substr(0, at);
}

bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Names stay unique in the list: the first pair with this name takes the new value, and a new name
// goes to the end. That is why the last of two equal names in a section wins while keeping the
// position of the first.
void set_pair(xb::Array& pairs, const std::string& name, xb::Value value) {
  for (xb::Value& item : pairs.items) {
    const xb::Value& p = item.deref();
    if (p.is_array() && p.arr().at1(1).is_string() && p.arr().at1(1).str() == name) {
      // A caller may pass a pair holding only a name; it is widened to give the value a slot.
      if (p.arr().size() < 2) p.arr().items.resize(2);
      p.arr().items[1] = std::move(value);
      return;
    }
  }
  pairs.items.push_back(xb::Value(xb::make_array({xb::Value(name), std::move(value)})));
}

// Parses one parameter line; false when it is none.
bool parse_line(const std::string& line_in, std::string& name, std::string& expression) {
  // The comment goes first, so that blanks standing before it are trimmed as well.
  const std::string line = xb::trim(without_comment(line_in), xb::kBlanksAndTabs);
  std::size_t i = 0;
  while (i < line.size() && name_char(line[i])) ++i;
  // A line that does not start with a name character is no parameter, and the reader passes over
  // it without a message.
  if (i == 0) return false;
  name = line.substr(0, i);
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (line.compare(i, 2, ":=") == 0) {
    i += 2;
  } else if (i < line.size() && line[i] == '=') {
    ++i;
  } else {
    return false;
  }
  // May be empty, as in "X =": the line still counts as a parameter and evaluate turns it into "".
  expression = xb::trim(line.substr(i), xb::kBlanksAndTabs);
  return true;
}

// The value of a parameter's expression: "" when it is empty or does not
// compile. A run-time error that would end the program leaves nothing (the
// parameter keeps its prior value) after "Parametru eronat: section/name",
// so that a bad parameter never stops the program from starting.
std::optional<xb::Value> evaluate(const std::string& expression, const std::string& where) {
  // An empty string is a real value here and replaces the default; only nullopt keeps the prior
  // value.
  if (expression.empty()) return xb::Value("");
  xb::BlockPtr block = xb::try_compile(expression);
  if (!block) return xb::Value("");
  try {
    // Lives just for the call. By the time the message below is shown it is gone, so an error
    // raised by the message itself is not taken for one of the parameter.
    UnhandledErrorCatch catcher;
    return block->call({});
  } catch (const UnhandledError&) {
  }
  ui::H_MESERR("Parametru eronat: " + where, 0);
  return std::nullopt;
}

// The state table's DESCR memo, read with the table open read-only.
std::optional<std::string> state_memo() {
  TableUse use;
  if (!use.open(xb::Value("stat"), "R")) return std::nullopt;
  xb::table::WorkArea& area = xb::table::current_table();
  area.go_top();
  const int i = area.field_index("DESCR");
  // An empty table or one without DESCR reads as an empty text. Callers can thus tell "no
  // parameters" from "table not opened", which is nullopt. The text is copied out before the table
  // closes.
  std::string memo = (i >= 0 && !area.eof()) ? area.get(i).str_or() : std::string();
  use.close();
  return memo;
}

std::optional<std::string> param_text() {
  std::optional<std::string> memo = state_memo();
  if (!memo) return std::nullopt;
  return services::H_GETSUBMEMO(*memo, kParamSubmemo);
}

xb::Value pair_value(const xb::Value& item) {
  const xb::Value& p = item.deref();
  return p.is_array() ? p.arr().at1(2) : xb::Value();
}

std::string pair_name(const xb::Value& item) {
  const xb::Value& p = item.deref();
  return p.is_array() ? p.arr().at1(1).str_or() : std::string();
}

// A table that could not be opened gives an empty list, so XPARAM_LIST finds nothing and XPARAM_EV
// falls back to its default.
xb::ArrayPtr section_pairs(const std::string& section) {
  xb::ArrayPtr pairs = xb::make_array();
  if (std::optional<std::string> text = param_text()) XPARAM_SSCT(section, *pairs, *text);
  return pairs;
}

}  // namespace

void XPARAM_SSCT(const std::optional<std::string>& section, xb::Array& pairs, std::string_view text) {
  const std::vector<std::string> lines = lines_of(text);
  std::size_t i = 0;
  if (section) {
    const std::string header = "[" + *section + "]";
    const std::size_t at = text.find(header);
    // An unknown section is no error: the pairs keep their defaults.
    if (at == std::string_view::npos) return;
    // The line after the one holding the header.
    const std::vector<std::string> before = lines_of(text.substr(0, at));
    // The text before the header ends in the piece that shares the header's line, so the count is
    // already the index of the next line. A header at the very start gives one empty piece and i =
    // 1; after "A" and a line break there are two pieces and i = 2.
    i = before.size();
  }
  for (; i < lines.size(); ++i) {
    const std::string line = xb::trim(lines[i], xb::kBlanksAndTabs);
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    if (line[0] == '[') break;
    std::string name;
    std::string expression;
    if (!parse_line(line, name, expression)) continue;
    // A failed evaluation skips only this parameter; the lines after it are still read. The
    // section part of the message is empty when no section was asked for.
    if (std::optional<xb::Value> v = evaluate(expression, section.value_or("") + "/" + name)) {
      set_pair(pairs, name, std::move(*v));
    }
  }
}

// True means that the table was read, not that the section or a name in it was found.
bool XPARAM_SCT(const std::string& submemo, const std::optional<std::string>& section, xb::Array& pairs) {
  std::optional<std::string> memo = state_memo();
  if (!memo) return false;
  XPARAM_SSCT(section, pairs, services::H_GETSUBMEMO(*memo, submemo));
  return true;
}

bool XPARAM_ISCT(const std::optional<std::string>& section, xb::Array& pairs, const std::string& file_in) {
  std::string file = file_in;
  const std::size_t slash = file.rfind('/');
  // The dot is looked for after the last "/", so a dot in a directory does not count as an
  // extension: "a.b/app" becomes "a.b/app.INI".
  if (file.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) file += ".INI";
  std::optional<std::string> text = xb::io::memo_read(file);
  if (!text) return false;
  XPARAM_SSCT(section, pairs, *text);
  return true;
}

std::optional<std::string> XPARAM_SGM(const std::string& submemo) {
  std::optional<std::string> memo = state_memo();
  if (!memo) return std::nullopt;
  return services::H_GETSUBMEMO(*memo, submemo);
}

// When the name is missing, value is left untouched and the caller's default survives.
bool XPARAM_GV(const xb::Array& pairs, std::string_view name, xb::Value& value) {
  for (const xb::Value& item : pairs.items) {
    if (pair_name(item) == name) {
      value = pair_value(item);
      return true;
    }
  }
  return false;
}

bool XPARAM_GDANU(const std::string& section, const std::string& name, const xb::Value& default_value) {
  // The default is normalised and put into the list as a string, so a parameter that is missing
  // goes through the same test as one that was read.
  const std::string d = default_value.is_string() && xb::trim(default_value.str(), xb::kBlanksAndTabs) == "NU" ? "NU" : "DA";
  xb::ArrayPtr pairs = xb::make_array({xb::Value(xb::make_array({xb::Value(name), xb::Value(d)}))});
  // This answer ignores the default: even "NU" gives true here.
  if (!XPARAM_SCT(kParamSubmemo, section, *pairs)) return true;
  xb::Value v;
  XPARAM_GV(*pairs, name, v);
  // A parameter written as a logical, such as .T., is not a string and reads as false. So does "",
  // the value of an expression that does not compile.
  if (!v.is_string()) return false;
  const std::string s = v.str();
  return s.size() >= 2 && (s[0] == 'd' || s[0] == 'D') && (s[1] == 'a' || s[1] == 'A');
}

xb::Value XPARAM_V(const std::string& section, const std::string& name, const xb::Value& default_value) {
  xb::ArrayPtr pairs = xb::make_array({xb::Value(xb::make_array({xb::Value(name), default_value}))});
  if (!XPARAM_SCT(kParamSubmemo, section, *pairs)) H_END(1, "parametru " + section + "/" + name);
  xb::Value v;
  // The name was seeded above, so the lookup finds either the stored value or the default.
  XPARAM_GV(*pairs, name, v);
  return v;
}

xb::ArrayPtr XPARAM_LIST(const std::string& section, const std::string& prefix) {
  xb::ArrayPtr out = xb::make_array();
  const xb::ArrayPtr pairs = section_pairs(section);
  for (const xb::Value& item : pairs->items) {
    // An empty prefix matches every pair.
    if (pair_name(item).compare(0, prefix.size(), prefix) == 0) out->items.push_back(item);
  }
  return out;
}

xb::Value XPARAM_EV(const std::string& section, const std::string& prefix, const xb::Value& suffix,
                    const xb::Value& default_value) {
  const xb::ArrayPtr pairs = section_pairs(section);
  auto first = [&](const std::string& start) -> std::optional<xb::Value> {
    for (const xb::Value& item : pairs->items) {
      if (pair_name(item).compare(0, start.size(), start) == 0) return pair_value(item);
    }
    return std::nullopt;
  };
  if (suffix.is_string() && !suffix.str().empty()) {
    // With prefix CONT and suffix 01 a name such as CONT_01X matches here. Only when none does is
    // CONT alone tried, which also accepts CONT_02 if that stands first in the section.
    if (auto v = first(prefix + "_" + suffix.str())) return *v;
  }
  if (auto v = first(prefix)) return *v;
  return default_value;
}

void register_param_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  // An empty or non-string section selects the lines before the first header, not a section with
  // an empty name.
  auto section_arg = [](const Args& a, std::size_t i) -> std::optional<std::string> {
    if (a[i].is_string() && !a[i].str().empty()) return a[i].str();
    return std::nullopt;
  };
  // The pairs list by reference (or the array itself); NIL gets a new one.
  auto pairs_arg = [](Args& a, std::size_t i) -> xb::ArrayPtr {
    if (a[i].is_array()) return a[i].array();
    xb::ArrayPtr fresh = xb::make_array();
    // Written back to the argument, so that a caller who passed a variable by reference receives
    // the new list.
    a.set(i, Value(fresh));
    return fresh;
  };
  r.add("XPARAM_SSCT", [=](Args& a) -> Value {
    if (!a[3].is_string()) H_END(1, "parametru in xparam_Ssct()");
    XPARAM_SSCT(section_arg(a, 1), *pairs_arg(a, 2), a.str(3));
    return Value(true);
  });
  r.add("XPARAM_SCT", [=](Args& a) -> Value { return Value(XPARAM_SCT(a.str(0), section_arg(a, 1), *pairs_arg(a, 2))); });
  r.add("XPARAM_ISCT", [=](Args& a) -> Value {
    if (!a[3].is_string()) H_END(1, "parametru in xparam_Isct()");
    return Value(XPARAM_ISCT(section_arg(a, 1), *pairs_arg(a, 2), a.str(3)));
  });
  r.add("XPARAM_SGM", [](Args& a) -> Value {
    std::optional<std::string> text = XPARAM_SGM(a.str(0));
    // False marks a table that could not be opened, as distinct from an empty sub-memo.
    return text ? Value(*text) : Value(false);
  });
  r.add("XPARAM_GV", [](Args& a) -> Value {
    Value v;
    const bool found = a[0].is_array() && XPARAM_GV(a[0].arr(), a.str(1), v);
    if (found) a.set(2, v);
    return Value(found);
  });
  r.add("XPARAM_GDANU", [](Args& a) -> Value { return Value(XPARAM_GDANU(a.str(0), a.str(1), a[2])); });
  r.add("XPARAM_V", [](Args& a) -> Value { return XPARAM_V(a.str(0), a.str(1), a[2]); });
  r.add("XPARAM_LIST", [](Args& a) -> Value { return Value(XPARAM_LIST(a.str(0), a.str(1))); });
  r.add("XPARAM_EV", [](Args& a) -> Value { return XPARAM_EV(a.str(0), a.str(1), a[2], a[3]); });
}

}  // namespace services

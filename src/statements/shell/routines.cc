#include "statements/shell/routines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "framework/services/company.h"
#include "framework/services/station.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "platform/console.h"
#include "platform/file_modes.h"
#include "platform/workstation.h"
#include "statements/shell/info.h"
#include "statements/shell/program.h"
#include "xbase/compile.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/term/alert.h"
#include "xbase/term/term.h"

namespace shell {

namespace {

// Kept per runtime; while it is empty, the full program's X_OPTLOC answers false for the
// maintenance code.
struct ArgumentState {
  std::optional<std::string> second;
};

// The placeholders written without a blank before their name.
constexpr std::string_view kJoined[] = {"HLP_COR", "HLP_GRM", "HLP_ICM", "VF_CLAS", "VF_COR", "VF_GRM", "VF_ICM"};

bool utility_edition() { return xb::rt().state<platform::Edition>().linux_utility; }

std::string options_of_application() {
  const xb::Value opt = services::company_cache().options;
  return opt.is_string() ? opt.str() : std::string();
}

// The engine files' table X_FISIERE (FileEntry arrays: code, plural name,
// singular name, ...).
xb::Value routine_engine_files() { return xb::rt().vars.get("X_FISIERE"); }

// Trailing blanks are cut so that a padded code such as "J_  " still matches "J_" and forms the
// variable name fil_J_. An entry that is no array gives an empty code, which the callers skip.
std::string entry_code(const xb::Value& entry) {
  std::string code = entry.is_array() ? entry.arr().at1(1).str_or() : std::string();
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

// Whether the code begins with one of the codes of the list (codes are
// letters, digits and "_"; anything else separates them: "J_;K_").
bool begins_with_one_of(std::string_view code, std::string_view codes) {
  // The cast is needed because isalnum is undefined for negative char values, which bytes above
  // 127 can be.
  auto in_code = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // For "J_;K_" the first turn ends at 2 and tests "J_"; then at becomes 3 and "K_" is tested.
  for (std::size_t at = 0; at < codes.size();) {
    std::size_t end = at;
    while (end < codes.size() && in_code(codes[end])) ++end;
    // An empty piece, as between two separators, must be left out: every code starts with the
    // empty string and would match.
    if (end > at && code.starts_with(codes.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

[[noreturn]] void undefined(std::string_view name) {
  xb::Error e = xb::Error::generic(xb::ErrorCode::NoFunc, "BASE", 1001, "Undefined function");
  e.operation = xb::upper_name(name);
  xb::raise_fatal(std::move(e));
}

}  // namespace

void remember_second_argument(std::optional<std::string> argument) {
  xb::rt().state<ArgumentState>().second = std::move(argument);
}

bool X_OPTLOC(std::string_view letter) {
  if (utility_edition()) return true;
  if (letter == "R") return !xb::rt().settings.exclusive;
  if (letter == kMaintenanceCode) {
    const std::optional<std::string>& second = xb::rt().state<ArgumentState>().second;
    // The code may stand anywhere in the options, but the argument must equal it exactly: neither
    // "m" nor "MM" will do.
    return options_of_application().find(kMaintenanceCode) != std::string::npos && second &&
           *second == kMaintenanceCode;
  }
  return true;
}

// A last row of 24 gives 24 - 12 = 12 lines; from row 27 on the limit of 15 applies.
int X_NRMAXCOL() { return std::min(15, xb::screen().max_row() - 12); }

// Starts from the minimum and only grows: with a minimum of 10 and matching names of 8 and 14
// bytes the result is 14. Without the file table the minimum is returned.
int CALC_WIDTH(std::string_view codes, int minimum) {
  int width = minimum;
  const xb::Value files = routine_engine_files();
  if (!files.is_array()) return width;
  for (const xb::Value& entry : files.arr().items) {
    const std::string code = entry_code(entry.deref());
    if (code.empty()) continue;
    if (!begins_with_one_of(code, codes)) continue;
    width = std::max(width, static_cast<int>(entry.deref().arr().at1(2).str_or().size()));
  }
  return width;
}

// Walks the engine files and turns each matching one into a command that calls PullDwnOp with the
// file's position. X_INDEX and X_FIL are set for every entry, before the test that may skip it;
// X_INDEX gets its old value back at the end, while X_FIL keeps the last entry's number.
xb::Value PULLDWNFISGEN(const xb::Value& items_in, std::string_view codes) {
  xb::Value items = items_in.is_array() ? items_in : xb::Value(xb::make_array());
  const xb::Value files = routine_engine_files();
  if (!files.is_array()) return items;
  xb::VariableStore& vars = xb::rt().vars;
  const xb::Value previous = vars.get("X_INDEX");
  for (std::size_t i = 1; i <= files.arr().size(); ++i) {
    const xb::Value entry = files.arr().at1(i).deref();
    vars.assign("X_INDEX", xb::Value(static_cast<int>(i)));
    const std::string code = entry_code(entry);
    vars.assign("X_FIL", vars.get("fil_" + code).is_number() ? vars.get("fil_" + code) : xb::Value(0));
    // The whole code must occur within codes, unlike in CALC_WIDTH: a code "J_A" begins with "J_"
    // and counts there, yet is skipped here for the list "J_". The empty code is ruled out first
    // because find would locate it in any string.
    if (code.empty() || codes.find(code) == std::string_view::npos) continue;
    char index[4];
    // The position is written into the text, so the action does not depend on X_INDEX when it is
    // run later. Entry 3 gives "PullDwnOp ( 3)" and entry 12 "PullDwnOp (12)"; the buffer has room
    // for three digits and the terminating null.
    std::snprintf(index, sizeof index, "%2zu", i);
    const xb::Value action(xb::compile("PullDwnOp (" + std::string(index) + ")"));
    items.arr().items.push_back(ui::H_NEWPCMD(entry.arr().at1(2), action));
  }
  vars.assign("X_INDEX", previous);
  return items;
}

namespace {

// The console-window routines of the other system, which the utility edition
// neither offers nor stands in for.
constexpr std::string_view kConsoleWindowRoutines[] = {"FINDWINDOW", "SHOWWINDOW", "SETCONSOLETITLE"};

bool console_window_routine(std::string_view name) {
  return std::find(std::begin(kConsoleWindowRoutines), std::end(kConsoleWindowRoutines), name) !=
         std::end(kConsoleWindowRoutines);
}

const std::vector<std::string_view>& full_program_routines() {
  static const std::vector<std::string_view> names = {
      // framework
      "H_FBROWSE", "H_PUTSUBMEMO", "H_GETSUBMEMO", "H_GETPARAM", "H_BEGTRANSACTION", "H_FILEONPATH", "H_EXPXLSXML",
      "PULLDWNOP",
      // tables and files
      "__DBSDF", "__COPYFILE", "FERASE", "ORDLISTCLEAR", "ORDLISTADD", "MEMOWRIT", "MEMOREAD", "DBINFO", "DIRREMOVE",
      "DIRECTORYRECURSE", "FILECOPY", "RENAMEFILE", "DELETEFILE", "__DBTOTAL",
      // text parsing
      "FPARSE", "FPARSELINE", "FPARSEEX", "HB_REGEX", "HB_REGEXMATCH", "HB_REGEXALL", "HB_REGEXATX", "HB_REGEXCOMP",
      "HB_REGEXREPLACE", "HB_REGEXSPLIT",
      // XML and HTML
      "TXMLDOCUMENT", "TXMLITERATOR", "TXMLITERATORREGEX", "TXMLITERATORSCAN", "TXMLNODE", "TDOCTOXML", "HTMLTOANSI",
      "HTMLTOOEM", "THTMLDOCUMENT",
      // network
      "TIPCLIENTHTTP",
      // code pages and languages
      "HB_UTF8TOSTR", "CONVTOOEMCP", "CONVTOANSICP", "HB_ANSITOOEM", "HB_OEMTOANSI", "HB_SETCODEPAGE", "HB_TRANSLATE",
      "HB_SETTERMCP", "HB_SETDISPCP", "HB_LANGERRMSG", "HB_LANGMESSAGE", "HB_LANGNAME", "HB_LANGSELECT",
      // time
      "SECONDSSLEEP", "SECS", "DATETIME", "ADDMONTH",
      // hashes
      "HAADELAT", "HAAGETKEYAT", "HAAGETPOS", "HAAGETREALPOS", "HAAGETVALUEAT", "HAASETVALUEAT", "HALLOCATE", "HCLONE",
      "HCOPY", "HDEL", "HDELAT", "HEVAL", "HFILL", "HGET", "HGETAACOMPATIBILITY", "HGETAUTOADD", "HGETCASEMATCH",
      "HGETKEYAT", "HGETKEYS", "HGETPAIRAT", "HGETPARTITION", "HGETPOS", "HGETVAAPOS", "HGETVALUEAT", "HGETVALUES",
      "HHASKEY", "HMERGE", "HSCAN", "HSET", "HSETAACOMPATIBILITY", "HSETAUTOADD", "HSETCASEMATCH", "HSETPARTITION",
      "HSETVALUEAT",
      // the other system's automation and console windows
      "CREATEOBJECT", "FINDWINDOW", "SHOWWINDOW", "SETCONSOLETITLE"};
  return names;
}

// Derived from the full list, so a name added there reaches this edition too, unless it is one of
// the console-window routines. The list is built once, on first use.
const std::vector<std::string_view>& utility_routines() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (std::string_view name : full_program_routines()) {
      if (!console_window_routine(name)) list.push_back(name);
    }
    list.push_back("X_UPDATE");
    return list;
  }();
  return names;
}

}  // namespace

const std::vector<std::string_view>& offered_routines(bool utility) {
  return utility ? utility_routines() : full_program_routines();
}

const std::vector<std::string_view>& placeholder_routines() {
  static const std::vector<std::string_view> names = {
      "HLP_PER", "HLP_SECT", "HLP_GEST", "HLP_FIRM", "HLP_FIRC", "HLP_LOC", "HLP_JUD",  "HLP_TARI", "HLP_NOMM", "HLP_CLAS",
      "HLP_COR", "HLP_GRM",  "HLP_ICM",  "VF_CLAS",  "VF_COR",   "VF_GRM",  "VF_ICM",   "VF_PER",   "VF_SECT",  "VF_GEST",
      "VF_FIRM", "VF_FIRC",  "VF_LOC",   "VF_JUD",   "VF_TARI",  "VF_NOMM", "PELDAVER", "VF_CONT"};
  return names;
}

void register_shell_functions(xb::Registry& r, bool utility) {
  using xb::Args;
  using xb::Value;
  r.add("X_OPTLOC", [](Args& a) { return Value(X_OPTLOC(a.str(0))); });
  r.add("X_NRMAXCOL", [](Args&) { return Value(X_NRMAXCOL()); });
  r.add("DATACURENTA", [](Args&) { return Value(xb::rt().clock().today()); });
  r.add("CALC_WIDTH", [](Args& a) { return Value(CALC_WIDTH(a.str(0), static_cast<int>(a.integer(1, 0)))); });
  r.add("PULLDWNFISGEN", [](Args& a) { return PULLDWNFISGEN(a[0], a.str(1)); });
  r.add("X_END", [](Args&) {
    X_END();
    return Value();
  });
  r.add("X_FIRSTSCREEN", [](Args&) { return X_FIRSTSCREEN(); });
  r.add("X_INFGEN", [](Args&) {
    X_INFGEN();
    return Value();
  });
  r.add("X_ESC", [](Args&) { return X_ESC(); });
  r.add("X_GETINFO", [](Args&) { return Value(X_GETINFO()); });
  r.add("XNOTITE", [](Args&) { return Value(XNOTITE()); });
  // The target is called by name, so it may be registered after this.
  r.add("XXX", [](Args&) { return run_operation("EXP_ALEGERE"); });

  for (std::string_view name : placeholder_routines()) {
    const bool joined = std::find(std::begin(kJoined), std::end(kJoined), name) != std::end(kJoined);
    // HLP_PER shows "implementat local HLP_PER!" and the joined HLP_COR "implementat
    // localHLP_COR!".
    const std::string text = std::string("implementat local") + (joined ? "" : " ") + std::string(name) + "!";
    r.add(name, [text](Args&) {
      xb::alert(text);
      return Value(true);
    });
  }

  // The console windows of the other system: the utility edition does not
  // know their names.
  platform::register_console_functions(r, !utility);
  platform::register_file_mode_functions(r);
  if (!r.find("H_STATID")) r.add("H_STATID", [](Args&) { return Value(services::H_STATID()); });

  // Must stay after the other additions in this function: a name is given the error only when
  // nothing answers to it yet. The error is raised when the routine is called, not here.
  for (std::string_view name : offered_routines(utility)) {
    if (r.find(name)) continue;
    const std::string n(name);
    r.add(name, [n](Args&) -> Value { undefined(n); });
  }
}

}  // namespace shell

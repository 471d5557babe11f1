// The print commands of the print utility ("Utilitare "): general commands
// whose code begins with "PRINT", run for one list with h_gcmdparam, and
// the built-in "PRINT1" that hands the list file to CUPS.
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/gcmd.h"
#include "framework/services/station.h"
#include "framework/ui/guards.h"
#include "framework/ui/messages.h"
#include "platform/process.h"
#include "print/print_utility.h"
#include "xbase/io/files.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace print {

using xb::Value;

namespace {

constexpr const char* kBuiltinPrintCode = "PRINT1";
constexpr const char* kBuiltinPrintName = "Lansare imprimare";

// A text literal of the script language holding `text`.
std::string script_literal(const std::string& text) {
  // Picks a delimiter that the text does not contain: plain text goes in double quotes, a"b
  // becomes 'a"b', and a text with both kinds of quote goes in brackets.
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  return "[" + text + "]";
}

}  // namespace

// Builds three script lines: name a message file for this workstation, call `H_LPRAW` on the list
// file, and erase the message file. `h_gcmdparam[4]` depends on the order of the array built in
// `run_print_command`, where the path is the fourth item.
std::string builtin_print_script() {
  std::string messages = services::alias_path("tmp");
  messages.append("PRINT").append(services::H_STATID()).append(".LST");
  std::string s = "X_3 := ";
  s.append(script_literal(messages)).append("\r\n");
  s.append("H_LPRAW(h_gcmdparam[4], X_3)\r\n");
  s.append("FERASE(X_3)\r\n");
  return s;
}

std::vector<services::GeneralCommand> print_commands() {
  // With a command table the built-in command is not added, even when the table gives no PRINT
  // commands.
  if (services::has_command_table()) return services::list_commands("PRINT");
  services::GeneralCommand c;
  c.code = services::command_code(kBuiltinPrintCode);
  c.name = kBuiltinPrintName;
  c.script = builtin_print_script();
  return {c};
}

// Gives the list to the script through a PRIVATE array and returns false when the command could
// not begin, failed, or cleared the array's second item.
bool run_print_command(const services::GeneralCommand& c, const ListRow& row) {
  ui::BottomRowKeeper bottom;
  xb::PrivateFrame frame;
  const std::string path = list_file_path(row.code);
  auto params = xb::make_array({Value(c.code), Value(true), Value(row.code), Value(path), Value(row.name),
                                Value(row.printer), Value(row.paper), row.date, Value(row.time)});
  frame.declare("h_gcmdparam", Value(params));
  services::CommandArgs args;
  // Without the table there is no stored command to look up, so the name and script go along as
  // arguments.
  if (!services::has_command_table()) {
    args.name = Value(c.name);
    args.script = Value(builtin_print_script());
  }
  bool result = false;
  // `GCMD_END` pairs with a successful `GCMD_BEGIN` and is skipped otherwise.
  if (services::GCMD_BEGIN(c.code, args)) {
    std::string status;
    result = services::GCMD_RUN("", status);
    services::GCMD_END();
  }
  // The script can change the array, so the size is checked before its second item (index 1) is
  // read; a missing or non-logical item counts as true.
  const Value go_on = params->items.size() > 1 ? params->items[1] : Value(true);
  return result && go_on.logical_or(true);
}

// Returns true even when `lp` fails; the failure shows only as a message. The "--" ends the
// options, so a path beginning with a dash is still taken as a file, and the run is limited to 60
// seconds.
bool H_LPRAW(const std::string& path, const std::string& messages) {
  platform::ProcessRun run;
  run.argv = {"lp", "-o", "raw", "--", path};
  run.limit = std::chrono::milliseconds(60000);
  const platform::ProcessResult r = platform::run_process(run);
  const std::string said = r.out + r.err;
  if (!messages.empty()) xb::io::memo_write(messages, said);
  if (!r.started || r.status != 0) {
    // Only the first line of the output fits the message; when the program never started there is
    // no output to quote, so its name is shown.
    std::string first = said.substr(0, said.find_first_of("\r\n"));
    if (!r.started) first = "lp";
    ui::H_MESERR("Listare nereusita: " + services::trim(first), 0.0);
  }
  return true;
}

}  // namespace print

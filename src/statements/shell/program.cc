/*
 * Wraps a main procedure in what it needs around it: registered routines, a runtime, a terminal
 * session, the closing of tables and an exit code. Control goes from run_program through
 * session.run to run_main, then back through close_tables and session.close before held console
 * lines are printed. The start and end lines take their name and version from H_APPLIDNT, so
 * declare_identity must come before them.
 */
#include "statements/shell/program.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>

#include "engine/register.h"
#include "formula/accounts/register.h"
#include "formula/extraction/register.h"
#include "formula/register.h"
#include "formula/verification_register.h"
#include "framework/services/access.h"
#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/end.h"
#include "framework/services/error_handler.h"
#include "framework/services/netuse.h"
#include "framework/services/register.h"
#include "framework/ui/register.h"
#include "framework/ui/state.h"
#include "platform/workstation.h"
#include "platform/printers.h"
#include "print/job.h"
#include "print/register.h"
#include "reference/cf_register.h"
#include "reference/rates/rates_register.h"
#include "statements/print/statement_source.h"
#include "framework/ui/strline.h"
#include "statements/screens/register.h"
#include "statements/shell/routines.h"
#include "statement_tables/register.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/terminal_session.h"
#include "xbase/term/termination.h"

namespace shell {

namespace {

constexpr const char* kMaker = "VARMOLT - situatii economico-financiare";

// The main procedure, with what may escape it turned into an exit code:
// a run-time error nobody handled (before the error handler is installed)
// and a break that no recovery caught.
int run_main(const std::function<void()>& main_procedure) {
  // Only these two exceptions become codes here, 3 for an error and 1 for a break.
  // ScriptExhausted, for one, passes through to session.run.
  try {
    main_procedure();
    return 0;
  } catch (const xb::ErrorException& e) {
    xb::rt().out() << "\nEROARE: " << e.error.summary() << "\n";
    return 3;
  } catch (const xb::Break&) {
    return 1;
  }
}

// Everything written reaches the files and every lock goes, before the
// process ends. A failure here is reported; it does not hide the code of
// the end.
int close_tables(int code) {
  // With the handler removed, an error raised while closing arrives at the catch below instead of
  // running the program's own error block.
  xb::rt().error_block = xb::Value();
  xb::table::WorkAreas& w = xb::table::work_areas();
  try {
    w.flush_all();
    w.unlock_all();
    w.close_all();
  } catch (const xb::ErrorException& e) {
    std::cerr << "VARMOLT: " << e.error.summary() << "\n";
    // An earlier failure keeps its code: 3 stays 3, and only 0 turns into 1.
    if (code == 0) code = 1;
  }
  return code;
}

}  // namespace

Identity varmolt_identity() { return {kMaker, "VARMOLT", "V 3.30", "2017"}; }
Identity utility_identity() { return {kMaker, "VARMOLTU", "V 3.30", "1998-2017"}; }

void declare_identity(xb::PrivateFrame& frame, const Identity& id) {
  // The order is fixed: identity_line picks the name and version by position, as elements 2 and 3.
  frame.declare("H_APPLIDNT", xb::Value(xb::make_array({xb::Value(id.maker), xb::Value(id.name),
                                                         xb::Value(id.version), xb::Value(id.year)})));
  frame.declare("H_APPLCODE", xb::Value("B"));
}

std::string time_of_day() {
  // Whole seconds within one day, so the hour stays at 23 or less. For example 45296 gives 45296 /
  // 3600 = 12, then 754 % 60 = 34 and 45296 % 60 = 56, written 12:34:56.
  const long total = static_cast<long>(xb::rt().clock().seconds()) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

namespace {

std::string identity_line(const char* what) {
  const xb::Value id = xb::rt().vars.get("H_APPLIDNT");
  const std::string name = id.is_array() ? id.arr().at1(2).str_or() : std::string();
  const std::string version = id.is_array() ? id.arr().at1(3).str_or() : std::string();
  return name + " " + version + " " + what + " : " + time_of_day();
}

}  // namespace

// No line end is written here, hence the flush; X_END opens with the line break that closes this
// line.
void write_start_line() {
  xb::rt().out() << identity_line("inceput");
  xb::rt().out().flush();
}

void X_END() {
  xb::rt().out() << '\n' << identity_line("sfirsit") << "\n\n";
  xb::rt().out().flush();
}

void register_program_functions(xb::Registry& r, bool utility) {
  xb::register_runtime_functions(r);
  ui::register_ui_functions(r);
  print::register_print_functions(r);
  services::register_service_functions(r);
  services::register_end_functions(r);
  services::register_netuse_functions(r);
  services::register_begin_functions(r);
  services::register_error_handler_functions(r);
  services::register_app_record_functions(r);
  services::register_access_functions(r);
  statements::register_statement_table_functions(r);
  reference::register_reference_functions(r);
  reference::register_rate_functions(r);
  formula::register_formula_functions(r);
  statements::print::register_statement_print_functions(r);
  formula::accounts::register_account_functions(r);
  formula::extraction::register_extraction_functions(r);
  formula::register_verification_functions(r);
  engine::register_engine_functions(r);
  register_shell_functions(r, utility);
  statements::screens::register_statement_screen_functions(r);
}

int run_program(const std::function<void()>& main_procedure, bool utility) {
  register_program_functions(*xb::process_registry(), utility);
  std::ostringstream held;  // outlives the runtime, which may write while it ends
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  // Set before the main procedure runs, since X_OPTLOC reads this flag from the runtime to choose
  // its branch.
  runtime.state<platform::Edition>().linux_utility = utility;
  ui::set_linux_edition(utility);
  platform::install_printer_ports();
  xb::TerminalSession session(runtime);
  const xb::TerminalOptions options = xb::TerminalOptions::from_environment();
  if (const int code = session.open(std::cerr, options)) return code;
  // SIGTERM and SIGHUP end the run as H_END does, with 128 + the signal.
  print::install_print_hooks();
  // SIGTERM (15) thus ends with 143 and SIGHUP (1) with 129.
  runtime.state<xb::TerminationHandler>().end = [](int signal) { services::H_END(128 + signal); };
  // Lines are held only when no key script is given and standard output is a terminal, where they
  // would disturb the screen; otherwise they are not kept back.
  const bool hold = options.headless_script.empty() && ::isatty(STDOUT_FILENO);
  if (hold) runtime.set_out(&held);
  // A scripted run whose keys ran out leaves the screen as it stood while
  // the program waited, before anything was put back.
  std::optional<std::string> waiting_screen;
  int code = session.run(
      [&] {
        // Caught only to copy the dump; rethrowing leaves the exit code to session.run.
        try {
          return run_main(main_procedure);
        } catch (const xb::ScriptExhausted& e) {
          waiting_screen = e.dump;
          throw;
        }
      },
      std::cerr);
  code = close_tables(code);
  session.close();
  if (waiting_screen && !options.dump_file.empty()) {
    std::ofstream(options.dump_file, std::ios::binary | std::ios::trunc) << *waiting_screen;
  }
  // Output is switched first because held is copied only once: text the runtime writes later goes
  // directly to the console. If nothing was held, the copy is empty.
  runtime.set_out(&std::cout);
  std::cout << held.str();
  std::cout.flush();
  return code;
}

}  // namespace shell

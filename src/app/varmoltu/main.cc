// VARMOLTU, the utility edition: the same start on the same kind of data
// directory, taking the Linux edition's branches. The first argument names
// the data directory; a second one may only be "/u" or "/U": install the
// statement package of TMP/TMPB under the working directory and end, with
// exit code 0 only when it was installed. Without it the edition's own menu
// runs (linux/utility_shell.h).
#include <optional>
#include <string>

#include "framework/services/begin.h"
#include "framework/services/end.h"
#include "framework/ui/window.h"
#include "linux/update_register.h"
#include "linux/utility_shell.h"
#include "statements/shell/info.h"
#include "statements/shell/program.h"
#include "statements/shell/routines.h"
#include "xbase/runtime.h"
#include "xbase/registry.h"

namespace {

using xb::Value;

constexpr const char* kTables[] = {"FIL_STAT", "FIL_SITB", "FIL_RNDB", "FIL_GRSD", "FIL_GRSI", "FIL_CORB", "FIL_DRDB",
                                   "FIL_BEXP", "FIL_BFIN", "FIL_FILX", "FIL_GCMD", "FIL_CMPS", "FIL_CMPF", "FIL_TFL",
                                   "FIL_DICT", "FIL_J_",   "FIL_J_A",  "FIL_J_X",  "FIL_PGRS", "FIL_PSIT", "FIL_PDRD",
                                   "FIL_PCOR", "FIL_CF",   "FIL_FUNI"};

// The start of the edition's main procedure; the exit code of a start that
// fails.
int start(const std::string& data_dir, const std::optional<std::string>& option) {
  shell::write_start_line();
  services::H_BEGIN(data_dir, ui::native([](std::span<const Value>) { return shell::X_FIRSTSCREEN(); }));
  if (option) {
    if (*option != "/u" && *option != "/U") services::H_END(1, "Optiune invalida: " + *option);
    const Value installed = shell::run_operation("X_INSTSIT", {Value(services::data_directory())}, Value(false));
    return installed.logical_or(true) ? 0 : 1;
  }
  return utility::run_utility_shell(services::data_directory());
}

void utility_main(const std::string& data_dir, const std::optional<std::string>& option) {
  xb::CallFrame frame("MAIN");
  xb::PrivateFrame privates;
  shell::declare_identity(privates, shell::utility_identity());
  for (const char* name : kTables) privates.declare(name);
  xb::VariableStore& vars = xb::rt().vars;
  vars.declare_public("DATACURENTA", Value(""));
  vars.declare_public("GRUPACURENTA", Value(""));
  vars.declare_public("DATAAPPL", Value(xb::rt().clock().today()));
  vars.declare_public("X_ACTCOR", Value(false));
  privates.declare("APELBAT", Value(false));
  privates.declare("X_FISIERE",
                   Value(xb::make_array({Value(xb::make_array({Value("J_"), Value(""), Value(""), Value(), Value(0)}))})));
  privates.declare("X_INDEX", Value(0));
  privates.declare("X_FIL", Value(0));
  xb::Settings& settings = xb::rt().settings;
  settings.insert = false;
  settings.confirm = true;
  settings.exclusive = true;
  services::end_state().hooks.application_end = [](int) { shell::X_END(); };
  int code = 0;
  xb::protect([&] { code = start(data_dir, option); }, [&](const Value&) { code = 1; });
  services::H_END(code);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data_dir = argc > 1 ? argv[1] : "";
  const std::optional<std::string> option = argc > 2 ? std::optional<std::string>(argv[2]) : std::nullopt;
  utility::register_update_functions(*xb::process_registry());
  utility::register_utility_functions(*xb::process_registry());
  return shell::run_program([&] { utility_main(data_dir, option); }, true);
}

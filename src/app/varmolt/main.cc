// VARMOLT: economic and financial statements. The first argument names the
// data directory, the second may carry the maintenance code.
#include <optional>
#include <string>

#include "linux/update_register.h"
#include "statements/shell/main_menu.h"
#include "statements/shell/program.h"
#include "xbase/runtime.h"

int main(int argc, char** argv) {
  const std::string data_dir = argc > 1 ? argv[1] : "";
  const std::optional<std::string> second = argc > 2 ? std::optional<std::string>(argv[2]) : std::nullopt;
  utility::register_update_functions(*xb::process_registry());
  return shell::run_program([&] { shell::MAIN(data_dir, second); }, false);
}

// mkdemo [--password TEXT] DIR
//                            builds the demo data directory at DIR (a new or
//                            empty directory) for VARMOLT to start on; with a
//                            password, the login asks for it.
// mkdemo --ledger S|M|L DIR  builds one synthetic accounting database at DIR
//                            (S: ~1,000 accounts / 20,000 postings, M: 10,000 /
//                            300,000, L: 50,000 / 2,000,000).
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "framework/services/register.h"
#include "mkdemo/full_demo.h"
#include "mkdemo/ledger.h"
#include "mkdemo/official_demo.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: mkdemo [--password TEXT] DIR\n       mkdemo --ledger S|M|L DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ledger = argc == 4 && std::strcmp(argv[1], "--ledger") == 0;
  const bool password = argc == 4 && std::strcmp(argv[1], "--password") == 0;
  if (argc != 2 && !ledger && !password) return usage();
  // An option it does not know (--help, say) is no directory to fill: a
  // directory whose name starts with "-" is given as ./-name.
  if (argc == 2 && argv[1][0] == '-') return usage();
  const std::optional<mkdemo::LedgerSize> asked = ledger ? mkdemo::ledger_size(argv[2]) : std::nullopt;
  if (ledger && !asked) return usage();
  const mkdemo::LedgerSize size = asked.value_or(mkdemo::LedgerSize::S);

  xb::register_runtime_functions(*xb::process_registry());
  services::register_service_functions(*xb::process_registry());
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  std::string error;
  try {
    if (ledger) {
      const mkdemo::LedgerSummary made = mkdemo::make_ledger(argv[3], mkdemo::ledger_spec(size));
      std::printf("mkdemo: %s ledger at %s: %ld accounts, %ld postings\n", mkdemo::size_name(size), argv[3],
                  made.accounts, made.postings);
    } else {
      error = password ? mkdemo::make_full_demo(argv[3], argv[2]) : mkdemo::make_full_demo(argv[1]);
      if (error.empty()) mkdemo::add_official_demo(password ? argv[3] : argv[1]);
    }
  } catch (const std::runtime_error& e) {
    error = e.what();
  } catch (const xb::ErrorException& e) {
    error = e.error.summary();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

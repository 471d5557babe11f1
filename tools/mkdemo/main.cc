// mkdemo DIR: builds a demo data directory at DIR (a new or empty
// directory) for VARMOLT to start on.
#include <cstdio>
#include <stdexcept>

#include "framework/services/register.h"
#include "mkdemo/demo_dir.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdemo DIR\n");
    return 2;
  }
  xb::register_runtime_functions(*xb::process_registry());
  services::register_service_functions(*xb::process_registry());
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  std::string error;
  try {
    error = mkdemo::make_demo_directory(argv[1]);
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

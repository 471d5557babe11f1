// A full demo directory for a test, copied from one the test program builds
// once: building the demo is most of what a screen test costs (a third of a
// CPU-second, several under the sanitizers), copying it a hundredth. The copy
// holds the same bytes make_full_demo would have written: the demo does not
// depend on the directory it is built in, only on the runtime's date, and a
// demo is kept per date. Tests that give the runtime a file system of their
// own build the demo through it with make_full_demo, as before.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "mkdemo/full_demo.h"
#include "xbase/runtime.h"

namespace mkdemo::testing {

// A demo built once in a directory of its own, removed when the program ends.
struct BuiltDemo {
  BuiltDemo() {
    char name[] = "/tmp/varmolt-demo-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
      error = "cannot make a directory for the demo";
      return;
    }
    path = name;
    error = make_full_demo(path);
  }
  ~BuiltDemo() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  BuiltDemo(const BuiltDemo&) = delete;
  BuiltDemo& operator=(const BuiltDemo&) = delete;
  std::string path;
  std::string error;
};

// Fills `dir` (new or empty) as make_full_demo(dir) does, by the current
// runtime's date. Returns "" or why not.
inline std::string copy_full_demo(const std::string& dir) {
  static std::map<std::int32_t, std::unique_ptr<BuiltDemo>> built;
  std::unique_ptr<BuiltDemo>& demo = built[xb::rt().clock().today().day];
  if (!demo) demo = std::make_unique<BuiltDemo>();
  if (!demo->error.empty()) return demo->error;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_empty(dir, ec) || ec) return dir + " is not empty";
  std::filesystem::copy(demo->path, dir, std::filesystem::copy_options::recursive, ec);
  return ec ? "cannot copy the demo: " + ec.message() : "";
}

}  // namespace mkdemo::testing

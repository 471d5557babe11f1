// A test runtime working in a fresh temporary directory of its own, removed
// afterwards, with helpers to make and read files there and to call the
// registered routines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "support/test_runtime.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"

namespace xb::io::testing {

class IoTest : public ::testing::Test {
 protected:
  IoTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varmolt-io-XXXXXX").string();
    dir_ = std::string(::mkdtemp(pattern.data())) + "/";
  }
  ~IoTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The full path of a name in the test's directory.
  std::string path(std::string_view name) const { return dir_ + std::string(name); }
  const std::string& dir() const { return dir_; }

  void make_file(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string contents(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }

  static Value run(std::string_view routine, std::initializer_list<Value> args) { return xb::call(routine, args); }
  static double num(std::string_view routine, std::initializer_list<Value> args) { return run(routine, args).num(); }
  static int ferror() { return static_cast<int>(run("FERROR", {}).num()); }

  xb::testing::TestRuntime t;

 private:
  std::string dir_;
};

// The working directory changed for the lifetime of the guard.
class CurrentDir {
 public:
  explicit CurrentDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDir() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace xb::io::testing

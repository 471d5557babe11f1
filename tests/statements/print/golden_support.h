// Golden files of printed pages, kept readable: the code page 852 text in
// UTF-8, CR LF as a line end, every other control byte as a named token
// ({SI} bold toggle, {FF} form feed, {ESC}, {CR}, {LF}, {xNN}) and "{" as
// "{{", so the readable form tells the bytes exactly.
//
// VARMOLT_REGENERATE_GOLDEN=1 rewrites the golden files from what the test
// printed (review the diff before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "print/print_object.h"
#include "xbase/stdlib/codepage.h"

namespace statements::print::testing {

inline std::string readable(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (b == '{') {
      out += "{{";
    } else if (b == 15) {
      out += "{SI}";
    } else if (b == 12) {
      out += "{FF}\n";
    } else if (b == 27) {
      out += "{ESC}";
    } else if (b == '\r') {
      out += "{CR}";
    } else if (b == '\n') {
      out += "{LF}";
    } else if (b < 32 || b == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "{x%02X}", b);
      out += buf;
    } else {
      out += xb::cp852_to_utf8(std::string(1, static_cast<char>(b)));
    }
  }
  return out;
}

// The printer type of the golden files: every sequence visible in the
// readable form (initialisation, four fonts, bold, italic, underline), a
// form feed at each page end.
inline void fixed_printer_type(::print::PrintObject& o, int page_length) {
  o.set_page_length(page_length);
  o.set_eject_mode(xb::Value(true));
  o.set_init_sequence("\x1B@");
  o.set_font(1, {"\x1B" "F1", "\x1B" "F2", "\x1B" "F3", "\x1B" "F4"});
  o.set_toggle(0, {false, "\x1B" "E", "\x1B" "F"});
  o.set_toggle(1, {false, "\x1B" "4", "\x1B" "5"});
  o.set_toggle(2, {false, "\x1B-1", "\x1B-0"});
}

// Compares the printed bytes with the golden file (readable form).
inline void expect_golden(const std::string& bytes, const std::string& name) {
  // Beside this file (its path as the compiler saw it; tests run in the
  // build directory).
  const std::string here = __FILE__;
  const std::string path = here.substr(0, here.find_last_of('/') + 1) + "golden/" + name;
  const std::string got = readable(bytes);
  const char* regenerate = std::getenv("VARMOLT_REGENERATE_GOLDEN");
  if (regenerate && std::string(regenerate) == "1") {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << got;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << " (VARMOLT_REGENERATE_GOLDEN=1 makes it)";
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, want) << name;
}

}  // namespace statements::print::testing

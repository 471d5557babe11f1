// Cuts a section out of arbitrary bytes as a general command's text: the
// first line is the section name, the rest the text. The section must lie
// inside the text. Any outcome but a crash or a hang is fine.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/services/gcmd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  const std::string name = nl == std::string::npos ? std::string() : input.substr(0, nl);
  const std::string text = nl == std::string::npos ? input : input.substr(nl + 1);
  const std::string section = services::command_section(text, name);
  if (section.size() > text.size()) std::abort();
  return 0;
}

// The update-file reader and the script's markers over any bytes: the reader
// gives a text within the caps or nothing, and the markers and gates of
// whatever text it gives agree with each other.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linux/update_file.h"
#include "linux/update_format.h"
#include "linux/update_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto text = updates::read_update_bytes(bytes);
  if (!text) return 0;
  if (text->size() > updates::kMaxScriptText) std::abort();
  for (const char* db : {"V 3.30", ""}) {
    const updates::UpdateScript s = updates::parse_update_script(*text, db);
    const updates::UpdateGate gate = updates::update_gate(s, db);
    if (s.well_formed && (s.version.empty() || s.body.empty())) std::abort();
    if (!s.well_formed && gate != updates::UpdateGate::Malformed) std::abort();
    if (gate == updates::UpdateGate::Run && (!s.may_run || !s.block_found)) std::abort();
    if (s.body.size() > text->size() * 2 + 2) std::abort();
  }
  return 0;
}

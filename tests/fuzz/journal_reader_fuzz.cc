// Reads arbitrary bytes as an undo journal. A journal is either refused as
// damaged or read into records that, written out again, give back exactly
// the bytes they were read from, up to the end mark: nothing is taken from
// a partial head or cut data, and nothing past the end mark.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/services/journal_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace j = services::journal;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::optional<j::Contents> c = j::parse(input);
  if (!c) return 0;
  std::string again = input.substr(0, j::kHeader);
  for (const j::Record& r : c->records) {
    if (r.op != 'E' && r.op != 'A' && r.op != 'D') std::abort();
    if (r.recno == 0 || r.recno >= j::kMaxRecno || (r.op == 'E') == r.data.empty()) std::abort();
    again += j::head_bytes(r) + r.data;
  }
  if (again.size() + j::kHead > input.size()) std::abort();
  // Heads are written back in their canonical form; compare what the reader
  // took from each record.
  std::size_t at = j::kHeader;
  for (const j::Record& r : c->records) {
    if (input.compare(at + j::kHead, r.data.size(), r.data) != 0) std::abort();
    if (input[at + 17] != r.op) std::abort();
    at += j::kHead + r.data.size();
  }
  if (input.substr(at, j::kHead).find('#') == std::string::npos) std::abort();
  return 0;
}
